/*
 * Checks how one program is switched on in the encoder's on/off table and how a program record is
 * packed for sending. SetPrgOnOff reads the whole table from the device, changes one byte and
 * writes the table back, so a bad read must stop it before the write. FakeDevice supplies replies
 * by request prefix and keeps the requests for inspection.
 */
#include "pages/core/en_mul_link.h"

#include "support/fake_device.h"
#include "toolbox/psi/prg_tlv.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::EncOnOffTable;

// The announced length is a separate argument, written low byte first, so a test can make it
// disagree with the table that follows.
QByteArray linkOnOffReply(int length, const QByteArray &table)
{
    QByteArray out("\x47\x48\x01\x02\x00\x00\x00", 7);
    out.append(char(length & 0xFF)).append(char(length >> 8));
    return out + table;
}

TEST(EnMulLinkTest, OnOffBytesFollowChannelAndProgram)
{
    struct Case {
        int channelIndex;
        int program;
        int byte;
    };
    // The byte is channel * 128 + program: 2 * 128 + 5 = 261, and 4 * 128 + 127 = 639, the last of
    // 640. That last one lies past the announced 600, yet it must still be written.
    for (const Case &c : {Case{2, 5, 261}, Case{4, 127, 639}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.byte);
        FakeDevice device;
        device.reply(QByteArray("\x47\x48\x01\x02", 4), linkOnOffReply(600, QByteArray(640, '\0')));
        device.reply(QByteArray("\x47\x48\x02\x02", 4), QByteArray("\x47\x48\x02", 3));
        ASSERT_TRUE(pages::SetPrgOnOff(device.ip(), device.port(), c.channelIndex, c.program, true));
        const QByteArray written = device.lastRequest();
        // The 9 header bytes plus the full 640-byte table, whatever length was announced.
        ASSERT_EQ(written.size(), 649);
        EXPECT_EQ(written.left(9), QByteArray("\x47\x48\x02\x02\x00\x01\x00\x58\x02", 9)); // length 600 echoed
        EXPECT_EQ(written.mid(9).indexOf(char(1)), c.byte);
        EXPECT_EQ(written.mid(9).count(char(1)), 1);
    }
}

TEST(EnMulLinkTest, AnInvalidOnOffReadWritesNothing)
{
    // Three bad replies: a length above the table's 640, a length of 640 with 20 bytes behind it,
    // and a reply that ends inside the header.
    for (const QByteArray &reply : {linkOnOffReply(641, QByteArray(641, '\0')), linkOnOffReply(640, QByteArray(20, '\0')),
                                    QByteArray("\x47\x48\x01", 3)}) {
        FakeDevice device;
        device.reply(QByteArray("\x47\x48\x01\x02", 4), reply);
        EXPECT_FALSE(pages::SetPrgOnOff(device.ip(), device.port(), 0, 1, true));
        // The one request is the read itself, so no write followed.
        EXPECT_EQ(device.requestCount(), 1u);
    }
    // With no reply set up the read fails as well, and it is not repeated.
    FakeDevice silent;
    EXPECT_FALSE(pages::SetPrgOnOff(silent.ip(), silent.port(), 0, 1, true));
    EXPECT_EQ(silent.requestCount(), 1u);
}

TEST(EnMulLinkTest, ProgramRecordsOfSeveralLengths)
{
    for (int streams : {0, 1, 5}) {
        SCOPED_TRACE(streams);
        TPrgInfo record;
        record.channel = 3;
        record.index = 6;
        record.programNumber = 0x101;
        record.pmtPid = 0x100;
        record.pcrPid = 0x200;
        record.esCount = quint8(streams);
        for (int s = 0; s < streams; ++s) {
            record.esTypes[std::size_t(s)] = 2;
            record.esPids[std::size_t(s)] = quint16(0x300 + s);
        }
        // The name grows with the stream count, to 4, 8 and 24 bytes, so both variable parts of
        // the record change its length.
        record.setName(QByteArray("Name").repeated(streams + 1));
        QByteArray block;
        WritePrgTlv(record, block);
        const auto datagram = pages::EncPrgRecordDatagram(record);
        ASSERT_TRUE(datagram.has_value());
        // Eight bytes stand before the record and four 0xFF bytes after it.
        ASSERT_EQ(datagram->size(), block.size() + 12);
        // This length is high byte first, unlike the one in the on/off table. It covers the record
        // and the two bytes just before it, but not the closing four.
        const int announced = (quint8(datagram->at(4)) << 8) | quint8(datagram->at(5));
        EXPECT_EQ(announced, block.size() + 2);
        EXPECT_EQ(datagram->left(4), QByteArray("\x47\x48\x07\x03", 4));
        EXPECT_EQ(datagram->mid(6, 2), QByteArray("\x00\x07", 2));
        EXPECT_EQ(datagram->mid(8, block.size()), block);
        EXPECT_EQ(datagram->right(4), QByteArray(4, '\xFF'));
    }
}

} // namespace
} // namespace orvik::test
