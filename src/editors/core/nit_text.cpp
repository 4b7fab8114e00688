/*
 * Converts typed texts into numbers and bytes, giving an empty result for text that does not
 * convert. Hexadecimal numbers are read by a digit loop here, while the other readers call the
 * toolbox conversions and add their own limits on top. The functions share no state.
 */
#include "editors/core/nit_text.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/hex_text.h"

#include <QtCore/QLocale>

namespace orvik::nit_text {

namespace {

std::optional<qint64> parseDigits(QStringView digits, int base, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * base + d;
        // Checking after each digit stops a long text before the 64-bit value can overflow.
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Hexadecimal texts may use all 32 bits (0xFFFFFFFF reads as -1, as a 32-bit register does).
    if (base == 16 && !negative && value > 0x7FFFFFFF)
        return static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(value)));
    if (value > 0x7FFFFFFF || value < -0x80000000LL)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> ParseInt(const QString &text)
{
    const std::optional<int> v = TryStrToInt(text);
    return v ? std::optional<qint64>(*v) : std::nullopt;
}

std::optional<qint64> ParseHex(const QString &text)
{
    // An empty or blank text is 0, but a bare "0x" has no digits left after the prefix and is
    // refused by parseDigits.
    QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return 0;
    if (t.startsWith(u"0x", Qt::CaseInsensitive))
        t = t.mid(2);
    return parseDigits(t, 16, false);
}

std::optional<quint64> ParseDecimalUnits(const QString &text, int decimals)
{
    // With 4 decimals "6.875" gives 68750. Working in whole units avoids the rounding a double
    // would bring in.
    const std::optional<std::int64_t> units = TryDecimalToUnits(text, decimals, FinerDigits::Drop);
    if (!units || *units < 0)
        return std::nullopt;
    return static_cast<quint64>(*units);
}

std::optional<QByteArray> ParseHexBytes(const QString &text)
{
    // Whole pairs only: the toolbox's reading would take an odd last digit as a high nibble.
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out(text.size() / 2, '\0');
    const std::span bytes(reinterpret_cast<std::uint8_t *>(out.data()), static_cast<size_t>(out.size()));
    // The output was sized beforehand at one byte per pair and is filled in place; a negative
    // return marks text that is not hexadecimal.
    if (HexToBytes(bytes, text) < 0)
        return std::nullopt;
    return out;
}

QString ShortestDecimal(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace orvik::nit_text
