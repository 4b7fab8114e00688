#pragma once

#include "toolbox/texts/dev_class_info.h"

#include <QtCore/QMutex>

#include <vector>

namespace orvik {

class SubtypeRegistry;

// The device-type catalogue: 598 entries, the plain types 0 to 254 at their own index, then the
// registered subtypes in registration order, then empty entries. A (type, subtype) pair that is not
// in it resolves to entry 0, "Unknown".
//
// Lookups may run on the presence monitor's thread while the GUI thread looks up too; the one
// write after loading (a fallback name) is made under the catalogue's lock.
class DevClassCatalogue
{
public:
    static constexpr int kSize = 598;
    static constexpr int kPlainTypeCount = 255;

    DevClassCatalogue();

    // Names the plain types from the string table (50000 + type) and places every registered
    // subtype after them, named from the string table by DevSubtypeStringId.
    void load(const SubtypeRegistry &registry);

    // Index of the first entry with the type's low byte and the subtype; 0 when there is none.
    int find(int type, int subtype) const;

    // The display name of find(type, subtype). An empty name is first replaced, in the catalogue,
    // by "D%2.2X" of the type's low byte. Never empty.
    QString name(int type, int subtype);

    // The entry's name as it stands (possibly empty); nothing is stored.
    QString nameOrEmpty(int type, int subtype) const;

    TDevClassInfo entry(int index) const;

private:
    mutable QMutex m_mutex;
    std::vector<TDevClassInfo> m_entries;
};

// The string-table id of a hardware subtype's display name.
int DevSubtypeStringId(int type, int subtype);

} // namespace orvik
