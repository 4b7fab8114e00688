/*
 * Turns typed rows into a DVB network information section, transport packets and a fixed-size
 * datagram, and checks that the same rows survive a list file. The section tests start from
 * muxNitTwoRows, cut the section into packets and pass these to the dvbpsi decoder, so a separate
 * parser judges the bytes as well as the literal comparisons. Numbers that are malformed or too
 * large throw ConversionError, while an incomplete row or a table that does not fit gives an empty
 * result.
 */
#include "editors/core/dvbpsi_nit_decoder.h"
#include "pages/core/mux_nit.h"
#include "toolbox/tables/conversion_error.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::MuxNitRow;

QByteArray muxNitBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// The items follow the order original network id, frequency, symbol rate, modulation; passing
// fewer makes an incomplete row.
MuxNitRow muxNitRow(const char *tsId, std::initializer_list<const char *> items)
{
    MuxNitRow row{QString::fromLatin1(tsId), {}};
    for (const char *item : items)
        row.items << QString::fromLatin1(item);
    return row;
}

QByteArray muxNitArray(const std::array<std::uint8_t, 4> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), 4);
}

// The two streams differ only in their ids: stream 1 has original network 7, stream 2 has 8. Both
// rows must stay complete, because the entry is dereferenced without a check.
pages::MuxNitTable muxNitTwoRows()
{
    pages::MuxNitTable table;
    table.networkId = 1;
    table.networkName = "DTV";
    for (const MuxNitRow &row : {muxNitRow("1", {"7", "474", "6.875", "64QAM"}), muxNitRow("2", {"8", "474", "6.875", "64QAM"})})
        table.entries.push_back(*pages::MuxNitEntryFromRow(row));
    return table;
}

TEST(MuxNitTest, DigitsAreTakenFromTheTextExactly)
{
    struct Case {
        const char *text;
        QByteArray frequency;
    };
    // A frequency is eight BCD digits, four before the point and four after, so 474 is stored as
    // 0474.0000. Further decimals are dropped, not rounded: 474.00019 ends in 0001.
    for (const Case &c : {Case{"474", muxNitBytes({0x04, 0x74, 0x00, 0x00})},
                          Case{"474.0001", muxNitBytes({0x04, 0x74, 0x00, 0x01})},
                          Case{"474.00019", muxNitBytes({0x04, 0x74, 0x00, 0x01})},
                          Case{"9999.9999", muxNitBytes({0x99, 0x99, 0x99, 0x99})}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(muxNitArray(pages::MuxNitFrequencyBcd(QString::fromLatin1(c.text))), c.frequency);
    }
    // A symbol rate has three digits before the point and four after, then a zero half byte: 6.875
    // is 006.8750 and gives 00 68 75 00.
    EXPECT_EQ(muxNitArray(pages::MuxNitSymbolRateBcd(QStringLiteral("6.875"))), muxNitBytes({0x00, 0x68, 0x75, 0x00}));
    EXPECT_EQ(muxNitArray(pages::MuxNitSymbolRateBcd(QStringLiteral("123.4567"))), muxNitBytes({0x12, 0x34, 0x56, 0x70}));
    EXPECT_THROW(pages::MuxNitFrequencyBcd(QStringLiteral("10000")), ConversionError);
    EXPECT_THROW(pages::MuxNitSymbolRateBcd(QStringLiteral("1000")), ConversionError);
    EXPECT_THROW(pages::MuxNitFrequencyBcd(QStringLiteral("-1")), ConversionError);
    EXPECT_THROW(pages::MuxNitFrequencyBcd(QStringLiteral("4x")), ConversionError);

    EXPECT_EQ(pages::MuxNitModulation(QStringLiteral("16QAM")), 1);
    EXPECT_EQ(pages::MuxNitModulation(QStringLiteral("128QAM")), 4);
    EXPECT_EQ(pages::MuxNitModulation(QStringLiteral("256QAM")), 5);
    // An unknown mode gives an empty result, not an exception, and a row without a mode likewise
    // gives no entry.
    EXPECT_FALSE(pages::MuxNitModulation(QStringLiteral("QPSK")));
    EXPECT_FALSE(pages::MuxNitModulation(QStringLiteral("8VSB")));
    EXPECT_FALSE(pages::MuxNitEntryFromRow(muxNitRow("1", {"1", "474", "6.875"}))); // no mode
    EXPECT_THROW(pages::MuxNitEntryFromRow(muxNitRow("70000", {"1", "474", "6.875", "64QAM"})), ConversionError);
}

TEST(MuxNitTest, SectionDecodesWithEachRowsOriginalNetwork)
{
    const auto section = pages::BuildMuxNitSection(muxNitTwoRows(), 1);
    ASSERT_TRUE(section);
    // The sum is 3 header bytes, 5 fixed bytes, 2 + 5 for the name descriptor and its loop length,
    // 2 for the stream loop length, 2 x 19 for the streams and 4 for the CRC. The length field
    // does not count the first three bytes, so it holds 56, or 0x38.
    ASSERT_EQ(section->size(), 59);
    EXPECT_EQ(section->mid(1, 2), muxNitBytes({0xF0, 0x38}));
    EXPECT_EQ(uchar(section->at(5)), 0xC3);
    const QByteArray packets = pages::MuxNitPackets(*section);
    ASSERT_EQ(packets.size(), 188);
    // PID 0x0010 with the payload start bit and counter 0, then a pointer byte of 0 because the
    // section follows at once.
    EXPECT_EQ(packets.left(5), muxNitBytes({0x47, 0x40, 0x10, 0x10, 0x00}));

    const auto decoded = DecodeNitWithDvbpsi(packets, 1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->version, 1);
    EXPECT_TRUE(decoded->currentNext);
    ASSERT_EQ(decoded->descriptors.size(), 1);
    EXPECT_EQ(decoded->descriptors[0], std::make_pair(0x40, QByteArray("DTV")));
    ASSERT_EQ(decoded->streams.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(decoded->streams[i].tsId, i + 1);
        EXPECT_EQ(decoded->streams[i].originalNetworkId, 7 + i);
        ASSERT_EQ(decoded->streams[i].descriptors.size(), 1);
        EXPECT_EQ(decoded->streams[i].descriptors[0],
                  std::make_pair(0x44, muxNitBytes({0x04, 0x74, 0x00, 0x00, 0xFF, 0xF1, 0x03, 0x00, 0x68, 0x75, 0x00})));
    }

    // The private descriptor follows the name.
    pages::MuxNitTable withPrivate = muxNitTwoRows();
    withPrivate.privateDescriptor = pages::MuxNitTable::Private{0xF0, muxNitBytes({0x0A, 0x0B, 0x0C})};
    const auto longer = pages::BuildMuxNitSection(withPrivate, 31);
    ASSERT_TRUE(longer);
    // The descriptor loop is now 10 bytes, 5 for the name and 5 for the private descriptor, which
    // therefore starts at 10 + 5 = 15. Version 31 is the most its 5-bit field holds.
    EXPECT_EQ(longer->mid(8, 2), muxNitBytes({0xF0, 10}));
    EXPECT_EQ(longer->mid(15, 5), muxNitBytes({0xF0, 0x03, 0x0A, 0x0B, 0x0C}));
    const auto decodedPrivate = DecodeNitWithDvbpsi(pages::MuxNitPackets(*longer), 1);
    ASSERT_TRUE(decodedPrivate);
    EXPECT_EQ(decodedPrivate->version, 31);
    EXPECT_EQ(decodedPrivate->descriptors.size(), 2);
}

TEST(MuxNitTest, PacketsSpanSeveralPacketsAndTheDatagramCarriesFiveAtMost)
{
    pages::MuxNitTable table = muxNitTwoRows();
    table.entries.resize(40, table.entries[0]); // 4 + 3 + 2 + 760 + ... bytes: 5 packets
    const auto section = pages::BuildMuxNitSection(table, 2);
    ASSERT_TRUE(section);
    const QByteArray packets = pages::MuxNitPackets(*section);
    // The section is 21 + 40 x 19 = 781 bytes. With the pointer byte that is 782, more than the
    // 736 that four packets carry.
    ASSERT_EQ(packets.size(), 5 * 188);
    EXPECT_EQ(packets.mid(188, 4), muxNitBytes({0x47, 0x00, 0x10, 0x11}));
    EXPECT_EQ(packets.mid(4 * 188, 4), muxNitBytes({0x47, 0x00, 0x10, 0x14}));
    QByteArray payload;
    for (int k = 0; k < 5; ++k)
        payload += packets.mid(188 * k + 4, 184);
    EXPECT_EQ(payload.left(section->size() + 1), QByteArray(1, '\0') + *section);
    EXPECT_EQ(payload.mid(section->size() + 1), QByteArray(payload.size() - section->size() - 1, char(0xFF)));
    EXPECT_TRUE(DecodeNitWithDvbpsi(packets, 1));

    const auto datagram = pages::MuxNitDatagram(pages::Mux2NitVariant(), packets);
    ASSERT_TRUE(datagram);
    // The packets end at 2 + 940 = 942, 0xFF fills up to 2 + 1024 = 1026, and the rest is zero.
    ASSERT_EQ(datagram->size(), 2048);
    EXPECT_EQ(datagram->left(2), muxNitBytes({0x47, 0x04}));
    EXPECT_EQ(datagram->mid(2, 940), packets);
    EXPECT_EQ(datagram->mid(942, 84), QByteArray(84, char(0xFF)));
    EXPECT_EQ(datagram->mid(1026), QByteArray(2048 - 1026, '\0'));

    // 21 + 49 x 19 = 952 bytes still make a valid section but exceed the 920 of five packets, so
    // the datagram refuses. With 60 entries the section would be 1161 bytes, past the limit of
    // 1024, and is not built.
    table.entries.resize(49, table.entries[0]); // a sixth packet
    const auto six = pages::BuildMuxNitSection(table, 2);
    ASSERT_TRUE(six);
    EXPECT_FALSE(pages::MuxNitDatagram(pages::Mux2NitVariant(), pages::MuxNitPackets(*six)));
    table.entries.resize(60, table.entries[0]); // past what a section holds
    EXPECT_FALSE(pages::BuildMuxNitSection(table, 2));
}

TEST(MuxNitTest, ListFileRoundTripsWhateverTheFirstTsId)
{
    const pages::MuxNitVariant variant = pages::Mux2NitVariant();
    const std::vector<MuxNitRow> rows{muxNitRow("1234", {"1", "474", "6.875", "64QAM"}), muxNitRow("2", {"1", "482.5", "6.9", "256QAM"}),
                                      muxNitRow("3", {"1", "490", "6.875"})};
    const QByteArray head("ABCDEFGHIJK");
    const auto image = pages::WriteMuxNitListFile(variant, rows, head);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 4107);
    EXPECT_EQ(image->left(11), head);
    // A row is its stream id, a 'd', the items each closed by CR LF, and another 'd'. The text
    // starts at 12, after the 11 head bytes and one length byte.
    const QByteArray firstRow("1234d1\r\n474\r\n6.875\r\n64QAM\r\nd");
    EXPECT_EQ(image->mid(12, firstRow.size()), firstRow);
    const auto back = pages::ReadMuxNitListFile(variant, *image);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rows);
    EXPECT_EQ(pages::WriteMuxNitListFile(variant, *back, head), image);
    // The search starts at 12 to pass over the length byte, which could itself equal 'r'. That
    // byte keeps the low 8 bits of the distance to the mark, so it cannot express a text longer
    // than 255 bytes.
    const int endMark = int(image->indexOf('r', 12));
    EXPECT_EQ(uchar(image->at(11)), uchar((endMark - 11) & 0xFF));

    // Another length, garbled rows, no end mark: refused.
    EXPECT_FALSE(pages::ReadMuxNitListFile(variant, image->left(200)));
    QByteArray garbled = *image;
    garbled[12 + 6] = 'x'; // the CR LF after the first sub-item
    EXPECT_FALSE(pages::ReadMuxNitListFile(variant, garbled));
    EXPECT_FALSE(pages::ReadMuxNitListFile(variant, QByteArray(4107, '\0')));
    QByteArray unended = *image;
    unended[endMark] = '\0';
    EXPECT_FALSE(pages::ReadMuxNitListFile(variant, unended));
    // An empty list is a file too.
    EXPECT_EQ(pages::ReadMuxNitListFile(variant, *pages::WriteMuxNitListFile(variant, {})), std::vector<MuxNitRow>{});

    // Rows past what the file holds are refused.
    EXPECT_FALSE(pages::WriteMuxNitListFile(variant, std::vector<MuxNitRow>(200, rows[0])));
}

} // namespace
} // namespace orvik::test
