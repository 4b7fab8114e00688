/*
 * Checks the conversion of a program record to and from the device's nested TLV block and a fixed
 * 471-byte layout. Small helpers build the blocks from the inside out: sub-items go into a stream
 * entry, entries into an item, items into a block, each level with its own little-endian length.
 * The TLV reader returns whether the block was whole but fills the record with what it could read
 * either way, so the tests check both.
 */
#include "panels/core/d89_programs.h"

#include <gtest/gtest.h>

using namespace orvik::panels;

namespace {

QByteArray D89TestHex(const char *hex) { return QByteArray::fromHex(hex); }

// "47 12" -> the item {tag, u32 length, data}.
QByteArray D89TestItem(int tag, const QByteArray &data)
{
    QByteArray out;
    out.append(char(tag & 0xFF)).append(char(tag >> 8));
    for (int i = 0; i < 4; ++i)
        out.append(char((data.size() >> (8 * i)) & 0xFF));
    return out + data;
}

QByteArray D89TestBlock(const QByteArray &items)
{
    // The length counts the items only, not its own four bytes.
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((items.size() >> (8 * i)) & 0xFF));
    return out + items;
}

QByteArray D89TestStreamEntry(const QByteArray &subItems)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((subItems.size() >> (8 * i)) & 0xFF));
    return out + subItems;
}

TD89PrgRecord D89TestRecord()
{
    TD89PrgRecord r;
    r.programNumber = 0x0102;
    r.pmtPid = 0x0100;
    r.pcrPid = 0x01FF;
    r.serviceType = 1;
    r.providerName = "NHK";
    r.serviceName = "News";
    r.streams = {{0x02, 0x0111}, {0x0F, 0x0112}};
    return r;
}

} // namespace

// The writer's bytes, item by item, and the reader taking them back.
TEST(D89PrgTlv, WritesGoldenBytesAndReadsThemBack)
{
    // The lengths nest: two items of 6 + 12 bytes and one of 6 + 28 make 70, or 0x46. The 28 are
    // two stream entries of 4 + 10 each.
    const QByteArray golden = D89TestHex("46000000"                           // length of what follows
                                         "8100 0c000000 0201 0001 ff01 000000000000"
                                         "8300 0c000000 48 0a 01 03 4e484b 04 4e657773"
                                         "8400 1c000000"
                                         "0a000000 7000 04000000 02 00 1101"
                                         "0a000000 7000 04000000 0f 00 1201");
    const auto written = WriteD89PrgTlv(D89TestRecord());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->toHex(' ').toStdString(), golden.toHex(' ').toStdString());

    TD89PrgRecord back;
    EXPECT_TRUE(ReadD89PrgTlv(golden, back));
    EXPECT_EQ(back, D89TestRecord());

    // The tree keeps the record in its 471-byte layout; an edit comes back through it.
    TD89PrgRecord placed = D89TestRecord();
    // The golden block has no item for these four fields; here they must survive the byte layout.
    placed.channel = 12;
    placed.index = 3;
    placed.layerMask = 5;
    placed.output = 1;
    EXPECT_EQ(TD89PrgRecord::FromBytes(placed.ToBytes()), placed);
    EXPECT_FALSE(TD89PrgRecord::FromBytes(placed.ToBytes().left(kD89PrgRecordSize - 1)));
}

TEST(D89PrgTlv, ReadsTheDeviceForms)
{
    struct Case {
        const char *name;
        QByteArray block;
        bool whole;
        std::vector<TD89Stream> streams;
        int output;
        int layerMask;
    };
    const QByteArray stream70 = D89TestItem(0x70, D89TestHex("1b 00 2001"));
    const QByteArray skipped71 = D89TestItem(0x71, D89TestHex("aa bb cc"));
    // Item 0x82 holds the output and then the layer mask, so 01 05 gives 1 and 5. The unknown item
    // 0x99 carries bytes that look like the start of a stream item: a reader that searched for
    // tags instead of stepping by length would trip over them. A length that runs too far gives
    // false but keeps whatever could be read, such as output 1 and mask 2.
    const Case cases[] = {
        {"sub-items 0x71 then 0x70 make one stream",
         D89TestBlock(D89TestItem(0x84, D89TestStreamEntry(skipped71 + stream70))), true, {{0x1B, 0x0120}}, 0, 0},
        {"routing item and an unknown item stepped over by its length",
         D89TestBlock(D89TestItem(0x99, D89TestHex("8400 00000000")) + D89TestItem(0x82, D89TestHex("01 05"))),
         true, {}, 1, 5},
        {"a length past the block reads what fits",
         D89TestHex("ff000000") + D89TestItem(0x82, D89TestHex("01 02")), false, {}, 1, 2},
        {"bytes past the announced length are not read",
         D89TestBlock(D89TestItem(0x82, D89TestHex("01 02"))) + D89TestHex("8400 ff000000"), true, {}, 1, 2},
        {"an entry running past its item",
         D89TestBlock(D89TestItem(0x84, D89TestHex("ff000000") + stream70)), false, {}, 0, 0},
        {"shorter than the length word", D89TestHex("0400"), false, {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TD89PrgRecord record;
        record.channel = 7; // zeroed by the read
        EXPECT_EQ(ReadD89PrgTlv(c.block, record), c.whole);
        EXPECT_EQ(record.streams, c.streams);
        EXPECT_EQ(record.output, c.output);
        EXPECT_EQ(record.layerMask, c.layerMask);
        EXPECT_EQ(record.channel, 0u);
    }
}

// A block with more than a record holds fills the record and no further.
TEST(D89PrgTlv, KeepsTheRecordLimits)
{
    QByteArray entries;
    for (int i = 0; i < 40; ++i)
        entries += D89TestStreamEntry(D89TestItem(0x70, QByteArray(1, char(i)) + D89TestHex("00 0001")));
    const QByteArray name(40, 'n');
    // The descriptor length is 44: service type, provider length, one provider character, name
    // length and 40 name characters.
    const QByteArray service = D89TestHex("48") + char(3 + 1 + name.size()) + D89TestHex("01 01") + "P" +
                               char(name.size()) + name;
    TD89PrgRecord record;
    // Dropping what exceeds the limits does not make the block broken: the read still returns
    // true.
    EXPECT_TRUE(ReadD89PrgTlv(D89TestBlock(D89TestItem(0x84, entries) + D89TestItem(0x83, service)), record));
    ASSERT_EQ(record.streams.size(), size_t(kD89MaxStreams));
    EXPECT_EQ(record.streams.back().type, 31);
    EXPECT_EQ(record.serviceName, name.left(kD89MaxNameChars));
    EXPECT_EQ(record.providerName, QByteArray("P"));

    const QByteArray bytes = record.ToBytes();
    ASSERT_EQ(bytes.size(), kD89PrgRecordSize);
    EXPECT_EQ(uint8_t(bytes[12]), kD89MaxStreams);
    EXPECT_EQ(bytes.mid(109, 33), name.left(32) + '\0') << "the name stays zero-terminated";
    // Types take one byte each from offset 13 and PIDs two each from 45, so stream 31 sits at 44
    // and 107, right up against the name at 109.
    EXPECT_EQ(uint8_t(bytes[13 + 31]), 31);
    EXPECT_EQ(bytes.mid(45 + 62, 2), D89TestHex("0001"));

    // Names too long for one service_descriptor are not written.
    TD89PrgRecord tooLong = D89TestRecord();
    tooLong.providerName = QByteArray(255, 'p');
    // The descriptor's one-byte length cannot hold 1 + 1 + 255 + 1 + 4 = 262.
    EXPECT_FALSE(WriteD89PrgTlv(tooLong));
}
