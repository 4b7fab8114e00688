/*
 * Runs the request and reply helpers against a fake device. A device test scripts what the device
 * answers to a request that begins with given bytes, calls a helper, then checks the result, the
 * caller's buffer or the bytes the device logged. A reply scripted later for the same prefix takes
 * the place of the earlier one, which lets one test walk through several answers. A request
 * without a scripted reply goes unanswered, and the cases of silence rest on that. Output buffers
 * are often filled with odd values first, so that an untouched byte can be told from a zeroed one.
 */
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/silent_unit_scope.h"
#include "exchange_notes.h"
#include "transport_test_util.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include <vector>

namespace orvik::test {
namespace {

// GoogleTest builds a new fixture for each test, so neither a scripted reply nor a logged request
// carries over from one test to the next.
class Exchange : public ::testing::Test {
protected:
    FakeDevice dev;
    QString ip() const { return dev.ip(); }
    int port() const { return dev.port(); }
};

TEST_F(Exchange, SendRequestRepliesIntoTheSameBuffer)
{
    dev.reply(Q({0x47, 0x4A, 0x01}), Q({0x47, 0x4A, 0x01, 0x09, 0x08}));
    ByteVec buf(64, 0);
    buf[0] = 0x47; buf[1] = 0x4A; buf[2] = 0x01; buf[3] = 0xEE; // byte 3 is not part of the request
    // The request length, 3, is given apart from the buffer, whose 64 bytes are the room for the
    // reply. The result is the reply's length: 5 bytes now stand where the request stood, echo
    // included.
    ASSERT_EQ(SendRequest(ip(), port(), buf, 3, kAnsweredWaitMs), 5);
    EXPECT_EQ(Q(std::span(buf).first(5)), Q({0x47, 0x4A, 0x01, 0x09, 0x08}));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x01}));
}

TEST_F(Exchange, SendRequestFailuresLeaveTheRequestInTheBuffer)
{
    dev.reply(Q({0x47, 0x01}), QByteArray(65, 'r'));     // longer than the buffer
    dev.replyFrom(Q({0x47, 0x02}), Q({0x47, 0x02, 0x00}), QStringLiteral("127.0.0.2")); // from a stranger
    dev.silence(Q({0x47, 0x03}));
    for (int cmd : {1, 2, 3}) {
        ByteVec buf(64, 0);
        buf[0] = 0x47; buf[1] = static_cast<std::uint8_t>(cmd);
        // Request and reply share one buffer, so a failed exchange must hand the request back
        // unchanged. Comparing all 64 bytes also catches a rejected reply written behind the 2
        // request bytes.
        const ByteVec before = buf;
        EXPECT_EQ(SendRequest(ip(), port(), buf, 2, 200), -1) << cmd;
        EXPECT_EQ(buf, before) << cmd;
    }
    ByteVec small(2, 0);
    EXPECT_EQ(SendRequest(ip(), port(), small, 3, 200), -1); // send length past the buffer
}

TEST_F(Exchange, AStrangersReplyIsDroppedAndTheDeviceStillHeard)
{
    // The stranger's datagram is listed first. A receiver that took it would return 3 bytes, and
    // one that gave up on it would fail; the 4 bytes ending in "ok" show that it was dropped and
    // the wait went on.
    dev.onPrefix(Q({0x47, 0x0F}), [](const QByteArray &req) {
        return std::vector<FakeDatagram>{{req + "x", 0, QStringLiteral("127.0.0.2")}, {req + "ok", 40}};
    });
    ByteVec reply(16, 0);
    int n = 0;
    EXPECT_TRUE(SendRequestCheckEcho(ip(), port(), Bytes({0x47, 0x0F}), reply, kAnsweredWaitMs, &n));
    EXPECT_EQ(Q(std::span(reply).first(static_cast<size_t>(n))), Q({0x47, 0x0F, 'o', 'k'}));
}

TEST_F(Exchange, EchoRuleWantsTheWholeRequestAtTheStart)
{
    const ByteVec request = Bytes({0x47, 0x4A, 0x20, 0x01});
    struct Case { QByteArray reply; bool accepted; };
    const Case cases[] = {
        {Q(request), true},                                   // no payload
        {Q(request) + "\x05\x06", true},                      // payload
        {Q({0x47, 0x4A, 0x20}), false},                       // one byte short, all it has matches
        {Q({0x47, 0x4A, 0x21, 0x01, 0x05}), false},           // a differing byte
    };
    for (const Case &c : cases) {
        // Each case replaces the script, and the prefix is 'G' alone, so only the reply decides
        // the outcome. The same pair then goes to EchoMatches directly, which holds the helper and
        // the bare comparison to one rule.
        dev.clearScript();
        dev.reply(Q({0x47}), c.reply);
        ByteVec reply(32, 0);
        EXPECT_EQ(SendRequestCheckEcho(ip(), port(), request, reply, kAnsweredWaitMs), c.accepted) << c.reply.toHex().constData();
        EXPECT_EQ(EchoMatches(V(c.reply), request), c.accepted);
    }
}

TEST_F(Exchange, QueryCmd2CopiesAfterTwoBytes)
{
    // A reply of just the two header bytes gives the result 2 and leaves the output alone. With
    // data behind the header the result counts the data: 10 bytes less 2 is 8, although only the
    // first 4 of them fit the output.
    dev.reply(Q({0x47, 0xB3}), Q({0x47, 0xB3}));
    std::array<std::uint8_t, 4> out{9, 9, 9, 9};
    EXPECT_EQ(QueryCmd2(ip(), port(), 0x47, 0xB3, out), 2);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
    dev.reply(Q({0x47, 0xB3}), Q({0x47, 0xB3, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(QueryCmd2(ip(), port(), 0x47, 0xB3, out), 8);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

TEST_F(Exchange, FixedHeaderQueriesHandZerosForWhatNoReplySupplied)
{
    std::array<std::uint8_t, 4> out{};
    // Without this filling the array would be zero already, and a helper that never touched it
    // would pass.
    out.fill(0xAA);
    EXPECT_EQ(QueryCmd3(ip(), port(), 0x47, 0x4A, 0x05, out), -1);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{}));

    dev.reply(Q({0x47, 0x4A, 0x06}), Q({0x47, 0x4A, 0x06, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}));
    out.fill(0xAA);
    // Here the result is the length of the whole reply, 9. The data start behind the four header
    // bytes, so 01 to 04 are copied and 05 finds no room.
    EXPECT_EQ(QueryCmd4(ip(), port(), 0x47, 0x4A, 0x06, 0x00, out), 9);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    out.fill(0xAA);
    // The script for the three-byte prefix also answers this longer request. Six header bytes
    // leave 03 04 05 of the 9-byte reply, and the fourth output byte is zeroed instead of keeping
    // 0xAA.
    EXPECT_EQ(QueryCmd6(ip(), port(), 0x47, 0x4A, 0x06, 0x00, 0x01, 0x02, out), 9);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{3, 4, 5, 0}));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x06, 0x00, 0x01, 0x02}));
}

TEST_F(Exchange, QueryCmd3ByteTellsWhetherTheByteCame)
{
    // Silence, a bare header and a header with its byte are tried in turn. The output is 0 in the
    // first two, which a device could also have sent, so only the returned flag tells a missing
    // byte from a real zero.
    std::uint8_t out = 0x77;
    EXPECT_FALSE(QueryCmd3Byte(ip(), port(), 0x47, 0x4A, 0x30, out));
    EXPECT_EQ(out, 0);
    dev.reply(Q({0x47, 0x4A, 0x30}), Q({0x47, 0x4A, 0x30}));
    out = 0x77;
    EXPECT_FALSE(QueryCmd3Byte(ip(), port(), 0x47, 0x4A, 0x30, out));
    EXPECT_EQ(out, 0);
    dev.reply(Q({0x47, 0x4A, 0x30}), Q({0x47, 0x4A, 0x30, 0x2C}));
    EXPECT_TRUE(QueryCmd3Byte(ip(), port(), 0x47, 0x4A, 0x30, out));
    EXPECT_EQ(out, 0x2C);
}

TEST_F(Exchange, SendCmdJoinsHeaderAndData)
{
    dev.reply(Q({0x47}), Q({0x47, 0x4A, 0x11}));
    // The result is the length of the device's reply, 3, and not of the 5 bytes sent.
    EXPECT_EQ(SendCmd3(ip(), port(), 0x47, 0x4A, 0x11, Bytes({1, 2})), 3);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x11, 1, 2}));
    // The 4 header bytes and 5000 data bytes must go out as one datagram of 5004 bytes.
    EXPECT_EQ(SendCmd4(ip(), port(), 0x47, 0x4A, 0x11, 0x03, ByteVec(5000, 0x5A)), 3);
    EXPECT_EQ(dev.lastRequest().size(), 5004);
    // Header and data together would be 3 + 32766 = 32769 bytes; such a request is refused with
    // the same -1 as a failed exchange.
    EXPECT_EQ(SendCmd3(ip(), port(), 0x47, 0x4A, 0x11, ByteVec(32766, 0)), -1); // does not fit
}

TEST_F(Exchange, SelectedPortFunctionsIgnoreOtherPorts)
{
    ByteVec header = Bytes({0x47, 0x4A, 0x40});
    EXPECT_EQ(SendCmd3ByteSel(ip(), 0x47, 0x4A, 0x40, 0x01), -1); // nothing selected: nothing sent
    EXPECT_FALSE(SendHeaderAndDataEchoSel(ip(), header, Bytes({1})));
    EXPECT_EQ(dev.requestCount(), 0u);

    // The same calls get through once the device's ip and port are selected. The count was 0 just
    // before, so the three requests below are logged at indexes 0 to 2 in call order.
    FakeSelection sel(ip(), port());
    // The device sends each request back, so the results 4 and 7 are simply the lengths of the
    // requests.
    dev.echoWith(Q({0x47}), {});
    EXPECT_EQ(SendCmd3ByteSel(ip(), 0x47, 0x4A, 0x40, 0x01), 4);
    EXPECT_EQ(SendCmd7Sel(ip(), 0x47, 0x4A, 0x41, 1, 2, 3, 4), 7);
    EXPECT_TRUE(SendHeaderAndDataEchoSel(ip(), header, Bytes({9, 9})));
    ASSERT_EQ(dev.requestCount(), 3u);
    EXPECT_EQ(dev.requests()[0], Q({0x47, 0x4A, 0x40, 0x01}));
    EXPECT_EQ(dev.requests()[1], Q({0x47, 0x4A, 0x41, 1, 2, 3, 4}));
    EXPECT_EQ(dev.requests()[2], Q({0x47, 0x4A, 0x40, 9, 9}));
}

TEST_F(Exchange, QueryAfterEchoAndQueryWord)
{
    const ByteVec request = Bytes({0x47, 0x4A, 0x50});
    dev.reply(Q(request), Q({0x47, 0x4A, 0x50, 0x12, 0x34, 0x56}));
    std::array<std::uint8_t, 2> out{};
    // The offset 4 counts from the start of the reply: it skips the 3 echoed bytes and 0x12, and
    // 0x34 0x56 are copied. The result 3 is what followed the request, 6 - 3, whatever the offset
    // or the output's size.
    EXPECT_EQ(QueryAfterEcho(ip(), port(), request, 4, out), 3);
    EXPECT_EQ(out, (std::array<std::uint8_t, 2>{0x34, 0x56}));
    bool ok = false;
    // The word is read high byte first: 0x12, 0x34 gives 0x1234, and the trailing 0x56 is ignored.
    EXPECT_EQ(QueryWord(ip(), port(), request, &ok), 0x1234);
    EXPECT_TRUE(ok);

    dev.reply(Q(request), Q({0x47, 0x4A, 0x50, 0x12}));
    // With the low byte missing, the high byte still lands in its place and the rest is 0. The
    // value alone looks valid, so a caller has to look at ok.
    EXPECT_EQ(QueryWord(ip(), port(), request, &ok), 0x1200);
    EXPECT_FALSE(ok);
    dev.reply(Q(request), Q(request));
    out.fill(7);
    // A reply that is nothing but the echo counts 3 - 3 = 0 bytes, and the output keeps its
    // filling.
    EXPECT_EQ(QueryAfterEcho(ip(), port(), request, 3, out), 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 2>{7, 7}));
}

TEST_F(Exchange, QueryPayloadNeedsTheWholePayload)
{
    const ByteVec request = Bytes({0x47, 0x4A, 0x60});
    std::array<std::uint8_t, 4> out{};
    out.fill(0xEE);
    dev.reply(Q(request), Q({0x47, 0x4A, 0x60, 1, 2, 3}));
    // Three of four payload bytes came. The helper copies all or nothing, so a caller never sees a
    // block that is half new and half old.
    EXPECT_EQ(QueryPayload(ip(), port(), request, out, kAnsweredWaitMs), 0);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
    dev.reply(Q(request), Q({0x47, 0x4A, 0x60, 1, 2, 3, 4, 5}));
    // A longer reply is accepted and cut to the output: the result counts the 4 bytes copied, not
    // the 5 received.
    EXPECT_EQ(QueryPayload(ip(), port(), request, out, kAnsweredWaitMs), 4);
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

// A short reply's note names the block it was for (the request's head) and how much of it came.
TEST_F(Exchange, AShortReplyNamesItsBlock)
{
    // ExchangeNotes keeps only the kind of a failure, and this test needs the whole record, so it
    // installs a collector of its own.
    std::vector<TExchangeFailure> noted;
    const ExchangeFailureCollector previous =
        SetExchangeFailureCollector([&](const TExchangeFailure &failure, bool) { noted.push_back(failure); });
    const ByteVec request = Bytes({0x47, 0x92, 0x11});
    dev.reply(Q(request), Q({0x47, 0x92, 0x11, 1, 2}));
    std::array<std::uint8_t, 10> block{};
    // The expected length is the request plus the block, 3 + 10 = 13, and 5 bytes came. For the
    // query below it is 3 + 4 = 7, and 4 came.
    EXPECT_EQ(ReadDeviceBlock(ip(), port(), request, block, kAnsweredWaitMs), BlockExchangeResult::Short);
    std::array<std::uint8_t, 4> out{};
    dev.reply(Q({0x47, 0x4A, 0x60}), Q({0x47, 0x4A, 0x60, 1}));
    EXPECT_EQ(QueryPayload(ip(), port(), Bytes({0x47, 0x4A, 0x60}), out, kAnsweredWaitMs), 0);
    // The previous collector goes back before the fatal assertion below. A failed ASSERT leaves
    // the test at once, and a collector still installed would refer to a vector that no longer
    // exists.
    SetExchangeFailureCollector(previous);
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_EQ(noted[0].kind, ExchangeFailureKind::ShortReply);
    EXPECT_EQ(noted[0].part, QStringLiteral("reply to 47 92 11, 5 of 13 bytes"));
    EXPECT_EQ(noted[1].part, QStringLiteral("reply to 47 4a 60, 4 of 7 bytes"));
    EXPECT_TRUE(ExchangeFailureMessage(noted[0], QStringLiteral("dev")).contains(QStringLiteral("(reply to 47 92 11")));
}

// Inside a selection's scope a unit that answered nothing and let two reads in a row go unanswered
// is asked nothing more: the third read is not sent and fails at once, and the unit is told once at
// the end. A unit that answered goes on being asked after a miss.
TEST_F(Exchange, ASilentUnitIsAskedNothingMoreInTheScope)
{
    std::vector<TExchangeFailure> told;
    // The flag passed with a failure selects the ones kept here, so misses reported without it do
    // not disturb the counts.
    const ExchangeFailureCollector previous = SetExchangeFailureCollector([&](const TExchangeFailure &failure, bool t) {
        if (t)
            told.push_back(failure);
    });
    std::array<std::uint8_t, 2> out{};
    {
        // The inner braces matter: the summary is delivered when the scope is destroyed, so it can
        // be checked only after the closing brace.
        const TSilentUnitScope scope;
        for (int command = 0x60; command < 0x64; ++command)
            EXPECT_EQ(QueryPayload(ip(), port(), Bytes({0x47, 0x4A, std::uint8_t(command)}), out, 100), 0);
        EXPECT_EQ(dev.requestCount(), 2u); // the third and fourth were held
        ASSERT_EQ(scope.silentUnits().size(), 1u);
        EXPECT_EQ(scope.silentUnits().front().held, 2);
        EXPECT_TRUE(told.empty()); // told when the scope ends
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().port, port());
    EXPECT_EQ(told.front().detail, QStringLiteral("no reply; 2 further reads of this selection were not sent"));

    dev.clearRequests();
    told.clear();
    dev.reply(Q({0x47, 0x4A, 0x70}), Q({0x47, 0x4A, 0x70, 1, 2}));
    {
        // A new scope starts without the memory of the last one: the unit found silent before is
        // asked again. One answered read and three misses make 4 requests, so even a third miss in
        // a row holds nothing back.
        const TSilentUnitScope scope;
        EXPECT_EQ(QueryPayload(ip(), port(), Bytes({0x47, 0x4A, 0x70}), out, kAnsweredWaitMs), 2);
        for (int command = 0x71; command < 0x74; ++command)
            QueryPayload(ip(), port(), Bytes({0x47, 0x4A, std::uint8_t(command)}), out, 100);
        EXPECT_EQ(dev.requestCount(), 4u); // a unit that answered is asked on
        EXPECT_TRUE(scope.silentUnits().empty());
    }
    SetExchangeFailureCollector(previous);
    EXPECT_TRUE(told.empty());
}

TEST_F(Exchange, QueryPayloadEchoFillsMissingBytesWithZeros)
{
    const ByteVec request = Bytes({0x47, 0x4A, 0x61, 0x02});
    std::array<std::uint8_t, 4> out{};
    out.fill(0xEE);
    // With no reply at all the output stays as it was. Zeros are filled in only once an echo has
    // been accepted.
    EXPECT_FALSE(QueryPayloadEcho(ip(), port(), request, out, 200));
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
    dev.reply(Q(request), Q({0x47, 0x4A, 0x61, 0x02, 8, 9}));
    int got = 0;
    // Unlike QueryPayload, this helper takes a short payload as success: 8 9 came, two zeros were
    // added, and the count of 2 is the only sign that the zeros were not sent by the device.
    EXPECT_TRUE(QueryPayloadEcho(ip(), port(), request, out, kAnsweredWaitMs, &got));
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{8, 9, 0, 0}));
    EXPECT_EQ(got, 2);
}

TEST_F(Exchange, HeaderAndDataEchoChecksOnlyTheHeader)
{
    const ByteVec header = Bytes({0x47, 0x4A, 0x70, 0x01});
    // The device returns the 4 header bytes without the 3 data bytes, and that is enough for
    // success.
    dev.reply(Q(header), Q({0x47, 0x4A, 0x70, 0x01}));
    EXPECT_TRUE(SendHeaderAndDataEcho(ip(), port(), header, Bytes({1, 2, 3})));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x70, 0x01, 1, 2, 3}));

    dev.reply(Q(header), Q({0x47, 0x4A, 0x70, 0x02, 0xFF}));
    ByteVec reply(16, 0);
    int n = 0;
    // The last header byte comes back as 0x02 instead of 0x01. The exchange fails, yet the reply
    // and its length of 5 are still handed over, so a caller can look at what the device said.
    EXPECT_FALSE(SendHeaderAndDataEchoReply(ip(), port(), header, Bytes({1}), reply, kAnsweredWaitMs, &n));
    EXPECT_EQ(n, 5);
    EXPECT_EQ(reply[3], 0x02);
    EXPECT_FALSE(SendHeaderAndDataEcho(ip(), port(), header, {}));
}

TEST_F(Exchange, DwordAndWordExchangesMoveRawBytes)
{
    const ByteVec request = Bytes({0x47, 0x4A, 0x80});
    dev.reply(Q(request), Q({0x47, 0x4A, 0x80, 0x11, 0x22, 0x33, 0x44}));
    std::uint32_t value = 0xFFFFFFFF;
    EXPECT_TRUE(QueryDword(ip(), port(), request, value));
    const std::array<std::uint8_t, 4> expect{0x11, 0x22, 0x33, 0x44};
    // The bytes are compared in memory and not as a number, because the value is a plain copy of
    // the wire bytes and its numeric meaning depends on the host's byte order.
    EXPECT_EQ(std::memcmp(&value, expect.data(), 4), 0);

    dev.reply(Q(request), Q(request));
    value = 0xFFFFFFFF;
    EXPECT_FALSE(QueryDword(ip(), port(), request, value));
    // A reply without data sets the value to 0 and does not leave the old all-ones pattern
    // standing.
    EXPECT_EQ(value, 0u);

    dev.reply(Q({0x47, 0x4A, 0x81}), Q({0x47, 0x4A, 0x81}));
    std::uint32_t sent;
    std::memcpy(&sent, expect.data(), 4);
    EXPECT_TRUE(SendDwordCheckEcho(ip(), port(), Bytes({0x47, 0x4A, 0x81}), sent));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x81, 0x11, 0x22, 0x33, 0x44}));
    // Two of the three header bytes come back, and an incomplete echo counts as none.
    dev.reply(Q({0x47, 0x4A, 0x81}), Q({0x47, 0x4A}));
    EXPECT_FALSE(SendDwordCheckEcho(ip(), port(), Bytes({0x47, 0x4A, 0x81}), sent));

    dev.reply(Q({0x47, 0x4A, 0x81}), Q({0x47, 0x4A, 0x81, 0x00}));
    // Unlike the dword, which is sent as it lies in memory, the word goes out high byte first:
    // 0x0102 becomes 01 02.
    EXPECT_EQ(SendWord(ip(), port(), Bytes({0x47, 0x4A, 0x81}), 0x0102), 4);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x81, 0x01, 0x02}));
    EXPECT_EQ(SendHeaderAndData(ip(), port(), Bytes({0x47, 0x4A, 0x81}), Bytes({7}), kAnsweredWaitMs), 4);
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x4A, 0x81, 7}));
}

// Every write helper takes only the echo of its header as done: 'G', the type and the command of a
// typed unit. A reply with another header (another command's included), the unit's refusal and
// silence are failures, each noted once, and the request stays in a shared buffer.
TEST_F(Exchange, WriteHelpersTakeOnlyTheEchoAsDone)
{
    using Write = std::function<int(const QString &, int, int)>; // ip, port, time-out -> the helper's result
    // One row for each write helper, wrapped to a common signature so that the loops below can put
    // the same answers to all of them. Helpers that take no time-out ignore the third argument.
    struct Helper
    {
        const char *name;
        QByteArray sent; // what goes on the wire
        Write write;
    };
    const ByteVec data = Bytes({0x05, 0x06});
    const Helper helpers[] = {
        {"SendRequest", Q({0x47, 0x4A, 0x02, 0x05}),
         [](const QString &ip, int port, int timeoutMs) {
             ByteVec buf = Bytes({0x47, 0x4A, 0x02, 0x05, 0xEE});
             const ByteVec before = buf;
             const int n = SendRequest(ip, port, buf, 4, timeoutMs);
             // Checked only on failure, since a successful exchange puts the reply into this
             // buffer.
             if (n < 0) {
                 EXPECT_EQ(buf, before);
             }
             return n;
         }},
        {"SendRequestEx", Q({0x47, 0x4A, 0x02, 0x05}),
         [](const QString &ip, int port, int timeoutMs) {
             ByteVec reply(16, 0);
             return SendRequestEx(ip, port, Bytes({0x47, 0x4A, 0x02, 0x05}), reply, timeoutMs);
         }},
        {"SendCmd3", Q({0x47, 0x4A, 0x02, 0x05, 0x06}),
         [data](const QString &ip, int port, int) { return SendCmd3(ip, port, 0x47, 0x4A, 0x02, data); }},
        {"SendCmd4", Q({0x47, 0x4A, 0x02, 0x01, 0x05, 0x06}),
         [data](const QString &ip, int port, int) { return SendCmd4(ip, port, 0x47, 0x4A, 0x02, 0x01, data); }},
        {"SendCmd7", Q({0x47, 0x4A, 0x02, 1, 2, 3, 4}),
         [](const QString &ip, int port, int) { return SendCmd7(ip, port, 0x47, 0x4A, 0x02, 1, 2, 3, 4); }},
        {"SendCmd3Byte", Q({0x47, 0x4A, 0x02, 0x09}),
         [](const QString &ip, int port, int) { return SendCmd3Byte(ip, port, 0x47, 0x4A, 0x02, 0x09); }},
        {"SendWord", Q({0x47, 0x4A, 0x02, 0x01, 0x02}),
         [](const QString &ip, int port, int) { return SendWord(ip, port, Bytes({0x47, 0x4A, 0x02}), 0x0102); }},
        {"SendRecord", Q({0x47, 0x4A, 0x02, 0x05}),
         [](const QString &ip, int port, int) {
             // The helper returns a bool; it is mapped to 0 or -1 so that failure looks the same
             // for each row.
             return SendRecord(ip, port, Bytes({0x47, 0x4A, 0x02, 0x05})) ? 0 : -1;
         }},
        {"SendHeaderAndData", Q({0x47, 0x4A, 0x02, 0x05, 0x06}),
         [data](const QString &ip, int port, int timeoutMs) {
             return SendHeaderAndData(ip, port, Bytes({0x47, 0x4A, 0x02}), data, timeoutMs);
         }},
    };
    struct Answer
    {
        QByteArray reply; // empty: silence
        // No value means the exchange must succeed; otherwise this is the one failure that must be
        // noted.
        std::optional<ExchangeFailureKind> noted;
    };
    // Three header bytes decide. In the second row byte 3 is 0x00 where some requests carried
    // 0x05, and it still passes, so the echo asked for here is shorter than the whole request that
    // SendRequestCheckEcho wants.
    const Answer answers[] = {
        {Q({0x47, 0x4A, 0x02}), std::nullopt},
        {Q({0x47, 0x4A, 0x02, 0x00, 0x01}), std::nullopt},
        {Q({0x47, 0x4A, 0x03, 0x00}), ExchangeFailureKind::NotEchoed}, // another command's reply
        {Q({0x47, 0x4A, 0x9C}), ExchangeFailureKind::NotEchoed},       // another command's, header only
        {Q({0x47, 0x4B, 0x02}), ExchangeFailureKind::NotEchoed},       // another type's reply
        {Q({0x47}), ExchangeFailureKind::NotEchoed},                   // the header cut short
        {Q({0x4A, 0x47, 0x02}), ExchangeFailureKind::NotEchoed},       // no 'G'
        {Q({0xFF, 0xFF, 0xFF, 0xFF}), ExchangeFailureKind::Refused},
        {QByteArray(), ExchangeFailureKind::NoReply},
    };
    ExchangeNotes notes;
    for (const Helper &helper : helpers) {
        for (const Answer &answer : answers) {
            // For the silent case no reply is scripted, so one left over from the case before
            // would turn silence into an answer.
            dev.clearScript();
            dev.clearRequests();
            if (!answer.reply.isEmpty())
                dev.reply(Q({0x47}), answer.reply);
            notes.clear();
            // The fixed-header helpers wait 500 ms; the others are given a short wait for silence.
            const int timeoutMs = answer.reply.isEmpty() ? 100 : kAnsweredWaitMs;
            const std::string what = std::string(helper.name) + " / " + answer.reply.toHex().toStdString();
            const bool fails = answer.noted.has_value();
            // Success gives the reply's length, for example 5 for 47 4a 02 00 01. SendRecord's row
            // has only the mapped 0.
            const int done = std::string(helper.name) == "SendRecord" ? 0 : int(answer.reply.size());
            EXPECT_EQ(helper.write(ip(), port(), timeoutMs), fails ? -1 : done) << what;
            EXPECT_EQ(dev.lastRequest(), helper.sent) << what;
            // The checks in ExchangeNotes report their own place in the header; the trace adds
            // which helper and answer were running.
            SCOPED_TRACE(what);
            if (fails)
                notes.expectOnlyFailure(*answer.noted);
            else
                notes.expectOnlyAnswer();
        }
    }
}

// Two bytes are echoed only for a command that concerns any device and for a unit without a type
// byte (SendCommandRequestEx): their replies carry data from byte 2 on.
TEST_F(Exchange, OnlyTypelessRequestsAreAnsweredByGAndTheCommand)
{
    struct Case
    {
        const char *what;
        ByteVec request;
        QByteArray reply;
        bool command; // SendCommandRequestEx, else SendRequestEx
        bool answered;
    };
    // The third and the last row hold the same request and reply. Byte 2 is 0x12 where the request
    // had 0x00, so it passes as data through SendCommandRequestEx and fails as a wrong echo
    // through SendRequestEx. The first two rows pass through SendRequestEx because of their
    // command byte.
    const Case cases[] = {
        {"any device's monitor", Bytes({0x47, 0x10, 0x00, 0x00}), Q({0x47, 0x10, 0x03, 0x02, 0x01}), false, true},
        {"job progress", Bytes({0x47, 0xAA, 0x07, 0, 0, 0}), Q({0x47, 0xAA, 0x32}), false, true},
        {"a unit without a type byte", Bytes({0x47, 0x01, 0x00}), Q({0x47, 0x01, 0x12, 0x34}), true, true},
        {"... answering another command", Bytes({0x47, 0x01, 0x00}), Q({0x47, 0x02, 0x00}), true, false},
        {"a typed unit's request", Bytes({0x47, 0x01, 0x00}), Q({0x47, 0x01, 0x12, 0x34}), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dev.clearScript();
        dev.reply(Q({0x47}), c.reply);
        ByteVec reply(16, 0);
        const int n = c.command ? SendCommandRequestEx(ip(), port(), c.request, reply, kAnsweredWaitMs)
                                : SendRequestEx(ip(), port(), c.request, reply, kAnsweredWaitMs);
        EXPECT_EQ(n, c.answered ? int(c.reply.size()) : -1);
        // The request is on the wire even where the answer is turned down: the check concerns the
        // reply alone.
        EXPECT_EQ(dev.lastRequest(), Q(c.request));
    }
}

// Plain buffer arithmetic that needs no device. A reply as long as the request has an empty
// payload, and joining succeeds up to the exact size, 2 + 3 = 5, while 2 + 4 = 6 bytes for a
// 5-byte buffer give -1.
TEST(BufferHelpers, PayloadAfterRequestAndJoinBytes)
{
    const ByteVec reply = Bytes({1, 2, 3, 4});
    EXPECT_TRUE(PayloadAfterRequest(reply, 4).empty());
    ASSERT_EQ(PayloadAfterRequest(reply, 3).size(), 1u);
    EXPECT_EQ(PayloadAfterRequest(reply, 3)[0], 4);
    ByteVec buf(5, 0);
    EXPECT_EQ(JoinBytes(buf, Bytes({1, 2}), Bytes({3, 4, 5})), 5);
    EXPECT_EQ(buf, Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(JoinBytes(buf, Bytes({1, 2}), Bytes({3, 4, 5, 6})), -1);
}

} // namespace
} // namespace orvik::test
