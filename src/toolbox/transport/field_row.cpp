/*
 * Converts fields of a byte block between raw bytes, whole-number units and the text an operator
 * reads or types. ReadFieldValue yields the number and FieldText words it; FieldValueFromText
 * parses text back or throws ConversionError, and WriteFieldValue stores a number that must
 * already fit the field's width. A row's limits are a separate check in the typed unit:
 * ClampFieldText applies them to text, FieldValueAllowed to a number. Apart from the cached tables
 * of NumberedChoices, results depend only on the arguments.
 */
#include "toolbox/transport/field_row.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/hex_text.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace orvik {

namespace {

// 10^scale as a double, for comparing units with limits given in the typed unit.
double fieldRowPowerOfTen(int scale)
{
    double p = 1;
    for (int i = 0; i < scale; ++i)
        p *= 10;
    return p;
}

// The typed-unit value of a row's units (Decimal rows keep 10^scale units per typed unit).
double fieldRowTypedValue(const TFieldRow &row, std::int64_t value)
{
    // With scale 2, a stored 1250 is 12.5 in the typed unit.
    return row.kind == FieldKind::Decimal ? double(value) / fieldRowPowerOfTen(row.scale) : double(value);
}

QString fieldRowHexText(const TFieldRow &row, std::int64_t value)
{
    // The mask keeps only the field's own bytes, so -1 in a two-byte field reads FFFF and not
    // sixteen digits. Width 8 is taken apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t bits = std::uint64_t(value) & (row.width >= 8 ? ~0ull : ((1ull << (8 * row.width)) - 1));
    QString text = QString::number(bits, 16).toUpper();
    if (text.size() < row.hexDigits)
        text.prepend(QString(row.hexDigits - text.size(), u'0'));
    return text;
}

QString fieldRowDottedText(std::int64_t value)
{
    // The highest byte is the first octet: 0xC0A80001 reads 192.168.0.1. The cast drops the sign
    // extension of a signed row.
    const auto v = std::uint32_t(value);
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

std::optional<std::uint32_t> fieldRowParseDotted(QStringView text)
{
    const QStringList parts = text.trimmed().toString().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const QString &part : parts) {
        // At most three characters per octet, so "0001" is refused although its value would fit.
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        if (!ok || octet > 255)
            return std::nullopt;
        value = value << 8 | octet;
    }
    return value;
}

} // namespace

std::int64_t FieldMinimum(const TFieldRow &row)
{
    if (row.sign == FieldSign::Unsigned)
        return 0;
    // Two's complement range: one byte starts at -128, two bytes at -32768.
    return -(std::int64_t{1} << (8 * row.width - 1));
}

// One byte gives 255 unsigned or 127 signed. The shift is done in 64 bits, so the unsigned
// four-byte maximum 4294967295 is represented too.
std::int64_t FieldMaximum(const TFieldRow &row)
{
    if (row.sign == FieldSign::Unsigned)
        return (std::int64_t{1} << (8 * row.width)) - 1;
    return (std::int64_t{1} << (8 * row.width - 1)) - 1;
}

bool FieldFits(const TFieldRow &row, std::int64_t value)
{
    return value >= FieldMinimum(row) && value <= FieldMaximum(row);
}

std::int64_t ReadFieldValue(std::span<const std::uint8_t> block, const TFieldRow &row)
{
    Q_ASSERT(row.offset >= 0 && std::size_t(row.offset + row.width) <= block.size());
    const std::uint32_t bits = ReadFieldWord(block.data() + row.offset, row.width, row.order);
    if (row.sign == FieldSign::Unsigned)
        return bits;
    // Moves the field's top bit to bit 63, then shifts back arithmetically to copy the sign down:
    // the byte 0xFE is shifted by 56 and comes back as -2.
    const int shift = 64 - 8 * row.width;
    return std::int64_t(std::uint64_t(bits) << shift) >> shift;
}

void WriteFieldValue(std::span<std::uint8_t> block, const TFieldRow &row, std::int64_t value)
{
    Q_ASSERT(row.offset >= 0 && std::size_t(row.offset + row.width) <= block.size());
    // The caller must have checked the range, as FieldValueFromText does; the assertion is absent
    // from builds that disable assertions.
    Q_ASSERT(FieldFits(row, value));
    WriteFieldWord(block.data() + row.offset, row.width, row.order, std::uint32_t(value));
}

// The value with every bit of the field set, for either sign: 255 in an unsigned byte, -1 in a
// signed one.
std::int64_t NoneSelectedValue(const TFieldRow &row)
{
    return row.sign == FieldSign::Signed ? -1 : FieldMaximum(row);
}

int ChoiceIndex(const TFieldRow &row, std::int64_t value)
{
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        if (row.choices[i].value == value)
            return int(i);
    }
    // An unlisted value falls back to the first choice, so FieldText shows that choice's text for
    // it. An empty table also gives 0, hence the caller's check for emptiness before indexing.
    return 0;
}

QString FieldText(const TFieldRow &row, std::int64_t value)
{
    switch (row.kind) {
    case FieldKind::Choice:
        return row.choices.empty() ? QString() : QString::fromUtf8(row.choices[std::size_t(ChoiceIndex(row, value))].text);
    case FieldKind::Decimal:
        return row.fixedDecimals >= 0 ? UnitsToDecimal(value, row.scale, row.fixedDecimals)
                                      : UnitsToDecimal(value, row.scale);
    case FieldKind::Hex:
        return fieldRowHexText(row, value);
    case FieldKind::Flag:
        return FlagShowsOn(row, value) ? QStringLiteral("1") : QStringLiteral("0");
    case FieldKind::IPv4:
        return fieldRowDottedText(value);
    case FieldKind::Whole:
    case FieldKind::Lamp:
        break;
    }
    return QString::number(value);
}

QString OutOfRangeMessage(const TFieldRow &row, QStringView text)
{
    // FieldText words the bounds, so a Decimal row quotes them in the typed unit. The three
    // arguments are filled in one pass, so a "%2" inside the typed text is not taken for a
    // placeholder.
    return QStringLiteral("'%1' is out of range (%2 to %3)")
        .arg(text.trimmed(), FieldText(row, FieldMinimum(row)), FieldText(row, FieldMaximum(row)));
}

std::int64_t FieldValueFromText(const TFieldRow &row, QStringView text)
{
    std::int64_t value = 0;
    switch (row.kind) {
    case FieldKind::Choice: {
        // The text must match exactly, spaces included; where two choices share a text, the first
        // one's value is taken.
        const auto match = std::find_if(row.choices.begin(), row.choices.end(), [text](const TTextValue &choice) {
            return QString::fromUtf8(choice.text) == text;
        });
        if (match == row.choices.end())
            throw ConversionError(QStringLiteral("'%1' is not a valid choice").arg(text));
        value = match->value;
        break;
    }
    case FieldKind::Decimal:
        value = DecimalToUnits(text, row.scale, row.finer);
        break;
    case FieldKind::Whole:
    case FieldKind::Lamp:
        value = DecimalToUnits(text, 0, FinerDigits::Reject);
        break;
    case FieldKind::Hex: {
        // Up to 8 digits as a 32-bit pattern; an unsigned field takes it as it stands.
        const int bits = HexTextToInt(text.toString());
        // The same digits FFFFFFFF mean 4294967295 in an unsigned field and -1 in a signed one.
        value = row.sign == FieldSign::Unsigned ? std::int64_t(std::uint32_t(bits)) : std::int64_t(bits);
        break;
    }
    case FieldKind::Flag:
        // Anything but "0" counts as on, empty text included.
        value = text.trimmed() == u"0" ? row.offValue : row.onValue;
        break;
    case FieldKind::IPv4: {
        const auto address = fieldRowParseDotted(text);
        if (!address)
            throw ConversionError(QStringLiteral("'%1' is not a valid IP address").arg(text));
        value = *address;
        break;
    }
    }
    // Checks only what the field's bytes can hold. The row's limits are not applied here; that is
    // left to ClampFieldText and FieldValueAllowed.
    if (!FieldFits(row, value))
        throw ConversionError(OutOfRangeMessage(row, text));
    return value;
}

QString ClampFieldText(const TFieldRow &row, QStringView text)
{
    if (!row.hasLimits)
        return text.toString();
    switch (row.kind) {
    case FieldKind::Decimal:
    case FieldKind::Whole:
        return ClampDecimalText(text, row.limits.minimum, row.limits.maximum, row.limits.step);
    case FieldKind::Hex: {
        // As ClampHexEdit: text that does not convert counts as below the minimum.
        const auto low = std::int64_t(row.limits.minimum);
        const auto high = std::int64_t(row.limits.maximum);
        std::int64_t value = low;
        try {
            value = std::uint32_t(HexTextToInt(text.toString()));
        } catch (const ConversionError &) {
            // One below the minimum sends unreadable text into the branch that returns the
            // minimum.
            value = low - 1;
        }
        if (value < low)
            return fieldRowHexText(row, low).rightJustified(4, u'0');
        if (value > high)
            return fieldRowHexText(row, high).rightJustified(4, u'0');
        // Text within the limits is returned as typed; only a replaced value is reformatted, to at
        // least four digits, so a minimum of 0x1F gives "001F".
        return text.toString();
    }
    default:
        return text.toString();
    }
}

bool FieldValueAllowed(const TFieldRow &row, std::int64_t value)
{
    if (row.kind == FieldKind::Choice) {
        bool found = false;
        for (const TTextValue &choice : row.choices)
            found = found || choice.value == value;
        // The all-bits-set value passes without being listed when the row permits having no
        // selection.
        if (!found && !(row.noneWhenAbsent && value == NoneSelectedValue(row)))
            return false;
    }
    if (row.hasLimits) {
        // Limits are in the typed unit, so the stored value is converted before comparing.
        const double typed = fieldRowTypedValue(row, value);
        // A hair of tolerance for limits given as binary fractions (0.000001).
        const double slack = 1e-9 * std::max(1.0, std::abs(row.limits.maximum));
        if (typed < row.limits.minimum - slack || typed > row.limits.maximum + slack)
            return false;
    }
    return true;
}

// Picks, from a few candidates, the value whose FieldText is longest. A signed byte without limits
// offers -128 and 127 and yields -128, its text being four characters against three.
std::int64_t WidestFieldValue(const TFieldRow &row)
{
    std::vector<std::int64_t> candidates;
    if (row.kind == FieldKind::IPv4) {
        candidates = {0xFFFFFFFF};
    } else if (row.hasLimits) {
        // Limits are scaled back to stored units, 12.5 at scale 2 becoming 1250; rounding absorbs
        // the error of binary fractions.
        for (const double limit : {row.limits.minimum, row.limits.maximum})
            candidates.push_back(std::llround(limit * fieldRowPowerOfTen(row.kind == FieldKind::Decimal ? row.scale : 0)));
    } else if (row.width < 4) {
        candidates = {FieldMinimum(row), FieldMaximum(row)};
    } else {
        // A field of four bytes or more without limits is measured by eight digits, not by the ten
        // of 4294967295.
        candidates = {99999999};
    }
    // Candidates the field cannot hold are dropped; if none remains, the field's maximum is used.
    std::erase_if(candidates, [&](std::int64_t v) { return !FieldFits(row, v); });
    if (candidates.empty())
        return FieldMaximum(row);
    return *std::max_element(candidates.begin(), candidates.end(), [&](std::int64_t a, std::int64_t b) {
        return FieldText(row, a).size() < FieldText(row, b).size();
    });
}

// Builds the choices "first" to "last" once per range and keeps them for the life of the program,
// so the text pointers in the rows stay valid. The lock covers both lookup and building, as
// threads share the map.
TextValueTable NumberedChoices(int first, int last)
{
    struct Table {
        std::vector<QByteArray> texts;
        std::vector<TTextValue> rows;
    };
    static std::mutex guard;
    static std::map<std::pair<int, int>, Table> tables;
    const std::lock_guard lock(guard);
    Table &table = tables[{first, last}];
    // A reversed range skips the filling and returns an empty table.
    if (table.rows.empty() && first <= last) {
        table.texts.reserve(std::size_t(last - first + 1));
        for (int v = first; v <= last; ++v) {
            table.texts.push_back(QByteArray::number(v));
            // The row points into the byte array stored beside it, so `texts` must live as long as
            // `rows` and stay unmodified.
            table.rows.push_back({table.texts.back().constData(), v});
        }
    }
    return table.rows;
}

} // namespace orvik
