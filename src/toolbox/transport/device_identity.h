#pragma once

// What a device is: the status query 'G' 0x0F and the feature query 'G' 0xB3.

#include <QtCore/QString>

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <span>

namespace orvik {

// The 36-byte record after the echoed 0x47 0x0F. "Host-order" words are the bytes as they lie in
// the record read low byte first; callers convert. Each panel knows the byte order of the type
// code of its own devices: some compare ByteSwap16(typeCode) with their type byte, others typeCode.
struct TDevStatusReply {
    static constexpr int kSize = 36;
    std::uint32_t statusWord = 0;        // 0: non-zero sets flag bit 0
    std::uint16_t typeCode = 0;          // 4
    std::uint16_t hardwareVariant = 0;   // 6: top 3 bits a subtype when 26, 28, 30 are all 0
    std::uint32_t programListFormat = 0; // 8: 0, 1 or 2
    std::uint16_t word12 = 0;            // 12
    std::uint16_t word14 = 0;            // 14
    std::uint16_t versionMajor = 0;      // 16
    std::uint16_t versionMinor = 0;      // 18
    std::uint32_t reserved20 = 0;        // 20
    std::uint8_t statusA = 0;            // 24: neither 0 nor 1 sets flag bit 1
    std::uint8_t statusB = 0;            // 25: neither 0 nor 1 sets flag bit 2
    std::uint16_t subtype = 0;           // 26
    std::uint16_t word28 = 0;            // 28
    std::uint16_t word30 = 0;            // 30
    std::uint32_t reserved32 = 0;        // 32

    static TDevStatusReply decode(std::span<const std::uint8_t, kSize> bytes);
    std::array<std::uint8_t, kSize> encode() const;
    bool operator==(const TDevStatusReply &) const = default;
};

// The decoded feature record (21 bytes, packed, 32-bit fields low byte first). Panels rebuild
// their pages only when a fresh record differs from the last one.
struct TDevFeatures {
    static constexpr int kSize = 21;
    std::uint8_t flag = 0;         // payload byte 0 is non-zero
    std::uint8_t byteValue = 0;    // payload byte 1
    std::uint8_t extraPages = 0;   // variant 0x10000: d[8] non-zero
    std::uint32_t firstCount = 0;  // variant 0x10000: word at d[4]; 0x40000: d[1]
    std::uint32_t secondCount = 0; // variant 0x10000: word at d[6]; 0x40000: d[2]
    std::uint32_t value32 = 0;     // variant 0x10000: 32-bit number at d[16]
    std::uint32_t pageCount = 0;   // variant 0x20000: d[0]
    std::uint8_t pageFlag = 0;     // variant 0x30000: d[0]
    std::uint8_t variant4Flag = 0; // variant 0x40000: d[0] == 1

    static TDevFeatures decode(std::span<const std::uint8_t, kSize> bytes);
    std::array<std::uint8_t, kSize> encode() const;
    bool operator==(const TDevFeatures &) const = default;
};

inline constexpr int kDeviceStatusTimeoutMs = 200;
// 0x47 0x0F (2048-byte buffer, 200 ms unless told). True when a reply came that begins 0x47 0x0F;
// the record then holds the bytes after the echo, at most 36 (the rest 0). False leaves the record
// all zero. `recordBytes` (optional) receives how many record bytes the reply carried.
bool QueryDeviceStatus(const QString &ip, int port, TDevStatusReply &out, int *recordBytes = nullptr,
                       int timeoutMs = kDeviceStatusTimeoutMs);
// Accessors over one status query; 0 on failure. `ok` (optional) tells whether the reply carried
// the field.
std::uint16_t QueryDeviceType(const QString &ip, int port, bool *ok = nullptr);
unsigned QueryHardwareVariant(const QString &ip, int port, bool *ok = nullptr);
// (word at 16 << 4) | word at 18.
unsigned QueryDeviceVersionCode(const QString &ip, int port, bool *ok = nullptr);
// 1 when the status word is non-zero, + 2 when byte 24 is neither 0 nor 1, + 4 likewise byte 25.
int QueryDeviceStatusFlags(const QString &ip, int port, bool *ok = nullptr);

// A UDP socket (no options) and the address of `addressNet` (network order) and `port`.
int OpenUdpSocketTo(std::uint32_t addressNet, int port, sockaddr_in &out);
// 0x47 0x0F on a socket of its own (300 ms). True when an echoed reply carried the type code; then
// `out` := the host-order word at record offset 4. Otherwise `out` is 0xFFFF.
bool QueryDeviceTypeWordIp4(std::uint32_t addressNet, int port, std::uint16_t &out);
bool QueryDeviceTypeWord(const QString &ip, int port, std::uint16_t &out);

// 0x47 0xB3 (500 ms). A payload shorter than 7 bytes: flag, byte, variant and value := 0 and -1.
// Otherwise fills them from the payload (variant = selector & 0xFFFF0000, value = selector &
// 0xFFFF), copies the variant data (at most data.size()) and returns the payload length - 6.
int QueryDeviceFeaturesRaw(const QString &ip, int port, bool &flag, std::uint8_t &byteValue, std::uint32_t &variant,
                           std::uint32_t &value, std::span<std::uint8_t> data);
// Clears the record and fills it from the feature reply; returns what QueryDeviceFeaturesRaw did.
int QueryDeviceFeatures(const QString &ip, int port, TDevFeatures &out);

} // namespace orvik
