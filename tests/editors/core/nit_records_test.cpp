/*
 * Checks the small conversions and fixed-size records that the NIT editors build on: decimal and
 * hex texts, BCD digits, ISDB entries, channel names, service descriptors and time offsets.
 * Records are mostly encoded, compared with golden bytes and decoded again, with input one byte
 * short expected to fail. The byte order depends on the record, since the ISDB and time-offset
 * records store words low byte first.
 */
#include "editors/core/nit_bcd.h"
#include "editors/core/nit_isdb_entry.h"
#include "editors/core/nit_text.h"
#include "editors/core/nit_time_offset.h"
#include "editors/core/nit_vct_dialog_record.h"
#include "toolbox/psi/byte_order.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

QByteArray recordHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

TEST(NitText, ExactDecimalUnitsDropFinerDigits)
{
    // The result is the number times ten to the power of `decimals`, cut and not rounded: 6.87599
    // with 4 decimals gives 68759. Exponents are accepted, so 1e3 gives 1000 times 10000, and a
    // digit on either side of the point is enough.
    struct Case {
        const char *text;
        int decimals;
        std::optional<quint64> units;
    };
    const Case cases[] = {{"474", 4, 4740000},      {"4.35", 4, 43500},     {"512.007", 6, 512007000},
                          {"6.87599", 4, 68759},    {".5", 1, 5},           {"10.", 0, 10},
                          {"", 4, std::nullopt},    {"1.2.3", 4, std::nullopt}, {"-1", 4, std::nullopt},
                          {"1e3", 4, 10000000}, {".", 2, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(nit_text::ParseDecimalUnits(QString::fromLatin1(c.text), c.decimals), c.units) << c.text;
}

TEST(NitText, IntegerAndHexTexts)
{
    // ParseInt trims spaces and takes both 0x and $ as hex prefixes, but refuses values beyond 32
    // bits. ParseHex reads empty text as 0, yet refuses a prefix with no digits after it.
    EXPECT_EQ(nit_text::ParseInt(QStringLiteral("0x1F")), 31);
    EXPECT_EQ(nit_text::ParseInt(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(nit_text::ParseInt(QStringLiteral("$10")), 16);
    EXPECT_EQ(nit_text::ParseInt(QStringLiteral("-5")), -5);
    EXPECT_FALSE(nit_text::ParseInt(QStringLiteral("12a")));
    EXPECT_FALSE(nit_text::ParseInt(QStringLiteral("99999999999")));
    EXPECT_EQ(nit_text::ParseHex(QStringLiteral("")), 0);
    EXPECT_EQ(nit_text::ParseHex(QStringLiteral("F")), 15);
    EXPECT_EQ(nit_text::ParseHex(QStringLiteral("0x1F")), 31);
    EXPECT_FALSE(nit_text::ParseHex(QStringLiteral("0x")));
    EXPECT_EQ(nit_text::ShortestDecimal(100.0), QStringLiteral("100"));
    EXPECT_EQ(nit_text::ShortestDecimal(6.875), QStringLiteral("6.875"));
}

TEST(NitBcd, EncodeRefusesWhatDoesNotFit)
{
    EXPECT_EQ(nit_bcd::Encode(4745000, 8), recordHex("04745000"));
    // Seven digits fill three and a half bytes from the left, so 0068750 is followed by a zero
    // nibble.
    EXPECT_EQ(nit_bcd::Encode(68750, 7), recordHex("00687500"));
    // 123456000 has nine digits; it is refused instead of losing its first one.
    EXPECT_FALSE(nit_bcd::Encode(123456000, 8));
    EXPECT_EQ(nit_bcd::Decode(recordHex("01172500").constData(), 8), 1172500u);
}

TEST(IsdbNitEntry, RoundTripAndFieldPlaces)
{
    TIsdbNitTsEntry e;
    e.transport_stream_id = 0x7FE0;
    e.original_network_id = 0x1234;
    // Seventy characters go into a 64-byte field, so the name reads back as 64.
    e.setName(QString(70, QLatin1Char('n')));
    e.service_count = 2;
    e.service_ids[0] = 0x0400;
    e.service_ids[1] = 0x0401;
    e.guard_interval = 2;
    e.area_code = 0xABC;
    e.transmission_mode = 255;
    e.frequency_count = 1;
    e.frequencies[0] = 473500000;
    e.byte71 = 0x5A;
    const QByteArray bytes = e.encode();
    ASSERT_EQ(bytes.size(), TIsdbNitTsEntry::kSize);
    EXPECT_EQ(bytes.left(4), recordHex("E07F3412"));
    // Offset 70 holds the service count and 71 the extra byte; the IDs follow from 72, low byte
    // first. Room for 32 of them ends at 136, where the next group starts.
    EXPECT_EQ(bytes.mid(68, 8), recordHex("0000025A00040104"));
    // The guard interval is at 137, the area code at 138 (0xABC as BC0A), the mode at 142 and the
    // frequency count at 143. 473500000 is 0x1C390960, stored in reverse from 144; 16 such words
    // end the entry at 208 bytes.
    EXPECT_EQ(bytes.mid(136, 12), recordHex("0002BC0A0000FF016009391C"));
    EXPECT_EQ(e.name(), QString(64, QLatin1Char('n')));
    const auto back = TIsdbNitTsEntry::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, e);
    EXPECT_EQ(back->encode(), bytes);
    EXPECT_FALSE(TIsdbNitTsEntry::decode(bytes.left(207)));

    // Counts taken from a device may exceed the arrays, so the used counts stop at 32 services and
    // 16 frequencies.
    TIsdbNitTsEntry wild;
    wild.service_count = 200;
    wild.frequency_count = 99;
    EXPECT_EQ(wild.usedServices(), 32);
    EXPECT_EQ(wild.usedFrequencies(), 16);
}

// The transport stream name of an ISDB entry and the short names of the virtual channel table are
// device texts: stored in the device's code page, cut to their fields between characters.
TEST(DeviceTextNames, IsdbAndVirtualChannelNames)
{
    TIsdbNitTsEntry e;
    EXPECT_TRUE(e.setName(QString(33, QChar(0x4E2D))).isEmpty()); // 66 bytes for 64 of room
    QByteArray thirtyTwo;
    for (int i = 0; i < 32; ++i)
        thirtyTwo += recordHex("D6D0");
    EXPECT_EQ(QByteArray(e.ts_name.data(), 64).toHex(), thirtyTwo.toHex());
    EXPECT_EQ(e.name(), QString(32, QChar(0x4E2D)));

    TVctRecord record{};
    TVctDialogRecord dialog;
    // Three two-byte characters and an X fill the seven-byte field exactly, with no terminator. In
    // the next name the fourth character would need an eighth byte, so it is left out whole and
    // the last byte is zero.
    dialog.channels.append({1, QString::fromUtf8("中文台X"), 2, 3, 4});
    dialog.channels.append({1, QString::fromUtf8("中文台中"), 2, 3, 4});
    dialog.toDevice(record);
    EXPECT_EQ(QByteArray(record.channels[0].shortName.data(), 7).toHex(), QByteArray("d6d0cec4cca858"));
    EXPECT_EQ(QByteArray(record.channels[1].shortName.data(), 7).toHex(), QByteArray("d6d0cec4cca800"));
    EXPECT_EQ(TVctDialogRecord::fromDevice(record).channels[0].shortName, QString::fromUtf8("中文台X"));
}

TEST(IsdbNitEntry, FrequencyTextsAreExact)
{
    // Texts are in MHz and values in Hz. The seventh decimal of 473.1428571 is dropped, and 5000
    // MHz exceeds 32 bits, so it is refused.
    EXPECT_EQ(IsdbFrequencyText(473500000), QStringLiteral("473.5"));
    EXPECT_EQ(IsdbFrequencyText(474000000), QStringLiteral("474"));
    EXPECT_EQ(IsdbFrequencyFromText(QStringLiteral("473.5")), 473500000u);
    EXPECT_EQ(IsdbFrequencyFromText(QStringLiteral("512.007")), 512007000u);
    EXPECT_EQ(IsdbFrequencyFromText(QStringLiteral("473.1428571")), 473142857u);
    EXPECT_FALSE(IsdbFrequencyFromText(QStringLiteral("5000")));
    EXPECT_FALSE(IsdbFrequencyFromText(QStringLiteral("MHz")));
}

TEST(ServiceDescriptor, WriteAndReadBack)
{
    TServiceDescriptorRecord r;
    r.service_type = 1;
    EXPECT_EQ(WriteServiceDescriptor(r), recordHex("4803010000"));
    r.provider_name = "Prov";
    r.service_name = "News";
    const auto bytes = WriteServiceDescriptor(r);
    ASSERT_TRUE(bytes);
    // The length byte counts what follows it: 1 for the type, 1 + 4 for the provider and 1 + 4 for
    // the name, or 0x0B.
    EXPECT_EQ(*bytes, recordHex("480B0104") + "Prov" + char(4) + "News");
    TServiceDescriptorRecord back;
    // The return value is the size of the descriptor, 13 bytes, so a caller can step to the data
    // behind it.
    EXPECT_EQ(ReadServiceDescriptor(back, *bytes + "tail"), 13);
    EXPECT_EQ(back, r);
    // Lengths that run past the data are refused.
    for (int cut : {0, 4, 8, 12})
        EXPECT_FALSE(ReadServiceDescriptor(back, bytes->left(cut))) << cut;
    // 1 + 1 + 200 + 1 + 60 is 263, more than the one-byte length can hold.
    r.provider_name = QByteArray(200, 'p');
    r.service_name = QByteArray(60, 's');
    EXPECT_FALSE(WriteServiceDescriptor(r));
}

TEST(TimeOffsetRecords, RegionEntriesFromZones)
{
    // The sign goes into the polarity and the size into BCD hours and minutes: -210 is 3 h 30 min
    // with polarity 1, and -720 gives hours 0x12. Zero also takes polarity 1.
    struct Case {
        int minutes;
        quint8 polarity, mm, hh;
    };
    const Case cases[] = {{330, 0, 0x30, 0x05}, {-210, 1, 0x30, 0x03}, {0, 1, 0x00, 0x00}, {345, 0, 0x45, 0x05},
                          {-720, 1, 0x00, 0x12}};
    for (const Case &c : cases) {
        const TRegionOffsetEntry e = TRegionOffsetEntry::make(7, 27, c.minutes);
        EXPECT_EQ(e.local_time_offset_polarity, c.polarity) << c.minutes;
        EXPECT_EQ(e.minutes_bcd, c.mm) << c.minutes;
        EXPECT_EQ(e.hours_bcd, c.hh) << c.minutes;
    }
    TCountryOffsetRecord r;
    r.country_code = {'I', 'N', 'D'};
    r.region_count = 1;
    r.regions[0] = TRegionOffsetEntry::make(1, 27, 330);
    r.regions[5].country_region_id = 9; // unused entries keep what they hold
    const QByteArray bytes = r.encode();
    // Three country letters, a count byte and 60 entries of 8 bytes make 484.
    ASSERT_EQ(bytes.size(), 484);
    // An entry holds the region, polarity, minutes and hours, then the second argument as a
    // little-endian word: 27 is 1B000000.
    EXPECT_EQ(bytes.left(12), QByteArray("IND") + recordHex("01 01003005 1B000000"));
    EXPECT_EQ(TCountryOffsetRecord::decode(bytes), r);
    EXPECT_FALSE(TCountryOffsetRecord::decode(bytes.left(483)));
}

} // namespace
} // namespace orvik
