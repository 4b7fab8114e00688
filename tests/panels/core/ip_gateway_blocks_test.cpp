/*
 * Checks how gateway, decoder and transmitter settings are turned into datagrams and read back,
 * mostly against literal bytes. Addresses and ports travel little-endian, whereas the PIDs in
 * pass-through rows and audio lists travel big-endian, so the two groups cannot share a reader.
 * Parsers return an empty result for replies that are too short, and the pass table and NIT
 * builders report a refusal text when given too much.
 */
#include "panels/core/ip_gateway_blocks.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

QByteArray IpgwHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

TEST(IpGatewayBlocks, AddressEntryTravelsLittleEndianWithTheFirstOctetLast)
{
    // 192.0.2.10, port 1234, multicast, IGMP version 3.
    const TIpChannelEntry entry{0xC000020A, 1234, 1, 3};
    // Port 1234 is 0x04D2 and goes out as d2 04. The flag and version follow, making 8 bytes, so
    // the 7-byte input below is refused.
    EXPECT_EQ(entry.encode(), IpgwHex("0a0200c0d2040103"));
    TIpChannelEntry back;
    ASSERT_TRUE(back.decode(entry.encode()));
    EXPECT_EQ(back, entry);
    EXPECT_FALSE(back.decode(IpgwHex("0a0200c0d20401")));

    // Thirteen entries of 8 bytes need 104 bytes; 103 is one short.
    EXPECT_FALSE(DecodeIpChannelBlock(QByteArray(103, '\0'), 13));
    const auto block = DecodeIpChannelBlock(QByteArray(8 * 12, '\0') + entry.encode(), 13);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->at(12), entry);
}

TEST(IpGatewayBlocks, ServiceAddressNeedsBothNumbers)
{
    // This reply ends after the address, so the mask is missing and nothing is returned.
    EXPECT_FALSE(ParseServiceAddressReply(IpgwHex("47590a0a0200c0")));
    const auto value = ParseServiceAddressReply(IpgwHex("47590a0a0200c000ffffff"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->address, 0xC000020Au);
    EXPECT_EQ(value->mask, 0xFFFFFF00u);
    EXPECT_EQ(ServiceAddressWrite(0x59, *value), IpgwHex("47590b0a0200c000ffffff"));
}

TEST(IpGatewayBlocks, MonitorRatesFollowTheProfile)
{
    // Channel n sits at byte 52 + 4n, which puts channel 12 at 100 and the total at 104. The
    // result holds the total at index 0, although it comes last in the reply.
    QByteArray d69(108, '\0');
    d69[56] = 0x10;  // channel 1: 16
    d69[100] = 0x20; // channel 12: 32
    d69[104] = 0x30; // total: 48
    const auto rates = ParseMonitorRates(D69Profile(), d69);
    ASSERT_TRUE(rates);
    EXPECT_EQ((*rates)[0], 48u);
    EXPECT_EQ((*rates)[1], 16u);
    EXPECT_EQ((*rates)[12], 32u);
    EXPECT_FALSE(ParseMonitorRates(D69Profile(), d69.left(107)));

    // The same result order comes from another layout: channel 1 starts at byte 0 and the total is
    // at 48, where e8 03 reads as 1000.
    QByteArray d59(52, '\0');
    d59[0] = 1;
    d59[48] = char(0xE8), d59[49] = 0x03; // total 1000
    const auto decoder = ParseMonitorRates(D59Profile(), d59);
    ASSERT_TRUE(decoder);
    EXPECT_EQ((*decoder)[0], 1000u);
    EXPECT_EQ((*decoder)[1], 1u);
}

TEST(IpGatewayBlocks, PassTablesRefuseChannelsOutsideTheTableAndOverfullChannels)
{
    QList<TTransparentTransmitItem> items;
    for (int i = 0; i < 4; ++i)
        items.append({3, 0, 2, quint16(0x100 + i), quint16(0x200 + i)});
    items.append({13, 0, 1, 0x1FFF, 0x0020});
    // Rows are grouped by channel, with channel n stored at index n - 1, so channel 13 lands in
    // tables[12].
    const TD69PassTables built = BuildD69PassTables(items);
    ASSERT_TRUE(built.refusal.isEmpty());
    EXPECT_EQ(built.tables[2].count, 4u);
    EXPECT_EQ(built.tables[12].count, 1u);
    // Four rows of channel 3: 25 bytes; an empty channel: 5 bytes with count 0.
    const QByteArray three = D69PassTableWrite(3, built.tables[2]);
    // A 5-byte header and four 5-byte rows make 25.
    EXPECT_EQ(three.size(), 25);
    EXPECT_EQ(three.left(10), IpgwHex("47690903040201000200"));
    EXPECT_EQ(D69PassTableWrite(1, built.tables[0]), IpgwHex("4769090100"));

    EXPECT_FALSE(D69PassRowRefusal(items, {0, 0, 1, 1, 1}).isEmpty());
    EXPECT_FALSE(D69PassRowRefusal(items, {14, 0, 1, 1, 1}).isEmpty());
    // A channel holds up to 64 rows. The last argument names the row being replaced, which is not
    // counted, so the edit still fits in a full channel.
    QList<TTransparentTransmitItem> full(64, TTransparentTransmitItem{5, 0, 1, 1, 1});
    EXPECT_FALSE(D69PassRowRefusal(full, {5, 0, 1, 2, 2}).isEmpty());
    EXPECT_TRUE(D69PassRowRefusal(full, {5, 0, 1, 2, 2}, 0).isEmpty()); // replacing one of them
    EXPECT_TRUE(D69PassRowRefusal(full, {6, 0, 1, 2, 2}).isEmpty());
    full.append({5, 0, 1, 3, 3});
    EXPECT_FALSE(BuildD69PassTables(full).refusal.isEmpty());
}

TEST(IpGatewayBlocks, NitDatagramTakesAtMostTenPackets)
{
    QString refusal;
    const auto three = D69NitDatagram(QByteArray(3 * 188, '\x47'), &refusal);
    ASSERT_TRUE(three);
    // Three packets take 564 bytes, after a 4-byte header whose last byte is the packet count.
    EXPECT_EQ(three->size(), 568);
    EXPECT_EQ(quint8(three->at(3)), 3);
    EXPECT_TRUE(D69NitDatagram(QByteArray(10 * 188, '\x47'), &refusal));
    EXPECT_FALSE(D69NitDatagram(QByteArray(11 * 188, '\x47'), &refusal));
    EXPECT_FALSE(refusal.isEmpty());
}

TEST(IpGatewayBlocks, AudioListKeepsAtMost128Pids)
{
    const QList<std::uint16_t> two = ParseAudioPidList(IpgwHex("0201010102ffff"));
    EXPECT_EQ(two, (QList<std::uint16_t>{0x0101, 0x0102}));
    EXPECT_TRUE(ParseAudioPidList({}).isEmpty());
    EXPECT_EQ(ParseAudioPidList(IpgwHex("0501010102")).size(), 2); // count past the reply
    // All 200 announced PIDs are present, so only the cap can shorten the list.
    QByteArray many(1 + 2 * 200, '\x01');
    many[0] = char(200);
    EXPECT_EQ(ParseAudioPidList(many).size(), kAudioPidsMax);
}

TEST(IpGatewayBlocks, TransmitterOutputsAndEnableFlags)
{
    const TIpChannelEntry out{0xEF010101, 5000, 0, 0};
    EXPECT_EQ(D72OutputWrite(5, out), IpgwHex("47720205010101ef88130000"));
    // The reply may stop after the port, without the two trailing bytes that the write carries.
    const auto read = ParseD72OutputReply(IpgwHex("47720105010101ef8813"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->address, 0xEF010101u);
    EXPECT_EQ(read->port, 5000);
    EXPECT_FALSE(ParseD72OutputReply(IpgwHex("4772010501")));

    // One byte per output follows the 3-byte header, so twelve flags need 15 bytes.
    const auto flags = ParseD72EnableReply(IpgwHex("47720c010001000100010001000100"));
    ASSERT_TRUE(flags);
    EXPECT_TRUE((*flags)[0]);
    EXPECT_FALSE((*flags)[1]);
    EXPECT_TRUE((*flags)[4]);
    EXPECT_FALSE(ParseD72EnableReply(IpgwHex("47720c0100")));
    std::array<bool, 12> on{};
    on.fill(true);
    on[4] = false;
    EXPECT_EQ(D72EnableWrite(on), IpgwHex("47720d010101010001010101010101"));
}

} // namespace
