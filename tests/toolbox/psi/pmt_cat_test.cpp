/*
 * Checks the writers and readers of PMT and CAT sections in both directions: an object is turned
 * into bytes and compared with a known section, then read back and compared with the object. The
 * writers stop before the CRC, so a test appends it with AppendCrc32Mpeg2 before reading; a
 * section without those four bytes is refused. The sample functions return a fresh object on each
 * call.
 */
#include "toolbox/psi/ca_section.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/pmt.h"

#include "toolbox/psi/hex_bytes.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::hexBytes;
using test::sameBytes;

TEST(SetBitsUnderMask, ReplacesOnlyTheMaskedBits)
{
    // The value is moved up to the lowest bit of the mask: 0xFF & ~0x3E = 0xC1, and 3 << 1 = 6
    // fills the gap, giving 0xC7.
    EXPECT_EQ(SetBitsUnderMask(0xFF, 0x3E, 3), 0xC7);
    EXPECT_EQ(SetBitsUnderMask(0x00, 0x0F, 0xFA), 0x0A); // value bits outside the mask drop
    EXPECT_EQ(SetBitsUnderMask(0xFF, 0x40, 0), 0xBF);
}

// Two descriptors of 8 and 6 bytes, tag and length included, and a raw loop of two 5-byte streams.
// The section and program info lengths are left alone because Write computes them.
CPmt samplePmt()
{
    CPmt p;
    p.programNumber = 0x0001;
    p.versionNumber = 3;
    p.currentNextIndicator = 1;
    p.pcrPid = 0x0100;
    TTSDescItem ca;
    ca.tag = 0x09;
    ca.length = 6;
    const QByteArray body = hexBytes("0B 00 E1 FF AB C0");
    std::copy(body.begin(), body.end(), ca.data.begin());
    p.descriptors.append(ca);
    TTSDescItem other;
    other.tag = 0x05;
    other.length = 4;
    const QByteArray reg("HDMV");
    std::copy(reg.begin(), reg.end(), other.data.begin());
    p.descriptors.append(other);
    const QByteArray loop = hexBytes("02 E1 00 F0 00 04 E1 01 F0 00");
    std::copy(loop.begin(), loop.end(), p.esLoop.begin());
    p.esLoopLength = quint16(loop.size());
    return p;
}

TEST(CPmt, HeaderAndWriteGolden)
{
    CPmt p;
    p.versionNumber = 3;
    p.currentNextIndicator = 1;
    p.programNumber = 0x1234;
    p.pcrPid = 0x1ABC;
    const QByteArray loop = hexBytes("02 E1 00 F0 00 04 E1 01 F0 00");
    std::copy(loop.begin(), loop.end(), p.esLoop.begin());
    p.esLoopLength = 10;
    QByteArray out;
    ASSERT_TRUE(p.Write(out));
    // section_length counts from the byte after it through the CRC: 9 + 0 + 10 + 4 = 23. The
    // output has 3 + 23 - 4 = 22 bytes because Write leaves the CRC to the caller.
    EXPECT_EQ(p.sectionLength, 23);
    EXPECT_EQ(p.programInfoLength, 0);
    ASSERT_EQ(out.size(), 22);
    EXPECT_TRUE(sameBytes(out, hexBytes("02 B0 17 12 34 C7 00 00 FA BC F0 00") + loop));
}

TEST(CPmt, RoundTripKeepsDescriptorsOfEveryTagInPlace)
{
    CPmt p = samplePmt();
    QByteArray section;
    ASSERT_TRUE(p.Write(section));
    AppendCrc32Mpeg2(section);
    EXPECT_EQ(p.programInfoLength, 8 + 6);

    CPmt back;
    ASSERT_TRUE(back.Read(section + QByteArray(20, char(0xFF)))); // padding after the CRC
    EXPECT_EQ(back, p);
    ASSERT_EQ(back.descriptors.size(), 2);
    EXPECT_EQ(back.descriptors.at(1)->tag, 0x05);

    QByteArray again;
    ASSERT_TRUE(back.Write(again));
    AppendCrc32Mpeg2(again);
    EXPECT_TRUE(sameBytes(again, section));
}

TEST(CPmt, BadSectionsAreRefusedAndKeepTheObject)
{
    CPmt p = samplePmt();
    QByteArray good;
    ASSERT_TRUE(p.Write(good));
    AppendCrc32Mpeg2(good);

    QByteArray infoPastSection = good;
    infoPastSection[10] = char(0xF0);
    infoPastSection[11] = char(0x40); // program_info_length 64 > section_length - 13
    QByteArray descriptorPastInfo = good;
    descriptorPastInfo[13] = char(0x30); // first descriptor claims 48 bytes
    // The 2100 zero bytes added below cover the claimed 2047, so Read must refuse because of the
    // loop's size and not for want of input.
    QByteArray loopTooLong = good;
    loopTooLong[1] = char(0xB7);
    loopTooLong[2] = char(0xFF); // section_length 2047

    struct Case {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header cut", good.left(7)},
        {"CRC missing", good.left(good.size() - 4)},
        {"loop cut", good.left(good.size() - 9)},
        {"program_info_length past the section", infoPastSection},
        {"descriptor past program_info", descriptorPastInfo},
        {"loop beyond its room", loopTooLong + QByteArray(2100, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CPmt target = samplePmt();
        // 77 differs from the program number 1 in the damaged sections, so a Read that stored
        // fields before it failed would show here.
        target.programNumber = 77;
        EXPECT_FALSE(target.Read(c.bytes));
        EXPECT_EQ(target.programNumber, 77) << "the object is kept";
        EXPECT_EQ(target.descriptors.size(), 2);
    }
}

TEST(CPmt, WriteRefusesASectionLongerThanMpeg2Allows)
{
    CPmt p;
    TTSDescItem big;
    big.tag = 0x80;
    big.length = 255;
    // Four descriptors of 2 + 255 bytes take 1028. With the 13 other counted bytes section_length
    // would be 1041, above the 1021 that MPEG-2 allows for a PMT.
    for (int i = 0; i < 4; ++i)
        p.descriptors.append(big);
    QByteArray out;
    EXPECT_FALSE(p.Write(out));
    EXPECT_TRUE(out.isEmpty());
    p.esLoopLength = 1025;
    p.descriptors.clear();
    EXPECT_FALSE(p.Write(out));
}

TEST(TTSDescV2, RemoveReleasesOnlyItsOwnItems)
{
    TTSDescV2 list;
    TTSDescItem item;
    item.tag = 9;
    // append stores a copy and returns the address of the list's own item. RemoveDescItem goes by
    // that address, so the stranger is refused, and a must not be used once its item is removed.
    TTSDescItem *a = list.append(item);
    item.tag = 5;
    list.append(item);
    TTSDescItem stranger;
    EXPECT_FALSE(RemoveDescItem(list, &stranger));
    EXPECT_TRUE(RemoveDescItem(list, a));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0)->tag, 5);
    ClearDescItems(list);
    EXPECT_TRUE(list.isEmpty());
}

// sectionLength is 9 for the other header bytes and the CRC, 8 for the descriptor with two private
// bytes and 6 for the one without: 23. encodeSection is const, so the field is set here for the
// later comparison with the decoded object.
TCA_section sampleCat()
{
    TCA_section s;
    s.versionNumber = 4;
    TCA_desc a;
    a.caSystemId = 0x0B00;
    a.caPid = 0x01FF;
    a.privateLength = 2;
    a.privateData[0] = 0xAB;
    a.privateData[1] = 0xC0;
    s.descriptors.append(a);
    TCA_desc b;
    b.caSystemId = 0x0604;
    b.caPid = 0x1FFE;
    s.descriptors.append(b);
    s.sectionLength = 9 + 8 + 6;
    return s;
}

TEST(TCA_section, GoldenAndRoundTrip)
{
    const TCA_section s = sampleCat();
    QByteArray bytes;
    ASSERT_TRUE(s.encodeSection(bytes));
    EXPECT_TRUE(sameBytes(bytes, hexBytes("01 B0 17 FF FF C9 00 00"
                                          "09 06 0B 00 E1 FF AB C0"
                                          "09 04 06 04 FF FE")));
    AppendCrc32Mpeg2(bytes);
    TCA_section back;
    ASSERT_TRUE(back.decodeSection(bytes));
    EXPECT_EQ(back, s);
    QByteArray again;
    ASSERT_TRUE(back.encodeSection(again));
    AppendCrc32Mpeg2(again);
    EXPECT_TRUE(sameBytes(again, bytes));
}

TEST(TCA_section, BadSectionsAreRefused)
{
    QByteArray good;
    ASSERT_TRUE(sampleCat().encodeSection(good));
    AppendCrc32Mpeg2(good);
    // Offsets 9 and 17 are the length bytes of the two descriptors. A length must cover the 4
    // bytes of system id and PID, and 0x10 reaches past the 4 bytes left before the CRC.
    QByteArray shortDescriptor = good;
    shortDescriptor[9] = 0x02; // descriptor length below 4
    QByteArray descriptorPastSection = good;
    descriptorPastSection[17] = 0x10;
    QByteArray lengthBelowHeader = good;
    lengthBelowHeader[2] = 0x05;

    const QByteArray cases[] = {{}, good.left(6), good.left(good.size() - 4), good.left(12),
                                shortDescriptor, descriptorPastSection, lengthBelowHeader};
    for (const QByteArray &bytes : cases) {
        TCA_section target = sampleCat();
        target.tableId = 0x42;
        EXPECT_FALSE(target.decodeSection(bytes)) << bytes.toHex().constData();
        EXPECT_EQ(target.tableId, 0x42);
    }

    TCA_section tooMuch;
    TCA_desc d;
    // 252 private bytes and the 4 before them make 256, one more than the length byte holds.
    d.privateLength = 252;
    tooMuch.descriptors.append(d);
    QByteArray out;
    EXPECT_FALSE(tooMuch.encodeSection(out));
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
} // namespace orvik
