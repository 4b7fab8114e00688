/*
 * Builds LCN descriptors and compares them with expected bytes, checks the rows of the country and
 * time zone tables, turns records between device and host byte order, and tries the small helpers
 * at their edges. The cases share no state and can run in any order. The descriptor builders
 * append to the buffer they are given, so a comparison from offset 0 needs an empty buffer first.
 */
#include "toolbox/psi/byte_order.h"
#include "toolbox/psi/country_tables.h"
#include "toolbox/psi/lcn_descriptor.h"
#include "toolbox/psi/small_helpers.h"

#include "toolbox/psi/hex_bytes.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orvik {
namespace {

using test::hexBytes;
using test::sameBytes;

// One list with tag 0x83 and the services in the order given. serviceCount is the write index as
// well as the final count, so the services must fit one list. When the result is dereferenced
// inside a call, the temporary pointer keeps the block alive until that call returns.
std::unique_ptr<TLcnBlock> blockWith(std::initializer_list<TLcnService> services)
{
    auto b = std::make_unique<TLcnBlock>();
    b->descriptorTag = 0x83;
    b->listCount = 1;
    TLcnChannelList &l = b->lists[0];
    for (const TLcnService &s : services)
        l.services[l.serviceCount++] = s;
    return b;
}

TEST(LcnDescriptors, Golden)
{
    // The buffer starts with one byte to show that the builder appends: the result 6 counts the
    // bytes added, not the 7 then in the buffer.
    QByteArray out("x");
    EXPECT_EQ(BuildLcnDescriptor(out, *blockWith({{0x0102, 1, 0x3FF}})), 6);
    EXPECT_TRUE(sameBytes(out.mid(1), hexBytes("83 04 01 02 83 FF")));
    out.clear();
    // The last word holds the flag in bit 15 and the low ten bits of the number. Flag 7 still sets
    // one bit, and 0x1234 & 0x3FF = 0x234, so the word is 0x8234.
    EXPECT_EQ(BuildLcnDescriptor(out, *blockWith({{0x0102, 0, 5}, {0x0203, 7, 0x1234}})), 10);
    EXPECT_TRUE(sameBytes(out, hexBytes("83 08 01 02 00 05 02 03 82 34")));

    auto v2 = std::make_unique<TLcnBlock>();
    v2->listCount = 1;
    v2->lists[0].channelListId = 1;
    v2->lists[0].name[0] = 'A';
    std::memcpy(v2->lists[0].countryCode.data(), "OTH", 3);
    out.clear();
    EXPECT_EQ(BuildLcnV2Descriptor(out, *v2), 9);
    EXPECT_TRUE(sameBytes(out, hexBytes("87 07 01 01 41 4F 54 48 00")));

    // The second list adds 14 bytes: id, name length, 4 name bytes, 3 country bytes, service
    // length and one 4-byte service. With the first list's 7 the body is 21 = 0x15.
    v2->listCount = 2;
    v2->lists[1].channelListId = 2;
    std::memcpy(v2->lists[1].name.data(), "News", 4);
    std::memcpy(v2->lists[1].countryCode.data(), "GBR", 3);
    v2->lists[1].serviceCount = 1;
    v2->lists[1].services[0] = {0x0010, 1, 0x0101};
    out.clear();
    EXPECT_EQ(BuildLcnV2Descriptor(out, *v2), 2 + 7 + 14);
    EXPECT_TRUE(sameBytes(out, hexBytes("87 15 01 01 41 4F 54 48 00 02 04") + QByteArray("NewsGBR")
                                   + hexBytes("04 00 10 81 01")));
}

TEST(LcnDescriptors, EmptyAndOversizedBlocks)
{
    TLcnBlock none;
    QByteArray out;
    EXPECT_EQ(BuildLcnDescriptor(out, none), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(BuildLcnV2Descriptor(out, none), 2);
    EXPECT_TRUE(sameBytes(out, hexBytes("87 00")));

    // 64 services need a 256-byte body: refused rather than sent with a wrapped length.
    auto big = blockWith({});
    big->lists[0].serviceCount = 64;
    out.clear();
    EXPECT_EQ(BuildLcnDescriptor(out, *big), -1);
    EXPECT_EQ(BuildLcnV2Descriptor(out, *big), -1);
    EXPECT_TRUE(out.isEmpty());
    // 63 services still fit: 63 * 4 = 252 body bytes, plus tag and length gives 254.
    big->lists[0].serviceCount = 63;
    EXPECT_EQ(BuildLcnDescriptor(out, *big), 254);
}

TEST(CountryTable, RowsAndOrder)
{
    ASSERT_EQ(CountryCount(), 241);
    EXPECT_STREQ(CountryAt(0).name, "AFGHANISTAN");
    EXPECT_STREQ(CountryAt(0).alpha3, "AFG");
    EXPECT_STREQ(CountryAt(0).alpha2, "AF");
    EXPECT_EQ(CountryAt(0).numeric, 4);
    EXPECT_STREQ(CountryAt(240).name, "OTHER");
    EXPECT_STREQ(CountryAt(240).alpha2, "OT");
    EXPECT_EQ(CountryAt(240).numeric, 2147483647);
    // Numeric codes must rise strictly, so a duplicate fails too; 2147483647, the largest 32-bit
    // signed value, keeps OTHER last.
    for (int i = 1; i < CountryCount(); ++i) {
        EXPECT_LT(CountryAt(i - 1).numeric, CountryAt(i).numeric) << i;
        EXPECT_EQ(std::strlen(CountryAt(i).alpha2), 2u) << i;
        EXPECT_EQ(std::strlen(CountryAt(i).alpha3), 3u) << i;
    }
    EXPECT_STREQ(CountryAt(-1).name, "OTHER");
}

TEST(TimeZoneTable, OffsetsAreTheOnesTheirTextsState)
{
    ASSERT_EQ(TimeZoneCount(), 78);
    EXPECT_STREQ(TimeZoneAt(28).text, "(GMT+05:45) Kathmandu, Nepal");
    EXPECT_EQ(TimeZoneAt(28).offset, 345);
    EXPECT_EQ(TimeZoneAt(77).offset, -720);
    // Offsets are in minutes and are worked out again from the text: +05:45 gives 5 * 60 + 45 =
    // 345. A text without a signed offset must start with (UTC) or (GMT) and stands for 0.
    const QRegularExpression re(QStringLiteral("^\\(GMT([+-])(\\d\\d):(\\d\\d)\\)"));
    for (int i = 0; i < TimeZoneCount(); ++i) {
        const QString text = QString::fromUtf8(TimeZoneAt(i).text);
        const auto m = re.match(text);
        int expected = 0;
        if (m.hasMatch()) {
            expected = m.captured(2).toInt() * 60 + m.captured(3).toInt();
            if (m.captured(1) == QLatin1String("-"))
                expected = -expected;
        } else {
            EXPECT_TRUE(text.startsWith(QLatin1String("(UTC)")) || text.startsWith(QLatin1String("(GMT)")))
                << text.toStdString();
        }
        EXPECT_EQ(TimeZoneAt(i).offset, expected) << text.toStdString();
    }
}

TEST(ByteOrder, VctRecordSwapsCountedEntriesOnly)
{
    QByteArray device(TVctRecord::kSize, '\0');
    const QByteArray head = hexBytes("12 34 00 02 00 00 00 01 00 00 00 08 00 01 23 45");
    device.replace(0, head.size(), head);
    const QByteArray ch0 = QByteArray("KQED-HD", 7) + hexBytes("AA 00 09 00 01 00 03 00 10");
    // Entries take 16 bytes each from offset 16 on. Entry 2 lies beyond the head's count of 2,
    // which covers entries 0 and 1 only.
    const QByteArray ch2 = QByteArray("UNUSED", 7) + hexBytes("00 11 22 33 44 55 66 77 88");
    device.replace(16, 16, ch0);
    device.replace(16 + 32, 16, ch2);

    TVctRecord r;
    ASSERT_TRUE(TVctRecord::fromBytes(device, r));
    // false turns device order into host order, true turns it back. The count is itself one of the
    // swapped fields: 2 in the wrong order would read as 0x0200.
    SwapTvctRecord(r, false);
    EXPECT_EQ(r.transportStreamId, 0x1234);
    EXPECT_EQ(r.channelCount, 2);
    EXPECT_EQ(r.modulationMode, 8u);
    EXPECT_EQ(r.carrierFrequency, 0x12345u);
    EXPECT_EQ(r.channels[0].majorChannelNumber, 9);
    EXPECT_EQ(r.channels[0].minorChannelNumber, 1);
    EXPECT_EQ(r.channels[0].programNumber, 3);
    EXPECT_EQ(r.channels[0].sourceId, 0x10);
    EXPECT_EQ(r.channels[0].reserved, 0xAA);
    EXPECT_EQ(QByteArray(r.channels[0].shortName.data(), 7), QByteArray("KQED-HD"));

    // Back to the device order: identical bytes, including the entry beyond the count.
    SwapTvctRecord(r, true);
    EXPECT_TRUE(sameBytes(r.toBytes(), device));

    // A count beyond the record's room converts no more than 64 entries.
    TVctRecord big{};
    big.channelCount = 0xFFFF;
    SwapTvctRecord(big, true);
    EXPECT_FALSE(TVctRecord::fromBytes(device.left(100), big));
}

TEST(ByteOrder, QuadAndOutQamWords)
{
    QByteArray quad = hexBytes("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10");
    SwapQuad32(std::span<quint8, 16>(reinterpret_cast<quint8 *>(quad.data()), 16));
    EXPECT_TRUE(sameBytes(quad, hexBytes("04 03 02 01 08 07 06 05 0C 0B 0A 09 10 0F 0E 0D")));

    QByteArray qam(60, '\0');
    for (int i = 0; i < 60; ++i)
        qam[i] = char(i);
    SwapOutQamRecord(std::span<quint8, 60>(reinterpret_cast<quint8 *>(qam.data()), 60));
    EXPECT_TRUE(sameBytes(qam.left(8), hexBytes("03 02 01 00 07 06 05 04")));
    EXPECT_TRUE(sameBytes(qam.right(4), hexBytes("3B 3A 39 38")));
}

TEST(SmallHelpers, BitsRepliesTextsAndComparisons)
{
    // Two bits each, the first value on top: 01 10 11 00 = 0x6C.
    EXPECT_EQ(PackByte2222(1, 2, 3, 0), 0x6C);
    EXPECT_EQ(PackByte2222(7, 7, 7, 7), 0xFF);
    quint8 a, b, c, d;
    SplitByte2222(0x6C, a, b, c, d);
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 0}));

    EXPECT_FALSE(IsReplyValid(hexBytes("47")));
    EXPECT_FALSE(IsReplyValid(hexBytes("FF FF FF FF")));
    EXPECT_TRUE(IsReplyValid(hexBytes("00 00 00 01")));
    EXPECT_TRUE(IsReplyValid(hexBytes("FF FF")));

    const qint32 values[] = {1, 5, 12, -3};
    EXPECT_EQ(JoinIntList(values), QStringLiteral("1,5,12,-3"));
    EXPECT_EQ(JoinIntList({}), QString());
    EXPECT_EQ(IntToAnsiText(-42), QStringLiteral("-42"));

    EXPECT_EQ(CompareDoubles(2.0, 1.0), 1);
    EXPECT_EQ(CompareDoubles(1.0, 1.0), 0);
    // A difference cut to int would be 0 here and make 0.5 and 1.0 look equal to a sort.
    EXPECT_EQ(CompareDoubles(0.5, 1.0), -1);

    // The QAM frames sort 16-byte records by their leading double.
    struct Row {
        double key;
        double other;
    };
    // Two rows share key 2. qsort promises no order between equal items, so the check looks at the
    // keys alone and allows equal neighbours.
    Row rows[] = {{3.5, 1}, {-1, 2}, {2, 3}, {2, 4}, {0, 5}};
    std::qsort(rows, std::size(rows), sizeof(Row), CompareDoubleItems);
    for (size_t i = 1; i < std::size(rows); ++i)
        EXPECT_LE(rows[i - 1].key, rows[i].key);
}

} // namespace
} // namespace orvik
