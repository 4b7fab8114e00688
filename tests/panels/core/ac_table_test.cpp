/*
 * Tests the conversions of a table of rows, each with a caption, a name and hex data, between its
 * file forms and its device form. Files are written in the current form but are also read in an
 * older fixed-size form, and a refused file yields a message and no rows. For the device the rows
 * become a byte stream, which is cut into numbered datagrams; the stream parser is tested on bytes
 * written out by hand.
 */
#include "panels/core/ac_table.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// The data differ in length and letter case; the file keeps the text as typed, while the device
// stream holds the bytes it stands for.
const QList<AcTableRow> kAcTestRows = {
    {QStringLiteral("0"), QStringLiteral("Gold"), QStringLiteral("A1B2")},
    {QStringLiteral("1"), QStringLiteral("Silver"), QStringLiteral("c3d4e5")},
};

// Lays out the older form: the kind as four little-endian bytes, the text from offset 4, and zeros
// up to the fixed size.
QByteArray AcLegacyFile(quint32 kind, const QByteArray &text)
{
    QByteArray file(kAcTableLegacySize, '\0');
    qToLittleEndian(kind, file.data());
    file.replace(4, text.size(), text);
    return file;
}

TEST(AcTableFile, SaveThenOpenGivesTheSameRowsAndTheDocumentedSize)
{
    const QByteArray file = EncodeAcTableFile(kAcTestRows);
    // 37 bytes of marker and 4 of row count; each row then adds two four-byte lengths and its two
    // texts. For the test rows that is 41 + (8 + 1 + 12) + (8 + 1 + 16) = 87 bytes.
    qsizetype expected = 41;
    for (const AcTableRow &row : kAcTestRows)
        expected += 8 + row.caption.size() + row.subItemsText().size();
    EXPECT_EQ(file.size(), expected);
    EXPECT_EQ(file.left(37), QByteArray(kAcTableFileMarker, 37));
    const AcTableFileRead read = DecodeAcTableFile(file);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.rows, kAcTestRows);
}

// A byte the code page does not decode is kept as its stand-in; the row still splits at its line
// breaks, opens as the row it was, and saves back to the bytes it came from.
TEST(AcTableFile, RowWithAnUndecodableByteOpensAsTheSameRow)
{
    struct Case {
        QByteArray subItems; // file bytes of the sub-items text
        const char16_t *acIndex;
        const char *data;
    };
    const Case cases[] = {
        {QByteArray("Gold\x80\r\nA1B2\r\n"), u"Gold\xDC80", "A1B2"},
        {QByteArray("\xFF\r\n0102\r\n"), u"\xDCFF", "0102"},
        {QByteArray("Gem\rC3\n"), u"Gem", "C3"},
        {QByteArray("Gem\x80"), u"Gem\xDC80", ""},
    };
    for (const Case &c : cases) {
        QByteArray file(kAcTableFileMarker, kAcTableMarkerSize);
        // Row count 1, caption length 1, then the caption. The literal is split so that the digit
        // 7 does not become part of the hex escape before it.
        file += QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00" "7", 9);
        QByteArray length(4, '\0');
        qToLittleEndian(quint32(c.subItems.size()), length.data());
        file += length + c.subItems;
        const AcTableFileRead read = DecodeAcTableFile(file);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        ASSERT_EQ(read.rows.size(), 1);
        const AcTableRow expected{QStringLiteral("7"), QString::fromUtf16(c.acIndex), QLatin1String(c.data)};
        EXPECT_EQ(read.rows[0], expected) << c.subItems.toHex().constData();
        // Saving ends both lines with CR LF, so only a text that had them can come back byte for
        // byte.
        if (c.subItems.endsWith("\r\n")) {
            EXPECT_EQ(EncodeAcTableFile(read.rows), file) << c.subItems.toHex().constData();
        }
    }
}

TEST(AcTableFile, LegacyRecordOpens)
{
    // In this text a "d" closes each caption and each pair of sub-items, and an "r" in place of
    // the next record ends the table, so the row named Lost is not read.
    const AcTableFileRead read =
        DecodeAcTableFile(AcLegacyFile(6, "x0dGem\r\nA1B2\r\nd1dSilver\r\nC3\r\ndr2dLost\r\n00\r\nd"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.rows.size(), 2);
    EXPECT_EQ(read.rows[0], (AcTableRow{QStringLiteral("0"), QStringLiteral("Gem"), QStringLiteral("A1B2")}));
    EXPECT_EQ(read.rows[1], (AcTableRow{QStringLiteral("1"), QStringLiteral("Silver"), QStringLiteral("C3")}));
}

TEST(AcTableFile, BadFilesAreRefusedWithTheirMessageAndNoRows)
{
    QByteArray truncated = EncodeAcTableFile(kAcTestRows);
    // The last row's length now reaches three bytes past the end.
    truncated.chop(3);
    QByteArray hugeCount = EncodeAcTableFile({});
    // Offset 37 holds the row count, and nothing follows it in an empty table.
    qToLittleEndian(quint32(0x7FFFFFFF), hugeCount.data() + 37);
    QByteArray hugeLength = EncodeAcTableFile(kAcTestRows);
    // Offset 41 holds the first caption's length. A value this close to 2^32 would wrap if added
    // to an offset in 32 bits, so it has to be caught before it is used.
    qToLittleEndian(quint32(0xFFFFFFF0), hugeLength.data() + 41);
    const struct {
        const char *what;
        QByteArray file;
        const char *error;
    } cases[] = {
        {"empty", QByteArray(), "File Error"},
        {"short legacy", QByteArray(100, 'x'), "File Error"},
        {"legacy kind 5", AcLegacyFile(5, "x0dA\r\nBB\r\ndr"), "File Type Error"},
        {"legacy first caption of two characters", AcLegacyFile(6, "x10dA\r\nBB\r\ndr"), "File Type Error"},
        {"legacy empty text", AcLegacyFile(6, ""), "File Type Error"},
        {"current form cut short", truncated, "File Error"},
        {"count past the end", hugeCount, "File Error"},
        {"length past the end", hugeLength, "File Error"},
    };
    for (const auto &c : cases) {
        const AcTableFileRead read = DecodeAcTableFile(c.file);
        EXPECT_EQ(read.error.toStdString(), c.error) << c.what;
        // Rows read before the error must not be returned either, as with the cut file, whose
        // first row is whole.
        EXPECT_TRUE(read.rows.isEmpty()) << c.what;
    }
}

TEST(AcTableStream, ParseTakesEntriesUntilAZeroByteAndOnlyTheBytesGiven)
{
    // Entry 5 has data length 0; the 0 byte after the second entry ends the table.
    QList<AcTableEntry> entries = ParseAcTableStream(QByteArray::fromHex("0102414202aabb050143000001"));
    // An entry is a number, a name length, the name, a data length and the data: 01, 02 "AB", 02
    // aa bb, then 05, 01 "C", 00. The 01 after the closing zero is ignored.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (AcTableEntry{1, "AB", QByteArray::fromHex("aabb")}));
    EXPECT_EQ(entries[1], (AcTableEntry{5, "C", QByteArray()}));
    // A second entry that runs past the received bytes is left out.
    entries = ParseAcTableStream(QByteArray::fromHex("0102414202aabb0705"));
    // The second entry announces a name of five bytes, but none follow.
    ASSERT_EQ(entries.size(), 1);
    // Nothing received: one empty entry.
    entries = ParseAcTableStream({});
    // One returned entry is therefore no proof that any byte was received.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0], AcTableEntry{});
}

TEST(AcTableStream, BuildWritesEachRowAndRefusesWhatDoesNotFit)
{
    QList<AcTableRow> rows = kAcTestRows;
    // Three hex digits give one byte: AB is sent and the unpaired C is dropped.
    rows.append(AcTableRow{QStringLiteral("7"), QStringLiteral("Odd"), QStringLiteral("ABC")});
    AcTableStreamBuild built = BuildAcTableStream(rows, 8048);
    ASSERT_TRUE(built.ok()) << built.error.toStdString();
    EXPECT_EQ(built.stream.toHex(), QByteArray("0004476f6c6402a1b2" "010653696c76657203c3d4e5" "07034f646401ab"));
    EXPECT_EQ(built.names, (QList<QByteArray>{"Gold", "Silver", "Odd"}));

    // Each row breaks one limit by the least step where it is a size: 512 hex digits are 256
    // bytes, one more than a length byte can hold. In the last case the first row takes 9 of the
    // 10 bytes and the second needs 14.
    const struct {
        const char *what;
        AcTableRow row;
        int maxSize;
    } refused[] = {
        {"caption no number", {QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("00")}, 8048},
        {"caption past a byte", {QStringLiteral("256"), QStringLiteral("A"), QStringLiteral("00")}, 8048},
        {"data not hex", {QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("0G")}, 8048},
        {"data past 255 bytes", {QStringLiteral("1"), QStringLiteral("A"), QString(512, u'0')}, 8048},
        {"name past 255 bytes", {QStringLiteral("1"), QString(256, u'n'), QStringLiteral("00")}, 8048},
        {"stream past the buffer", {QStringLiteral("1"), QStringLiteral("A"), QString(20, u'0')}, 10},
    };
    for (const auto &c : refused) {
        // A valid row goes first, so the empty stream also shows that bytes already built are
        // thrown away.
        built = BuildAcTableStream({kAcTestRows[0], c.row}, c.maxSize);
        EXPECT_FALSE(built.ok()) << c.what;
        EXPECT_TRUE(built.stream.isEmpty()) << c.what;
    }
}

TEST(AcTableStream, SetDatagramsAreNumberedChunks)
{
    const std::array<std::uint8_t, 5> header{0x47, 0x91, 0x1F, 1, 2};
    // The number of datagrams is size / 1000 + 1, so a stream of exactly 1000 bytes is followed by
    // an empty chunk, and an empty stream still sends one datagram.
    const struct {
        int streamSize;
        std::vector<int> chunkSizes;
    } cases[] = {{2500, {1000, 1000, 500}}, {1000, {1000, 0}}, {0, {0}}, {87, {87}}};
    for (const auto &c : cases) {
        QByteArray stream(c.streamSize, '\0');
        // The pattern repeats every 256 bytes, which does not divide 1000, so swapped chunks would
        // not compare equal.
        for (int i = 0; i < c.streamSize; ++i)
            stream[i] = char(i * 7);
        const QList<QByteArray> datagrams = AcTableSetDatagrams(header, stream);
        ASSERT_EQ(datagrams.size(), qsizetype(c.chunkSizes.size())) << c.streamSize;
        QByteArray joined;
        for (qsizetype k = 0; k < datagrams.size(); ++k) {
            const QByteArray &d = datagrams[k];
            // Five header bytes, a zero, the chunk's index from 0 and the number of datagrams; the
            // data starts at offset 8.
            EXPECT_EQ(d.left(8), QByteArray::fromHex("47911f0102") + char(0) + char(k) + char(datagrams.size()));
            EXPECT_EQ(d.size() - 8, c.chunkSizes[std::size_t(k)]);
            joined += d.mid(8);
        }
        EXPECT_EQ(joined, stream);
    }
}

} // namespace
} // namespace orvik
