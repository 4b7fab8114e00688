/*
 * Converts between bytes and hexadecimal text, and reads a typed hexadecimal number. The compact
 * and spaced forms share one writer and one reader, which differ only in the characters per byte
 * (2 or 3). Both readers rest on HexDigitValue, whose -1 marks a bad character: the byte reader
 * hands -1 on to its caller, while the number reader raises ConversionError.
 */
#include "toolbox/transport/hex_text.h"

#include "toolbox/tables/conversion_error.h"

namespace orvik {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

QString ToHex(std::span<const std::uint8_t> data, bool spaced)
{
    QString out;
    out.reserve(static_cast<qsizetype>(data.size()) * (spaced ? 3 : 2));
    for (std::uint8_t b : data) {
        out.append(QLatin1Char(kDigits[b >> 4]));
        out.append(QLatin1Char(kDigits[b & 0x0F]));
        if (spaced)
            out.append(QLatin1Char(' '));
    }
    return out;
}

// Reads `stride`-character groups whose first two characters are digits (a group cut short after
// its first digit gets a low nibble of 0).
int FromHex(std::span<std::uint8_t> out, QStringView text, qsizetype stride)
{
    // Rounding up counts a group that is cut short: with stride 2, "ABC" gives 2 bytes, AB and C0;
    // with stride 3, "0A FF" gives 2 with or without its trailing blank.
    const qsizetype count = (text.size() + stride - 1) / stride;
    if (static_cast<size_t>(count) > out.size())
        return -1;
    // This pass only checks, so a bad digit near the end still leaves `out` untouched, and the
    // writing pass below needs no test for -1.
    for (qsizetype g = 0; g < count; ++g) {
        const qsizetype i = g * stride;
        const int hi = HexDigitValue(text[i]);
        const int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : 0;
        if (hi < 0 || lo < 0)
            return -1;
    }
    for (qsizetype g = 0; g < count; ++g) {
        const qsizetype i = g * stride;
        const int hi = HexDigitValue(text[i]);
        const int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : 0;
        out[static_cast<size_t>(g)] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    if (static_cast<size_t>(count) < out.size())
        out[static_cast<size_t>(count)] = 0;
    return static_cast<int>(count);
}

} // namespace

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QString BytesToHex(std::span<const std::uint8_t> data)
{
    return ToHex(data, false);
}

QString BytesToHexSpaced(std::span<const std::uint8_t> data)
{
    return ToHex(data, true);
}

int HexToBytes(std::span<std::uint8_t> out, QStringView text)
{
    return FromHex(out, text, 2);
}

int HexSpacedToBytes(std::span<std::uint8_t> out, QStringView text)
{
    return FromHex(out, text, 3);
}

int HexTextToInt(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // Only the second character decides whether a prefix is present: "1F" becomes "0X1F", while
    // "1x2F" counts as prefixed and is then refused for not starting with 0.
    const bool prefixed = trimmed.size() >= 2 && (trimmed[1] == QLatin1Char('x') || trimmed[1] == QLatin1Char('X'));
    const QString full = prefixed ? trimmed : QStringLiteral("0X") + trimmed;
    // A prefixed text must begin with 0 ("0x1F"); then 1 to 8 digits follow.
    const QStringView digits = QStringView(full).mid(2);
    if (full[0] != QLatin1Char('0') || digits.isEmpty() || digits.size() > 8)
        throw ConversionError::notInteger(full);
    std::uint32_t value = 0;
    for (QChar c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            throw ConversionError::notInteger(full);
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    // Eight digits fill the 32 bits exactly, so values from 80000000 up come back negative:
    // "FFFFFFFF" gives -1.
    return static_cast<int>(value);
}

} // namespace orvik
