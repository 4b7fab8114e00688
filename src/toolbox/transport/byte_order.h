/*
 * Swaps, reads and writes integers by shifting values, so the results do not depend on the byte
 * order of the host. The pointer functions touch single bytes and so work at unaligned addresses,
 * but they take no length: the caller must provide the 2 or 4 bytes.
 */
#pragma once

#include <cstdint>

namespace orvik {

// Byte-order swaps for the record-wide conversions of device blocks that travel big-endian.
constexpr std::uint32_t ByteSwap32(std::uint32_t v)
{
    // 0x11223344 becomes 0x44332211. The outer two terms need no mask, because a shift by 24
    // leaves one byte.
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

constexpr std::int32_t ByteSwap32Signed(std::int32_t v)
{
    // Swapping the unsigned form keeps copies of a negative value's sign bit out of the right
    // shifts.
    return static_cast<std::int32_t>(ByteSwap32(static_cast<std::uint32_t>(v)));
}

constexpr std::uint16_t ByteSwap16(std::uint16_t v)
{
    // The operands are promoted to int, so 0x1234 gives 0x12 | 0x123400; the cast drops what lies
    // above 16 bits and leaves 0x3412.
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

// The one-byte member of the record-wide swaps: nothing to swap.
constexpr std::uint8_t KeepByte(std::uint8_t v)
{
    return v;
}

// Big-endian and little-endian reads and writes of raw bytes.
constexpr std::uint16_t ReadBe16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

constexpr std::uint16_t ReadLe16(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

constexpr std::uint32_t ReadBe32(const std::uint8_t *p)
{
    // Each byte is widened before its shift, as a promoted int shifted by 24 would reach the sign
    // bit for bytes from 0x80 up.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

constexpr std::uint32_t ReadLe32(const std::uint8_t *p)
{
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

constexpr void WriteBe16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    // The cast keeps the low byte, so 0x1234 is stored as 0x12, 0x34.
    p[1] = static_cast<std::uint8_t>(v);
}

constexpr void WriteLe16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr void WriteBe32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

constexpr void WriteLe32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace orvik
