/*
 * Checks how bytes from the device become D4F mux records. Input selection is decoded straight
 * from a byte span, while the VCT table and the IP input entry are fetched through a scripted
 * FakeDevice. A count that is too large is cut to what fits, but a VCT or IP reply with missing
 * bytes gives an empty optional.
 */
#include "panels/core/d4f_mux_blocks.h"
#include "support/fake_device.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;

namespace {

// Puts the high byte first, so 8080 becomes 00 00 1F 90.
QByteArray d4fCoreWord(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// The count of an input selection reply is bounded by the room and by the bytes that came.
TEST(D4FMuxBlocks, InputSelectCountIsBoundedByRoomAndBytes)
{
    struct Case {
        quint32 count;
        int flagBytes;
        int expected;
    };
    // Room ends at 512 flags, so 600 is cut to 512, and 10 with four bytes behind it becomes 4.
    // 0xFFFFFFFF would be -1 as a signed int and must still end as 0.
    for (const Case &c : std::vector<Case>{{3, 512, 3}, {600, 512, 512}, {10, 4, 4}, {0xFFFFFFFF, 0, 0}}) {
        const QByteArray bytes = d4fCoreWord(c.count) + QByteArray(c.flagBytes, '\1');
        const TInputSelectRecord record = TInputSelectRecord::decode(
            std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
        EXPECT_EQ(record.count, c.expected) << c.count << " " << c.flagBytes;
        const QByteArray encoded = record.encode();
        ASSERT_EQ(encoded.size(), TInputSelectRecord::kSize);
        EXPECT_EQ(encoded.left(4), d4fCoreWord(quint32(c.expected)));
        // Counting over the whole record works because no expected count has a byte equal to 1:
        // 512, for example, is 00 00 02 00.
        EXPECT_EQ(encoded.count('\1'), c.expected);
    }
}

TEST(D4FMuxBlocks, VctReadTakesAtMostSixtyFourChannelsAndNeedsTheWholeRecord)
{
    FakeDevice device;
    const QByteArray request("G\x4F\x38\x01\x02", 5);
    // The size is a 16-byte header plus 64 channels of 16 bytes. The header announces 70, and the
    // last channel that fits starts at 16 + 63 * 16 = 1024.
    QByteArray table(1040, '\0');
    table[2] = 0;
    table[3] = char(70);
    qToBigEndian<quint16>(0x1234, table.data() + 16 + 63 * 16 + 8);
    device.echoWith(request, table);
    const std::optional<TVctRecord> record = GetVctRecord(D4FVctKind::Terrestrial, device.ip(), device.port(), 1, 2);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channelCount, 64);
    EXPECT_EQ(record->channels[63].majorChannelNumber, 0x1234);

    device.echoWith(request, table.left(1000));
    EXPECT_FALSE(GetVctRecord(D4FVctKind::Terrestrial, device.ip(), device.port(), 1, 2));
}

TEST(D4FMuxBlocks, IpInputEntryNeedsAllItsBytes)
{
    FakeDevice device;
    const QByteArray request("G\x4F\x2A\x01\x02\x03", 6);
    // The port is the low half of its word: 0x00011F90 gives 0x1F90, or 8080, and the upper 0001
    // is dropped.
    device.echoWith(request, d4fCoreWord(0xC0A80001) + d4fCoreWord(0x00011F90) + QByteArray(1, '\1'));
    const std::optional<TIpInputEntry> entry = GetIpInputEntry(device.ip(), device.port(), 1, 2, 3);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->caption(), QStringLiteral("192.168.0.1:8080"));
    EXPECT_EQ(entry->multicast, 1);
    // Without the ninth byte, the multicast flag, the entry is refused rather than filled with a
    // default.
    device.echoWith(request, d4fCoreWord(0xC0A80001) + d4fCoreWord(8080));
    EXPECT_FALSE(GetIpInputEntry(device.ip(), device.port(), 1, 2, 3));
}

} // namespace
