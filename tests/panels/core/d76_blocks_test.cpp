/*
 * Checks the 24-byte input address block in both directions. Decoding reads a zero-padded 20-byte
 * dotted text, a port and two reserved bytes; encoding must rebuild the same bytes, and a final
 * decode must return the starting block.
 */
#include "panels/core/d76_blocks.h"

#include <gtest/gtest.h>

using namespace orvik::panels;

namespace {

std::span<const std::uint8_t> d76Span(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

TEST(D76InputIpBlockTest, DottedTextBothWays)
{
    struct Case {
        const char *text;
        quint32 address;
    };
    // Only four decimal octets are an address; anything else reads as 0.0.0.0.
    const Case cases[] = {{"192.168.1.20", 0xC0A80114}, {"300.1.2.3", 0}, {"1.2.3", 0},
                          {"1.2.3.4.5", 0},             {"a.b.c.d", 0},   {"", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The port is little-endian, so bytes 28 23 decode to 0x2328. Port and reserved bytes must
        // come through even when the address text is refused.
        QByteArray bytes = QByteArray(c.text).leftJustified(20, '\0') + QByteArray::fromHex("2823 0102");
        const D76InputIpBlock block = D76InputIpBlock::decode(d76Span(bytes));
        EXPECT_EQ(block.address, c.address);
        EXPECT_EQ(block.port, 0x2328);
        EXPECT_EQ(block.reserved[0], 1);
        EXPECT_EQ(block.reserved[1], 2);
    }
    // A text filling all 20 bytes without its terminator is not an address and does not overrun.
    const QByteArray unterminated = QByteArray(20, '1') + QByteArray(4, '\0');
    EXPECT_EQ(D76InputIpBlock::decode(d76Span(unterminated)).address, 0u);

    D76InputIpBlock block;
    block.address = 0xEF000001;
    // 5000 is 0x1388, so it goes out as 88 13, and 0xEF000001 goes out as 239.0.0.1.
    block.port = 5000;
    block.reserved = {0xAA, 0xBB};
    const auto bytes = block.encode();
    const QByteArray wire(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    EXPECT_EQ(wire, QByteArray("239.0.0.1").leftJustified(20, '\0') + QByteArray::fromHex("8813 aabb"));
    EXPECT_EQ(D76InputIpBlock::decode(bytes), block);
}
