/*
 * Tests block layouts, tables whose rows place typed fields at byte offsets in a block of fixed
 * size, by sending values round trip. BlockConformanceFaults feeds each row the values from
 * SampleFieldValues, through the bytes and, where the text is exact, through the shown text, and
 * then sends byte patterns through the value. It collects faults as text, so an empty list means
 * the layout passed. ClampRepairedValues and ConformanceBlock supply input for other checks:
 * values just off a row's limits, and a filled block whose editable fields hold values a control
 * can show.
 */
#include "support/block_conformance.h"

#include "toolbox/tables/conversion_error.h"

#include <algorithm>
#include <cmath>

namespace orvik::test {

namespace {

// The span points into the array's own buffer, so it is valid only until the array is resized or
// destroyed.
std::span<std::uint8_t> conformanceBytes(QByteArray &block)
{
    return {reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())};
}

// The units of a limit given in the typed unit (110 MHz at scale 6 is 110000000).
std::optional<std::int64_t> conformanceLimitUnits(const TFieldRow &row, double limit)
{
    // Only decimals carry a scale; for the other kinds a limit is already in whole units.
    const int scale = row.kind == FieldKind::Decimal ? row.scale : 0;
    // Fifteen significant digits give back the decimal the limit was written as, without the
    // binary noise of a double: 6.875 at scale 3 becomes 6875. The result is empty when the text
    // does not convert.
    return TryDecimalToUnits(QString::number(limit, 'g', 15), scale, FinerDigits::Round);
}

// Whether the row's text shows every value exactly (fixed decimals coarser than the scale do not).
bool conformanceTextIsExact(const TFieldRow &row)
{
    if (row.kind == FieldKind::Lamp)
        return false;
    // With scale 3 and two fixed decimals, 6875 units cannot show their last digit, so the text
    // would read back as another value.
    return !(row.kind == FieldKind::Decimal && row.fixedDecimals >= 0 && row.fixedDecimals < row.scale);
}

// Guards the writes in BlockConformanceFaults: a 4-byte row at offset 6 of an 8-byte block ends at
// 10 and is refused.
bool conformanceRowsInsideBlock(const TBlockLayout &layout)
{
    return std::all_of(layout.rows.begin(), layout.rows.end(), [&](const TFieldRow &row) {
        return row.offset >= 0 && (row.width == 1 || row.width == 2 || row.width == 4)
            && row.offset + row.width <= layout.size;
    });
}

} // namespace

// Picks the edge values of each kind; duplicates are possible, for instance when the minimum is
// also 0.
std::vector<std::int64_t> SampleFieldValues(const TFieldRow &row)
{
    std::vector<std::int64_t> values;
    switch (row.kind) {
    case FieldKind::Choice:
        for (const TTextValue &choice : row.choices)
            values.push_back(choice.value);
        break;
    case FieldKind::Flag:
        values = {row.onValue, row.offValue};
        break;
    case FieldKind::IPv4:
        values = {0, 0xC0A80102, 0xFFFFFFFF};
        break;
    case FieldKind::Lamp:
        values = {row.onValue, 0};
        break;
    case FieldKind::Decimal:
    case FieldKind::Whole:
    case FieldKind::Hex:
        values = {FieldMinimum(row), FieldMaximum(row), 0, 1};
        if (row.hasLimits) {
            for (double limit : {row.limits.minimum, row.limits.maximum}) {
                if (const auto units = conformanceLimitUnits(row, limit))
                    values.push_back(*units);
            }
        }
        break;
    }
    // Drops candidates the row cannot hold, such as a limit beyond its range, so a failed round
    // trip points to the row and not to the sample. The list may end up empty.
    values.erase(std::remove_if(values.begin(), values.end(), [&](std::int64_t v) { return !FieldFits(row, v); }),
                 values.end());
    return values;
}

// Values a field can hold but its limits or step do not allow. Limits 10 to 20 with step 5 at
// scale 0 give 11, 9 and 21. Rows without limits, read-only rows and rows with inexact text give
// none.
std::vector<std::int64_t> ClampRepairedValues(const TFieldRow &row)
{
    std::vector<std::int64_t> values;
    if (!row.hasLimits || row.readOnly || !conformanceTextIsExact(row)
        || (row.kind != FieldKind::Decimal && row.kind != FieldKind::Whole))
        return values;
    const auto low = conformanceLimitUnits(row, row.limits.minimum);
    const auto high = conformanceLimitUnits(row, row.limits.maximum);
    const auto step = conformanceLimitUnits(row, row.limits.step);
    if (!low || !high)
        return values;
    // With a step of one unit, low + 1 is a regular value, so it is left out.
    if (step && *step > 1)
        values.push_back(*low + 1);
    values.push_back(*low - 1);
    values.push_back(*high + 1);
    values.erase(std::remove_if(values.begin(), values.end(), [&](std::int64_t v) { return !FieldFits(row, v); }),
                 values.end());
    return values;
}

QStringList BlockConformanceFaults(const TBlockLayout &layout)
{
    QStringList faults = LayoutFaults(layout);
    // Stops before the round trips, whose writes would reach outside the block.
    if (!conformanceRowsInsideBlock(layout))
        return faults;
    const QString name = QString::fromUtf8(layout.name ? layout.name : "");
    for (const TFieldRow &row : layout.rows) {
        const QString control = QString::fromUtf8(row.control);
        for (const std::int64_t value : SampleFieldValues(row)) {
            // A fresh block for each value, so bytes left by the previous one cannot hide a write
            // that did nothing.
            QByteArray block(layout.size, '\0');
            WriteFieldValue(conformanceBytes(block), row, value);
            if (ReadFieldValue(conformanceBytes(block), row) != value)
                faults << QStringLiteral("%1: %2 value %3 does not come back from its bytes").arg(name, control).arg(value);
            if (!conformanceTextIsExact(row))
                continue;
            const QString text = FieldText(row, value);
            try {
                const std::int64_t back = FieldValueFromText(row, text);
                if (back != value)
                    faults << QStringLiteral("%1: %2 value %3 shows \"%4\", which reads %5")
                                  .arg(name, control)
                                  .arg(value)
                                  .arg(text)
                                  .arg(back);
            } catch (const ConversionError &error) {
                // A refused text becomes a fault like the others, so the remaining values and rows
                // are still checked.
                faults << QStringLiteral("%1: %2 value %3 shows \"%4\": %5").arg(name, control).arg(value).arg(text, error.message());
            }
        }
        // Bytes -> value -> bytes, over a pattern that fills every bit position.
        for (const std::uint8_t fill : {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(0x5A), std::uint8_t(0x81)}) {
            QByteArray bytes(layout.size, char(fill));
            // Gives neighbouring bytes different values, 5A 6D 80 93 for a 4-byte row filled with
            // 5A, so bytes read and written in different orders show up.
            for (int i = 0; i < row.width; ++i)
                bytes[row.offset + i] = char(fill + 0x13 * i);
            QByteArray rewritten(layout.size, char(fill));
            WriteFieldValue(conformanceBytes(rewritten), row, ReadFieldValue(conformanceBytes(bytes), row));
            // Compares the whole block: both start from the same fill, so a write that spills
            // outside the row is caught too.
            if (rewritten != bytes)
                faults << QStringLiteral("%1: %2 bytes %3 do not come back from their value")
                              .arg(name, control, QString::fromLatin1(bytes.mid(row.offset, row.width).toHex(' ')));
        }
    }
    return faults;
}

// The same layout gives the same block each time. Read-only rows and lamps keep the pattern, as do
// bytes that no row covers, so code that loses them can be noticed.
QByteArray ConformanceBlock(const TBlockLayout &layout)
{
    QByteArray block(layout.size, '\0');
    // 37 is odd, so the first 256 bytes all differ; they start AE, 95.
    for (int i = 0; i < layout.size; ++i)
        block[i] = char(0xA5 ^ (i * 37 + 11));
    for (const TFieldRow &row : layout.rows) {
        if (row.readOnly || row.kind == FieldKind::Lamp || row.offset < 0 || row.offset + row.width > layout.size)
            continue;
        // A value the control can show and collect unchanged: the last table row, "on", the lower
        // limit, or the pattern's own value where it already converts exactly.
        std::optional<std::int64_t> value;
        switch (row.kind) {
        case FieldKind::Choice:
            if (!row.choices.empty())
                value = row.choices.back().value;
            break;
        case FieldKind::Flag:
            value = row.onValue;
            break;
        default:
            if (row.hasLimits)
                value = conformanceLimitUnits(row, row.limits.minimum);
            else if (!conformanceTextIsExact(row))
                value = 0;
            break;
        }
        // Without a value, or with one that does not fit, the pattern's bytes stay. Rows are
        // written in table order, so where two share bytes the later write comes last.
        if (value && FieldFits(row, *value))
            WriteFieldValue(conformanceBytes(block), row, *value);
    }
    return block;
}

// The pointers refer to the caller's layouts, which must outlive the result.
std::vector<const TBlockLayout *> LayoutPointers(std::span<const TBlockLayout> layouts)
{
    std::vector<const TBlockLayout *> pointers;
    for (const TBlockLayout &layout : layouts)
        pointers.push_back(&layout);
    return pointers;
}

// Lets callers pass a list that already holds pointers in the same way as a table of layouts.
std::vector<const TBlockLayout *> LayoutPointers(const std::vector<const TBlockLayout *> &layouts)
{
    return layouts;
}

// GoogleTest parameter names allow only letters, digits and underscores. The index keeps names
// apart that become equal: "A-1" and "A 1" both turn into "A_1". A missing name at index 3 gives
// "Block3".
std::string LayoutTestName(const TBlockLayout *layout, std::size_t index)
{
    std::string name = layout->name ? layout->name : "";
    for (char &c : name) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name.empty() ? "Block" + std::to_string(index) : name + "_" + std::to_string(index);
}

} // namespace orvik::test
