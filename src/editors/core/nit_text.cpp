#include "editors/core/nit_text.h"

#include <QtCore/QLocale>

namespace orvik::nit_text {

namespace {

int hexDigit(QChar c)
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

std::optional<qint64> parseDigits(QStringView digits, int base, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * base + d;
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
    QStringView t = QStringView(text).trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.startsWith(u'$'))
        return parseDigits(t.mid(1), 16, negative);
    if (t.startsWith(u"0x", Qt::CaseInsensitive))
        return parseDigits(t.mid(2), 16, negative);
    return parseDigits(t, 10, negative);
}

std::optional<qint64> ParseHex(const QString &text)
{
    QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return 0;
    if (t.startsWith(u"0x", Qt::CaseInsensitive))
        t = t.mid(2);
    return parseDigits(t, 16, false);
}

std::optional<quint64> ParseDecimalUnits(const QString &text, int decimals)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || decimals < 0 || decimals > 9)
        return std::nullopt;
    quint64 units = 0;
    int fraction = -1; // digits seen after the point, -1 before it
    bool anyDigit = false;
    for (QChar c : t) {
        if (c == u'.') {
            if (fraction >= 0)
                return std::nullopt;
            fraction = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        if (fraction >= 0) {
            if (fraction == decimals)
                continue; // finer than the unit: dropped
            ++fraction;
        }
        units = units * 10 + static_cast<quint64>(c.unicode() - u'0');
        if (units > 1000000000000000000ULL)
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    for (int i = fraction < 0 ? 0 : fraction; i < decimals; ++i)
        units *= 10;
    return units;
}

std::optional<QByteArray> ParseHexBytes(const QString &text)
{
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text.at(i));
        const int lo = hexDigit(text.at(i + 1));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.append(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

QString ShortestDecimal(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace orvik::nit_text
