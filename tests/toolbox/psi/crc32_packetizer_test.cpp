/*
 * Checks the CRC-32/MPEG-2 against known values and against a bytewise computation, then the
 * cutting of sections into transport-stream packets, byte by byte. PacketizeSection appends to the
 * caller's buffer and returns the continuity counter for the next packet; the caller hands it on
 * to the next section of the same PID, and the last test follows that chain.
 */
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/ts_packetizer.h"

#include "toolbox/psi/hex_bytes.h"

#include <gtest/gtest.h>

#include <random>

namespace orvik {
namespace {

using test::hexBytes;
using test::sameBytes;

TEST(Crc32Mpeg2, KnownValues)
{
    // This CRC has no final inversion, so empty input gives back the start value.
    EXPECT_EQ(Crc32Mpeg2(QByteArrayView()), 0xFFFFFFFFu);
    // The check value of CRC-32/MPEG-2.
    EXPECT_EQ(Crc32Mpeg2(QByteArrayView("123456789")), 0x0376E6E7u);
    EXPECT_EQ(Crc32Mpeg2(QByteArrayView("abc")), 0x9B73448Cu);
    // A PAT with one program, as carried by real streams.
    const QByteArray pat = hexBytes("00 B0 0D 00 01 C1 00 00 00 01 E1 00");
    EXPECT_EQ(Crc32Mpeg2(pat), 0xE8F95E7Du);
}

TEST(Crc32Mpeg2, SectionFollowedByItsCrcGivesZero)
{
    QByteArray section = hexBytes("02 B0 17 00 01 C7 00 00 E1 00 F0 00 02 E1 00 F0 00 04 E1 01 F0 00");
    AppendCrc32Mpeg2(section);
    // Running the CRC on over its own appended bytes brings it to zero, which lets a receiver
    // check a section without cutting the CRC off.
    EXPECT_EQ(Crc32Mpeg2(section), 0u);
}

TEST(Crc32Mpeg2, SlicedMatchesBytewiseForEveryLengthAndChunking)
{
    // A fixed seed, so that a failure comes back with the same data.
    std::mt19937 rng(7);
    QByteArray data(4099, '\0');
    for (char &c : data)
        c = char(rng());
    for (qsizetype n = 0; n <= 70; ++n)
        ASSERT_EQ(Crc32Mpeg2(data.constData(), n), Crc32Mpeg2Bytewise(data.constData(), n)) << n;
    ASSERT_EQ(Crc32Mpeg2(data), Crc32Mpeg2Bytewise(data.constData(), data.size()));

    // Chunked updates give the CRC of the whole, whatever the cut points.
    for (qsizetype cut : {1, 3, 7, 8, 9, 1000, 4098}) {
        // Only the first piece starts from the initial value; the second goes on from what the
        // first returned.
        quint32 crc = Crc32Mpeg2Update(kCrc32Mpeg2Init, data.constData(), cut);
        crc = Crc32Mpeg2Update(crc, data.constData() + cut, data.size() - cut);
        EXPECT_EQ(crc, Crc32Mpeg2(data)) << cut;
    }
}

// Filler counting 1, 2, 3 and so on, wrapping after 255, so that a lost or shifted byte shows; it
// is no valid section.
QByteArray sectionOf(qsizetype n)
{
    QByteArray s(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        s[i] = char(i + 1);
    return s;
}

TEST(PacketizeSection, PacketsFollowTheTransportStreamRules)
{
    struct Case {
        qsizetype length;
        quint8 counter;
        int packets;
        quint8 nextCounter;
    };
    // A packet has 184 bytes after its header, and the first gives one of them to the pointer
    // field. For 1024 bytes, 183 go first and the other 841 need five more packets; the counter
    // then goes from 15 by 6 to 21, which is 5 modulo 16.
    const Case cases[] = {
        {0, 0, 1, 1},    // pointer field and stuffing only
        {183, 0, 1, 1},  // exactly fills the first packet
        {184, 0, 2, 2},  // the second packet carries 1 byte
        {367, 5, 2, 7},  // 183 + 184
        {368, 14, 3, 1}, // counter wraps after 15
        {1024, 15, 6, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        const QByteArray section = sectionOf(c.length);
        QByteArray out("x"); // packets are appended
        const quint8 next = PacketizeSection(out, section, 0x0010, c.counter);
        ASSERT_EQ(out.size(), 1 + c.packets * kTsPacketSize);
        EXPECT_EQ(SectionPacketCount(c.length), c.packets);
        EXPECT_EQ(next, c.nextCounter);

        QByteArray payload;
        for (int p = 0; p < c.packets; ++p) {
            const QByteArray packet = out.mid(1 + p * kTsPacketSize, kTsPacketSize);
            EXPECT_EQ(quint8(packet[0]), 0x47);
            // 0x40 marks the packet in which a section starts; the upper PID bits are zero for
            // 0x0010.
            EXPECT_EQ(quint8(packet[1]), p == 0 ? 0x40 : 0x00);
            EXPECT_EQ(quint8(packet[2]), 0x10);
            // The upper half says payload only, with no adaptation field: short sections are
            // filled up with 0xFF after the data instead.
            EXPECT_EQ(quint8(packet[3]), 0x10 | ((c.counter + p) & 0x0F));
            payload += packet.mid(p == 0 ? 5 : 4);
            if (p == 0) {
                EXPECT_EQ(packet[4], 0) << "pointer field";
            }
        }
        EXPECT_TRUE(sameBytes(payload.left(c.length), section));
        EXPECT_EQ(payload.mid(c.length), QByteArray(payload.size() - c.length, char(0xFF)));
    }
}

TEST(PacketizeSection, GoldenFirstPacketAndSecondWithCounterWrap)
{
    QByteArray out;
    EXPECT_EQ(PacketizeSection(out, sectionOf(184), 0x1ABC, 15), 1);
    // 5A is the start flag 0x40 with the PID's upper bits 0x1A, and 1F is payload only with
    // counter 15. In the second packet the flag is gone, the counter has wrapped to 0, and B8 is
    // the 184th and last section byte before the stuffing.
    EXPECT_TRUE(sameBytes(out.left(6), hexBytes("47 5A BC 1F 00 01")));
    EXPECT_TRUE(sameBytes(out.mid(188, 6), hexBytes("47 1A BC 10 B8 FF")));
}

TEST(PacketizeSection, SectionsInARowNeverRepeatACounter)
{
    QByteArray out;
    quint8 cc = 0;
    for (int i = 0; i < 5; ++i)
        cc = PacketizeSection(out, sectionOf(200), 0x0010, cc);
    // 200 bytes take two packets, 183 and 17, so five sections make ten.
    ASSERT_EQ(out.size(), 10 * kTsPacketSize);
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(quint8(out[p * kTsPacketSize + 3]) & 0x0F, p & 0x0F);
}

} // namespace
} // namespace orvik
