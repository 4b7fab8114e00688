/*
 * Saves a scrambler's configuration to a file and reads such a file back, against a FakeDevice.
 * The recording asks for the block first and the AC table pages second, and stores each reply as a
 * length and a record after four opening bytes. It changes the command byte on the way, 03 to 04
 * and 05 to 06, so the records are the write commands for a later load. Parsing takes a file whole
 * or not at all, and a failed recording likewise leaves no file bytes.
 */
#include "pages/core/scrambler_config_file.h"

#include "support/fake_device.h"

#include <gtest/gtest.h>

namespace orvik::pages {
namespace {

using test::FakeDevice;

// A record length is four bytes, low byte first: 307 is 0x133 and becomes 33 01 00 00. The helper
// covers lengths up to 65535.
QByteArray scrCfgLength(int n)
{
    return QByteArray(1, char(n & 0xFF)) + char((n >> 8) & 0xFF) + char(0) + char(0);
}

// Past the four head bytes each byte is three times its own position, cut to 8 bits, so misplaced
// data is noticed.
QByteArray scrCfgBlockReply(int length)
{
    QByteArray r("\x47\x40\x03\x00", 4);
    while (r.size() < length)
        r.append(char(r.size() * 3));
    return r;
}

const QByteArray kScrCfgMagic("\x02\x86\x84\x68", 4);

// Byte 4 of a page is its number and byte 5 the page count. The second page is short, and its
// record keeps the true length of 26 instead of being filled up to 1006.
TEST(ScramblerConfigFile, RecordsTheBlockAndEveryAcPage)
{
    FakeDevice device;
    device.reply(QByteArray("\x47\x40\x03", 3), scrCfgBlockReply(307));
    const QByteArray page1 = QByteArray("\x47\x40\x05\x00\x00\x02", 6) + QByteArray(1000, 'a');
    const QByteArray page2 = QByteArray("\x47\x40\x05\x00\x01\x02", 6) + QByteArray(20, 'b');
    device.replyMany(QByteArray("\x47\x40\x05", 3), {page1, page2});
    const ScramblerConfigRecording rec = RecordScramblerConfig(device.ip(), device.port());
    ASSERT_TRUE(rec.ok()) << rec.error.toStdString();

    QByteArray block = scrCfgBlockReply(307);
    block[2] = 0x04;
    QByteArray w1 = page1, w2 = page2;
    w1[2] = w2[2] = 0x06;
    EXPECT_EQ(rec.file, kScrCfgMagic + scrCfgLength(307) + block + scrCfgLength(1006) + w1 + scrCfgLength(26) + w2);

    // An empty AC table: one 6-byte page record.
    device.clearScript();
    device.reply(QByteArray("\x47\x40\x03", 3), scrCfgBlockReply(547));
    device.reply(QByteArray("\x47\x40\x05", 3), QByteArray("\x47\x40\x05\x00\x00\x00", 6));
    const ScramblerConfigRecording empty = RecordScramblerConfig(device.ip(), device.port());
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.file.size(), 4 + 4 + 547 + 4 + 6);
    EXPECT_EQ(empty.file.right(6), QByteArray("\x47\x40\x06\x00\x00\x00", 6));
}

TEST(ScramblerConfigFile, AnUnknownBlockReplyAbandonsTheRecording)
{
    FakeDevice device;
    device.reply(QByteArray("\x47\x40\x03", 3), scrCfgBlockReply(400));
    const ScramblerConfigRecording rec = RecordScramblerConfig(device.ip(), device.port());
    EXPECT_FALSE(rec.ok());
    EXPECT_TRUE(rec.file.isEmpty());
    // A 400-byte reply fits no known block, so the recording stops before it asks for the AC
    // table.
    EXPECT_EQ(device.requestCount(), 1u);
}

// The save writes only records its own load takes back: a block or page reply that does not begin
// 'G' 0x40 refuses the save with a message and no file bytes.
TEST(ScramblerConfigFile, ASaveWhoseReplyTheLoadWouldRefuseIsRefused)
{
    struct Case {
        const char *what;
        QByteArray block;
        QByteArray page;
    };
    // Each case spoils one byte of one reply and leaves the other good, so the refusal can be
    // traced to that reply.
    QByteArray otherBlock = scrCfgBlockReply(307);
    otherBlock[0] = 'H';
    QByteArray otherPage("\x47\x41\x05\x00\x00\x01\x00\x01\x41\x00", 10);
    const QByteArray goodPage("\x47\x40\x05\x00\x00\x01\x00\x01\x41\x00", 10);
    const Case cases[] = {
        {"block reply 'H' 0x40", otherBlock, goodPage},
        {"page reply 'G' 0x41", scrCfgBlockReply(307), otherPage},
    };
    for (const Case &c : cases) {
        FakeDevice device;
        device.reply(QByteArray("\x47\x40\x03", 3), c.block);
        device.reply(QByteArray("\x47\x40\x05", 3), c.page);
        const ScramblerConfigRecording rec = RecordScramblerConfig(device.ip(), device.port());
        EXPECT_FALSE(rec.ok()) << c.what;
        EXPECT_TRUE(rec.error.contains(QStringLiteral("not saved"))) << rec.error.toStdString();
        EXPECT_TRUE(rec.file.isEmpty()) << c.what;
    }

    // The same device with replies that begin 'G' 0x40 saves a file its load takes whole.
    FakeDevice device;
    device.reply(QByteArray("\x47\x40\x03", 3), scrCfgBlockReply(307));
    device.reply(QByteArray("\x47\x40\x05", 3), goodPage);
    const ScramblerConfigRecording rec = RecordScramblerConfig(device.ip(), device.port());
    ASSERT_TRUE(rec.ok()) << rec.error.toStdString();
    const ScramblerConfigRecords records = ParseScramblerConfigFile(rec.file);
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(records.records.size(), 2);
}

TEST(ScramblerConfigFile, OnlyThePagesOwnRecordsAreAccepted)
{
    QByteArray block = scrCfgBlockReply(523);
    block[2] = 0x04;
    const QByteArray page("\x47\x40\x06\x00\x00\x01\x00\x01\x41\x00", 10);
    const QByteArray good = kScrCfgMagic + scrCfgLength(523) + block + scrCfgLength(10) + page;
    const ScramblerConfigRecords records = ParseScramblerConfigFile(good);
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(records.records, (QList<QByteArray>{block, page}));
    EXPECT_TRUE(ParseScramblerConfigFile(kScrCfgMagic).ok()); // nothing to send

    QByteArray other = block;
    other[2] = 0x0B; // any other command
    const QByteArray bigPage = QByteArray("\x47\x40\x06\x00\x00\x01", 6) + QByteArray(1001, 'x');
    // Refused in turn: wrong opening bytes, another command, a block of 520 bytes, a page with no
    // block before it, a second block, a page of 1007 bytes where a full one has 1006, a record
    // shorter than its stated length, and a length field cut to two bytes.
    for (const QByteArray &bad : {QByteArray(4, '\0') + scrCfgLength(523) + block,
                                  kScrCfgMagic + scrCfgLength(523) + other,
                                  kScrCfgMagic + scrCfgLength(520) + block.left(520),
                                  kScrCfgMagic + scrCfgLength(10) + page,
                                  kScrCfgMagic + scrCfgLength(523) + block + scrCfgLength(523) + block,
                                  kScrCfgMagic + scrCfgLength(523) + block + scrCfgLength(1007) + bigPage,
                                  kScrCfgMagic + scrCfgLength(523) + block + scrCfgLength(10) + page.left(8),
                                  kScrCfgMagic + scrCfgLength(523) + block + QByteArray(2, '\0')}) {
        const ScramblerConfigRecords refused = ParseScramblerConfigFile(bad);
        EXPECT_FALSE(refused.ok()) << bad.size();
        // Several of these files begin with a good block, and even that must not be handed out.
        EXPECT_TRUE(refused.records.isEmpty());
    }
}

} // namespace
} // namespace orvik::pages
