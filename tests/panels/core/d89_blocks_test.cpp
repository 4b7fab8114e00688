/*
 * Checks the requests, field layouts and value conversions for one device's two outputs. Requests
 * are compared as hex text, and layouts through rows looked up by control name. Values the device
 * could not hold, such as times past 32 bits or ids past 16, must throw instead of being cut,
 * while replies that are short or out of range decode to nothing.
 */
#include "panels/core/d89_blocks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/field_row.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

TEST(D89Requests, ParameterReadsAndSetHeaders)
{
    // Joining the requests into one string checks their order and number as well as their bytes.
    QStringList reads;
    for (const TD89Read &read : D89ParameterReads())
        reads << QString::fromLatin1(read.request.toHex(' '));
    EXPECT_EQ(reads.join(u','), QStringLiteral("47 89 30 00,47 89 30 01,47 89 32,47 89 09 00 00,47 89 09 01 00,"
                                              "47 89 0c 00 00,47 89 0c 00 01,47 89 34 00,47 89 34 01"));

    struct Case {
        D89Block block;
        int output;
        const char *header;
    };
    // Three blocks are written with the command one above their read: 30 and 31, 32 and 33, 34 and
    // 35. Commands 09 and 0c serve both ways with a flag, 0 to read and 1 to write. The flag
    // follows the output for 09 but precedes it for 0c. The common block has no output byte.
    const Case cases[] = {
        {D89Block::OutParams, 1, "47 89 31 01"}, {D89Block::Common, 0, "47 89 33"},
        {D89Block::TsIds, 1, "47 89 09 01 01"},  {D89Block::SiLayers, 1, "47 89 0c 01 01"},
        {D89Block::PmtLayers, 0, "47 89 35 00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D89SetHeader(c.block, c.output).toHex(' '), QByteArray(c.header));
}

TEST(D89Requests, SfnAndPassThroughRequestsAreLittleEndian)
{
    EXPECT_EQ(D89SfnCommonRequest(1).toHex(' '), QByteArray("47 89 0d 01 00"));
    EXPECT_EQ(D89SfnSiteRequest(0, 0x102).toHex(' '), QByteArray("47 89 0d 00 01 02 01 01 00"));
    EXPECT_EQ(D89SfnCommonWrite(0, QByteArray(8, '\x11')).size(), 13);
    // The site number is a little-endian word, 3 sent as 03 00. Nine header bytes and the 12-byte
    // site make the 21 checked below.
    EXPECT_EQ(D89SfnSiteWrite(1, 3, QByteArray(12, '\x22')).first(9).toHex(' '),
              QByteArray("47 89 0e 01 01 03 00 01 00"));
    EXPECT_EQ(D89SfnSiteWrite(1, 3, QByteArray(12, '\x22')).size(), 21);
    EXPECT_EQ(D89PassReadRequest(0x01020304).toHex(' '), QByteArray("47 89 0a 00 04 03 02 01"));

    // The device count is read at offset 9 and the site fills 13 to 24, so 25 bytes is the
    // shortest usable reply.
    QByteArray reply(25, '\0');
    reply[9] = 0x21;
    reply[13] = 0x7F;
    const auto site = ParseD89SfnSiteReply(reply);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->deviceCount, 0x21);
    EXPECT_EQ(site->site.size(), kD89SfnSiteSize);
    EXPECT_EQ(uint8_t(site->site[0]), 0x7F);
    EXPECT_FALSE(ParseD89SfnSiteReply(reply.first(24))) << "a reply without a whole site";
}

// Milliseconds typed, 100 ns units kept, finer digits cut; values past 32 bits are refused.
TEST(D89SfnTimes, ExactWithTruncation)
{
    struct Case {
        const char *typed;
        std::uint32_t units;
    };
    // One millisecond is 10000 units. 0.00015 ms is 1.5 units and is cut to 1; 429496.7295 ms is
    // exactly 4294967295, the largest 32-bit value, so one more unit throws below.
    const Case cases[] = {{"1", 10000}, {"0.00015", 1}, {"0.00009", 0}, {"429496.7295", 0xFFFFFFFFu}, {"2.5", 25000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(D89MillisecondsToUnits(QString::fromLatin1(c.typed)), c.units);
    }
    EXPECT_EQ(D89UnitsToMilliseconds(10001), QStringLiteral("1.0001"));
    EXPECT_THROW(D89MillisecondsToUnits(u"429496.7296"), ConversionError);
    EXPECT_THROW(D89MillisecondsToUnits(u"-1"), ConversionError);
    EXPECT_THROW(D89MillisecondsToUnits(u"abc"), ConversionError);
}

TEST(D89Layouts, FieldsSitWhereTheDeviceKeepsThem)
{
    const TBlockLayout &out2 = kD89OutParamsLayout[1];
    const TFieldRow *segmentsB = FindRow(out2, u"cbLayerBSegments_out2");
    const TFieldRow *interleaveC = FindRow(out2, u"cbLayerCInterleave_out2");
    ASSERT_TRUE(segmentsB && interleaveC);
    EXPECT_EQ(segmentsB->offset, 19);
    EXPECT_EQ(interleaveC->offset, 22);
    EXPECT_EQ(FindRow(kD89OutParamsLayout[0], u"chkPartialReception_out1")->offset, 8);

    // A TS id or network id above 0xFFFF is refused, never cut.
    const TFieldRow *tsId = FindRow(kD89TsIdsLayout[0], u"edtCh00_transport_stream_id");
    // Stops the test before the row is dereferenced if the name is not found.
    ASSERT_TRUE(tsId);
    EXPECT_EQ(FieldValueFromText(*tsId, u"FFFF"), 0xFFFF);
    EXPECT_THROW(FieldValueFromText(*tsId, u"10000"), ConversionError);

    // "SFN Enable" checked is the flag 0.
    const TFieldRow *enable = FindRow(kD89SfnCommonLayout[1], u"chkchSynID_sfn_out2");
    ASSERT_TRUE(enable);
    EXPECT_TRUE(FlagShowsOn(*enable, 0));
    EXPECT_FALSE(FlagShowsOn(*enable, 1));

    // The same interleave index means different lengths by mode: index 2 is 2 in mode 3 and 4 in
    // mode 2. An unknown mode gives an empty table, which must not be indexed.
    EXPECT_EQ(D89InterleaveTable(3)[2].text, std::string_view("2"));
    EXPECT_EQ(D89InterleaveTable(2)[2].text, std::string_view("4"));
    EXPECT_TRUE(D89InterleaveTable(255).empty());
}

TEST(D89TotTime, EncodesAndRefusesDatesThatAreNotReal)
{
    const QDateTime when(QDate(2025, 12, 31), QTime(23, 59, 58));
    const QByteArray bytes = EncodeD89TotTime(when);
    // Seconds, minutes, hours and day come first: 3a 3b 17 1f is 58, 59, 23 and 31. Byte 5 is the
    // month, 0c for 12, and byte 6 the year counted from 2000, 19 for 25.
    EXPECT_EQ(bytes.toHex(' '), QByteArray("3a 3b 17 1f 00 0c 19 00"));
    EXPECT_EQ(DecodeD89TotTime(bytes), when);
    EXPECT_FALSE(DecodeD89TotTime(QByteArray(8, '\0'))) << "day and month 0";
    EXPECT_FALSE(DecodeD89TotTime(QByteArray::fromHex("00 00 18 01 00 01 19 00"))) << "hour 24";
    EXPECT_FALSE(DecodeD89TotTime(QByteArray::fromHex("00 00 00 1e 00 02 19 00"))) << "30 February";
    EXPECT_FALSE(DecodeD89TotTime(bytes.first(7)));
}

TEST(D89PassEntry, RowsAreOneAboveTheDeviceBytes)
{
    // The first two bytes count from 0 and the rows from 1, so 02 03 becomes 3 and 4. The PIDs are
    // little-endian. Byte 3, here 5a, is not kept, so encoding the entry again writes 0 there.
    const QByteArray wire = QByteArray::fromHex("02 03 00 5a 00 01 00 02");
    const auto entry = DecodeD89PassEntry(wire);
    ASSERT_TRUE(entry);
    EXPECT_EQ(*entry, (TD89PassEntry{3, 4, 0, 0x0100, 0x0200}));
    EXPECT_EQ(EncodeD89PassEntry(*entry).toHex(' '), QByteArray("02 03 00 00 00 01 00 02"));
    // The entry index, 1, goes out as four little-endian bytes before the 8-byte entry.
    EXPECT_EQ(D89PassWriteRequest(1, *entry).toHex(' '), QByteArray("47 89 0a 01 01 00 00 00 02 03 00 00 00 01 00 02"));

    // Each case puts one of the first three bytes out of range, 12, 4 and 2 in turn, and one such
    // byte refuses the whole entry.
    for (const char *garbled : {"0c 00 00 00 00 00 00 00", "00 04 00 00 00 00 00 00", "00 00 02 00 00 00 00 00"}) {
        SCOPED_TRACE(garbled);
        EXPECT_FALSE(DecodeD89PassEntry(QByteArray::fromHex(garbled)));
    }
    EXPECT_FALSE(DecodeD89PassEntry(wire.first(7)));
}
