/*
 * Checks how the device status and feature queries turn UDP replies into records, with a scripted
 * fake device on the other end. A test scripts the reply for a two-byte request header, runs the
 * queries against the fake's address and port, and compares the decoded fields with the bytes it
 * scripted. Status replies come from one builder that can cut the record at a chosen length, so
 * full and truncated cases share the same field values. Outputs are often preset to wrong values,
 * which shows that a failed query overwrites them.
 */
#include "support/fake_device.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/device_identity.h"
#include "transport_test_util.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// recordBytes leaves out the two echoed header bytes, so StatusReply(40) is a 42-byte datagram.
QByteArray StatusReply(int recordBytes)
{
    ByteVec record(static_cast<size_t>(recordBytes), 0);
    // Drops bytes that fall past the record's end: with 10 bytes the type code at 4 and the
    // variant at 6 survive, while the version at 16 is lost.
    auto put = [&](size_t at, std::initializer_list<int> bytes) {
        for (int b : bytes) {
            if (at < record.size())
                record[at] = static_cast<std::uint8_t>(b);
            ++at;
        }
    };
    put(0, {1, 0, 0, 0});  // status word
    put(4, {0x00, 0x4A}); // type code, big-endian on the wire
    put(6, {0x00, 0x20}); // variant
    put(16, {6, 0});      // version 6.4
    put(18, {4, 0});
    put(24, {2, 1});      // status bytes
    put(26, {0x01, 0x20});
    return Q({0x47, 0x0F}) + Q(record);
}

class Identity : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so scripted replies do not carry over between
    // tests.
    FakeDevice dev;
};

TEST_F(Identity, StatusRecordAndItsAccessors)
{
    dev.reply(Q({0x47, 0x0F}), StatusReply(40));
    TDevStatusReply r;
    int carried = 0;
    ASSERT_TRUE(QueryDeviceStatus(dev.ip(), dev.port(), r, &carried));
    // The reply carries 40 record bytes, but the count stops at the 36 that the record encodes to.
    EXPECT_EQ(carried, 36);
    EXPECT_EQ(ByteSwap16(r.typeCode), 0x4A);
    // Wire bytes 00 20 read little-endian give 0x2000, and 0x2000 >> 13 is 1.
    EXPECT_EQ(r.hardwareVariant >> 13, 1);
    EXPECT_EQ(r.subtype, 0x2001);
    EXPECT_EQ(TDevStatusReply::decode(r.encode()), r);
    EXPECT_EQ(Q(r.encode()), StatusReply(36).mid(2));

    bool ok = false;
    // Major 6 and minor 4 combine as 6 * 16 + 4 = 100.
    EXPECT_EQ(QueryDeviceVersionCode(dev.ip(), dev.port(), &ok), 100u);
    EXPECT_TRUE(ok);
    EXPECT_EQ(QueryDeviceStatusFlags(dev.ip(), dev.port()), 3);
    EXPECT_EQ(QueryDeviceType(dev.ip(), dev.port()), ByteSwap16(0x4A));
    std::uint16_t word = 0;
    EXPECT_TRUE(QueryDeviceTypeWord(dev.ip(), dev.port(), word));
    EXPECT_EQ(ByteSwap16(word), 0x4A);
}

TEST_F(Identity, ShortRecordLeavesTheRestZero)
{
    dev.reply(Q({0x47, 0x0F}), StatusReply(10));
    TDevStatusReply r;
    EXPECT_TRUE(QueryDeviceStatus(dev.ip(), dev.port(), r));
    EXPECT_EQ(r.versionMajor, 0);
    EXPECT_EQ(r.statusA, 0);
    bool ok = true;
    EXPECT_EQ(QueryDeviceVersionCode(dev.ip(), dev.port(), &ok), 0u);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ByteSwap16(QueryDeviceType(dev.ip(), dev.port(), &ok)), 0x4A);
    EXPECT_TRUE(ok);

    // Five record bytes follow the echo, so only the first of the type code's two bytes (offsets 4
    // and 5) arrives.
    dev.reply(Q({0x47, 0x0F}), Q({0x47, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x00}));
    std::uint16_t word = 0;
    EXPECT_FALSE(QueryDeviceTypeWord(dev.ip(), dev.port(), word)); // ends before the type code
    EXPECT_EQ(word, 0xFFFF);
}

TEST_F(Identity, NoOrWrongReplyGivesAZeroRecord)
{
    dev.reply(Q({0x47, 0x0F}), Q({0x47, 0x0E, 1, 2, 3}));
    TDevStatusReply r;
    // A leftover value that the failed query must clear.
    r.statusWord = 5;
    EXPECT_FALSE(QueryDeviceStatus(dev.ip(), dev.port(), r));
    EXPECT_EQ(r, TDevStatusReply{});
    dev.clearScript();
    bool ok = true;
    EXPECT_EQ(QueryDeviceStatusFlags(dev.ip(), dev.port(), &ok), 0);
    EXPECT_FALSE(ok);
    std::uint16_t word = 0;
    EXPECT_FALSE(QueryDeviceTypeWordIp4(::inet_addr("127.0.0.1"), dev.port(), word));
    EXPECT_EQ(word, 0xFFFF);
}

TEST_F(Identity, FeatureVariants)
{
    // result is the number of data bytes after the six-byte head, or -1 when the head is all there
    // is.
    struct Case { QByteArray payload; int result; TDevFeatures expect; };
    TDevFeatures v1;
    v1.flag = 1;
    v1.byteValue = 7;
    v1.extraPages = 1;
    v1.firstCount = 0x0102;
    v1.secondCount = 3;
    v1.value32 = 0x11223344;
    TDevFeatures v3;
    v3.pageFlag = 5;
    TDevFeatures v4;
    v4.variant4Flag = 1;
    v4.firstCount = 8;
    v4.secondCount = 2;
    TDevFeatures v2;
    v2.pageCount = 6;
    const Case cases[] = {
        {Q({1, 7, 0, 0, 1, 0, 0, 0, 0, 0, 0x02, 0x01, 3, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}), 20, v1},
        {Q({0, 0, 0, 0, 2, 0, 6}), 1, v2},
        {Q({0, 0, 0, 0, 3, 0, 5}), 1, v3},
        {Q({0, 0, 0, 0, 4, 0, 1, 8, 2}), 3, v4},
        {Q({0, 0, 0, 0, 9, 0, 1}), 1, TDevFeatures{}}, // unknown variant
        {Q({1, 7, 0, 0, 3, 0}), -1, TDevFeatures{}},  // six bytes: too short
    };
    for (const Case &c : cases) {
        dev.reply(Q({0x47, 0xB3}), Q({0x47, 0xB3}) + c.payload);
        TDevFeatures f;
        // Stale on purpose: variants that carry no page count must still leave it zero.
        f.pageCount = 99;
        EXPECT_EQ(QueryDeviceFeatures(dev.ip(), dev.port(), f), c.result) << c.payload.toHex().constData();
        EXPECT_EQ(f, c.expect) << c.payload.toHex().constData();
        EXPECT_EQ(TDevFeatures::decode(f.encode()), f);
    }
    bool flag = true;
    std::uint8_t byte = 1;
    std::uint32_t variant = 1;
    std::uint32_t value = 1;
    // Smaller than the three data bytes sent: the query fills these two and still returns 3.
    ByteVec data(2, 0);
    dev.reply(Q({0x47, 0xB3}), Q({0x47, 0xB3, 1, 9, 0x05, 0x00, 0x03, 0x00, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(QueryDeviceFeaturesRaw(dev.ip(), dev.port(), flag, byte, variant, value, data), 3);
    EXPECT_TRUE(flag);
    EXPECT_EQ(byte, 9);
    // Bytes 05 00 03 00 form 0x00030005 little-endian; the high half stays in place as the variant
    // and the low half is the value.
    EXPECT_EQ(variant, 0x30000u);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(data, Bytes({0xAA, 0xBB}));
}

} // namespace
} // namespace orvik::test
