/*
 * Keeps a bounded list of names with types; both readers go through one index check, and a full
 * list ignores further appends.
 */
#include "toolbox/texts/addable_dev_list.h"

#include <QtCore/QDebug>

namespace orvik {

void AddableDevList::append(const QString &name, int type)
{
    if (count() >= kCapacity) {
        qWarning("Addable device list full: type 0x%02X is not offered", type & 0xFF);
        return;
    }
    m_entries.push_back({name, type});
}

const AddableDevList::Entry &AddableDevList::checkedAt(int index) const
{
    // Checked before the cast below, which would turn -1 into a huge index.
    if (index < 0 || index >= count())
        qFatal("ASSERT: \"Index<GetDevCount()\" in file %s, line %d", __FILE__, __LINE__);
    return m_entries[static_cast<size_t>(index)];
}

QString AddableDevList::name(int index) const
{
    return checkedAt(index).name;
}

int AddableDevList::type(int index) const
{
    return checkedAt(index).type;
}

} // namespace orvik
