/*
 * Checks the scrambler's link status and its AC table, from single entries up to a full exchange
 * with a FakeDevice. Rows are packed into a stream of entries, ScramblerAcTablePages cuts the
 * stream into write pages, and a read joins the data of the reply pages before it decodes entries.
 * Entries run on across page borders, so a lost page spoils the whole table and the read then
 * returns none of it. The entry numbers and a closing 0 byte tell the decoder where the table
 * stops, which is why the limits near 255 get tests of their own.
 */
#include "pages/core/scrambler_link.h"

#include "support/fake_device.h"

#include <gtest/gtest.h>

namespace orvik::pages {
namespace {

using test::FakeDevice;

TEST(ScramblerLink, InputRateAndItsText)
{
    struct Case { std::uint16_t count; std::uint32_t kbits; const char *text; };
    // The conversion is not one factor with one rounding: 65535 giving 93998 means about 1.4343
    // per count, which would turn 1000 into 1434, not 1433. Keep the exact integer results when
    // changing it. The text drops trailing zeros but keeps a leading one, as in 0.716.
    for (const Case c : {Case{1000, 1433, "ASI IN (1.433 Mbps)"}, Case{500, 716, "ASI IN (0.716 Mbps)"},
                         Case{65535, 93998, "ASI IN (93.998 Mbps)"}, Case{0, 0, "ASI IN (0 Mbps)"}}) {
        EXPECT_EQ(ScramblerInputKbits(c.count), c.kbits) << c.count;
        EXPECT_EQ(ScramblerInputRateText(c.kbits), QLatin1String(c.text)) << c.count;
    }
    EXPECT_EQ(ScramblerInputRateText(50000), QLatin1String("ASI IN (50 Mbps)"));
}

TEST(ScramblerLink, EachChannelHasItsOwnFaultBits)
{
    struct Case { std::uint8_t flags; int channel; bool emmg; bool ecmg; };
    // The bit pairs do not follow the channel order: channel 0 uses 0x04 and 0x08, while 0x02
    // belongs to channel 1. Channels 2 and 3 come after them, with 0x30 and 0x40. In a pair the
    // lower bit is emmg and the higher ecmg.
    for (const Case c : {Case{0x02, 1, false, true}, Case{0x04, 0, true, false}, Case{0x08, 0, false, true},
                         Case{0x30, 2, true, true}, Case{0x40, 3, true, false}, Case{0x0F, 3, false, false}}) {
        const ScramblerLinkFaults f = ScramblerChannelLinkFaults(c.flags, c.channel);
        EXPECT_EQ(f.emmg, c.emmg) << int(c.flags) << " ch " << c.channel;
        EXPECT_EQ(f.ecmg, c.ecmg) << int(c.flags) << " ch " << c.channel;
    }
}

TEST(ScramblerLink, StatusExchange)
{
    FakeDevice device;
    // The count comes high byte first, 03 E8 for 1000, unlike the ports in the configuration
    // block; the fault flags follow in one byte.
    device.reply(QByteArray("\x47\x40\x07", 3), QByteArray("\x47\x40\x07\x03\xE8\x02", 6));
    const auto status = ReadScramblerLinkStatus(device.ip(), device.port());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->count, 1000);
    EXPECT_EQ(status->faults, 0x02);
    device.clearScript();
    EXPECT_FALSE(ReadScramblerLinkStatus(device.ip(), device.port()));
}

// An entry is its number, the length of the index, the index, the length of the data and the data.
// Each length is a single byte, so neither part can exceed 255 bytes.
QByteArray scrAcEntry(int number, const QByteArray &index, const QByteArray &data)
{
    return QByteArray(1, char(number)) + char(index.size()) + index + char(data.size()) + data;
}

TEST(ScramblerAcTable, EntriesStopAtAGapInTheNumbersOrAnEmptyIndex)
{
    // Number 3 after 1 is a gap, so C is left out, while B counts although it has no data.
    const QByteArray gap = scrAcEntry(0, "A", "\x01") + scrAcEntry(1, "B", "") + scrAcEntry(3, "C", "\x03");
    QList<AcTableEntry> entries = DecodeScramblerAcEntries(gap);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[1].name, QByteArray("B"));

    // The first entry is taken whatever its number; 0xFF fill ends the list.
    entries = DecodeScramblerAcEntries(scrAcEntry(7, "X", "\xAA\xBB") + QByteArray(20, char(0xFF)));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].data, QByteArray("\xAA\xBB"));
    EXPECT_EQ(DecodeScramblerAcEntries(scrAcEntry(0, "A", "") + scrAcEntry(1, "", "")).size(), 1);
    // An entry cut by the end of the data is not taken.
    EXPECT_EQ(DecodeScramblerAcEntries(scrAcEntry(0, "A", "") + scrAcEntry(1, "LONG", "\x01").left(5)).size(), 1);
}

TEST(ScramblerAcTable, ReadJoinsPagesAndFailsWholeOnAMissingOne)
{
    FakeDevice device;
    const QByteArray request("\x47\x40\x05", 3);
    QByteArray table;
    // 120 entries of 14 bytes make 1680. Entry 71 starts at 994 and so crosses the border at 1000,
    // which decodes only if the pages are joined first.
    for (int k = 0; k < 120; ++k)
        table += scrAcEntry(k, "INDEX", QByteArray(6, char(k)));
    ASSERT_GT(table.size(), 1000);
    const QByteArray head("\x47\x40\x05\x00\x00\x02", 6);
    device.replyMany(request, {head + table.left(1000), head + table.mid(1000)});
    ScramblerAcTableRead read = ReadScramblerAcTable(device.ip(), device.port());
    EXPECT_EQ(read.result, ScramblerAcReadResult::Read);
    EXPECT_EQ(read.entries.size(), 120);

    device.clearScript();
    // The head announces two pages and one arrives. Its first 71 entries are complete, yet none is
    // returned.
    device.replyMany(request, {head + table.left(1000)});
    read = ReadScramblerAcTable(device.ip(), device.port());
    EXPECT_EQ(read.result, ScramblerAcReadResult::MissingPage);
    EXPECT_TRUE(read.entries.isEmpty());

    device.clearScript();
    device.reply(request, QByteArray("\x47\x40\x05\x00\x00\x01", 6));
    EXPECT_EQ(ReadScramblerAcTable(device.ip(), device.port()).result, ScramblerAcReadResult::Empty);
    device.clearScript();
    EXPECT_EQ(ReadScramblerAcTable(device.ip(), device.port()).result, ScramblerAcReadResult::NoReply);
}

TEST(ScramblerAcTable, PagesOfSeveralSizes)
{
    struct Case { int packed; int pages; };
    // The closing 0 byte needs room too: 1000 bytes of entries take a second page, and 7999 just
    // fill eight. An empty table is one page of fill without that byte.
    for (const Case c : {Case{0, 1}, Case{1000, 2}, Case{1500, 2}, Case{7999, 8}}) {
        const QByteArray packed(c.packed, '\x11');
        const QList<QByteArray> pages = ScramblerAcTablePages(packed);
        ASSERT_EQ(pages.size(), c.pages) << c.packed;
        QByteArray data;
        for (int k = 0; k < pages.size(); ++k) {
            ASSERT_EQ(pages[k].size(), 1006);
            EXPECT_EQ(pages[k].left(6), QByteArray("\x47\x40\x06\x00", 4) + char(k) + char(c.pages));
            data += pages[k].mid(6);
        }
        // A 0 byte follows the last entry, then the fill.
        const QByteArray end = c.packed > 0 ? QByteArray(1, '\0') : QByteArray();
        EXPECT_EQ(data, packed + end + QByteArray(1000 * c.pages - c.packed - end.size(), char(0xFF))) << c.packed;
    }
}

// Written after entry 254 without the 0 byte, the fill would read back as an entry 255 with a
// 255-byte name; the pages end the table with the 0 byte, so the device's copy reads back whole.
TEST(ScramblerAcTable, PagesEndTheTableWithAZeroByte)
{
    const AcTableStreamBuild packed = PackScramblerAcTable(
        {{QStringLiteral("253"), QStringLiteral("A"), QStringLiteral("01")},
         {QStringLiteral("254"), QStringLiteral("B"), QStringLiteral("0203")}});
    ASSERT_TRUE(packed.ok()) << packed.error.toStdString();
    const QByteArray entries = scrAcEntry(253, "A", "\x01") + scrAcEntry(254, "B", "\x02\x03");
    const QList<QByteArray> pages = ScramblerAcTablePages(packed.stream);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QByteArray("\x47\x40\x06\x00\x00\x01", 6) + entries + QByteArray(1, '\0')
                            + QByteArray(1000 - entries.size() - 1, char(0xFF)));

    // In a decoded entry, index is the number and name is the text; in a row the caption holds the
    // number and index the text.
    const QList<AcTableEntry> back = DecodeScramblerAcEntries(pages[0].mid(6));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.last().index, 254);
    EXPECT_EQ(back.last().data, QByteArray("\x02\x03"));
}

AcTableRow scrAcRow(const char *caption, const QString &index, const QString &data)
{
    return {QLatin1String(caption), index, data};
}

TEST(ScramblerAcTable, PackingRefusesWhatDoesNotFit)
{
    const AcTableStreamBuild ok = PackScramblerAcTable({scrAcRow("0", QStringLiteral("A"), QStringLiteral("0102")),
                                                         scrAcRow("1", QStringLiteral("B"), QStringLiteral("0"))});
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.stream, scrAcEntry(0, "A", "\x01\x02") + scrAcEntry(1, "B", "")); // no stray zero byte

    // 512 hex digits are 256 bytes, one more than a length byte can state, and the 256-character
    // index fails in the same way.
    EXPECT_FALSE(PackScramblerAcTable({scrAcRow("0", QStringLiteral("A"), QString(512, QLatin1Char('1')))}).ok());
    EXPECT_FALSE(PackScramblerAcTable({scrAcRow("0", QString(256, QLatin1Char('i')), QStringLiteral("01"))}).ok());
    QList<AcTableRow> big;
    // 40 x 204 = 8160 bytes are too many, and 39 x 204 = 7956 fit, so the limit lies between them.
    for (int k = 0; k < 40; ++k)
        big.append({QString::number(k), QStringLiteral("I"), QString(400, QLatin1Char('2'))}); // 40 x 204 bytes
    EXPECT_FALSE(PackScramblerAcTable(big).ok());
    big.removeLast();
    EXPECT_TRUE(PackScramblerAcTable(big).ok());
}

// The pages of a table as the device answers a read: its own pages with the read command.
std::vector<QByteArray> scrAcReplyPages(const QList<AcTableRow> &rows)
{
    const AcTableStreamBuild packed = PackScramblerAcTable(rows);
    EXPECT_TRUE(packed.ok()) << packed.error.toStdString();
    std::vector<QByteArray> pages;
    for (QByteArray page : ScramblerAcTablePages(packed.stream)) {
        page[2] = char(0x05);
        pages.push_back(page);
    }
    return pages;
}

// A table read back is the table written: entry 255 ends it (the 0 byte after it is no entry 0),
// and a Set of the rows read sends the same pages again.
TEST(ScramblerAcTable, TablesUpToEntry255ReadBackAsWritten)
{
    // The full table has 1938 bytes and needs two pages. After entry 255 a number kept in one byte
    // would wrap to 0 and match the closing byte. The second table starts at 255, so there the
    // last number is also the first.
    QList<AcTableRow> all;
    for (int k = 0; k < 256; ++k)
        all.append({QString::number(k), QStringLiteral("I%1").arg(k), QStringLiteral("0A")});
    const QList<QList<AcTableRow>> tables{
        all,
        {{QStringLiteral("255"), QStringLiteral("Last"), QStringLiteral("0102")}},
        {{QStringLiteral("254"), QStringLiteral("A"), QString()}, {QStringLiteral("255"), QStringLiteral("B"), QStringLiteral("FF")}},
    };
    FakeDevice device;
    const QByteArray request("\x47\x40\x05", 3);
    for (const QList<AcTableRow> &rows : tables) {
        SCOPED_TRACE(rows.size());
        const std::vector<QByteArray> pages = scrAcReplyPages(rows);
        device.clearScript();
        device.replyMany(request, pages);
        const ScramblerAcTableRead read = ReadScramblerAcTable(device.ip(), device.port());
        ASSERT_EQ(read.result, ScramblerAcReadResult::Read);
        QList<AcTableRow> back;
        for (const AcTableEntry &entry : read.entries)
            back.append(AcTableRowOf(entry));
        EXPECT_EQ(back, rows);
        EXPECT_EQ(ScramblerAcTablePages(PackScramblerAcTable(back).stream),
                  ScramblerAcTablePages(PackScramblerAcTable(rows).stream));
    }
}

// A page without data is the empty table only when it comes first; the last announced page may end
// the table without data; one in between cuts the table, and nothing is taken.
TEST(ScramblerAcTable, APageWithoutDataBeforeTheLastCutsTheTable)
{
    FakeDevice device;
    const QByteArray request("\x47\x40\x05", 3);
    const QByteArray entries = scrAcEntry(0, "A", "\x01") + scrAcEntry(1, "B", "\x02");
    const auto head = [](int k, int count) { return QByteArray("\x47\x40\x05\x00", 4) + char(k) + char(count); };
    struct Case {
        const char *name;
        std::vector<QByteArray> pages;
        ScramblerAcReadResult result;
        int entries;
    };
    // Four bytes cut entry 0 just before its data byte, so the first case needs both pages to
    // decode. In the third case the two pages with data would join into a complete table; the bare
    // head between them is the sole reason to refuse it.
    const Case cases[] = {
        {"whole", {head(0, 2) + entries.left(4), head(1, 2) + entries.mid(4)}, ScramblerAcReadResult::Read, 2},
        {"last page without data", {head(0, 2) + entries, head(1, 2)}, ScramblerAcReadResult::Read, 2},
        {"cut before the last page", {head(0, 3) + entries.left(4), head(1, 3), head(2, 3) + entries.mid(4)},
         ScramblerAcReadResult::MissingPage, 0},
        {"empty table", {head(0, 1)}, ScramblerAcReadResult::Empty, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.replyMany(request, c.pages);
        const ScramblerAcTableRead read = ReadScramblerAcTable(device.ip(), device.port());
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.entries.size(), c.entries);
    }
}

} // namespace
} // namespace orvik::pages
