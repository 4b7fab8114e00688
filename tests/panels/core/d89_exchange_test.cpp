/*
 * Runs the SFN, pass table and channel list exchanges against a FakeDevice, so that both the
 * returned data and the requests sent can be checked. Each test scripts replies by request prefix,
 * makes the call, then compares the result with the device's request log. Script and log last as
 * long as the device, so later steps in a test build on earlier ones, and a request count is right
 * only if the log was cleared at the right point. An unanswered item makes a read fail, while a
 * short reply ends a table or list normally.
 */
#include "panels/core/d89_exchange.h"
#include "support/fake_device.h"

#include <gtest/gtest.h>

using namespace orvik::panels;
using orvik::test::FakeDevice;
using orvik::test::FakeDatagram;

namespace {

// Answered reads get a wait no busy machine runs out of; reads that must run out get a short one.
constexpr int kD89TestTimeoutMs = 5000;
constexpr int kD89SilentTimeoutMs = 300;

// A device with `count` sites on output 1; site i carries i in its first byte.
void D89ServeSites(FakeDevice &device, int count)
{
    device.reply(QByteArray("\x47\x89\x0D\x01\x00", 5), QByteArray("\x47\x89\x0D\x01\x00", 5) + QByteArray(8, '\x05'));
    device.onPrefix(QByteArray("\x47\x89\x0D\x01\x01", 5), [count](const QByteArray &request) {
        // The count travels only in the site replies, so a reader has to ask for site 0 before it
        // knows how many sites there are. It follows the echoed header as four little-endian
        // bytes: 40 goes out as 28 00 00 00.
        QByteArray reply = request.left(9);
        reply.append(char(count & 0xFF)).append(char(count >> 8)).append(2, '\0');
        QByteArray site(kD89SfnSiteSize, '\0');
        site[0] = request[5];
        return std::vector<FakeDatagram>{{reply + site}};
    });
}

} // namespace

TEST(D89SfnExchange, ReadsEverySiteTheDeviceCountsUpToThirtyTwo)
{
    struct Case {
        int deviceCount;
        int requests; // common + sites
        int kept;
    };
    // One request for the common record, then one per site: 3 sites make 4. A count of 0 still
    // costs 2, because site 0 must be read to learn it. A count of 40 is cut to the 32 sites kept,
    // so 33 requests go out and none for sites 32 to 39.
    for (const Case c : {Case{3, 4, 3}, Case{0, 2, 0}, Case{40, 33, 32}}) {
        SCOPED_TRACE(c.deviceCount);
        FakeDevice device;
        D89ServeSites(device, c.deviceCount);
        TD89SfnOutput sfn;
        ASSERT_TRUE(ReadD89SfnOutput(device.ip(), device.port(), 1, sfn, kD89TestTimeoutMs));
        EXPECT_EQ(int(device.requestCount()), c.requests);
        EXPECT_EQ(sfn.count, c.kept);
        EXPECT_EQ(sfn.common, QByteArray(8, '\x05'));
        // With nothing kept, max(0, 1) - 1 gives 0, so the index stays in range and site 0 is
        // checked; with 32 kept it is 31.
        const int last = std::max(c.kept, 1) - 1;
        EXPECT_EQ(int(sfn.sites[size_t(last)][0]), last);
    }
}

TEST(D89SfnExchange, AnUnansweredSiteLeavesTheStoredData)
{
    FakeDevice device;
    D89ServeSites(device, 3);
    device.silence(QByteArray("\x47\x89\x0D\x01\x01\x02", 6));
    TD89SfnOutput sfn;
    sfn.count = 1;
    sfn.sites[0] = QByteArray(kD89SfnSiteSize, '\x77');
    EXPECT_FALSE(ReadD89SfnOutput(device.ip(), device.port(), 1, sfn, kD89SilentTimeoutMs));
    EXPECT_EQ(sfn.count, 1);
    EXPECT_EQ(sfn.sites[0], QByteArray(kD89SfnSiteSize, '\x77'));
    // The device did answer the common record with eight 0x05 bytes, and sites 0 and 1 as well.
    // None of it shows here because the reader fills the caller's struct only once every site has
    // come.
    EXPECT_EQ(sfn.common, QByteArray(8, '\0'));
}

TEST(D89SfnExchange, WriteWithoutSitesSendsTheCommonRecordAndSiteZero)
{
    FakeDevice device;
    TD89SfnOutput sfn;
    sfn.sites[0] = QByteArray(kD89SfnSiteSize, '\x11');
    device.onPrefix(QByteArray("\x47\x89", 2), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
    EXPECT_TRUE(WriteInTurn(D89SfnOutputWrites(device.ip(), device.port(), 0, sfn, kD89TestTimeoutMs)).complete());
    ASSERT_TRUE(device.waitForRequests(2));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], QByteArray("\x47\x89\x0E\x00\x00", 5) + QByteArray(8, '\0'));
    EXPECT_EQ(sent[1], QByteArray("\x47\x89\x0E\x00\x01\x00\x00\x01\x00", 9) + QByteArray(kD89SfnSiteSize, '\x11'));

    // A unit that does not answer the common record gets no site.
    device.clearScript();
    // The two requests of the write above would otherwise satisfy the wait for two at the end.
    device.clearRequests();
    const TWritesInTurn silent = WriteInTurn(D89SfnOutputWrites(device.ip(), device.port(), 0, sfn, kD89SilentTimeoutMs));
    // Outputs and sites are numbered from 0 in the calls and from 1 in these texts.
    EXPECT_EQ(silent.failed, QStringLiteral("SFN of output 1"));
    EXPECT_EQ(silent.notSent, QStringList{QStringLiteral("SFN site 1 of output 1")});
    // Waits 300 ms for a second request that must not come; sending the common record again would
    // fail here too.
    EXPECT_FALSE(device.waitForRequests(2, 300));
}

TEST(D89PassExchange, ReadStopsAtAShortReplyAndKeepsTheListWhenSilent)
{
    FakeDevice device;
    device.onPrefix(QByteArray("\x47\x89\x0A\x00", 4), [](const QByteArray &request) {
        // Entries 0 and 1 exist. Asking for entry 2 gets a header without entry data, which ends
        // the table, hence three requests for two entries.
        if (request[4] >= 2)
            return std::vector<FakeDatagram>{{request.left(8)}}; // short: the table ends
        return std::vector<FakeDatagram>{{request + QByteArray::fromHex("02 03 00 00 00 01 00 02")}};
    });
    const auto table = ReadD89PassTable(device.ip(), device.port(), kD89TestTimeoutMs);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 2u);
    EXPECT_EQ(device.requestCount(), 3u);
    // The first two fields travel one lower than they are held, 02 03 becoming 3 and 4, and the
    // last two are little-endian, 00 01 becoming 0x0100.
    EXPECT_EQ(table->front(), (TD89PassEntry{3, 4, 0, 0x0100, 0x0200}));

    FakeDevice silent;
    silent.silence(QByteArray("\x47\x89", 2));
    EXPECT_FALSE(ReadD89PassTable(silent.ip(), silent.port(), kD89SilentTimeoutMs));

    // An entry after the first that does not come: the table did not come whole.
    device.silence(QByteArray("\x47\x89\x0A\x00\x01", 5));
    EXPECT_FALSE(ReadD89PassTable(device.ip(), device.port(), kD89SilentTimeoutMs));
}

TEST(D89PassExchange, WriteClearsThenSendsEachEntryAndRefusesTooMany)
{
    FakeDevice device;
    device.onPrefix(QByteArray("\x47\x89", 2), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
    const std::vector<TD89PassEntry> entries{{1, 1, 1, 0x20, 0x21}, {12, 3, 0, 0x1FFF, 0x100}};
    const auto written = WriteD89PassTable(device.ip(), device.port(), entries, kD89TestTimeoutMs);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->complete());
    ASSERT_TRUE(device.waitForRequests(3));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].toHex(' '), QByteArray("47 89 0a 01 ff ff ff ff"));
    // Index 1 in four bytes, then 12 and 3 as 0b and 02, and 0x1FFF and 0x0100 with the low byte
    // first.
    EXPECT_EQ(sent[2].toHex(' '), QByteArray("47 89 0a 01 01 00 00 00 0b 02 00 00 ff 1f 00 01"));

    device.clearRequests();
    EXPECT_FALSE(WriteD89PassTable(device.ip(), device.port(),
                                   std::vector<TD89PassEntry>(size_t(kD89MaxPassEntries) + 1), 50));
    // The size is checked before the clear goes out, so a list that is too long leaves the
    // device's table as it was.
    EXPECT_EQ(device.requestCount(), 0u);

    // The first entry answered with another command: the second is never sent.
    device.replyOnce(QByteArray("\x47\x89\x0A\x01\x00", 5), QByteArray("\x47\x00\x00\x00", 4));
    const auto stopped = WriteD89PassTable(device.ip(), device.port(), entries, kD89TestTimeoutMs);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->went, QStringList{QStringLiteral("clearing the table")});
    EXPECT_EQ(stopped->failed, QStringLiteral("entry 1"));
    EXPECT_EQ(stopped->notSent, QStringList{QStringLiteral("entry 2")});
    EXPECT_EQ(device.requestCount(), 2u);
}

namespace {

// A channel list on the device: the reply to program i is its header echo, the count and a block
// naming the program "P<i>".
std::vector<FakeDatagram> D89ChannelReply(const QByteArray &request, int headerSize, int count)
{
    TD89PrgRecord program;
    program.serviceType = 1;
    // The last header byte is the program index in both forms of the request, byte 4 for an input
    // and byte 6 for an output.
    program.serviceName = "P" + QByteArray::number(int(request[headerSize - 1]));
    program.streams = {{2, 0x100}};
    return {{request.left(headerSize) + char(count) + *WriteD89PrgTlv(program)}};
}

} // namespace

TEST(D89MuxExchange, ChannelReadsFollowTheDevicesCount)
{
    FakeDevice device;
    device.onPrefix(QByteArray("\x47\x89\x04\x02", 4),
                    [](const QByteArray &request) { return D89ChannelReply(request, 5, 3); });
    const auto input = ReadD89InputChannel(device.ip(), device.port(), 3, kD89TestTimeoutMs).value();
    ASSERT_EQ(input.size(), 3u);
    EXPECT_EQ(input[2].serviceName, QByteArray("P2"));
    EXPECT_EQ(input[2].channel, 3u);
    EXPECT_EQ(input[2].index, 2u);
    EXPECT_EQ(device.requests().back(), QByteArray("\x47\x89\x04\x02\x02", 5));

    // Output 1, layer C, channel 12: 47 89 05 layer ch-1 out idx; the count after the echo.
    device.onPrefix(QByteArray("\x47\x89\x05\x02\x0B\x01", 6),
                    [](const QByteArray &request) { return D89ChannelReply(request, 7, 200); });
    device.clearRequests();
    // The count byte 200 has its top bit set; read as signed it would be -56 and the list would
    // not reach the cap of 128.
    const auto output = ReadD89OutputChannel(device.ip(), device.port(), 1, 2, 12, kD89TestTimeoutMs).value();
    EXPECT_EQ(output.size(), 128u) << "a list holds 128 programs";
    EXPECT_EQ(device.requestCount(), 128u);

    // A reply that stops before the count ends the list.
    device.reply(QByteArray("\x47\x89\x04\x00", 4), QByteArray("\x47\x89\x04\x00\x00", 5));
    EXPECT_TRUE(ReadD89InputChannel(device.ip(), device.port(), 1, kD89TestTimeoutMs)->empty());
    device.reply(QByteArray("\x47\x89\x05", 3), QByteArray("\x47\x89\x05\x00\x00\x00\x00", 7));
    EXPECT_TRUE(ReadD89OutputChannel(device.ip(), device.port(), 0, 0, 1, kD89TestTimeoutMs)->empty());

    // Nothing, not a shorter list, when a program the count announced does not come.
    device.silence(QByteArray("\x47\x89\x04\x02\x01", 5));
    EXPECT_FALSE(ReadD89InputChannel(device.ip(), device.port(), 3, kD89SilentTimeoutMs));
    device.silence(QByteArray("\x47\x89\x04\x03", 4));
    EXPECT_FALSE(ReadD89InputChannel(device.ip(), device.port(), 4, kD89SilentTimeoutMs));
}
