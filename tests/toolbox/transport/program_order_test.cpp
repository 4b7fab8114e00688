/*
 * Exercises the calls that read and write program order blocks, monitor counters, PID pass tables
 * and parameter blocks, comparing requests byte by byte. Most tests use a fixture in which the
 * fake device is also the selected node, so calls given only an address find its port through the
 * selection. The last test separates the two roles with a second device, to show that calls given
 * a port do not follow the selection. Byte order differs between the formats: program order and
 * parameter blocks send the low byte first, the indexed block header the high byte first.
 */
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/transmux_params.h"
#include "transport_test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace orvik::test {
namespace {

class SelectedDevice : public ::testing::Test {
protected:
    FakeDevice dev;
    // Initialised from dev, so it has to stay declared after it.
    FakeSelection sel{dev.ip(), dev.port()};
};

TProgramOrderBlock SampleOrder()
{
    TProgramOrderBlock b;
    b.count = 2;
    b.entries[0] = {0, 1, 0x0101, 0x0035};
    b.entries[1] = {1, 0, 0x0202, 0x0202};
    return b;
}

// SetProgramOrder sends flag 1 although SampleOrder leaves it 0; this builds the block bytes
// expected on the wire.
std::array<std::uint8_t, TProgramOrderBlock::kSize> SampleOrderWithFlag()
{
    TProgramOrderBlock b = SampleOrder();
    b.flag = 1;
    return b.encode();
}

TEST(ProgramOrderBlock, RoundTripsWithLittleEndianNumbers)
{
    const TProgramOrderBlock b = SampleOrder();
    const auto bytes = b.encode();
    // Flag 0, count 2, then the first six-byte entry: 0, 1, 0x0101 and 0x0035 as 35 00.
    EXPECT_EQ(Q(std::span(bytes).first(8)), Q({0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x35, 0x00}));
    EXPECT_EQ(TProgramOrderBlock::decode(bytes), b);
}

TEST_F(SelectedDevice, ProgramOrderReadReportsFailureAndWriteBeginsWithG)
{
    TProgramOrderBlock block = SampleOrder();
    const TProgramOrderBlock before = block;
    EXPECT_FALSE(GetProgramOrder(dev.ip(), 0x4E, block, 200));
    EXPECT_FALSE(ParseProgramOrder(dev.ip(), 0x4E, block, 200));
    EXPECT_EQ(block, before);

    const auto bytes = SampleOrder().encode();
    // Twenty bytes cover the flag, the count and both entries (2 + 2 * 6 = 14), so the zeroed rest
    // loses nothing; the preset flag 9 shows that old contents are replaced.
    dev.reply(Q({0x47, 0x4E, 0x0A, 0x02}), Q({0x47, 0x4E, 0x0A, 0x02}) + Q(std::span(bytes).first(20)));
    TProgramOrderBlock got;
    got.flag = 9;
    EXPECT_TRUE(GetProgramOrder(dev.ip(), 0x4E, got, kAnsweredWaitMs));
    EXPECT_EQ(got, SampleOrder()); // the reply ended after 20 block bytes: the rest reads as zeros
    ASSERT_TRUE(dev.waitForRequests(3));
    EXPECT_EQ(dev.requests()[0], dev.requests()[2]);

    dev.reply(Q({0x47, 0x4E, 0x0A}), Q({0x47, 0x4E, 0x0A}));
    EXPECT_TRUE(SetProgramOrder(dev.ip(), 0x4E, SampleOrder()));
    const QByteArray sent = dev.lastRequest();
    // 3 header bytes plus the 194-byte block, sent at full size although only two entries are
    // used.
    ASSERT_EQ(sent.size(), 197);
    EXPECT_EQ(sent.left(5), Q({0x47, 0x4E, 0x0A, 0x01, 0x02}));
    dev.reply(Q({0x47, 0x4E, 0x0A}), Q({0x47, 0x4E, 0x0B})); // not an echo of the header
    EXPECT_FALSE(SetProgramOrder(dev.ip(), 0x4E, SampleOrder()));
}

TEST_F(SelectedDevice, MonitorCountersScaleTheRate)
{
    // The bytes after the count, 01 00, come back as 376, neither 1 nor 256: the rate is scaled. A
    // silent device sets both outputs to 0.
    dev.echoWith(Q({0x47, 0x4A, 0x10}), Q({0x05, 0x01, 0x00}));
    int count = -1;
    int rate = -1;
    EXPECT_TRUE(ReadMonitorCounters(dev.ip(), 0x4A, count, rate));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(rate, 376);
    dev.clearScript();
    EXPECT_FALSE(ReadMonitorCounters(dev.ip(), 0x4A, count, rate));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(rate, 0);
}

TEST_F(SelectedDevice, PidPassTable)
{
    dev.echoWith(Q({0x47, 0x85, 0x13}), Q({0x01, 0x01, 0x00, 0x02, 0x00}));
    ByteVec out(8, 0xEE);
    EXPECT_TRUE(GetPidPassTable(dev.ip(), 0x85, 3, out));
    // The count byte is kept in front of the pair, and the unused tail is zeroed.
    EXPECT_EQ(out, Bytes({1, 1, 0, 2, 0, 0, 0, 0}));
    dev.echoWith(Q({0x47, 0x85, 0x12}), {});
    // The caller passes pairs only; the count 2 is worked out from 8 / 4. Three bytes are no whole
    // pair and are refused.
    EXPECT_TRUE(SetPidPassTable(dev.ip(), 0x85, 3, Bytes({1, 0, 2, 0, 1, 1, 2, 1})));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x85, 0x12, 3, 2, 1, 0, 2, 0, 1, 1, 2, 1}));
    EXPECT_FALSE(SetPidPassTable(dev.ip(), 0x85, 3, Bytes({1, 0, 2})));
}

TEST_F(SelectedDevice, TransmuxParameterSubProtocol)
{
    const ByteVec header = Bytes({0x47, 0x58, 0x20, 0x05, 0x00});
    dev.reply(Q(header), Q(header));
    EXPECT_FALSE(GetInvertedFlag(dev.ip(), dev.port(), header)); // only the echoed header
    // The flag is inverted on the wire: a 0 byte reads as true, and setting true sends 0.
    dev.reply(Q(header), Q(header) + Q({0x00}));
    EXPECT_TRUE(GetInvertedFlag(dev.ip(), dev.port(), header));
    EXPECT_EQ(SetInvertedFlag(dev.ip(), dev.port(), header, true), 6);
    EXPECT_EQ(dev.lastRequest(), Q(header) + Q({0x00}));

    // Four bytes stand between the echoed header and the value, which comes low byte first.
    // Setting a value sends it straight after the header, without those four.
    dev.reply(Q(header), Q(header) + Q({0x05, 0x00, 0x04, 0x00, 0x78, 0x56, 0x34, 0x12}));
    bool ok = false;
    EXPECT_EQ(GetParam32(dev.ip(), dev.port(), header, &ok), 0x12345678u);
    EXPECT_TRUE(ok);
    dev.reply(Q(header), Q(header) + Q({0x05, 0x00, 0x04, 0x00, 0x78}));
    EXPECT_EQ(GetParam32(dev.ip(), dev.port(), header, &ok), 0x78u);
    EXPECT_FALSE(ok);
    SetParam32(dev.ip(), dev.port(), header, 0x01020304);
    EXPECT_EQ(dev.lastRequest(), Q(header) + Q({4, 3, 2, 1}));
}

TEST_F(SelectedDevice, ParamBlockWantsTheExactLength)
{
    // Nine bytes precede the data. One data byte more than the output holds is a failure that
    // leaves the output untouched.
    const QByteArray echo = Q({0x47, 0x58, 0x21, 0x34, 0x12, 0x34, 0x12, 0x03, 0x00});
    ByteVec out(3, 0xEE);
    dev.reply(Q({0x47, 0x58, 0x21}), echo + Q({1, 2, 3, 4}));
    EXPECT_FALSE(GetParamBlock(dev.ip(), 0x58, 0x21, 0x1234, out));
    EXPECT_EQ(out, ByteVec(3, 0xEE));
    dev.reply(Q({0x47, 0x58, 0x21}), echo + Q({1, 2, 3}));
    EXPECT_TRUE(GetParamBlock(dev.ip(), 0x58, 0x21, 0x1234, out));
    EXPECT_EQ(out, Bytes({1, 2, 3}));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x58, 0x21, 0x34, 0x12}));

    dev.reply(Q({0x47, 0x58, 0x22}), Q({0x47, 0x58, 0x22}));
    EXPECT_TRUE(SetParamBlock(dev.ip(), 0x58, 0x22, 0x0102, 2, Bytes({9, 9})));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x58, 0x22, 0x02, 0x01, 0x02, 0x00, 0x02, 0x00, 9, 9}));
    EXPECT_FALSE(SetParamBlock(dev.ip(), 0x58, 0x22, 0, 0, ByteVec(2040, 0)));
}

TEST_F(SelectedDevice, IndexedBlockHeader)
{
    dev.onPrefix(Q({0x47}), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request.left(8)}}; });
    EXPECT_EQ(SendIndexedBlock(dev.ip(), 0x58, 2, 0, 0x08, ByteVec(300, 0xAB)), 8);
    ASSERT_TRUE(dev.waitForRequests(1));
    const QByteArray sent = dev.lastRequest();
    // 8 header bytes plus 300 of data; the length 300 travels as 01 2C.
    ASSERT_EQ(sent.size(), 308);
    EXPECT_EQ(sent.left(8), Q({0x47, 0x58, 0x08, 0x02, 0x01, 0x2C, 0x00, 0x01}));
}

// Panels send to their bound address and port: the (address, port) forms go there whatever node is
// selected in the device tree, and the device's answer comes back through them.
TEST(BoundAddressForms, SendToTheGivenPortNotTheSelectedNode)
{
    FakeDevice bound;
    FakeDevice selected;
    FakeSelection sel{selected.ip(), selected.port()};
    const QString ip = bound.ip();
    const int port = bound.port();
    // Every request is echoed with 4 bytes of 0x01 (12 for the parameter block read).
    bound.onPrefix(Q({0x47}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{FakeDatagram(request + QByteArray(4, '\x01'))};
    });
    // The read request is 5 bytes, so 16 more make 21: 9 before the data and 12 for the output
    // span.
    bound.onPrefix(Q({0x47, 0x4C, 0x30}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{FakeDatagram(request + QByteArray(16, '\x01'))};
    });
    struct Case {
        const char *what;
        std::function<bool()> call;
        QByteArray sent;
    };
    std::array<std::uint8_t, 12> twelve{};
    const Case cases[] = {
        {"GetParamBlock", [&] { return GetParamBlock(ip, port, 0x4C, 0x30, 0x0102, std::span(twelve)) && twelve[0] == 1; },
         Q({0x47, 0x4C, 0x30, 0x02, 0x01})},
        {"SendIndexedBlock", [&] { return SendIndexedBlock(ip, port, 0x4C, 2, 0, 0x31, Bytes({9})) > 0; },
         Q({0x47, 0x4C, 0x31, 0x02, 0x00, 0x01, 0x00, 0x01, 0x09})},
        {"SetProgramOrder", [&] { return SetProgramOrder(ip, port, 0x4E, SampleOrder()); },
         Q({0x47, 0x4E, 0x0A}) + Q(SampleOrderWithFlag())},
        {"ReadMonitorCounters",
         [&] {
             int count = 0, rate = 0;
             return ReadMonitorCounters(ip, port, 0x4E, count, rate) && count == 1;
         },
         Q({0x47, 0x4E, 0x10})},
        {"SetPidPassTable", [&] { return SetPidPassTable(ip, port, 0x4E, 3, Bytes({0, 0x44, 0, 0x55})); },
         Q({0x47, 0x4E, 0x12, 0x03, 0x01, 0x00, 0x44, 0x00, 0x55})},
        {"SendCmd7", [&] { return SendCmd7(ip, port, 0x47, 1, 2, 3, 4, 5, 6) > 0; }, Q({0x47, 1, 2, 3, 4, 5, 6})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that the count of 1 and the last request belong to this call alone.
        bound.clearRequests();
        EXPECT_TRUE(c.call());
        ASSERT_EQ(bound.requestCount(), 1u);
        EXPECT_EQ(bound.lastRequest().toHex(), c.sent.toHex());
    }
    EXPECT_EQ(selected.requestCount(), 0u);
}

} // namespace
} // namespace orvik::test
