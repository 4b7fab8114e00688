/*
 * Converts device tree nodes to and from two fixed-size byte records and tidies their text fields.
 * Each decode mirrors its encode through the same offsets, so an offset must change for both at
 * once. A version-1 record is decoded into its own type and then widened by toRecord. Neither
 * decode normalises the address; that is a separate step on the current record.
 */
#include "shell/core/dev_node_record.h"

#include "shell/core/le_bytes.h"

#include <QtCore/QStringList>

namespace orvik {

namespace {

// Offsets of the 800-byte record.
constexpr qsizetype kTypeAt = 0;
constexpr qsizetype kSubtypeAt = 2;
constexpr qsizetype kNameAt = 6;
constexpr qsizetype kIpAt = 262;
constexpr qsizetype kPortAt = 280;
// The fields end at byte 288; encode leaves the rest of the 800 bytes zero and decode does not
// read it.
constexpr qsizetype kChildCountAt = 284;

// Offsets of the 284-byte version-1 record.
constexpr qsizetype kV1TypeAt = 0;
constexpr qsizetype kV1NameAt = 1;
constexpr qsizetype kV1IpAt = 257;
constexpr qsizetype kV1PortAt = 276;
constexpr qsizetype kV1ChildCountAt = 280;

} // namespace

// The cut is made on the text, which is then encoded again, because cutting the bytes could split
// a multi-byte character. In UTF-8, "abé" takes 4 bytes, so with maxBytes 3 the é goes and "ab" is
// returned, 2 bytes long.
QByteArray EncodeFieldText(const QString &text, int maxBytes)
{
    QByteArray bytes = text.toLocal8Bit();
    if (bytes.size() <= maxBytes)
        return bytes;
    // Drop whole characters from the end until the text fits.
    QString shorter = text;
    while (!shorter.isEmpty() && bytes.size() > maxBytes) {
        // A surrogate pair is one character in two QChars, so both go together.
        shorter.chop(shorter.size() >= 2 && shorter.at(shorter.size() - 1).isLowSurrogate() ? 2 : 1);
        bytes = shorter.toLocal8Bit();
    }
    return bytes;
}

QString TDevNodeRecord::nameText() const
{
    return QString::fromLocal8Bit(le::fieldText(name));
}

QString TDevNodeRecord::ipString() const
{
    return QString::fromLatin1(le::fieldText(ipText));
}

void TDevNodeRecord::setName(const QString &text)
{
    le::setFieldText(name, EncodeFieldText(text, kNameChars), kNameChars);
}

void TDevNodeRecord::setIp(const QString &text)
{
    le::setFieldText(ipText, text.toLatin1(), kIpChars);
}

QByteArray TDevNodeRecord::encode() const
{
    QByteArray bytes(kSize, '\0');
    bytes[kTypeAt] = static_cast<char>(type);
    le::putU16(bytes, kSubtypeAt, subtype);
    le::putChars(bytes, kNameAt, name);
    le::putChars(bytes, kIpAt, ipText);
    le::putI32(bytes, kPortAt, port);
    le::putI32(bytes, kChildCountAt, childCount);
    return bytes;
}

std::optional<TDevNodeRecord> TDevNodeRecord::decode(QByteArrayView bytes)
{
    // The exact size check keeps the fixed offsets below inside the buffer.
    if (bytes.size() != kSize)
        return std::nullopt;
    TDevNodeRecord record;
    record.type = static_cast<std::uint8_t>(bytes[kTypeAt]);
    record.subtype = le::getU16(bytes, kSubtypeAt);
    le::getChars(bytes, kNameAt, record.name);
    le::getChars(bytes, kIpAt, record.ipText);
    record.port = le::getI32(bytes, kPortAt);
    record.childCount = le::getI32(bytes, kChildCountAt);
    return record;
}

QByteArray TDevNodeRecordV1::encode() const
{
    QByteArray bytes(kSize, '\0');
    bytes[kV1TypeAt] = static_cast<char>(type);
    le::putChars(bytes, kV1NameAt, name);
    le::putChars(bytes, kV1IpAt, ipText);
    le::putI32(bytes, kV1PortAt, port);
    le::putI32(bytes, kV1ChildCountAt, childCount);
    return bytes;
}

std::optional<TDevNodeRecordV1> TDevNodeRecordV1::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    TDevNodeRecordV1 record;
    record.type = static_cast<std::uint8_t>(bytes[kV1TypeAt]);
    le::getChars(bytes, kV1NameAt, record.name);
    le::getChars(bytes, kV1IpAt, record.ipText);
    record.port = le::getI32(bytes, kV1PortAt);
    record.childCount = le::getI32(bytes, kV1ChildCountAt);
    return record;
}

// Version 1 stores no subtype, so the result keeps the default one.
TDevNodeRecord TDevNodeRecordV1::toRecord() const
{
    TDevNodeRecord record;
    record.type = type;
    record.name = name;
    record.ipText = ipText;
    record.port = port;
    record.childCount = childCount;
    return record;
}

void TDevNodeRecord::normaliseAddress()
{
    if (isFreqPoint())
        return;
    const QString ip = ipString();
    const QString plain = PlainDottedIp(ip);
    if (plain != ip)
        setIp(plain);
}

QString PlainDottedIp(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return text;
    QStringList plain;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return text;
        // toInt alone would also accept a sign, as in "+12".
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return text;
        }
        const int value = part.toInt();
        if (value > 255)
            return text;
        plain << QString::number(value);
    }
    return plain.join(QLatin1Char('.'));
}

} // namespace orvik
