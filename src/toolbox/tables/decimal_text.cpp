/*
 * Converts number text to whole units and back in integer arithmetic. parseDecimal splits a text
 * into sign, digits and exponent, toUnits shifts these by the scale into a 128-bit count, and
 * formatUnits writes such a count as text. On text that does not convert, the Try functions return
 * nothing, DecimalToUnits, StrToInt and StrToFloat throw ConversionError, and ClampDecimalText
 * falls back to its minimum. TryStrToInt has its own scan because it takes hexadecimal digits but
 * no point or exponent.
 */
#include "toolbox/tables/decimal_text.h"

#include "toolbox/tables/conversion_error.h"

#include <QtCore/QLocale>

#include <string>

namespace orvik {

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

constexpr int kMaxScale = 18;
// Caps the exponent while it is read, so a long run of exponent digits can't overflow a long.
constexpr long kExponentCap = 1000000;

// A decimal number as written: value = (-1)^negative x digits x 10^exponent, digits without
// leading zeros (empty for zero).
struct WrittenDecimal
{
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// ASCII digits only; QChar::isDigit would also take digits of other scripts, which subtracting '0'
// would misread.
bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }

std::optional<WrittenDecimal> parseDecimal(QStringView text)
{
    text = text.trimmed();
    const qsizetype n = text.size();
    qsizetype i = 0;
    WrittenDecimal d;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        d.negative = text[i] == u'-';
        ++i;
    }
    // Counts leading zeros too, which d.digits leaves out: "0.00" is a number with empty digits,
    // while "." has no digit and is refused.
    int mantissaDigits = 0;
    long fractionDigits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDecimalDigit(c)) {
            ++mantissaDigits;
            if (point)
                ++fractionDigits;
            if (!d.digits.empty() || c != u'0')
                d.digits.push_back(static_cast<char>(c.unicode()));
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        if (i >= n || !isDecimalDigit(text[i]))
            return std::nullopt;
        for (; i < n && isDecimalDigit(text[i]); ++i)
            exponent = std::min(kExponentCap, exponent * 10 + (text[i].unicode() - u'0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    // Every digit after the point lowers the exponent by one: "512.007" becomes digits 512007 with
    // exponent -3.
    d.exponent = exponent - fractionDigits;
    return d;
}

enum class UnitsStatus { Ok, Overflow, NotWhole };

struct Units
{
    UnitsStatus status = UnitsStatus::Ok;
    Int128 value = 0;
};

// The written number as a whole count of 10^-scale, its magnitude at most limit.
Units toUnits(const WrittenDecimal &d, int scale, FinerDigits finer, UInt128 limit)
{
    Units result;
    // Zero leaves early; otherwise "0e1000000" would run the zero loop below a million times,
    // since a zero magnitude never reaches the limit.
    if (d.digits.empty())
        return result;
    // A positive shift appends zeros, a negative one drops digits. "64.1" at scale 2 has exponent
    // -1 and shift 1, so 641 gets one zero: 6410. "54.0009" at scale 3 has shift -1, so 5 of its 6
    // digits are kept: 54000.
    const long shift = d.exponent + scale;
    const long size = static_cast<long>(d.digits.size());
    const long kept = std::max(0L, std::min(size, size + shift));

    UInt128 magnitude = 0;
    auto pushDigit = [&](unsigned digit) {
        // Tests before multiplying, so that magnitude x 10 + digit neither passes the limit nor
        // wraps.
        if (magnitude > (limit - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    for (long i = 0; i < kept; ++i) {
        if (!pushDigit(static_cast<unsigned>(d.digits[static_cast<std::size_t>(i)] - '0')))
            return {UnitsStatus::Overflow, 0};
    }
    // The magnitude is not zero when this loop runs, so even a huge shift ends at the limit after
    // a few dozen rounds.
    for (long i = 0; i < shift; ++i) {
        if (!pushDigit(0))
            return {UnitsStatus::Overflow, 0};
    }
    if (kept < size) {
        // Digits finer than one unit: the first dropped one is the digit after the kept ones,
        // or an implied leading zero when the number lies wholly below one unit.
        const bool firstDroppedIsWritten = size + shift >= 0;
        // "0.0005" at scale 3 keeps nothing and its first dropped digit is the 5, so Round gives
        // 1. "0.00005" has shift -2 and one digit: the implied 0 decides and the result is 0.
        const char firstDropped = firstDroppedIsWritten ? d.digits[static_cast<std::size_t>(kept)] : '0';
        switch (finer) {
        case FinerDigits::Drop:
            break;
        case FinerDigits::Round:
            if (firstDropped >= '5') {
                if (magnitude == limit)
                    return {UnitsStatus::Overflow, 0};
                ++magnitude;
            }
            break;
        case FinerDigits::Reject:
            for (long i = kept; i < size; ++i) {
                if (d.digits[static_cast<std::size_t>(i)] != '0')
                    return {UnitsStatus::NotWhole, 0};
            }
            break;
        }
    }
    result.value = d.negative ? -static_cast<Int128>(magnitude) : static_cast<Int128>(magnitude);
    return result;
}

QString formatUnits(Int128 units, int scale)
{
    const bool negative = units < 0;
    UInt128 magnitude = negative ? static_cast<UInt128>(-units) : static_cast<UInt128>(units);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // Pads to at least one digit before the point: 5 at scale 3 becomes "0005" and then "0.005".
    if (static_cast<int>(digits.size()) <= scale)
        digits.insert(0, static_cast<std::size_t>(scale + 1) - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
    std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(scale));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string text = whole;
    if (!fraction.empty())
        text += '.' + fraction;
    if (negative && text != "0")
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Bounds the magnitude for either sign, so results run from -9223372036854775807 to
// 9223372036854775807.
constexpr UInt128 kInt64Limit = static_cast<UInt128>(INT64_MAX);

} // namespace

std::optional<std::int64_t> TryDecimalToUnits(QStringView text, int scale, FinerDigits finer) noexcept
{
    Q_ASSERT(scale >= 0 && scale <= kMaxScale);
    const std::optional<WrittenDecimal> written = parseDecimal(text);
    if (!written)
        return std::nullopt;
    const Units units = toUnits(*written, scale, finer, kInt64Limit);
    if (units.status != UnitsStatus::Ok)
        return std::nullopt;
    return static_cast<std::int64_t>(units.value);
}

std::int64_t DecimalToUnits(QStringView text, int scale, FinerDigits finer)
{
    Q_ASSERT(scale >= 0 && scale <= kMaxScale);
    const std::optional<WrittenDecimal> written = parseDecimal(text);
    if (!written)
        throw ConversionError::notNumber(text);
    const Units units = toUnits(*written, scale, finer, kInt64Limit);
    switch (units.status) {
    case UnitsStatus::Ok:
        break;
    case UnitsStatus::Overflow:
        throw ConversionError::notNumber(text);
    case UnitsStatus::NotWhole:
        throw ConversionError::notInteger(text);
    }
    return static_cast<std::int64_t>(units.value);
}

QString UnitsToDecimal(std::int64_t units, int scale)
{
    Q_ASSERT(scale >= 0 && scale <= kMaxScale);
    return formatUnits(units, scale);
}

QString UnitsToDecimal(std::int64_t units, int scale, int decimals)
{
    Q_ASSERT(scale >= 0 && scale <= kMaxScale && decimals >= 0 && decimals <= kMaxScale);
    Int128 value = units;
    if (decimals < scale) {
        Int128 divisor = 1;
        for (int i = decimals; i < scale; ++i)
            divisor *= 10;
        const Int128 half = divisor / 2;
        // A negative value is rounded by its magnitude, because division truncates toward zero:
        // 12350 at scale 3 with 1 decimal is (12350 + 50) / 100 = 124, "12.4", and -12350 gives
        // "-12.4".
        value = value < 0 ? -((-value + half) / divisor) : (value + half) / divisor;
    } else {
        for (int i = scale; i < decimals; ++i)
            value *= 10;
    }
    QString text = formatUnits(value, decimals);
    // formatUnits drops trailing zeros: put them back up to the decimals asked for.
    if (decimals > 0) {
        qsizetype point = text.indexOf(u'.');
        if (point < 0) {
            text += u'.';
            point = text.size() - 1;
        }
        const qsizetype have = text.size() - point - 1;
        text += QString(decimals - have, u'0');
    }
    return text;
}

std::optional<int> TryStrToInt(QStringView text) noexcept
{
    text = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const QStringView rest = text.mid(i);
    qsizetype hexStart = -1;
    if (rest.startsWith(u'$'))
        hexStart = 1;
    else if (rest.startsWith(u"0x") || rest.startsWith(u"0X"))
        hexStart = 2;

    if (hexStart >= 0) {
        const QStringView hex = rest.mid(hexStart);
        // Leading zeros count toward the 8, and a bare "$" or "0x" is refused instead of being
        // read as 0.
        if (hex.isEmpty() || hex.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (const QChar c : hex) {
            const int digit = isDecimalDigit(c) ? c.unicode() - u'0'
                : (c >= u'A' && c <= u'F') ? c.unicode() - u'A' + 10
                : (c >= u'a' && c <= u'f') ? c.unicode() - u'a' + 10
                : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // Unsigned negation wraps by definition: "-$1" becomes FFFFFFFF, which is -1, the same as
        // "$FFFFFFFF".
        if (negative)
            value = 0u - value;
        return static_cast<int>(value);
    }

    if (rest.isEmpty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : rest) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Lets 2147483648 through because the sign is applied later: "-2147483648" is valid, and
        // the form without a minus is refused below. Leaving at once also keeps long digit runs
        // from overflowing.
        if (value > static_cast<std::int64_t>(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

int StrToInt(QStringView text)
{
    const std::optional<int> value = TryStrToInt(text);
    if (!value)
        throw ConversionError::notInteger(text);
    return *value;
}

double StrToFloat(QStringView text)
{
    // Checks the grammar first, as Qt's conversion also takes words such as "inf" and "nan"; a
    // well-formed number too large for a double fails at ok instead.
    if (!parseDecimal(text))
        throw ConversionError::notNumber(text);
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw ConversionError::notNumber(text);
    return value;
}

QString ClampDecimalText(QStringView text, double minimum, double maximum, double step)
{
    // About 8.5e19 wholes at scale 18, which still fits a signed 128-bit value.
    constexpr UInt128 limit = ~static_cast<UInt128>(0) >> 2;
    auto exact = [](double number) -> Int128 {
        // 15 significant digits give back the short decimal a double was written from: 0.1 reads
        // "0.1", not its binary neighbour. Limits and step must be finite and within the range
        // above, as anything else counts as 0.
        const std::optional<WrittenDecimal> d = parseDecimal(QString::number(number, 'g', 15));
        if (!d)
            return 0;
        const Units units = toUnits(*d, kMaxScale, FinerDigits::Round, limit);
        return units.status == UnitsStatus::Ok ? units.value : 0;
    };
    const Int128 low = exact(minimum);
    const Int128 high = exact(maximum);
    const Int128 stepUnits = exact(step);

    const std::optional<WrittenDecimal> written = parseDecimal(text);
    if (!written)
        return formatUnits(low, kMaxScale);
    const Units units = toUnits(*written, kMaxScale, FinerDigits::Drop, limit);
    // Too large to count, but the sign still tells which limit it passed.
    if (units.status == UnitsStatus::Overflow)
        return formatUnits(written->negative ? low : high, kMaxScale);
    if (units.value < low)
        return formatUnits(low, kMaxScale);
    if (units.value > high)
        return formatUnits(high, kMaxScale);
    // Multiples are counted from zero, not from the minimum: 7.26 with step 0.1 gives 72 steps,
    // "7.2". A step of 0 or less leaves the value uncut.
    const Int128 value = stepUnits > 0 ? units.value / stepUnits * stepUnits : units.value;
    return formatUnits(value, kMaxScale);
}

} // namespace orvik
