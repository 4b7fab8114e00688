/*
 * Checks the scrambler's configuration block from both ends: its byte layout and its exchange with
 * a FakeDevice, and the text rules that decide what typed entries put into it. A read turns the
 * reply into a block and a channel count, and both go into SendScramblerConfig, since the count
 * settles how long the write is. The exit checks work on a single edit as it is left, while the
 * Collect functions take a whole set of texts at confirm time. These return a message when they
 * refuse and nothing when they accept, so ASSERT_FALSE on them means success.
 */
#include "pages/core/scrambler_blocks.h"

#include "support/block_conformance_tests.h"
#include "support/fake_device.h"
#include "toolbox/tables/conversion_error.h"

#include <gtest/gtest.h>

namespace orvik::pages {
namespace {

// The list is built at the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<const TBlockLayout *> &scramblerLayouts()
{
    static const std::vector<const TBlockLayout *> layouts{&kScramblerRecordLayout, &kScramblerBlockLayout};
    return layouts;
}

} // namespace
} // namespace orvik::pages

// The namespace is closed around this macro so that it expands at global scope, which is why the
// accessor is named in full.
ORVIK_BLOCK_CONFORMANCE(ScramblerBlocks, orvik::pages::scramblerLayouts())

namespace orvik::pages {
namespace {

namespace SRec = ScramblerRecordField;
using test::FakeDevice;

// Gives each byte after the header a value that depends on its position, so a shifted copy shows
// up. The last byte is nonzero at the lengths 307, 523 and 547 (70 for 523), which sets it apart
// from the zeros expected after it.
QByteArray scrConfigReply(int length)
{
    QByteArray reply("\x47\x40\x03", 3);
    for (int i = 3; i < length; ++i)
        reply.append(char((i * 7) & 0xFF));
    return reply;
}

TEST(ScramblerConfigRead, ReplyLengthGivesChannelCountAndConfirmLength)
{
    struct Case { int replyLength; int channels; int confirmLength; };
    // Replies of 547 and 523 bytes both mean four channels, and both are written back as 547
    // bytes; 307 means two channels and keeps its length. The 523-byte reply fills block bytes 0
    // to 519, so the tail, where the last channel's redundant port lies at 542, has to be zeroed.
    for (const Case c : {Case{547, 4, 547}, Case{523, 4, 547}, Case{307, 2, 307}}) {
        FakeDevice device;
        device.reply(QByteArray("\x47\x40\x03", 3), scrConfigReply(c.replyLength));
        const auto read = ReadScramblerConfig(device.ip(), device.port());
        ASSERT_TRUE(read) << c.replyLength;
        EXPECT_EQ(read->channelCount, c.channels) << c.replyLength;
        EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x40\x03\x00", 4));
        // The block holds what came after the three header bytes, zeros past the reply.
        const QByteArray reply = scrConfigReply(c.replyLength);
        EXPECT_EQ(read->block.bytes[0], std::uint8_t(reply[3]));
        EXPECT_EQ(read->block.bytes[std::size_t(c.replyLength - 4)], std::uint8_t(reply[c.replyLength - 1]));
        if (c.replyLength < 547) {
            EXPECT_EQ(read->block.bytes[std::size_t(c.replyLength - 3)], 0);
        }

        // The read request is cleared first; otherwise the wait for one request would be met by it
        // before the write arrives.
        device.clearRequests();
        SendScramblerConfig(device.ip(), device.port(), read->block, read->channelCount);
        ASSERT_TRUE(device.waitForRequests(1));
        const QByteArray sent = device.lastRequest();
        EXPECT_EQ(sent.size(), c.confirmLength) << c.replyLength;
        EXPECT_EQ(sent.left(3), QByteArray("\x47\x40\x04", 3));
        EXPECT_EQ(sent.mid(3, 300), reply.mid(3, 300));
    }
}

TEST(ScramblerConfigRead, ReplyOfAnyOtherLengthIsNotTaken)
{
    // The neighbours of 307 and 547 show that the length must match exactly; 3 is a bare header.
    for (const int length : {3, 306, 308, 546, 548}) {
        FakeDevice device;
        device.reply(QByteArray("\x47\x40\x03", 3), scrConfigReply(length));
        EXPECT_FALSE(ReadScramblerConfig(device.ip(), device.port())) << length;
    }
}

TEST(ScramblerBlockFields, RecordsOfEachChannelAndTheRedundantFields)
{
    // Calls number the channels from 0, so channel 2 here is the one at 280 and channel 3 the one
    // at 400. Within a record the two-byte PIDs start at offset 22, which puts slot 5 at 22 + 10,
    // and the one-byte AC indexes start at 86. Ports and PIDs are stored low byte first, unlike
    // the addresses. Mask 4 at 244 lies between the records of channels 1 and 2.
    ScramblerBlock block;
    block.set(2, SRec::EcmgIp, 0x0A000102); // 10.0.1.2
    block.set(2, SRec::EcmgPort, 0x1234);
    block.setEcmPid(3, 5, 0x1ABC);
    block.setAcIndex(1, 31, 7);
    block.set(ScramblerRedundantPortRow(3), 0x5678);
    block.setMask(4, 0x81);
    // Channel 3's record starts at 280, channel 4's at 400; addresses first octet first.
    EXPECT_EQ(block.bytes[280], 10);
    EXPECT_EQ(block.bytes[283], 2);
    EXPECT_EQ(block.bytes[288], 0x34);
    EXPECT_EQ(block.bytes[289], 0x12);
    EXPECT_EQ(block.bytes[400 + 22 + 10], 0xBC);
    EXPECT_EQ(block.bytes[400 + 22 + 11], 0x1A);
    EXPECT_EQ(block.bytes[120 + 86 + 31], 7);
    EXPECT_EQ(block.bytes[542], 0x78);
    EXPECT_EQ(block.bytes[244], 0x81);
    EXPECT_EQ(block.ecmPid(3, 5), 0x1ABC);
}

TEST(ScramblerChecks, Ipv4Check)
{
    for (const char *good : {"10.0.0.255", "0.0.0.0", "1.22.3.44", "255.255.255.255"})
        EXPECT_TRUE(ScramblerIpv4Ok(QString::fromLatin1(good))) << good;
    // Each part needs one to three digits: 0255 is refused for its length although its value would
    // fit.
    for (const char *bad : {"10.0.0.256", "1.2.3", "1..2.3", ".1.2.3", "1.2.3.", "1.2.3.4.5", "1.2.3.0255", "a.b.c.d",
                            "300.1.1.1", ""})
        EXPECT_FALSE(ScramblerIpv4Ok(QString::fromLatin1(bad))) << bad;
}

// Leaving the edit pulls a number into 1 to 64000, and an empty text becomes 1. Text that is no
// number throws instead of being replaced. The confirm step has its own limit of 65535 and refuses
// rather than adjusts.
TEST(ScramblerChecks, PortEditsOnExit)
{
    struct Case { const char *typed; const char *shown; };
    for (const Case c : {Case{"", "1"}, Case{"0", "1"}, Case{"-5", "1"}, Case{"70000", "64000"}, Case{"64001", "64000"},
                         Case{"64000", "64000"}, Case{"5000", "5000"}})
        EXPECT_EQ(ScramblerPortExitText(QString::fromLatin1(c.typed)), QLatin1String(c.shown)) << c.typed;
    EXPECT_THROW(ScramblerPortExitText(QStringLiteral("12x")), ConversionError);
}

TEST(ScramblerChecks, PidExitRulesDifferByChannel)
{
    struct Case { ScramblerPidEdit edit; int channel; const char *typed; const char *shown; const char *message;
                  bool focusBack; int pid; };
    const auto E = ScramblerPidEdit::EmmPid;
    const auto C = ScramblerPidEdit::EcmPid;
    // A pid of -1 stands for no value. Channel 0 pads a good entry to four digits (1f becomes
    // 001f), while channel 2 leaves it as typed. Whether focus returns depends on the channel and
    // on the fault: for the EMM PID, channel 0 returns it for an empty text but not for 2000, and
    // channel 1 does the reverse. Do not merge these cases into one rule.
    for (const Case c : {
             Case{E, 0, "1f", "001f", "", false, 0x1F},
             Case{E, 0, "2000", "2000", "Range Hex(0--1fff)", false, -1},
             Case{E, 0, "", "", "param not allow empty", true, -1},
             Case{E, 1, "2000", "2000", "Range Hex(0--1fff)", true, -1},
             Case{E, 1, "", "", "param not allow empty", false, -1},
             Case{E, 2, "1f", "1f", "", false, 0x1F},
             Case{E, 3, "", "", "param not allow empty", true, -1},
             Case{C, 0, "abc", "0abc", "", false, 0xABC},
             Case{C, 1, "", "", "param not allow empty", false, -1},
             Case{C, 3, "FFFF", "FFFF", "Range Hex(0--1fff)", true, -1},
             Case{C, 3, "", "", "param not allow empty", true, -1},
         }) {
        const ScramblerExitCheck check = CheckScramblerPidExit(c.edit, c.channel, QString::fromLatin1(c.typed));
        const QString where = QStringLiteral("%1/%2/%3").arg(int(c.edit)).arg(c.channel).arg(QLatin1String(c.typed));
        EXPECT_EQ(check.text, QLatin1String(c.shown)) << where.toStdString();
        EXPECT_EQ(check.message, QLatin1String(c.message)) << where.toStdString();
        EXPECT_EQ(check.focusBack, c.focusBack) << where.toStdString();
        EXPECT_EQ(check.pid ? int(*check.pid) : -1, c.pid) << where.toStdString();
    }
    EXPECT_EQ(CheckScramblerSuperCasExit(QStringLiteral("1A")).text, QLatin1String("0000001A"));
    EXPECT_EQ(CheckScramblerSuperCasExit(QString()).message, QLatin1String("param not allow empty"));
}

// The TCP and UDP ports differ so that a test can tell which one was stored; mode 1 selects UDP.
// PIDs and the SuperCas id are hex texts, the ports decimal.
ScramblerChannelTexts scrGoodTexts()
{
    ScramblerChannelTexts t;
    t.ecmgIp = QStringLiteral("192.168.1.2");
    t.ecmgPort = QStringLiteral("5000");
    t.redundantIp = QStringLiteral("10.0.0.1");
    t.redundantPort = QStringLiteral("5001");
    t.emmPid = QStringLiteral("0100");
    t.tcpPort = QStringLiteral("6000");
    t.udpPort = QStringLiteral("7000");
    t.superCasId = QStringLiteral("0B000001");
    t.ecmChId = QStringLiteral("3");
    t.emmgMode = 1;
    t.active = true;
    return t;
}

TEST(ScramblerConfirm, ChannelTextsIntoTheRecord)
{
    ScramblerBlock block;
    ASSERT_FALSE(CollectScramblerChannel(block, 2, scrGoodTexts()));
    EXPECT_EQ(block.get(2, SRec::EcmgIp), 0xC0A80102);
    EXPECT_EQ(block.bytes[280], 192);
    EXPECT_EQ(block.get(2, SRec::EcmgPort), 5000);
    EXPECT_EQ(block.get(2, SRec::EmmPid), 0x100);
    EXPECT_EQ(block.get(2, SRec::SuperCasId), 0x0B000001);
    EXPECT_EQ(block.get(2, SRec::EmmgPort), 7000); // UDP mode takes the UDP port
    EXPECT_EQ(block.get(2, SRec::EmmgMode), 1);
    EXPECT_EQ(block.get(2, SRec::Active), 1);
    EXPECT_EQ(block.get(ScramblerRedundantIpRow(2)), 0x0A000001);
    EXPECT_EQ(block.get(ScramblerRedundantPortRow(2)), 5001);

    auto tcp = scrGoodTexts();
    tcp.emmgMode = 0;
    ASSERT_FALSE(CollectScramblerChannel(block, 0, tcp));
    EXPECT_EQ(block.get(0, SRec::EmmgPort), 6000);

    // An Enable box showing what the record holds keeps its byte; one moved writes 1 or 0.
    block.set(1, SRec::Active, 0x18);
    // The byte 0x18 is nonzero and so counts as enabled; the ticked box agrees with it, and
    // nothing is written.
    ASSERT_FALSE(CollectScramblerChannel(block, 1, scrGoodTexts()));
    EXPECT_EQ(block.get(1, SRec::Active), 0x18);
    auto off = scrGoodTexts();
    off.active = false;
    ASSERT_FALSE(CollectScramblerChannel(block, 1, off));
    EXPECT_EQ(block.get(1, SRec::Active), 0);
}

TEST(ScramblerConfirm, BadChannelTextIsRefusedAndChangesNothing)
{
    struct Case { void (*spoil)(ScramblerChannelTexts &); const char *message; };
    // Each case spoils one field of an otherwise good form. A null message means that a refusal is
    // required but its wording is left open. The PID 2000 is hex, one above the largest 13-bit
    // value 1fff.
    const Case cases[] = {
        {[](ScramblerChannelTexts &t) { t.ecmgIp = QStringLiteral("10.0.0.256"); }, "IP Address Error"},
        {[](ScramblerChannelTexts &t) { t.redundantIp = QStringLiteral("1.2.3"); }, "IP Address Error"},
        {[](ScramblerChannelTexts &t) { t.ecmgPort = QStringLiteral("70000"); }, "Range(0--65535)"},
        {[](ScramblerChannelTexts &t) { t.ecmChId = QStringLiteral("65536"); }, "Range(0--65535)"},
        {[](ScramblerChannelTexts &t) { t.emmPid = QStringLiteral("2000"); }, "Range Hex(0--1fff)"},
        {[](ScramblerChannelTexts &t) { t.emmPid = QStringLiteral("xyz"); }, nullptr},
        {[](ScramblerChannelTexts &t) { t.udpPort = QString(); }, nullptr},
    };
    for (const Case &c : cases) {
        ScramblerBlock block;
        auto texts = scrGoodTexts();
        c.spoil(texts);
        const auto message = CollectScramblerChannel(block, 2, texts);
        ASSERT_TRUE(message);
        if (c.message) {
            EXPECT_EQ(*message, QLatin1String(c.message));
        }
        // The block must still be all defaults, so a fault found in a late field may not leave
        // earlier fields written.
        EXPECT_EQ(block, ScramblerBlock{});
    }
}

// The typed rate is in Mbit and the stored one in kbit. Decimals past the third are cut off:
// 0.0019 would be 1.9 kbit and is stored as 1.
TEST(ScramblerConfirm, BitrateIsConvertedExactly)
{
    struct Case { const char *typed; std::int64_t kbits; };
    for (const Case c : {Case{"38.015", 38015}, Case{"50.000", 50000}, Case{"0.0019", 1}}) {
        ScramblerBlock block;
        ASSERT_FALSE(CollectScramblerBasics(block, QString::fromLatin1(c.typed), QStringLiteral("10")));
        EXPECT_EQ(block.get(ScramblerField::OutputBitrate), c.kbits) << c.typed;
        EXPECT_EQ(block.get(ScramblerField::CryptoPeriod), 10);
    }
    ScramblerBlock block;
    EXPECT_TRUE(CollectScramblerBasics(block, QStringLiteral("-1"), QStringLiteral("10")));
    // The bitrate is good here and the period is not, so the comparison below also proves that the
    // bitrate was not stored on its own.
    EXPECT_TRUE(CollectScramblerBasics(block, QStringLiteral("50"), QStringLiteral("ten")));
    EXPECT_EQ(block, ScramblerBlock{});
    EXPECT_EQ(ScramblerBitrateText(50000), QLatin1String("50"));
    EXPECT_EQ(ScramblerBitrateText(38015), QLatin1String("38.015"));
}

// The scripted replies are used in reverse order of registration, so the 8-byte echo registered
// last serves the first read. The second read gets command 0x0C instead of 0x0B, and the third
// gets two version bytes instead of four. The fourth request byte is 0 to read and 1 to write.
TEST(ScramblerProtocolVersions, OnlyAnEchoWithFourBytesCounts)
{
    FakeDevice device;
    // The newest rule answers first: a good reply, then one that does not echo, then a short one.
    device.replyOnce(QByteArray("\x47\x40\x0B\x00", 4), QByteArray("\x47\x40\x0B\x00\x02\x03", 6));
    device.replyOnce(QByteArray("\x47\x40\x0B\x00", 4), QByteArray("\x47\x40\x0C\x00\x02\x03\x02\x03", 8));
    device.replyOnce(QByteArray("\x47\x40\x0B\x00", 4), QByteArray("\x47\x40\x0B\x00\x02\x03\x02\x03", 8));
    const auto versions = ReadScramblerProtocolVersions(device.ip(), device.port());
    ASSERT_TRUE(versions);
    EXPECT_EQ(*versions, (std::array<std::uint8_t, 4>{2, 3, 2, 3}));
    EXPECT_FALSE(ReadScramblerProtocolVersions(device.ip(), device.port()));
    EXPECT_FALSE(ReadScramblerProtocolVersions(device.ip(), device.port()));

    device.clearRequests();
    SendScramblerProtocolVersions(device.ip(), device.port(), {3, 2, 3, 2});
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x40\x0B\x01\x03\x02\x03\x02", 8));
}

} // namespace
} // namespace orvik::pages
