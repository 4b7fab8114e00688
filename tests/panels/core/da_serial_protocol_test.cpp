#include "panels/core/da_serial_link.h"
#include "panels/core/da_serial_protocol.h"
#include "support/fake_serial_modulator.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace orvik::panels;
using orvik::test::FakeSerialChunk;
using orvik::test::FakeSerialModulator;
using orvik::test::FakeSerialRequest;

namespace {

QByteArray daHex(const char *text)
{
    return QByteArray::fromHex(text);
}

TEST(DaSerialProtocol, RequestFramesOfEveryCommand)
{
    struct Case {
        int address;
        std::uint8_t command;
        const char *data;
        const char *frame;
    };
    const Case cases[] = {
        {1, kDaStatus, "", "10 01 01 00 04 10 03 50 03"},
        {16, kDaStatus, "", "10 01 10 00 04 10 03 00 06"}, // 0x10 is never doubled
        {1, kDaCarriers, "", "10 01 01 00 9f 10 03 11 a8"},
        {1, kDaVersion, "", "10 01 01 00 17 10 03 11 ce"},
        {1, kDaEquipment, "", "10 01 01 00 9e 10 03 d0 68"},
        {1, kDaSmcType, "", "10 01 01 00 1e 10 03 d1 c8"},
        {1, kDaSerialNumber, "", "10 01 01 00 18 10 03 51 ca"},
        {1, kDaDateCode, "", "10 01 01 00 1a 10 03 d0 0b"},
        {1, kDaSetAddress, "0500", "10 01 01 00 48 05 00 10 03 be 86"},
        {1, kDaSetFrequency, "0000b815", "10 01 01 00 91 00 00 b8 15 10 03 5e d2"},
        {1, kDaSetAttenuation, "0b", "10 01 01 00 92 0b 10 03 2d 5b"},
        {1, kDaSetVideo, "c8", "10 01 01 00 93 c8 10 03 6c 9a"},
        {1, kDaSetAudioDeviation, "32", "10 01 01 00 94 32 10 03 ee e9"},
        {1, kDaSetAvRatio, "09", "10 01 01 00 95 09 10 03 ae aa"},
        {1, kDaSetSerialNumber, "31323334353637383930313233343536",
         "10 01 01 00 19 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 10 03 c5 c9"},
        {1, kDaSetDateCode, "323032362d31322d3134", "10 01 01 00 1b 32 30 32 36 2d 31 32 2d 31 34 10 03 a3 d0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BuildSerialRequest(c.address, c.command, daHex(c.data)).toHex(' '), daHex(c.frame).toHex(' '))
            << int(c.command);
}

TEST(DaSerialProtocol, RepliesCountOnlyWhenFramedCheckedAndOurs)
{
    const QByteArray status = daHex("10 01 01 00 04 00 00 b8 15 0b 01 09 32 03 20 10 03 c6 62");
    QByteArray badCrc = status;
    badCrc[18] = 0x63;
    const QByteArray otherAddress = FakeSerialModulator::DataReply(2, kDaStatus, status.mid(5, 10));
    const QByteArray otherCommand = FakeSerialModulator::DataReply(1, kDaCarriers, status.mid(5, 10));
    struct Case {
        QByteArray reply;
        std::uint8_t command;
        DaReplyCheck check;
    };
    const Case cases[] = {
        {status, kDaStatus, DaReplyCheck::Ok},
        {status + daHex("ffff"), kDaStatus, DaReplyCheck::Ok}, // bytes past the frame are not looked at
        {badCrc, kDaStatus, DaReplyCheck::BadCrc},
        {otherAddress, kDaStatus, DaReplyCheck::OtherAddress},
        {otherCommand, kDaStatus, DaReplyCheck::OtherCommand},
        {FakeSerialModulator::DataReply(1, kDaCarriers, QByteArray(19, '1')), kDaStatus, DaReplyCheck::BadFrame},
        {FakeSerialModulator::DataReply(1, kDaSmcType, QByteArray(3, '\x02')), kDaSmcType, DaReplyCheck::Ok},
        {FakeSerialModulator::DataReply(1, kDaDateCode, QByteArray(3, '\x02')), kDaSmcType, DaReplyCheck::OtherCommand},
        {status.first(18), kDaStatus, DaReplyCheck::Short},
        {QByteArray(), kDaStatus, DaReplyCheck::Short},
        // The version reply is taken with its CRC over the text alone or one byte more.
        {FakeSerialModulator::DataReply(1, kDaVersion, QByteArray("\x00V1.02.03", 9)), kDaVersion, DaReplyCheck::Ok},
        {FakeSerialModulator::DataReply(1, kDaVersion, QByteArray("\x00V1.02.03\x00", 10)), kDaVersion, DaReplyCheck::Ok},
        {FakeSerialModulator::Ack(), kDaSetAttenuation, DaReplyCheck::Ok},
        {FakeSerialModulator::Ack() + daHex("0102030405"), kDaSetFrequency, DaReplyCheck::Ok},
        {daHex("1015"), kDaSetFrequency, DaReplyCheck::NotAck},
        {daHex("10"), kDaSetFrequency, DaReplyCheck::Short},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckSerialReply(c.reply, 1, c.command), c.check) << c.reply.toHex(' ').toStdString();
}

// A step rule with the queue limit and read size of `rule` and a byte interval a crowded machine
// keeps to (the first byte may take 36 intervals): for steps whose reply is meant to arrive whole.
// A step meant to time out keeps the panel's own rule.
DaStepRule daPatient(DaStepRule rule)
{
    rule.timeoutMs = 200;
    return rule;
}

class DaSerialLinkTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(fake.isOpen()); }

    DaStepOutcome step(std::uint8_t command, const DaStepRule &rule, QByteArrayView data = {})
    {
        DaStepOutcome outcome;
        const DaLinkResult opened = link.Transaction(QStringLiteral("COM1"), [&](DaSerialSession &session) {
            outcome = session.Step(1, command, data, rule);
            return outcome.result;
        });
        if (opened != outcome.result)
            outcome.result = opened;
        return outcome;
    }

    FakeSerialModulator fake;
    DaSerialLink link{[this](const QString &name) {
        return name == QLatin1String("COM1") ? fake.slavePath() : QString();
    }};
    const QByteArray status = daHex("10 01 01 00 04 00 00 b8 15 0b 01 09 32 03 20 10 03 c6 62");
};

TEST_F(DaSerialLinkTest, StepSendsTheFrameOnTheLineSettingsAndTakesTheReply)
{
    fake.reply(kDaStatus, status);
    const DaStepOutcome outcome = step(kDaStatus, daPatient(kDaPeriodicRead));
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.reply, status);
    EXPECT_EQ(outcome.dataEnd, 14);
    ASSERT_EQ(fake.requestCount(), 1u);
    const FakeSerialRequest request = fake.requests()[0];
    EXPECT_EQ(request.bytes, daHex("10 01 01 00 04 10 03 50 03"));
    EXPECT_EQ(request.baud, 9600);
    EXPECT_EQ(request.dataBits, 8);
    EXPECT_FALSE(request.parity);
    EXPECT_FALSE(request.twoStopBits);
}

TEST_F(DaSerialLinkTest, BadCutOrMissingRepliesFailTheStep)
{
    QByteArray badCrc = status;
    badCrc[17] = 0;
    // The replies that run short wait out the probe's own time-outs; the others arrive whole.
    struct Case {
        std::vector<FakeSerialChunk> answer;
        DaLinkResult result;
    };
    const Case cases[] = {
        {{{badCrc}}, DaLinkResult::BadReply},
        {{{FakeSerialModulator::DataReply(2, kDaStatus, status.mid(5, 10))}}, DaLinkResult::BadReply},
        {{{status.first(12)}}, DaLinkResult::NoReply},
        {{}, DaLinkResult::NoReply},
        // A reply in two parts within the byte interval is one reply.
        {{{status.first(10)}, {status.mid(10), 5}}, DaLinkResult::Ok},
    };
    for (const Case &c : cases) {
        fake.clearScript();
        const std::vector<FakeSerialChunk> answer = c.answer;
        fake.onCommand(kDaStatus, [answer](const FakeSerialRequest &) { return answer; });
        const DaStepRule rule = c.result == DaLinkResult::NoReply ? kDaProbeRead : daPatient(kDaProbeRead);
        EXPECT_EQ(step(kDaStatus, rule).result, c.result);
    }
    fake.clearScript();
    fake.reply(kDaSetAttenuation, FakeSerialModulator::Ack());
    EXPECT_TRUE(step(kDaSetAttenuation, daPatient(*DaSetRule(kDaSetAttenuation)), daHex("0b")).ok());
    fake.reply(kDaSetAttenuation, daHex("1015"));
    EXPECT_EQ(step(kDaSetAttenuation, daPatient(*DaSetRule(kDaSetAttenuation)), daHex("0b")).result,
              DaLinkResult::BadReply);
}

TEST_F(DaSerialLinkTest, StrayBytesMakeTheNextStepPurgeAndFail)
{
    // The status reply brings 60 bytes more than it should: the status read takes 16 of them, and
    // the 44 left in the queue are more than the next step allows. The queue is looked at once the
    // request is out, so a reply that comes back at once is in it: the status step leaves room for
    // the whole burst, or a busy machine would purge there instead.
    fake.reply(kDaStatus, status + QByteArray(60, '\x55'));
    fake.reply(kDaCarriers, FakeSerialModulator::DataReply(1, kDaCarriers, QByteArray(19, '1')));
    // The purged request goes unanswered: a late answer to it could land in the next transaction.
    fake.onCommand(kDaCarriers, [](const FakeSerialRequest &) { return std::vector<FakeSerialChunk>{}; }, true);
    DaStepRule statusRule = daPatient(kDaPeriodicRead);
    statusRule.maxQueued = 19 + 60;
    std::vector<DaStepOutcome> outcomes;
    link.Transaction(QStringLiteral("COM1"), [&](DaSerialSession &session) {
        for (std::uint8_t command : {kDaStatus, kDaCarriers}) {
            outcomes.push_back(
                session.Step(1, command, {}, command == kDaStatus ? statusRule : daPatient(kDaPeriodicRead)));
            if (!outcomes.back().ok())
                return outcomes.back().result;
        }
        return DaLinkResult::Ok;
    });
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].ok());
    EXPECT_EQ(outcomes[1].result, DaLinkResult::Purged);
    // The next transaction starts clean.
    const DaStepOutcome clean = step(kDaCarriers, daPatient(kDaPeriodicRead));
    EXPECT_TRUE(clean.ok()) << int(clean.result) << " " << clean.reply.toHex(' ').toStdString();
}

TEST_F(DaSerialLinkTest, PortsThatDoNotOpen)
{
    EXPECT_EQ(link.Transaction(QStringLiteral("COM2"), [](DaSerialSession &) { return DaLinkResult::Ok; }),
              DaLinkResult::PortError);
    EXPECT_EQ(link.Transaction(QString(), [](DaSerialSession &) { return DaLinkResult::Ok; }), DaLinkResult::PortError);
    DaSerialLink nowhere([](const QString &) { return QStringLiteral("/dev/no-such-serial-port"); });
    EXPECT_EQ(nowhere.Transaction(QStringLiteral("COM1"), [](DaSerialSession &) { return DaLinkResult::Ok; }),
              DaLinkResult::PortError);
    // The lock was released on every way out.
    EXPECT_TRUE(link.Lock().tryLock());
    link.Lock().unlock();
}

TEST_F(DaSerialLinkTest, TransactionsOfTwoThreadsNeverInterleave)
{
    // Each status reply comes late enough that the other thread's transaction would cut in.
    fake.onCommand(kDaStatus, [this](const FakeSerialRequest &) {
        return std::vector<FakeSerialChunk>{{status, 30}};
    });
    fake.reply(kDaCarriers, FakeSerialModulator::DataReply(1, kDaCarriers, QByteArray(19, '1')));
    auto run = [this] {
        for (int i = 0; i < 3; ++i) {
            link.Transaction(QStringLiteral("COM1"), [](DaSerialSession &session) {
                session.Step(1, kDaStatus, {}, kDaPeriodicRead);
                session.Step(1, kDaCarriers, {}, kDaPeriodicRead);
                return DaLinkResult::Ok;
            });
        }
    };
    std::thread other(run);
    run();
    other.join();
    const std::vector<std::uint8_t> commands = fake.commands();
    ASSERT_EQ(commands.size(), 12u);
    for (size_t i = 0; i < commands.size(); i += 2) {
        EXPECT_EQ(commands[i], kDaStatus);
        EXPECT_EQ(commands[i + 1], kDaCarriers);
    }
    EXPECT_EQ(fake.droppedBytes(), 0u);
}

} // namespace
