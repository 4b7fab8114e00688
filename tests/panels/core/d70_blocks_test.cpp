/*
 * Checks the D70 helpers on fixed bytes and texts: reading the AC table, building the datagrams
 * that set it, decoding the link status into a rate and caption, and checking a typed bitrate. No
 * device is used, and the tests share no state.
 */
#include "panels/core/d70_blocks.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

TEST(D70AcTable, WalkStopsAtABreakInTheNumberingOrTheEndOfTheData)
{
    struct Case {
        const char *hex;
        int entries;
    };
    // An entry is its number, a text length, the text, a data length and the data. 00 01 41 01 01
    // is entry 0 with text "A" and one data byte. Numbers must run on from 0, so a 3 after 1 ends
    // the walk.
    for (const Case &c : {Case{"0001410101" "0101420101" "0301430100", 2}, // 0, 1, 3
                          Case{"0001410101" "0100", 1},                    // next text length 0
                          Case{"00014105aabb", 0},                         // data runs past the end
                          Case{"0001410101" "01014203aa", 1}}) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(ParseD70AcTable(QByteArray::fromHex(c.hex)).size(), c.entries);
    }
}

TEST(D70AcTable, SetImageEndsTheEntriesWithZeroThenFill)
{
    const QList<QByteArray> empty = D70AcSetDatagrams({});
    // An empty table still takes one datagram: a six-byte header and 1000 bytes of fill.
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].left(6), QByteArray::fromHex("477006000001"));
    EXPECT_EQ(empty[0].mid(6), QByteArray(1000, char(0xFF)));

    const QByteArray stream(1000, char(0x11));
    const QList<QByteArray> two = D70AcSetDatagrams(stream);
    // The entries fill the first datagram exactly, so the ending zero needs a second one. Header
    // byte 4 counts from 0 and byte 5 holds the total.
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].mid(6), stream);
    EXPECT_EQ(two[1].left(8), QByteArray::fromHex("4770060001020" "0ff"));
    EXPECT_EQ(two[1].size(), 1006);
}

TEST(D70LinkStatus, RateAndRootCaption)
{
    struct Case {
        const char *hex;
        std::uint32_t kbps;
        const char *caption;
    };
    for (const Case &c : {Case{"477007100000", 5875, "ASI IN (5.875 Mbps)"}, Case{"477007006400", 142, "ASI IN (0.142 Mbps)"},
                          Case{"477007000000", 0, "ASI IN (0 Mbps)"}, Case{"477007ffff00", 93998, "ASI IN (93.998 Mbps)"}}) {
        SCOPED_TRACE(c.hex);
        // The rate word is in bytes 3 and 4, high byte first: 0x1000 becomes 5875 kbps, shown as
        // 5.875. All six bytes are required, even though the last is 0 in each case.
        const auto status = DecodeD70LinkStatus(QByteArray::fromHex(c.hex));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->rateKbps, c.kbps);
        EXPECT_EQ(D70RootCaption(status->rateKbps).toStdString(), c.caption);
    }
    EXPECT_FALSE(DecodeD70LinkStatus(QByteArray::fromHex("4770071000")));
}

TEST(D70Checks, BitrateMustLieBetweenOneAndSixtyFour)
{
    // Digits after the third decimal do not count: 64.0009 passes like 64.000, but 64.001 is
    // refused.
    for (const char *good : {"1", "64", "38.5", "64.0009"})
        EXPECT_TRUE(D70BitrateExit(QString::fromLatin1(good)).message.isEmpty()) << good;
    for (const char *bad : {"0.999", "64.001", "0"}) {
        const ScramblerExit result = D70BitrateExit(QString::fromLatin1(bad));
        EXPECT_EQ(result.message.toStdString(), "out bitrate range(1--64)Mbps") << bad;
        EXPECT_TRUE(result.focusBack);
    }
}
