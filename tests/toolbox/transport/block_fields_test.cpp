/*
 * Checks that one list of fields can both write a structure to bytes and read it back, in either
 * byte order.
 */
#include "toolbox/transport/block_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace orvik::test {
namespace {

struct Sample {
    std::uint8_t byte = 0;
    std::uint16_t word = 0;
    std::uint32_t dword = 0;
    std::array<std::uint8_t, 2> bytes{};
    std::array<std::uint16_t, 2> words{};
    bool operator==(const Sample &) const = default;
};

// Names each field once with its byte offset. S is const when writing and not when reading, so
// both directions share the same offsets.
template <class S, class Field>
void SampleFields(S &s, Field &&field)
{
    field(0, s.byte);
    field(1, s.word);
    field(3, s.dword);
    field(7, s.bytes);
    field(9, s.words);
}

using Wire = std::array<std::uint8_t, 13>;

// The reader starts from the golden bytes and not from the writer's output, so an error made alike
// in both directions cannot cancel out.
template <WireOrder Order>
void ExpectCodec(const Sample &sample, const Wire &golden)
{
    Wire written{};
    SampleFields(sample, FieldWriter<Order>{written.data()});
    EXPECT_EQ(written, golden);
    Sample read;
    SampleFields(read, FieldReader<Order>{golden.data()});
    EXPECT_EQ(read, sample);
}

TEST(BlockFields, EachWidthInTheBlocksOrderAndArraysBackToBack)
{
    const Sample sample{0x01, 0x0203, 0x04050607, {0x08, 0x09}, {0x0A0B, 0x0C0D}};
    ExpectCodec<WireOrder::BigEndian>(sample, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                               0x0C, 0x0D});
    ExpectCodec<WireOrder::LittleEndian>(sample, {0x01, 0x03, 0x02, 0x07, 0x06, 0x05, 0x04, 0x08, 0x09, 0x0B, 0x0A,
                                                  0x0D, 0x0C});
}

} // namespace
} // namespace orvik::test
