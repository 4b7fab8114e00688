#pragma once

#include "toolbox/texts/dev_class_info.h"

#include <vector>

namespace orvik {

// The hardware subtypes that device panels declare while they register; the device-type catalogue
// names them afterwards. Holds at most kCapacity entries.
class SubtypeRegistry
{
public:
    static constexpr int kCapacity = 256;

    // Appends an entry. Past the capacity the entry is dropped and the drop is logged.
    void add(int type, int subtype, const QString &name);

    int count() const { return static_cast<int>(m_entries.size()); }
    // The entry at index (0 <= index < count()); an empty entry outside that range.
    TDevClassInfo at(int index) const;

private:
    std::vector<TDevClassInfo> m_entries;
};

} // namespace orvik
