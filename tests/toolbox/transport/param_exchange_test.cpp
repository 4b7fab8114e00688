/*
 * Drives the header builders and the parameter get and set calls, checking both the bytes sent and
 * how replies are turned into results. The exchange tests script the fake device with leading
 * request bytes and an answer, call a getter or setter on its address, then compare the output
 * value or the last request it received. A request with no scripted answer plays a silent device,
 * so the order of scripting and calling matters within a test.
 */
#include "support/fake_device.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/request_headers.h"
#include "transport_test_util.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// One buffer is reused: the nine-byte header fills it, and packing six bytes afterwards replaces 1
// to 6 but leaves 7, 8, 9 standing. The return value is the number of bytes written, and 0 means
// the buffer was too short: four bytes into three writes none of them.
TEST(RequestHeaders, WriteTheirBytesInArgumentOrder)
{
    ByteVec buf(9, 0);
    EXPECT_EQ(BuildHeader3(buf, 0x47, 0x4A, 0x01), 3);
    EXPECT_EQ(BuildHeader9(buf, 1, 2, 3, 4, 5, 6, 7, 8, 9), 9);
    EXPECT_EQ(buf, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(PackBytes6(buf, 9, 8, 7, 6, 5, 4), 6);
    EXPECT_EQ(buf, Bytes({9, 8, 7, 6, 5, 4, 7, 8, 9}));
    ByteVec small(3, 0);
    EXPECT_EQ(BuildHeader4(small, 1, 2, 3, 4), 0);
    EXPECT_EQ(small, ByteVec(3, 0));
}

class ParamExchange : public ::testing::Test {
protected:
    FakeDevice dev;
};

TEST_F(ParamExchange, ByteGetTellsAReplyFromSilence)
{
    std::uint8_t out = 0x55;
    EXPECT_FALSE(GetByteParam(dev.ip(), dev.port(), 0x47, 0x4A, 0x21, out));
    EXPECT_EQ(out, 0); // zero handed over, but the caller knows no device sent it
    dev.reply(Q({0x47, 0x4A, 0x21}), Q({0x47, 0x4A, 0x21, 0x07}));
    EXPECT_TRUE(GetByteParam(dev.ip(), dev.port(), 0x47, 0x4A, 0x21, out));
    EXPECT_EQ(out, 0x07);
    // No answer is scripted for 0x22, so the setter reports -1, yet the request has already gone
    // out and can be inspected.
    EXPECT_EQ(SetByteParam(dev.ip(), dev.port(), 0x47, 0x4A, 0x22, 0x09), -1);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x22, 0x09}));
}

TEST_F(ParamExchange, FiveByteGettersSeeTheRefusal)
{
    // Four 0xFF bytes where the header echo belongs mean a refusal: the getters return
    // kParamRefused and leave the output alone, unlike silence, which returns -1 and zeroes it.
    dev.reply(Q({0x47, 0x4A, 0x30}), Q({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01}));
    std::uint8_t byte = 0x55;
    EXPECT_EQ(GetByteParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x30, 1, 2, byte, kAnsweredWaitMs), kParamRefused);
    EXPECT_EQ(byte, 0x55);
    std::uint32_t word = 0x12345678;
    EXPECT_EQ(GetDwordParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x30, 1, 2, word, kAnsweredWaitMs), kParamRefused);
    EXPECT_EQ(word, 0x12345678u);
    TBlock20 block;
    block.fill(0x55);
    EXPECT_EQ(GetBlock20Param5(dev.ip(), dev.port(), 0x47, 0x4A, 0x30, 1, 2, block, kAnsweredWaitMs), kParamRefused);
    EXPECT_EQ(block[0], 0x55);

    EXPECT_EQ(GetByteParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x31, 1, 2, byte, 200), -1);
    EXPECT_EQ(byte, 0);

    // The result is the whole reply length, 5 header bytes plus 4 data bytes, even for the byte
    // getter that takes only 0xA1.
    dev.reply(Q({0x47, 0x4A, 0x32}), Q({0x47, 0x4A, 0x32, 1, 2, 0xA1, 0xA2, 0xA3, 0xA4}));
    EXPECT_EQ(GetByteParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x32, 1, 2, byte, kAnsweredWaitMs), 9);
    EXPECT_EQ(byte, 0xA1);
    EXPECT_EQ(GetDwordParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x32, 1, 2, word, kAnsweredWaitMs), 9);
    EXPECT_EQ(ByteSwap32(word), 0xA1A2A3A4u); // raw order: the caller swaps
}

TEST_F(ParamExchange, DwordGetsMoveRawBytesAndReportAShortReply)
{
    dev.reply(Q({0x47, 0x4A, 0x40}), Q({0x47, 0x4A, 0x40, 0x00, 0x00, 0x01, 0x00}));
    std::uint32_t value = 0;
    EXPECT_TRUE(GetDwordParam(dev.ip(), dev.port(), 0x47, 0x4A, 0x40, value));
    EXPECT_EQ(ByteSwap32(value), 0x100u);
    // One data byte of four arrives: the missing ones read as zero, so 01 00 00 00 swaps to
    // 0x01000000 and the call returns false.
    dev.reply(Q({0x47, 0x4A, 0x40}), Q({0x47, 0x4A, 0x40, 0x01}));
    EXPECT_FALSE(GetDwordParam(dev.ip(), dev.port(), 0x47, 0x4A, 0x40, value));
    EXPECT_EQ(ByteSwap32(value), 0x01000000u);

    dev.reply(Q({0x47, 0x4A, 0x41}), Q({0x47, 0x4A, 0x41, 0x00, 0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(GetDwordParam4(dev.ip(), dev.port(), 0x47, 0x4A, 0x41, 0x00, value), 8);
    EXPECT_EQ(ByteSwap32(value), 0xDEADBEEFu);

    EXPECT_EQ(SetDwordParam(dev.ip(), dev.port(), 0x47, 0x4A, 0x42, ByteSwap32(0x01020304)), -1);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x42, 1, 2, 3, 4}));
    EXPECT_EQ(SetDwordParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x42, 7, 8, ByteSwap32(0x01020304)), -1);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x42, 7, 8, 1, 2, 3, 4}));
}

// The four- and five-byte headers put their bytes in order; values travel as given.
TEST_F(ParamExchange, ShortHeaderGettersAndSetters)
{
    dev.reply(Q({0x47, 0x4D, 0x27}), Q({0x47, 0x4D, 0x27, 1, 3, 0xC0, 0xA8}));
    TBlock20 block;
    block.fill(0x55);
    EXPECT_EQ(GetBlock20Param5(dev.ip(), dev.port(), 0x47, 0x4D, 0x27, 1, 3, block, kAnsweredWaitMs), 7);
    EXPECT_EQ(block, (TBlock20{0xC0, 0xA8})); // zeros where the reply did not reach
    std::uint8_t byte = 0x55;
    dev.reply(Q({0x47, 0x4A, 0x68}), Q({0x47, 0x4A, 0x68, 2, 42}));
    EXPECT_EQ(GetByteParam4(dev.ip(), dev.port(), 0x47, 0x4A, 0x68, 2, byte, kAnsweredWaitMs), 5);
    EXPECT_EQ(byte, 42);

    EXPECT_EQ(SetByteParam5(dev.ip(), dev.port(), 0x47, 0x4A, 0x2E, 2, 3, 1), -1);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x2E, 2, 3, 1}));
    // 38500 is 0x9664, so the swapped value leaves as 00 00 96 64.
    EXPECT_EQ(SetDwordParam4(dev.ip(), dev.port(), 0x47, 0x4D, 0x31, 3, ByteSwap32(38500)), -1);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4D, 0x31, 3, 0x00, 0x00, 0x96, 0x64}));
    EXPECT_EQ(SetBlock20Param5(dev.ip(), dev.port(), 0x47, 0x4D, 0x28, 1, 3, block), -1);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4D, 0x28, 1, 3}) + Q(block));
}

TEST_F(ParamExchange, ServiceIpBlock)
{
    TServiceIpBlock block{};
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i + 1);
    dev.reply(Q({0x47, 0x4A, 0x62}), Q({0x47, 0x4A, 0x62}) + Q(block));
    TServiceIpBlock got{};
    EXPECT_TRUE(GetServiceIpBlock(dev.ip(), dev.port(), 0x47, 0x4A, 0x62, got));
    EXPECT_EQ(got, block);
    // Three of the 20 bytes arrive: the call fails, but the old contents are still replaced, with
    // zeros after 10, 0, 0.
    dev.reply(Q({0x47, 0x4A, 0x62}), Q({0x47, 0x4A, 0x62, 10, 0, 0}));
    EXPECT_FALSE(GetServiceIpBlock(dev.ip(), dev.port(), 0x47, 0x4A, 0x62, got));
    EXPECT_EQ(got, (TServiceIpBlock{10, 0, 0}));

    dev.echoWith(Q({0x47, 0x4A, 0x63}), {});
    // 23 is the echoed length, 3 header bytes plus the 20-byte block.
    EXPECT_EQ(SetServiceIpBlock(dev.ip(), dev.port(), 0x47, 0x4A, 0x63, block), 23);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x63}) + Q(block));
}

} // namespace
} // namespace orvik::test
