#include "support/fake_device.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/udp_socket.h"
#include "exchange_notes.h"
#include "transport_test_util.h"

#include <poll.h>

#include <atomic>
#include <optional>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// Exactly one note: the outcome's.
void ExpectOnly(const ExchangeNotes &notes, LinkOutcome outcome)
{
    if (outcome == LinkOutcome::Answered) {
        notes.expectOnlyAnswer();
        return;
    }
    const ExchangeFailureKind kinds[] = {ExchangeFailureKind::NoReply,    ExchangeFailureKind::NotSent,
                                         ExchangeFailureKind::NoReply,    ExchangeFailureKind::NotEchoed,
                                         ExchangeFailureKind::ShortReply, ExchangeFailureKind::Cancelled,
                                         ExchangeFailureKind::LongReply,  ExchangeFailureKind::Cut,
                                         ExchangeFailureKind::Refused};
    notes.expectOnlyFailure(kinds[int(outcome)]);
}

class DeviceLink : public ::testing::Test
{
protected:
    FakeDevice dev;
    ExchangeNotes notes;
};

TEST_F(DeviceLink, EveryExchangeEndsInOneNotedOutcome)
{
    dev.reply(Q({0x47, 0x01}), Q({0x47, 0x01, 0x05, 0x06}));    // the echo and a payload
    dev.reply(Q({0x47, 0x02}), Q({0x47, 0x09, 0x05, 0x06}));    // another header
    dev.reply(Q({0x47, 0x03}), Q({0x47, 0x03}));                // the echo alone, the rule wants 4 bytes
    dev.reply(Q({0x47, 0x04}), QByteArray(65, 'r'));            // longer than the buffer
    dev.silence(Q({0x47, 0x05}));
    struct Case
    {
        int command;
        int port; // 0: the fake's
        int timeoutMs;
        LinkOutcome outcome;
        int length;
    };
    const Case cases[] = {
        {1, 0, kAnsweredWaitMs, LinkOutcome::Answered, 4}, {2, 0, kAnsweredWaitMs, LinkOutcome::NotEchoed, 4},
        {3, 0, kAnsweredWaitMs, LinkOutcome::Short, 2},    {4, 0, kAnsweredWaitMs, LinkOutcome::TooLong, -1},
        {5, 0, 50, LinkOutcome::NoReply, -1},              {1, -1, 50, LinkOutcome::NotSent, -1},
    };
    for (const Case &c : cases) {
        notes.clear();
        const ByteVec request = Bytes({0x47, c.command});
        ByteVec buffer(64, 0);
        const TLinkReply reply = ExchangeOnce(dev.ip(), c.port ? c.port : dev.port(), request, buffer, c.timeoutMs,
                                              TReplyRule{request, 4});
        EXPECT_EQ(reply.outcome, c.outcome) << c.command;
        EXPECT_EQ(reply.length, c.length) << c.command;
        ExpectOnly(notes, c.outcome);
    }
}

TEST_F(DeviceLink, AHeldLinkKeepsOneSocketForASequenceAndCanSkipOtherExchangesReplies)
{
    dev.onPrefix(Q({0x47, 0x10}), [](const QByteArray &) {
        // A late reply of an earlier exchange comes first; a rule that skips others waits on.
        return std::vector<FakeDatagram>{{Q({0x47, 0x0F, 0x00})}, {Q({0x47, 0x10, 0x07})}};
    });
    TDeviceLink link(dev.ip(), dev.port());
    link.SetTimeout(kAnsweredWaitMs);
    const ByteVec request = Bytes({0x47, 0x10});
    ByteVec buffer(16, 0);
    ASSERT_TRUE(link.Send(request));
    const TLinkReply reply = link.Receive(buffer, TReplyRule{request, 3, true});
    ASSERT_TRUE(reply);
    EXPECT_EQ(Q(std::span(buffer).first(3)), Q({0x47, 0x10, 0x07}));
    ExpectOnly(notes, LinkOutcome::Answered);
    // The same socket sends again: the fake sees one sender port for both.
    notes.clear();
    link.SetTimeout(50);
    EXPECT_FALSE(link.Exchange(Bytes({0x47, 0x11}), buffer));
    ExpectOnly(notes, LinkOutcome::NoReply);
    EXPECT_EQ(dev.requestCount(), 2u);
    // A request sent from the buffer its reply lands in is still what the rule compares with.
    dev.reply(Q({0x47, 0x12}), Q({0x47, 0x13, 0x00}));
    ByteVec shared = Bytes({0x47, 0x12, 0x00});
    link.SetTimeout(kAnsweredWaitMs);
    EXPECT_EQ(link.Exchange(shared, shared, HeaderEcho(shared)).outcome, LinkOutcome::NotEchoed);
    // The time-out a link is given is the socket's, clamped as every socket's.
    link.SetTimeout(0);
    EXPECT_EQ(link.Timeout(), 60000);
}

// A list datagram: 8 header bytes (fragment flag in byte 6), bytes 8 to 10 (count in 10), `fill`
// list bytes.
QByteArray ListDatagram(bool fragmented, int count, char mark, int fill)
{
    QByteArray d(8, '\0');
    d[0] = 0x47;
    d[1] = 0x79;
    d[6] = fragmented ? 1 : 0;
    d.append(char(0)).append(char(1)).append(char(count));
    d.append(QByteArray(fill, mark));
    return d;
}

TEST_F(DeviceLink, AFragmentedListIsWholeOrCutAndNotedOnce)
{
    struct Case
    {
        std::vector<QByteArray> datagrams;
        LinkOutcome outcome;
        qsizetype size;
    };
    const Case cases[] = {
        {{ListDatagram(true, 3, 'a', 1000), ListDatagram(true, 3, 'b', 1000), ListDatagram(true, 3, 'c', 10)},
         LinkOutcome::Answered,
         8 + 2010},
        {{ListDatagram(false, 0, 'a', 30)}, LinkOutcome::Answered, 8 + 3 + 30},
        {{ListDatagram(true, 3, 'a', 1000), ListDatagram(true, 3, 'b', 1000)}, LinkOutcome::Cut, 0},
        {{ListDatagram(true, 3, 'a', 1000), ListDatagram(true, 3, 'b', 1100)}, LinkOutcome::Cut, 0},
        {{ListDatagram(true, 70, 'a', 1000)}, LinkOutcome::TooLong, 0},
        {{}, LinkOutcome::NoReply, 0},
    };
    for (const Case &c : cases) {
        notes.clear();
        dev.clearScript();
        dev.replyMany(Q({0x47, 0x79}), c.datagrams);
        TDeviceLink link(dev.ip(), dev.port());
        link.SetTimeout(c.outcome == LinkOutcome::Answered ? kAnsweredWaitMs : 100);
        ASSERT_TRUE(link.Send(Bytes({0x47, 0x79, 0x02})));
        const TLinkList list = link.ReceiveFragmentedList(8, QByteArrayView("\x47\x79", 2));
        EXPECT_EQ(list.outcome, c.outcome) << c.datagrams.size();
        EXPECT_EQ(list.bytes.size(), c.size) << c.datagrams.size();
        ExpectOnly(notes, c.outcome);
    }
}

// A numbered transfer fragment: 3 header bytes, 0x01, index, count, data.
QByteArray TransferFragment(int index, int count, char mark, int fill)
{
    return Q({0x47, 0x92, 0x05, 0x01, index, count}) + QByteArray(fill, mark);
}

TEST_F(DeviceLink, ANumberedTransferIsWholeOrCut)
{
    const ByteVec request = Bytes({0x47, 0x92, 0x05});
    struct Case
    {
        std::vector<QByteArray> datagrams;
        LinkOutcome outcome;
        QByteArray block;
    };
    const Case cases[] = {
        {{TransferFragment(2, 2, 'b', 5), TransferFragment(1, 2, 'a', 1000)},
         LinkOutcome::Answered,
         Q({0x47, 0x92, 0x05}) + QByteArray(1000, 'a') + QByteArray(5, 'b')},
        {{TransferFragment(1, 2, 'a', 1000)}, LinkOutcome::Cut, {}},
        // A fragment that answers another request is not echoed, first or later.
        {{Q({0x47, 0x92, 0x06, 0x01, 1, 1}) + QByteArray(10, 'a')}, LinkOutcome::NotEchoed, {}},
        {{TransferFragment(1, 2, 'a', 1000), Q({0x47, 0x92, 0x06, 0x01, 2, 2}) + QByteArray(10, 'b')},
         LinkOutcome::NotEchoed,
         {}},
        {{}, LinkOutcome::NoReply, {}},
    };
    for (const Case &c : cases) {
        notes.clear();
        dev.clearScript();
        dev.replyMany(Q(request), c.datagrams);
        TDeviceLink link(dev.ip(), dev.port());
        link.SetTimeout(c.outcome == LinkOutcome::Answered ? kAnsweredWaitMs : 100);
        ASSERT_TRUE(link.Send(request));
        const TLinkList block = link.ReceiveTransfer(request, 3, 3, 1000);
        EXPECT_EQ(block.outcome, c.outcome) << c.datagrams.size();
        EXPECT_EQ(block.bytes, c.block) << c.datagrams.size();
        ExpectOnly(notes, c.outcome);
    }
}

TEST_F(DeviceLink, ACancelledJobStopsAtOnceAndLeavesTheTellingToTheJob)
{
    dev.silence(Q({0x47, 0x20}));
    std::atomic<bool> cancel{true};
    SetThreadExchangeCancel(&cancel);
    ByteVec buffer(8, 0);
    const TLinkReply reply = ExchangeOnce(dev.ip(), dev.port(), Bytes({0x47, 0x20}), buffer, 600000);
    SetThreadExchangeCancel(nullptr);
    EXPECT_EQ(reply.outcome, LinkOutcome::Cancelled);
    EXPECT_EQ(dev.requestCount(), 0u);
    EXPECT_TRUE(notes.failures.empty());
    EXPECT_EQ(notes.answered, 0);
}

TEST_F(DeviceLink, SendDatagramAsksForNoReply)
{
    EXPECT_TRUE(SendDatagram(dev.ip(), dev.port(), Q({0x47, 0x88, 0x01})));
    ASSERT_TRUE(dev.waitForRequests(1));
    EXPECT_EQ(dev.lastRequest(), Q({0x47, 0x88, 0x01}));
    EXPECT_TRUE(notes.failures.empty());
    EXPECT_FALSE(SendDatagram(QStringLiteral("not an address"), dev.port(), Q({0x47})));
    ExpectOnly(notes, LinkOutcome::NotSent);
}

// Takes the pending exchange's reply as a socket notifier would: on each readiness of its descriptor.
std::optional<TLinkReply> TakeWhenReady(TPendingExchange &pending, ByteVec &buffer, const TReplyRule &rule)
{
    for (int tries = 0; tries < 100 && pending.Pending(); ++tries) {
        pollfd pfd{pending.Descriptor(), POLLIN, 0};
        if (::poll(&pfd, 1, kConditionWaitMs) <= 0)
            break;
        if (auto reply = pending.Take(buffer, rule))
            return reply;
    }
    return std::nullopt;
}

TEST_F(DeviceLink, APendingExchangeTakesOnlyItsUnitsReplyAndEndsOnce)
{
    dev.onPrefix(Q({0x47, 0x70}), [](const QByteArray &) {
        return std::vector<FakeDatagram>{{Q({0x47, 0x70, 0x00}), 0, QStringLiteral("127.0.0.2")},
                                         {Q({0x47, 0x70, 0x01, 0x02})}};
    });
    const ByteVec request = Bytes({0x47, 0x70});
    {
        TPendingExchange pending(dev.ip(), dev.port());
        ASSERT_TRUE(pending.Start(request));
        EXPECT_GE(pending.Descriptor(), 0);
        ByteVec buffer(16, 0);
        const auto reply = TakeWhenReady(pending, buffer, TReplyRule{request, 3});
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->outcome, LinkOutcome::Answered);
        EXPECT_EQ(reply->length, 4);
        EXPECT_EQ(pending.Descriptor(), -1);
        EXPECT_FALSE(pending.Expire()); // over already: nothing more is noted
        ExpectOnly(notes, LinkOutcome::Answered);
    }
    notes.clear();
    dev.silence(Q({0x47, 0x71}));
    TPendingExchange silent(dev.ip(), dev.port());
    ASSERT_TRUE(silent.Start(Bytes({0x47, 0x71})));
    const auto expired = silent.Expire();
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->outcome, LinkOutcome::NoReply);
    EXPECT_FALSE(silent.Pending());
    ExpectOnly(notes, LinkOutcome::NoReply);
}

// The header a reply echoes: 'G', the type (or family letter) and the command of a typed unit; 'G'
// and the command for a command that concerns any device and for a unit without a type byte;
// nothing for the oldest encoders' raw requests.
TEST(RequestHeader, IsWhatTheUnitEchoes)
{
    struct Case
    {
        ByteVec request;
        size_t header;  // RequestHeader and HeaderEcho
        size_t command; // CommandHeaderEcho
    };
    const Case cases[] = {
        {Bytes({0x47, 0x4A, 0x02, 0x01, 0x05}), 3, 2}, // a typed unit
        {Bytes({0x47, 0x43, 0x10, 0x01}), 3, 2},       // a family letter
        {Bytes({0x47, 0x10, 0x00, 0x00}), 2, 2},       // any device's monitor
        {Bytes({0x47, 0xAA, 0x05, 0x00}), 2, 2},       // any device's job progress
        {Bytes({0x47, 0xB0, 0x00, 0x00}), 2, 2},       // any device's configuration block
        {Bytes({0x47, 0x0F}), 2, 2},
        {Bytes({0x47}), 1, 1},
        {Bytes({0x05, 0x47, 0x4A}), 0, 0},
        {ByteVec{}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Q(c.request).toHex().toStdString());
        EXPECT_EQ(RequestHeader(c.request).size(), c.header);
        EXPECT_EQ(HeaderEcho(c.request, 7).echo.size(), c.header);
        EXPECT_EQ(CommandHeaderEcho(c.request, 7).echo.size(), c.command);
        EXPECT_EQ(HeaderEcho(c.request, 7).minLength, 7);
        EXPECT_EQ(CommandHeaderEcho(c.request, 7).minLength, 7);
    }
}

} // namespace
} // namespace orvik::test
