#pragma once

#include "toolbox/transport/byte_order.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Field lists of fixed device blocks. A block names each field once, with its offset, in a list
// function `template <class Block, class Field> void Fields(Block &b, Field &&field)` of calls
// `field(offset, b.member)`; its decode runs the list with a FieldReader and its encode with a
// FieldWriter, so the two always agree. Members are bytes, 16- or 32-bit words, or arrays of
// them lying back to back from the offset on.
//
// Declared rows (field_row.h) use the run-time form: ReadFieldWord / WriteFieldWord with the width
// and order of each row.

namespace orvik {

enum class WireOrder { BigEndian, LittleEndian };

template <WireOrder Order>
struct FieldReader {
    const std::uint8_t *bytes;

    void operator()(std::size_t at, std::uint8_t &v) const { v = bytes[at]; }
    void operator()(std::size_t at, std::uint16_t &v) const
    {
        v = Order == WireOrder::BigEndian ? ReadBe16(bytes + at) : ReadLe16(bytes + at);
    }
    void operator()(std::size_t at, std::uint32_t &v) const
    {
        v = Order == WireOrder::BigEndian ? ReadBe32(bytes + at) : ReadLe32(bytes + at);
    }
    template <typename T, std::size_t N>
    void operator()(std::size_t at, std::array<T, N> &values) const
    {
        for (std::size_t i = 0; i < N; ++i)
            (*this)(at + i * sizeof(T), values[i]);
    }
};

template <WireOrder Order>
struct FieldWriter {
    std::uint8_t *bytes;

    void operator()(std::size_t at, std::uint8_t v) const { bytes[at] = v; }
    void operator()(std::size_t at, std::uint16_t v) const
    {
        if (Order == WireOrder::BigEndian)
            WriteBe16(bytes + at, v);
        else
            WriteLe16(bytes + at, v);
    }
    void operator()(std::size_t at, std::uint32_t v) const
    {
        if (Order == WireOrder::BigEndian)
            WriteBe32(bytes + at, v);
        else
            WriteLe32(bytes + at, v);
    }
    template <typename T, std::size_t N>
    void operator()(std::size_t at, const std::array<T, N> &values) const
    {
        for (std::size_t i = 0; i < N; ++i)
            (*this)(at + i * sizeof(T), values[i]);
    }
};

// The run-time form: an unsigned field of `width` bytes (1, 2 or 4) in `order`.
inline std::uint32_t ReadFieldWord(const std::uint8_t *at, int width, WireOrder order)
{
    switch (width) {
    case 1: return at[0];
    case 2: return order == WireOrder::BigEndian ? ReadBe16(at) : ReadLe16(at);
    default: return order == WireOrder::BigEndian ? ReadBe32(at) : ReadLe32(at);
    }
}

inline void WriteFieldWord(std::uint8_t *at, int width, WireOrder order, std::uint32_t value)
{
    switch (width) {
    case 1:
        at[0] = static_cast<std::uint8_t>(value);
        break;
    case 2:
        if (order == WireOrder::BigEndian)
            WriteBe16(at, static_cast<std::uint16_t>(value));
        else
            WriteLe16(at, static_cast<std::uint16_t>(value));
        break;
    default:
        if (order == WireOrder::BigEndian)
            WriteBe32(at, value);
        else
            WriteLe32(at, value);
        break;
    }
}

} // namespace orvik
