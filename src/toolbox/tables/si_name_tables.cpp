/*
 * Resolves a stream type number to a display name, building a hexadecimal label when the table has
 * no row for it.
 */
#include "toolbox/tables/si_name_tables.h"

namespace orvik {

namespace {

constexpr TTextValue kStreamTypeNames[] = {
    {"MPEG1 Video", 1},      {"MPEG2 Video", 2}, {"MPEG1 Audio", 3},    {"MPEG2 Audio", 4},
    {"private sections", 5}, {"pes private", 6}, {"H.264 Video", 0x1B}, {"AC-3 Audio", 0x81},
};

} // namespace

QString StreamTypeName(int streamType)
{
    const QString name = FindTextByValue(streamType, kStreamTypeNames);
    if (!name.isNull())
        return name;
    // Only the digits are upper-cased, not the prefix; 6 digits stay 6.
    return QStringLiteral("type:0x") + QString::number(static_cast<uint>(streamType), 16).rightJustified(2, u'0').toUpper();
}

} // namespace orvik
