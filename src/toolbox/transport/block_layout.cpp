/*
 * Works on blocks through a layout's table of rows: picks the bytes a Set begins with, looks rows
 * up, and checks both values and the table itself. LayoutFaults judges the declaration without
 * needing a block, while CheckBlock judges a block and takes the declaration as sound. No state is
 * kept between calls.
 */
#include "toolbox/transport/block_layout.h"

#include <QtCore/QStringList>

#include <set>

namespace orvik {

QByteArray SetStartBlock(const TBlockLayout &layout, const QByteArray &kept)
{
    switch (layout.setStart) {
    case SetStart::Zeros:
        return QByteArray(layout.size, '\0');
    case SetStart::AllOnes:
        return QByteArray(layout.size, char(0xFF));
    case SetStart::LastRead:
        break;
    }
    // LastRead falls back to zeros when kept has another length, such as an empty array before the
    // first read, so the result has layout.size bytes in each mode.
    if (kept.size() == layout.size)
        return kept;
    return QByteArray(layout.size, '\0');
}

// The pointer leads into the layout's own table and lasts as long as that table does.
const TFieldRow *FindRow(const TBlockLayout &layout, QStringView control)
{
    for (const TFieldRow &row : layout.rows) {
        if (QLatin1StringView(row.control) == control)
            return &row;
    }
    return nullptr;
}

static QString layoutRowName(const TFieldRow &row)
{
    return QString::fromUtf8(row.caption && *row.caption ? row.caption : row.control);
}

QString CheckBlock(const TBlockLayout &layout, std::span<const std::uint8_t> block)
{
    // The size is settled first because the loop reads at the rows' offsets without a further
    // length test here.
    if (block.size() != std::size_t(layout.size))
        return QStringLiteral("The block holds %1 bytes, not %2.").arg(block.size()).arg(layout.size);
    for (const TFieldRow &row : layout.rows) {
        // A read-only row cannot fail the block, whatever value it holds.
        if (row.readOnly)
            continue;
        const std::int64_t value = ReadFieldValue(block, row);
        if (!FieldValueAllowed(row, value))
            return QStringLiteral("%1: the value %2 is not allowed.").arg(layoutRowName(row), QString::number(value));
    }
    return {};
}

QStringList LayoutFaults(const TBlockLayout &layout)
{
    QStringList faults;
    const QString name = QString::fromUtf8(layout.name ? layout.name : "(unnamed)");
    if (layout.size <= 0)
        faults << QStringLiteral("%1: size %2").arg(name).arg(layout.size);
    std::set<QString> names;
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const TFieldRow &row = layout.rows[i];
        const QString control = QString::fromUtf8(row.control ? row.control : "");
        // An empty name does not enter the set, so two nameless rows give two of these faults and
        // no duplicate.
        if (control.isEmpty())
            faults << QStringLiteral("%1: row %2 has no control name").arg(name).arg(i);
        else if (!names.insert(control).second)
            faults << QStringLiteral("%1: %2 declared twice").arg(name, control);
        if (row.width != 1 && row.width != 2 && row.width != 4)
            faults << QStringLiteral("%1: %2 has width %3").arg(name, control).arg(row.width);
        if (row.kind == FieldKind::IPv4 && row.width != 4)
            faults << QStringLiteral("%1: %2 is an address of %3 bytes").arg(name, control).arg(row.width);
        // Width 4 at offset 7 of a 9-byte block ends at 11, past the 9, and is reported as 7..10.
        if (row.offset < 0 || row.offset + row.width > layout.size)
            faults << QStringLiteral("%1: %2 (%3..%4) lies outside the block of %5 bytes")
                          .arg(name, control)
                          .arg(row.offset)
                          .arg(row.offset + row.width - 1)
                          .arg(layout.size);
        if (row.kind == FieldKind::Choice && row.choices.empty())
            faults << QStringLiteral("%1: %2 is a choice without rows").arg(name, control);
        // 10^18 is the largest power of ten that fits a signed 64-bit integer, the type CheckBlock
        // reads values into.
        if (row.kind == FieldKind::Decimal && (row.scale < 0 || row.scale > 18))
            faults << QStringLiteral("%1: %2 has scale %3").arg(name, control).arg(row.scale);
        if (row.kind == FieldKind::Choice) {
            for (const TTextValue &choice : row.choices) {
                if (!FieldFits(row, choice.value))
                    faults << QStringLiteral("%1: %2 choice %3 does not fit the field").arg(name, control).arg(choice.value);
            }
        }
        // Looking back at earlier rows alone compares each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            const TFieldRow &other = layout.rows[j];
            // The ranges are half-open: two-byte rows at offsets 2 and 4 are neighbours, since 4 <
            // 4 fails, while at 2 and 3 they overlap.
            const bool overlap = row.offset < other.offset + other.width && other.offset < row.offset + row.width;
            // Both rows must carry sharesBytes; the mark on one of them still gives a fault.
            if (overlap && !(row.sharesBytes && other.sharesBytes))
                faults << QStringLiteral("%1: %2 overlaps %3 without SharesBytes")
                              .arg(name, control, QString::fromUtf8(other.control));
        }
    }
    return faults;
}

} // namespace orvik
