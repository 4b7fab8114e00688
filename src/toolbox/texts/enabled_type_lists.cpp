/*
 * Decides whether a device type or subtype is offered by scanning two byte lists held in memory.
 * Loading replaces both lists; until then they are empty and enable nothing. The subtype test
 * first needs its type to pass the type test, then reduces the subtype to a group and looks for
 * that pair.
 */
#include "toolbox/texts/enabled_type_lists.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

namespace orvik {

namespace {

constexpr quint8 kEndMarker = 0xFF;
constexpr quint8 kAllEnabled = 0xFF;
constexpr quint8 kNoneEnabled = 0xFE;

quint8 byteAt(const QByteArray &bytes, qsizetype i)
{
    return static_cast<quint8>(bytes.at(i));
}

// The program's own resources, by type name and id (":/resources/<type>/<id>").
bool readResource(const char *typeName, int id, QByteArray &out)
{
    QFile file(QStringLiteral(":/resources/%1/%2").arg(QLatin1String(typeName)).arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Resource %s %d is missing; the list it holds is empty", typeName, id);
        out.clear();
        return false;
    }
    out = file.read(EnabledTypeLists::kMaxListSize);
    return true;
}

} // namespace

bool EnabledTypeLists::loadFromResources()
{
    QByteArray types;
    QByteArray subtypes;
    // Both reads run before the results are combined, so a missing type list does not stop the
    // subtype list from being loaded.
    const bool typesRead = readResource("SOFT_SET", 101, types);
    const bool subtypesRead = readResource("SOFT_SET2", 101, subtypes);
    setTypeList(types);
    setSubtypeList(subtypes);
    return typesRead && subtypesRead;
}

bool EnabledTypeLists::isTypeEnabled(int type) const
{
    if (m_types.isEmpty())
        return false;
    if (byteAt(m_types, 0) == kAllEnabled)
        return true;
    for (qsizetype i = 0; i < m_types.size() && byteAt(m_types, i) != kEndMarker; ++i) {
        if (byteAt(m_types, i) == type)
            return true;
    }
    return false;
}

bool EnabledTypeLists::isSubtypeEnabled(int type, int subtype) const
{
    if (!isTypeEnabled(type) || m_subtypes.isEmpty())
        return false;
    if (byteAt(m_subtypes, 0) == kNoneEnabled)
        return false;
    if (byteAt(m_subtypes, 0) == kAllEnabled)
        return true;
    const int group = subtypeGroup(subtype);
    // The bound i + 1 keeps a trailing half pair from being read past the end. Only the type
    // position is tested for the end marker.
    for (qsizetype i = 0; i + 1 < m_subtypes.size() && byteAt(m_subtypes, i) != kEndMarker; i += 2) {
        if (byteAt(m_subtypes, i) == type && byteAt(m_subtypes, i + 1) == group)
            return true;
    }
    return false;
}

int EnabledTypeLists::subtypeGroup(int subtype)
{
    if (subtype <= 1000)
        return subtype;
    // Keeps bits 13 to 15: 0x2000 gives group 1, 0xE000 gives 7. Subtype 0x6000 and the plain
    // subtype 3 both give 3, so one pair enables both.
    return (subtype >> 13) & 0x7;
}

} // namespace orvik
