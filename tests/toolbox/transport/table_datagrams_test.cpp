/*
 * Checks how a table reply spread over several datagrams is put together. JoinTableDatagrams is
 * fed ready-made lists, which fixes arrival order and content exactly; GatherTableDatagrams does
 * the same work on datagrams received from a fake device. Both skip datagrams whose header differs
 * from the request and return nothing when no usable part comes. A table joined from flagged parts
 * keeps the first 8 head bytes once, followed by the data of the parts.
 */
#include "support/fake_device.h"
#include "toolbox/transport/table_datagrams.h"

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::kAnsweredWaitMs;

namespace {

const QByteArray kTableRequest("\x47\xA0\x23\x02", 4);

// A datagram of the reply: the echoed header, two spare bytes, the flag, the program count, two
// spare bytes, the datagram count, then `fill` repeated over `data` bytes.
QByteArray TableDatagram(int count, char fill, int data = 1000, int flag = 1, const QByteArray &head = kTableRequest)
{
    QByteArray d = head;
    // The explicit length is needed: without it the literal would end at its first zero byte and
    // add nothing.
    d += QByteArray("\x00\x00", 2);
    d += char(flag);
    d += char(7);
    d += QByteArray("\x00\x00", 2);
    d += char(count);
    d += QByteArray(data, fill);
    return d;
}

} // namespace

TEST(TableDatagrams, JoinsPartsInArrivalOrderAndPassesOverForeignOnes)
{
    const QByteArray foreign = TableDatagram(3, 'x', 1000, 1, QByteArray("\x47\xA0\x24\x02", 4));
    // Data of 1000, 1000 and 400 bytes follow the 8 head bytes; the parts carry no number, so c
    // stays before b as it arrived.
    const auto table = JoinTableDatagrams(
        kTableRequest, {foreign, TableDatagram(3, 'a'), TableDatagram(3, 'c'), foreign, TableDatagram(3, 'b', 400)},
        {}, 65);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->gathered, 3);
    EXPECT_TRUE(table->complete);
    EXPECT_FALSE(table->cut);
    // The table ends where the last part's data end.
    ASSERT_EQ(table->table.size(), 8 + 2400);
    EXPECT_EQ(table->table.left(8), TableDatagram(3, 'a').left(8));
    EXPECT_EQ(table->table.mid(8, 1000), QByteArray(1000, 'a'));
    EXPECT_EQ(table->table.mid(1008, 1000), QByteArray(1000, 'c'));
    EXPECT_EQ(table->table.mid(2008), QByteArray(400, 'b'));

    // A part before the last short of its chunk: the reply was cut.
    const auto cut = JoinTableDatagrams(
        kTableRequest, {TableDatagram(3, 'a'), TableDatagram(3, 'b', 400), TableDatagram(3, 'c')}, {}, 65);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->shortPart);
    EXPECT_FALSE(cut->complete);
}

TEST(TableDatagrams, CountHeldToTheRoomAndAMissingFlagRefused)
{
    QList<QByteArray> parts;
    for (int i = 0; i < 40; ++i)
        parts << TableDatagram(200, char('A' + i % 20));
    // 200 parts are announced and 40 supplied, but the limit of 32 wins: 32 * 1000 data bytes,
    // with cut set.
    const auto held = JoinTableDatagrams(kTableRequest, parts, {}, 32);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->cut);
    EXPECT_EQ(held->announced, 200);
    EXPECT_EQ(held->gathered, 32);
    EXPECT_EQ(held->table.size(), 8 + 32000);

    // A zero flag is refused under the default shape, as is an empty list.
    EXPECT_FALSE(JoinTableDatagrams(kTableRequest, {TableDatagram(1, 'a', 1000, 0)}, {}, 32));
    EXPECT_FALSE(JoinTableDatagrams(kTableRequest, {}, {}, 32));
    // Fewer parts than announced: what came, not complete.
    const auto partial = JoinTableDatagrams(kTableRequest, {TableDatagram(3, 'a')}, {}, 32);
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->complete);
}

TEST(TableDatagrams, AnUnflaggedReplyIsTheWholeTableWhenTheShapeSaysSo)
{
    TTableDatagramShape shape;
    shape.singleWithoutFlag = true;
    const QByteArray single = TableDatagram(3, 's', 40, 0);
    // The flag is 0, so the first datagram is taken whole, all 11 head bytes included; its count
    // of 3 is not waited for and the second datagram is ignored.
    const auto joined = JoinTableDatagrams(kTableRequest, {single, TableDatagram(3, 'x')}, shape, 65);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->complete);
    EXPECT_EQ(joined->table, single);

    FakeDevice device;
    device.reply(kTableRequest, single);
    const auto gathered = GatherTableDatagrams(device.ip(), device.port(), kTableRequest, shape, 65, kAnsweredWaitMs);
    ASSERT_TRUE(gathered);
    EXPECT_TRUE(gathered->complete);
    EXPECT_EQ(gathered->table, single);
}

TEST(TableDatagrams, GatherTakesOnlyTheDevicesOwnParts)
{
    FakeDevice device;
    device.onPrefix(kTableRequest, [](const QByteArray &) {
        return std::vector<FakeDatagram>{
            {TableDatagram(2, 'z'), 0, QStringLiteral("127.0.0.2")},                 // another sender
            {TableDatagram(2, 'y', 1000, 1, QByteArray("\x47\xA0\x23\x03", 4))}, // another channel
            {TableDatagram(2, 'a')},
            {TableDatagram(2, 'z'), 0, QStringLiteral("127.0.0.2")},
            {TableDatagram(2, 'b')},
        };
    });
    const auto table = GatherTableDatagrams(device.ip(), device.port(), kTableRequest, {}, 65, kAnsweredWaitMs);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->complete);
    EXPECT_EQ(table->table.mid(8, 1000), QByteArray(1000, 'a'));
    EXPECT_EQ(table->table.mid(1008, 1000), QByteArray(1000, 'b'));

    // A silent device: nothing.
    device.silence(kTableRequest);
    EXPECT_FALSE(GatherTableDatagrams(device.ip(), device.port(), kTableRequest, {}, 65, 200));
}
