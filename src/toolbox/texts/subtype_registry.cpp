/*
 * Keeps subtypes in the order they were added, duplicates included, up to a fixed capacity.
 */
#include "toolbox/texts/subtype_registry.h"

#include <QtCore/QDebug>

namespace orvik {

void SubtypeRegistry::add(int type, int subtype, const QString &name)
{
    if (count() >= kCapacity) {
        qWarning("Subtype registry full: subtype %d of type 0x%02X is not registered", subtype, type & 0xFF);
        return;
    }
    // The casts keep the low 8 bits of the type and the low 16 of the subtype: type 0x14F would be
    // stored as 0x4F.
    m_entries.push_back({static_cast<quint8>(type), static_cast<quint16>(subtype), name});
}

TDevClassInfo SubtypeRegistry::at(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_entries[static_cast<size_t>(index)];
}

} // namespace orvik
