#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik {

// The record behind each node of the device tree, and the record layout of the tree file
// (version 2). Little-endian, 800 bytes:
//   0 type | 1 reserved | 2 subtype (u16) | 4 reserved (2) | 6 name (256, NUL-terminated)
//   262 IP text (16, NUL-terminated) | 278 reserved (2) | 280 port (i32) | 284 child count (i32)
//   288 reserved (512)
// Reserved bytes are written as zero and ignored when read.
struct TDevNodeRecord {
    static constexpr int kSize = 800;
    static constexpr std::uint8_t kFreqPointType = 100; // the character 'd'
    static constexpr int kNameChars = 255;
    static constexpr int kIpChars = 15;

    std::uint8_t type = 0;
    std::uint16_t subtype = 0;
    std::array<char, 256> name{};
    std::array<char, 16> ipText{};
    std::int32_t port = 0;
    std::int32_t childCount = 0; // meaningful only right after the tree was written or read

    bool operator==(const TDevNodeRecord &) const = default;

    bool isFreqPoint() const { return type == kFreqPointType; }
    bool isTerminator() const { return type == 0; }

    // Name and IP text as shown; the name is kept in the local 8-bit encoding.
    QString nameText() const;
    QString ipString() const;
    void setName(const QString &text);  // cut to 255 bytes on a character boundary
    void setIp(const QString &text);    // cut to 15 characters
    // Writes an address typed with leading zeros ("192.168.001.002", which the transport does not
    // take) in its plain form; frequency points and other texts stay as they are.
    void normaliseAddress();

    QByteArray encode() const;
    // A block of exactly kSize bytes; anything else gives nothing.
    static std::optional<TDevNodeRecord> decode(QByteArrayView bytes);
};

// The node record of tree files of version 1, 284 bytes:
//   0 type | 1 name (256) | 257 IP text (16) | 273 reserved (3) | 276 port (i32) | 280 child count (i32)
struct TDevNodeRecordV1 {
    static constexpr int kSize = 284;

    std::uint8_t type = 0;
    std::array<char, 256> name{};
    std::array<char, 16> ipText{};
    std::int32_t port = 0;
    std::int32_t childCount = 0;

    bool operator==(const TDevNodeRecordV1 &) const = default;

    QByteArray encode() const;
    static std::optional<TDevNodeRecordV1> decode(QByteArrayView bytes);

    // A zeroed 800-byte record with type, name (256 bytes), IP text (all 16 bytes), port and
    // child count copied; the subtype stays 0.
    TDevNodeRecord toRecord() const;
};

// Encodes text for a fixed field of maxBytes bytes without cutting a character in two.
QByteArray EncodeFieldText(const QString &text, int maxBytes);

// A dotted IPv4 text in its plain form: each of the four parts, when they are one to three digits
// worth at most 255, as its decimal value ("192.168.001.002" gives "192.168.1.2"). Any other text
// comes back unchanged.
QString PlainDottedIp(const QString &text);

} // namespace orvik
