/*
 * Checks how PID lists and filter tables are turned from device bytes into entries and back, and
 * how the list calls reach a device. Parsing and packing run on plain byte vectors; the super
 * encoder test goes through a fake device whose port comes from the current selection, since those
 * calls take only an address and a channel. Failed parses differ by type: the pair lists keep
 * their former contents, while the filter table can hold the items read before the cut.
 */
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/transport/pid_filter_table.h"
#include "toolbox/transport/pid_lists.h"
#include "transport_test_util.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

TEST(PidLists, TripleBlockParsesAndPacks)
{
    TPidPairList list;
    // The leading 2 is the count, then each entry takes five bytes: 7, 01 00, 02 00 gives {7,
    // 0x0100, 0x0200}.
    EXPECT_TRUE(ParsePidTripleBlock(Bytes({2, 7, 1, 0, 2, 0, 8, 1, 1, 2, 1}), list));
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.entries[0], (TPidPair{7, 0x0100, 0x0200}));
    EXPECT_EQ(list.entries[1], (TPidPair{8, 0x0101, 0x0201}));

    ByteVec out(8, 0);
    EXPECT_EQ(PackPidPairBlock(out, list), 8);
    EXPECT_EQ(out, Bytes({1, 0, 2, 0, 1, 1, 2, 1}));
    ByteVec triples(10, 0);
    EXPECT_EQ(PackPidTripleBlock(triples, list), 10);
    EXPECT_EQ(triples, Bytes({7, 1, 0, 2, 0, 8, 1, 1, 2, 1}));
    ByteVec small(7, 0);
    EXPECT_EQ(PackPidPairBlock(small, list), -1);

    TPidPairList again;
    // The packers write no count byte, so it is put back in front before parsing.
    ByteVec block = Bytes({2});
    block.insert(block.end(), out.begin(), out.end());
    EXPECT_TRUE(ParsePidPairBlock(block, again));
    EXPECT_EQ(again.entries[1].second, 0x0201);
}

// A block cut short or announcing more than 64 entries is a failed read: the list keeps what it
// held, so a later Set never writes back a list the device did not send.
TEST(PidLists, BadBlocksLeaveTheListAsItWas)
{
    // All 70 pairs are present, so for the pair parser only the entry limit can cause the refusal.
    ByteVec big(1 + 70 * 4, 0x01);
    big[0] = 70;
    const ByteVec cases[] = {Bytes({3, 1, 0, 2, 0, 1, 1}), big, {}};
    TPidPairList held;
    held.count = 1;
    held.entries[0] = {9, 0x0101, 0x0202};
    for (const ByteVec &block : cases) {
        TPidPairList list = held;
        EXPECT_FALSE(ParsePidPairBlock(block, list));
        EXPECT_EQ(list, held);
        EXPECT_FALSE(ParsePidTripleBlock(block, list));
        EXPECT_EQ(list, held);
    }
    TPidPairList list = held;
    EXPECT_FALSE(ParsePidPairList(Bytes({0x47, 'H', 0x13, 0x02, 2, 0x00, 0x44, 0x00, 0x55}), list));
    EXPECT_EQ(list, held);
}

TEST(PidLists, SuperEncoderListsGoToTheSelectedPort)
{
    FakeDevice dev;
    FakeSelection sel(dev.ip(), dev.port());
    dev.reply(Q({0x47, 'H', 0x13, 0x02}), Q({0x47, 'H', 0x13, 0x02, 1, 0x00, 0x44, 0x00, 0x55}));
    TPidPairList list;
    const auto reply = GetSuperEncoderPidList(dev.ip(), 2, list);
    EXPECT_EQ(reply.size(), 9u);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.entries[0], (TPidPair{0xFF, 0x44, 0x55}));

    dev.reply(Q({0x47, 'H', 0x12}), Q({0x47, 'H', 0x12, 0x04}));
    EXPECT_TRUE(SetSuperEncoderPidList(dev.ip(), 4, list));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 'H', 0x12, 0x04, 1, 0x00, 0x44, 0x00, 0x55}));

    // Only channel 2 has a scripted answer; it lands in records[1], and the unanswered channels do
    // not stop the loop.
    std::array<TPidPairList, 5> records{};
    std::vector<int> channels;
    ForEachChannelRead(dev.ip(), 1, 5, records, [&](const QString &, int ch, TPidPairList &l) {
        channels.push_back(ch);
        return GetSuperEncoderPidList(dev.ip(), ch, l).size() > 0;
    });
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(records[1].count, 1u);
    EXPECT_EQ(records[0].count, 0u);
}

TEST(PidLists, PassItemTexts)
{
    TTransparentTransmitItem item;
    item.inputChannel = 12;
    item.oldPid = 0x1FF;
    item.newPid = 0xABC;
    EXPECT_EQ(ShowPidPassItem(item), (QStringList{QStringLiteral("0x000C"), QStringLiteral("0x01FF"), QStringLiteral("0x0ABC")}));
    EXPECT_EQ(ShowPidPassItemDec(item).first(), QStringLiteral("12"));
}

TEST(PidFilterTable, ParsesAndSerializesItemsUnchanged)
{
    // Two leading bytes, then three per item: 2 + 2 * 3 = 8.
    const ByteVec block = Bytes({2, 0, 0x80, 0x00, 0x10, 0x1F, 0xE1, 0x00});
    CPidFilterTable table;
    EXPECT_TRUE(table.Parse(block));
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Items()[0], (tagPidFilterDescriptor{0x80, 0x0010}));
    EXPECT_EQ(table.Items()[1], (tagPidFilterDescriptor{0x1F, 0xE100}));
    ByteVec out(16, 0xEE);
    int length = 0;
    EXPECT_EQ(table.Serialize(out, length), 2);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(ByteVec(out.begin(), out.begin() + 8), block);
}

TEST(PidFilterTable, RefusesWhatTheCountByteCannotCarry)
{
    CPidFilterTable table;
    // 128 items are fully present, so the refusal comes from the count, not the length.
    ByteVec block(2 + 128 * 3, 0);
    block[0] = 128;
    EXPECT_FALSE(table.Parse(block));
    EXPECT_EQ(table.Count(), 0);
    // The second item is cut after one byte: the parse fails, but the complete first item stays.
    EXPECT_FALSE(table.Parse(Bytes({2, 0, 0x80, 0x00, 0x10, 0x00})));
    EXPECT_EQ(table.Count(), 1);

    table.Items().assign(128, tagPidFilterDescriptor{});
    ByteVec out(1024, 0);
    int length = -1;
    EXPECT_EQ(table.Serialize(out, length), -1);
    EXPECT_EQ(length, 0);
    // Three items need 2 + 3 * 3 = 11 bytes, one more than the buffer has.
    table.Items().resize(3);
    ByteVec small(10, 0);
    EXPECT_EQ(table.Serialize(small, length), -1);
}

} // namespace
} // namespace orvik::test
