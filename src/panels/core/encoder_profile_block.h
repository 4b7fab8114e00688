#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>

// The H.264 profile and level of the four channels of the four-channel encoders (types 0x66, 0x71
// and 0x87): 32 bytes, per channel k a 4-byte profile at 8k and a 4-byte level at 8k + 4
// (little-endian, -1 when nothing is chosen). 'G' type 0x60 reads it, 'G' type 0x61 + block
// writes it.

namespace orvik::panels {

struct EncoderProfileLevel
{
    std::int32_t profile = -1;
    std::int32_t level = -1;
    bool operator==(const EncoderProfileLevel &) const = default;
};

struct EncoderProfileBlock
{
    static constexpr int kSize = 32;
    static constexpr int kChannels = 4;

    std::array<EncoderProfileLevel, kChannels> channel{};

    bool operator==(const EncoderProfileBlock &) const = default;

    QByteArray encode() const;
    // Exactly kSize bytes; anything else is refused and leaves the block as it was.
    bool decode(QByteArrayView bytes);
};

inline constexpr int kEncoderProfileTimeoutMs = 500;

// Reads the block from the device at ip:port. True only for a reply that begins with the
// request's three bytes and carries the whole block; otherwise `out` is left as it was.
bool GetEncoderProfileBlock(const QString &ip, int port, std::uint8_t type, EncoderProfileBlock &out);
// Sends the block; true when the device answered with a reply that begins 'G' type 0x61.
bool SetEncoderProfileBlock(const QString &ip, int port, std::uint8_t type, const EncoderProfileBlock &block);

} // namespace orvik::panels
