/*
 * Turns operator text into numbers and IPv4 values without throwing, with a defined result for bad
 * input. ParseDottedIp builds on TextToInt, so its parts follow the same rules for blanks, signs
 * and trailing characters.
 */
#include "toolbox/settings/conversions.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace orvik {

namespace {

bool isCSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

constexpr qsizetype kMaxIpPartLength = 63;

} // namespace

qint32 TextToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isCSpace(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range.
    constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && isDigit(text.at(i)); ++i) {
        // Further digits are skipped once the limit is passed, so the 64-bit value cannot
        // overflow: 12345678901 stops growing there and is held at 2147483647 below.
        if (value <= kLimit)
            value = value * 10 + (text.at(i).unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}

double TextToFloat(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // std::from_chars accepts neither leading white space nor a plus sign, so both are consumed by
    // hand.
    while (p < end && isCSpace(QChar::fromLatin1(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

qint32 RoundToInt(double x)
{
    const double t = std::trunc(x + 0.5);
    // NaN and the limits are handled before the cast, because converting a double outside the
    // integer's range is undefined.
    if (std::isnan(t))
        return 0;
    if (t >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (t <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(t);
}

quint32 ParseDottedIp(const QString &text)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    qsizetype start = 0;
    for (int part = 0; part < 4; ++part) {
        qsizetype dot = text.indexOf(u'.', start);
        const qsizetype end = dot < 0 ? text.size() : dot;
        const QString piece = text.mid(start, qMin(end - start, kMaxIpPartLength));
        // Only the low eight bits are kept, so a part of 300 becomes 44.
        bytes[part] = static_cast<unsigned char>(TextToInt(piece) & 0xFF);
        // The text ended with this part: "10.1" leaves the bytes 10, 1, 0, 0.
        if (dot < 0)
            break;
        start = dot + 1;
    }
    quint32 value = 0;
    // Copying the bytes keeps their memory order on any host, so the numeric value depends on its
    // endianness.
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace orvik
