/*
 * Pins the binary form of a device record: an 800-byte current block and an older 284-byte one
 * that converts to it. Expected blocks are put together by hand at fixed offsets, so an error
 * shared by encode() and decode() cannot hide in a round trip. Further tests cover wrong sizes,
 * reserved bytes and text too long for its field.
 */
#include "shell/core/dev_node_record.h"

#include "shell/core/byte_compare.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orvik {
namespace {

using test::SameBytes;

// Offsets are written out rather than taken from the struct. Bytes not set here stay zero, which
// also pins the padding and the unused tail.
QByteArray golden800()
{
    QByteArray bytes(800, '\0');
    bytes[0] = 3;                      // type
    bytes[2] = 0x34;                   // subtype 0x1234, little-endian
    bytes[3] = 0x12;
    std::memcpy(bytes.data() + 6, "QAM 1", 5);
    std::memcpy(bytes.data() + 262, "10.0.0.5", 8);
    // Low byte first: 0x07DA is 7 * 256 + 218 = 2010.
    bytes[280] = char(0xDA);           // port 2010
    bytes[281] = 0x07;
    bytes[284] = 2;                    // child count
    return bytes;
}

// Must describe the same device as golden800(); change both together.
TDevNodeRecord sample()
{
    TDevNodeRecord record;
    record.type = 3;
    record.subtype = 0x1234;
    record.setName(QStringLiteral("QAM 1"));
    record.setIp(QStringLiteral("10.0.0.5"));
    record.port = 2010;
    record.childCount = 2;
    return record;
}

TEST(DevNodeRecord, EncodesTheFileLayoutByteForByte)
{
    EXPECT_TRUE(SameBytes(sample().encode(), golden800()));
    const auto decoded = TDevNodeRecord::decode(golden800());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, sample());
    EXPECT_EQ(decoded->nameText(), QStringLiteral("QAM 1"));
    EXPECT_EQ(decoded->ipString(), QStringLiteral("10.0.0.5"));
}

TEST(DevNodeRecord, NegativePortAndReservedBytes)
{
    QByteArray bytes = golden800();
    // Four 0xFF bytes are -1 in a signed 32-bit field; an unsigned or 16-bit read would show here.
    bytes[280] = bytes[281] = bytes[282] = bytes[283] = char(0xFF);
    bytes[1] = 0x55;    // reserved bytes are ignored when read ...
    bytes[500] = 0x66;
    const auto decoded = TDevNodeRecord::decode(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->port, -1);
    QByteArray clean = bytes;   // ... and written as zero
    clean[1] = 0;
    clean[500] = 0;
    EXPECT_TRUE(SameBytes(decoded->encode(), clean));
}

TEST(DevNodeRecord, RejectsBlocksOfAnotherSize)
{
    // 284 is the size of the older block, which must not pass as a current one; the second loop
    // checks the reverse.
    for (int size : {0, 284, 799, 801})
        EXPECT_FALSE(TDevNodeRecord::decode(QByteArray(size, '\0'))) << size;
    for (int size : {0, 283, 285, 800})
        EXPECT_FALSE(TDevNodeRecordV1::decode(QByteArray(size, '\0'))) << size;
}

TEST(DevNodeRecord, TextFieldsAreCutToTheirRoom)
{
    TDevNodeRecord record;
    record.setName(QString(300, QLatin1Char('n')));
    EXPECT_EQ(record.nameText().size(), 255);
    EXPECT_EQ(record.name[255], '\0');
    // A two-byte character that does not fit whole is left out, not cut in half.
    record.setName(QString(254, QLatin1Char('a')) + QChar(0x00E9));
    // In UTF-8 the last character takes two bytes: 254 + 2 = 256, one more than the 255 that fit
    // before the closing zero.
    EXPECT_EQ(record.nameText(), QString(254, QLatin1Char('a')));
    record.setIp(QStringLiteral("192.168.100.200xyz"));
    EXPECT_EQ(record.ipString(), QStringLiteral("192.168.100.200"));
}

TEST(DevNodeRecordV1, LayoutAndConversion)
{
    QByteArray bytes(284, '\0');
    bytes[0] = 9;
    std::memcpy(bytes.data() + 1, "Encoder", 7);
    std::memcpy(bytes.data() + 257, "123.123.123.1234", 16);   // fills all 16 bytes
    bytes[276] = char(0xE8);                                    // port 1000
    bytes[277] = 0x03;
    bytes[280] = 1;
    const auto v1 = TDevNodeRecordV1::decode(bytes);
    ASSERT_TRUE(v1);
    EXPECT_TRUE(SameBytes(v1->encode(), bytes));

    const TDevNodeRecord record = v1->toRecord();
    EXPECT_EQ(record.type, 9);
    EXPECT_EQ(record.subtype, 0);
    EXPECT_EQ(record.nameText(), QStringLiteral("Encoder"));
    // Compared as raw bytes because the text fills the field and leaves no room for a closing
    // zero.
    EXPECT_EQ(QByteArray(record.ipText.data(), 16), QByteArray("123.123.123.1234"));
    EXPECT_EQ(record.port, 1000);
    EXPECT_EQ(record.childCount, 1);
}

} // namespace
} // namespace orvik
