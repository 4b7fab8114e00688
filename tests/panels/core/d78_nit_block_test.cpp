/*
 * Checks the fixed-size NIT block against literal offsets, so a shifted field fails even if encode
 * and decode agree with each other. Further tests cover a count larger than the block can hold, a
 * name without a terminator, a block one byte short, and the header sent before a piece of the
 * block.
 */
#include "panels/core/d78_nit_block.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

TIsdbNitTsEntry D78NitTestEntry(int tsId)
{
    TIsdbNitTsEntry e;
    e.transport_stream_id = quint16(tsId);
    e.original_network_id = 0x7FE1;
    e.setName(QStringLiteral("TS%1").arg(tsId));
    e.service_count = 1;
    e.service_ids[0] = 0x5C0;
    return e;
}

TEST(D78NitBlock, EncodesTheFieldsAtTheirOffsetsAndDecodesThemBack)
{
    D78NitBlock block;
    block.enabled = true;
    block.version = 7;
    block.networkId = 0x7FE1;
    block.name = "Rede";
    block.entries = {D78NitTestEntry(1), D78NitTestEntry(2)};
    const QByteArray bytes = block.encode();
    ASSERT_EQ(bytes.size(), kD78NitBlockSize);
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("0107e17f52656465"));
    // The name field runs from 4 to 103. "Rede" leaves 96 bytes of padding, and the three unused
    // ones make 99.
    EXPECT_EQ(bytes.mid(8, 99), QByteArray(99, '\0')); // name padding and the unused bytes 104..106
    EXPECT_EQ(bytes[107], 2);
    EXPECT_EQ(bytes.mid(108 + 208, 208), D78NitTestEntry(2).encode());
    EXPECT_EQ(bytes.mid(108 + 2 * 208), QByteArray(kD78NitBlockSize - 108 - 2 * 208, '\0'));
    EXPECT_EQ(D78NitBlock::decode(bytes), block);
}

TEST(D78NitBlock, ACountAboveTwentyDecodesTwentyAndANameFillsItsField)
{
    D78NitBlock block;
    block.name = QByteArray(kD78NitNameSize, 'N');
    for (int i = 0; i < kD78NitMaxEntries; ++i)
        block.entries.push_back(D78NitTestEntry(i));
    QByteArray bytes = block.encode();
    // Only the count byte changes; the entries stay as encoded, so decoding must cap the number it
    // reads yet still report 200.
    bytes[107] = char(200);
    int announced = 0;
    const auto decoded = D78NitBlock::decode(bytes, &announced);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(announced, 200);
    EXPECT_EQ(*decoded, block); // a 100-byte name has no terminator
    EXPECT_FALSE(D78NitBlock::decode(bytes.left(kD78NitBlockSize - 1)));
}

TEST(D78NitBlock, PieceHeaderCarriesSelectorOffsetAndLength)
{
    // Offset and length are 32-bit little-endian: 4200 is 0x1068, sent as 68 10 00 00, and 68 is
    // sent as 44 00 00 00.
    EXPECT_EQ(D78NitPieceHeader(0x5B, 0, 4200, 68), QByteArray::fromHex("47785b006810000044000000"));
}

} // namespace
