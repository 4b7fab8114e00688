#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>

// Word access for the fixed-size device blocks of the panel sub-frames. The callers check a block's
// size once before they read, so these helpers index without further checks.

namespace orvik::frames {

inline std::uint32_t GetBe32(QByteArrayView b, qsizetype at)
{
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16)
        | (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

inline std::uint32_t GetLe32(QByteArrayView b, qsizetype at)
{
    return (std::uint32_t(std::uint8_t(b[at + 3])) << 24) | (std::uint32_t(std::uint8_t(b[at + 2])) << 16)
        | (std::uint32_t(std::uint8_t(b[at + 1])) << 8) | std::uint32_t(std::uint8_t(b[at]));
}

inline std::uint16_t GetBe16(QByteArrayView b, qsizetype at)
{
    return std::uint16_t((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

inline void PutBe32(QByteArray &b, qsizetype at, std::uint32_t v)
{
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

inline void PutLe32(QByteArray &b, qsizetype at, std::uint32_t v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
    b[at + 2] = char(v >> 16);
    b[at + 3] = char(v >> 24);
}

inline void PutBe16(QByteArray &b, qsizetype at, std::uint16_t v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

// A block's bytes as the field readers and writers (toolbox/transport/block_fields.h) take them.
inline const std::uint8_t *BlockBytes(QByteArrayView b)
{
    return reinterpret_cast<const std::uint8_t *>(b.data());
}

inline std::uint8_t *BlockBytes(QByteArray &b)
{
    return reinterpret_cast<std::uint8_t *>(b.data());
}

// True when `reply` is at least `minimumLength` bytes long and begins with the whole request.
inline bool EchoedWithLength(QByteArrayView reply, QByteArrayView request, qsizetype minimumLength)
{
    return reply.size() >= minimumLength && reply.size() >= request.size() && reply.first(request.size()) == request;
}

} // namespace orvik::frames
