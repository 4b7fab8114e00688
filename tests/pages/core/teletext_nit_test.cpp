/*
 * Pins the teletext page's NIT data in two forms: the list file kept on disk and the datagram sent
 * out. The file test writes rows and texts, checks fixed byte offsets, then reads both back from
 * the same image. The descriptor test validates the private tag and data texts, puts an accepted
 * pair into a table, and follows it through section, packets and datagram to an independent dvbpsi
 * decode.
 */
#include "editors/core/dvbpsi_nit_decoder.h"
#include "pages/core/teletext_nit.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::MuxNitRow;

MuxNitRow teleNitRow(const char *tsId, std::initializer_list<const char *> items)
{
    MuxNitRow row{QString::fromLatin1(tsId), {}};
    for (const char *item : items)
        row.items << QString::fromLatin1(item);
    return row;
}

// Takes ints because a value such as 0xF0 in a braced list would be a narrowing error where char
// is signed; the cast happens for each byte instead.
QByteArray teleNitBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

TEST(TeletextNitTest, ListFileKeepsRowsAndFourTextsAtTheirOffsets)
{
    const std::vector<MuxNitRow> rows{teleNitRow("1", {"1", "474", "6.875", "64QAM"}),
                                      teleNitRow("22", {"1", "482.5", "6.9", "256QAM"})};
    const pages::TeletextNitTexts texts{QStringLiteral("4660"), QStringLiteral("Teletext net"), true,
                                        QStringLiteral("0A0B0C"), QStringLiteral("F0")};
    const auto image = pages::WriteTeletextNitListFile({rows, texts});
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), 4368);
    EXPECT_EQ(image->left(12), QByteArray(12, '\0'));
    // A row is its id and 'd', then its items, each closed by CR LF; the next 'd' ends the row.
    const QByteArray firstRow("1d1\r\n474\r\n6.875\r\n64QAM\r\nd");
    EXPECT_EQ(image->mid(13, firstRow.size()), firstRow);
    // The list text ends with a lower-case 'r', which no row text here contains. Byte 12 holds the
    // text's length including that mark: text from 13 to endMark is endMark - 12 bytes.
    const int endMark = int(image->indexOf('r', 13));
    EXPECT_EQ(uchar(image->at(12)), uchar(endMark - 12));
    // The text fields are 64 bytes wide: 4108 + 64 = 4172, and 4172 + 64 = 4236 is the flag byte.
    // The next fields start at 4237 and 4301.
    EXPECT_EQ(image->mid(4108, 5), QByteArray("4660\0", 5));
    EXPECT_EQ(image->mid(4172, 12), QByteArray("Teletext net"));
    EXPECT_EQ(image->at(4236), 1);
    EXPECT_EQ(image->mid(4237, 7), QByteArray("0A0B0C\0", 7));
    EXPECT_EQ(image->mid(4301, 3), QByteArray("F0\0", 3));

    EXPECT_EQ(pages::ReadTeletextNitTexts(*image), texts);
    EXPECT_EQ(pages::ReadMuxNitListFile(pages::TeletextNitVariant(), *image), rows);
    EXPECT_FALSE(pages::ReadTeletextNitTexts(image->left(200)));

    // A text of exactly 64 characters fills its field without a NUL; one more is refused, not cut.
    pages::TeletextNitTexts full = texts;
    full.privateData = QString(64, QLatin1Char('A'));
    const auto fullImage = pages::WriteTeletextNitListFile({rows, full});
    ASSERT_TRUE(fullImage);
    EXPECT_EQ(pages::ReadTeletextNitTexts(*fullImage)->privateData, full.privateData);
    // With no NUL after the 64 characters, a reader not bounded by the field width would run on
    // into the tag at 4301.
    EXPECT_EQ(pages::ReadTeletextNitTexts(*fullImage)->privateTag, full.privateTag);
    full.privateData += QLatin1Char('B');
    QString why;
    EXPECT_FALSE(pages::WriteTeletextNitListFile({rows, full}, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("description_data")));
}

TEST(TeletextNitTest, PrivateDescriptorTextsAreCheckedAndTheNitDecodes)
{
    struct Case {
        const char *tag;
        const char *data;
        bool ok;
    };
    // Hex of either case passes. Refused are half a byte, empty data, an empty tag, a tag above
    // one byte, a non-hex letter and a sign, which number parsers often accept.
    const Case cases[] = {
        {"F0", "0A0B0C", true}, {"f0", "0a", true},   {"F0", "0A0", false}, {"F0", "", false},
        {"", "00", false},      {"100", "00", false}, {"F0", "0G", false},  {"F0", "+1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tag) + "/" + c.data);
        QString why;
        const auto descriptor = pages::TeletextNitPrivate(QString::fromLatin1(c.tag), QString::fromLatin1(c.data), &why);
        EXPECT_EQ(descriptor.has_value(), c.ok);
        EXPECT_EQ(why.isEmpty(), c.ok);
    }

    pages::MuxNitTable table;
    table.networkId = 1;
    table.networkName = "DTV";
    table.entries.push_back(*pages::MuxNitEntryFromRow(teleNitRow("1", {"1", "474", "6.875", "64QAM"})));
    table.privateDescriptor = *pages::TeletextNitPrivate(QStringLiteral("F0"), QStringLiteral("0A0B0C"));
    const auto section = pages::BuildMuxNitSection(table, 1);
    ASSERT_TRUE(section);
    const QByteArray packets = pages::MuxNitPackets(*section);
    const auto datagram = pages::MuxNitDatagram(pages::TeletextNitVariant(), packets);
    ASSERT_TRUE(datagram);
    ASSERT_EQ(datagram->size(), 2048);
    EXPECT_EQ(datagram->left(3), teleNitBytes({0x47, 0x43, 0x04}));
    // Equality with a 188-byte slice also proves that the section fitted into a single transport
    // packet.
    EXPECT_EQ(datagram->mid(3, 188), packets);

    const auto decoded = DecodeNitWithDvbpsi(datagram->mid(3, 188), 1);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->descriptors.size(), 2);
    EXPECT_EQ(decoded->descriptors[1], std::make_pair(0xF0, teleNitBytes({0x0A, 0x0B, 0x0C})));
    ASSERT_EQ(decoded->streams.size(), 1);
    EXPECT_EQ(decoded->streams[0].tsId, 1);

    table.privateDescriptor.reset();
    const auto plain = pages::BuildMuxNitSection(table, 1);
    ASSERT_TRUE(plain);
    // 10 bytes up to the network descriptors, 5 for the name "DTV", 2 for the loop length, 6 + 13
    // for the stream with its cable descriptor, and 4 of CRC make 40.
    EXPECT_EQ(plain->size(), 40);
    const auto decodedPlain = DecodeNitWithDvbpsi(pages::MuxNitPackets(*plain), 1);
    ASSERT_TRUE(decodedPlain);
    EXPECT_EQ(decodedPlain->descriptors.size(), 1);
}

} // namespace
} // namespace orvik::test
