/*
 * Checks encoder message and record layouts against literal bytes, along with the limits applied
 * to values that come from text or from a reply. The profile block is tested in both directions,
 * the program record only as a request, and the on/off table and monitor sample only as replies.
 * The channel record is edited in place, so its test also checks that a write stays inside its
 * field.
 */
#include "panels/core/d66_blocks.h"
#include "panels/core/encoder_channel_record.h"
#include "panels/core/encoder_mul_exchange.h"
#include "panels/core/encoder_profile_block.h"
#include "toolbox/tables/conversion_error.h"

#include <gtest/gtest.h>

namespace orvik::panels {
namespace {

TEST(EncoderProfileBlockTest, GoldenBytesAndRoundTrip)
{
    // Channels 1 and 2 are left unset and encode as -1, not 0. Four channels of two little-endian
    // 32-bit values make 32 bytes, so 31 are refused.
    EncoderProfileBlock block;
    block.channel[0] = {1, 10};
    block.channel[3] = {-1, 2};
    const QByteArray bytes = QByteArray::fromHex("010000000a000000 ffffffffffffffff ffffffffffffffff ffffffff02000000");
    EXPECT_EQ(block.encode(), bytes);
    EncoderProfileBlock decoded;
    ASSERT_TRUE(decoded.decode(bytes));
    EXPECT_EQ(decoded, block);
    EXPECT_FALSE(decoded.decode(bytes.first(31)));
}

TEST(EncoderMulExchangeTest, ProgramRecordAndOnOffTable)
{
    TPrgInfo program;
    program.channel = 0x103; // only the low byte travels
    program.index = 255;     // index + 1 wraps to 0 in its byte
    program.setName("A");
    const QByteArray request = EncoderMulRecordRequest(0x66, program);
    // The entry: 0xA0 header (11 bytes), 0xA1 with no stream (2), 0xA2 with the name (3) = 16.
    EXPECT_EQ(request.first(8), QByteArray::fromHex("4766570300120000"));
    // The length field 0x0012 is 18: the 16-byte entry plus the 2 bytes before it. The other 10
    // bytes are the 4-byte header, the length itself and the closing FF bytes.
    EXPECT_EQ(request.size(), 16 + 12);
    EXPECT_EQ(request.right(4), QByteArray(4, char(0xFF)));

    struct Case {
        const char *name;
        QByteArray reply;
        bool table;
    };
    // The table starts at byte 9, after the header, and needs at least one byte to count as
    // present.
    const Case cases[] = {
        {"one table byte", QByteArray::fromHex("4787510200000000 00 01"), true},
        {"header only", QByteArray::fromHex("4787510200000000 00"), false},
        {"other command", QByteArray::fromHex("4787520200000000 00 01"), false},
        {"other type", QByteArray::fromHex("4766510200000000 00 01"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = EncoderMulOnOffTable(c.reply, 0x87);
        EXPECT_EQ(table.has_value(), c.table);
        if (table) {
            EXPECT_EQ(*table, QByteArray(1, '\1'));
        }
    }
}

TEST(EncoderMulExchangeTest, TableTimeoutAndMonitorSample)
{
    // Whole numbers from 1 to 600 are seconds. Numbers outside that range fall back to 60 seconds,
    // while text that is no whole number gives no value.
    const std::pair<const char *, std::optional<int>> timeouts[] = {
        {"1", 1000}, {"600", 600000}, {"0", 60000}, {"601", 60000}, {"-5", 60000}, {"1.5", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[text, ms] : timeouts)
        EXPECT_EQ(EncoderTableTimeoutMs(QString::fromLatin1(text)), ms) << text;

    EXPECT_EQ(EncoderMonitorFromReply(QByteArray::fromHex("476603")).rateKbps, 0);
    // Multiplying before dividing matters: 65535 * 188 / 125 is 98564, while dividing first would
    // give 98512.
    const EncoderMonitorSample sample = EncoderMonitorFromReply(QByteArray::fromHex("47660307ffff"));
    EXPECT_EQ(sample.programCount, 7);
    EXPECT_EQ(sample.rateKbps, 65535 * 188 / 125);
}

TEST(EncoderChannelRecordTest, NamesAndPidLimit)
{
    QByteArray record(kEncoderRecordSize, '\0');
    SetEncoderRecordName(record, kEncoderProgramNameAt, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(record.mid(kEncoderProgramNameAt, 21), QByteArray("abcdefghijklmnopqrstu"));
    EXPECT_EQ(record[kEncoderProgramNameAt + 21], '\0'); // the provider name's neighbour is untouched
    EXPECT_EQ(EncoderRecordName(record, kEncoderProgramNameAt), QStringLiteral("abcdefghijklmnopqrstu"));
    // The shorter name must clear the rest of the 21-byte field, or letters of the longer one
    // would remain behind it.
    SetEncoderRecordName(record, kEncoderProgramNameAt, QStringLiteral("ab"));
    EXPECT_EQ(record.mid(kEncoderProgramNameAt, 21), QByteArray("ab") + QByteArray(19, '\0'));

    EXPECT_NO_THROW(EncoderPidCheck(kD87ChannelLayout, record));
    // 0x2000 is one past 0x1FFF, the largest 13-bit PID.
    record[92] = '\x00';
    record[93] = '\x20'; // video PID 0x2000
    EXPECT_THROW(EncoderPidCheck(kD66ChannelSdLayout, record), ConversionError);
}

} // namespace
} // namespace orvik::panels
