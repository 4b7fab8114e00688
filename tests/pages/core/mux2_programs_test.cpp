/*
 * Follows program data both ways: a table reply is parsed into program lists, a CA list or an
 * output view, and lists and raw entries are turned back into a selection table and program
 * records. The replies come from a small two-program image, so each expected value can be traced
 * to a field set there. CA data belongs to channel 1 alone in both directions, and several checks
 * run the same input under another channel to show it.
 */
#include "pages/core/mux2_programs.h"
#include "pages/mux2_table_image.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::Mux2CaRecordRow;
using pages::Mux2RawEntry;

// Builds the reply the parsing test reads: one CA row, and per program one pair of scrambled flag
// and ECM PID for that row. The programs differ on purpose: the first is routed and scrambled with
// two streams, the second is neither and has one.
Mux2TableImage mux2TwoProgramTable()
{
    Mux2TableImage table;
    table.echo = QByteArray("\x47\x08\x01", 3);
    table.withCa = true;
    table.caRows = {{0x0B00, 0x0050}};
    table.entries = {
        {0x0100, 0x0101, {0x2101, 0x6123}, "One", 1, 0x0001, {{1, 0x0060}}},
        {0x0200, 0x0201, {0x2201}, "Two", 0, 0x0002, {{0, 0x0000}}},
    };
    return table;
}

TEST(Mux2ProgramsTest, ProgramTableParsesEntriesNumbersAndTheCaBlock)
{
    // The offsets below count 4 bytes of echo and entry count, then 72 bytes for the two entries.
    // The number block takes 2 length bytes and 2 x 2 bytes of numbers, which puts the CA block 6
    // bytes further on.
    const QByteArray reply = mux2TwoProgramTable().bytes();
    // The program-number block says 0x00 0x04, the CA block 0x00 0x0A: one row of 4 + 3 x 2 bytes.
    ASSERT_EQ(reply.mid(4 + 72, 2), QByteArray("\x00\x04", 2));
    ASSERT_EQ(reply.mid(4 + 72 + 6, 2), QByteArray("\x00\x0A", 2));

    // An earlier, longer table leaves nothing behind, its routing bytes included.
    pages::Mux2ProgramLists lists;
    TPrgInfoList &list = lists.channel(1);
    list.count = 6;
    list.prg[4].routing = 1;
    list.prg[40].ecmCount = 5;
    TCaList ca;
    ASSERT_EQ(pages::ParseMux2ProgramTable(reply, 1, list, ca), PrgTableFault::None);
    // The selection table takes routing bytes without regard to the list's count, so a byte left
    // at index 4 would still route a program that is gone.
    EXPECT_EQ(pages::BuildMux2SelectionTable(lists)[4], 0);
    EXPECT_EQ(list.prg[40].ecmCount, 0);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.prg[0].programNumber, 1u);
    EXPECT_EQ(list.prg[1].programNumber, 2u);
    EXPECT_EQ(list.prg[0].esCount, 2);
    EXPECT_EQ(list.prg[0].esTypes[1], 3); // word 0x6123: kind 3, PID 0x0123
    EXPECT_EQ(list.prg[0].esPids[1], 0x0123);
    EXPECT_EQ(list.prg[0].routing, 1);
    EXPECT_EQ(list.prg[0].scrambled, 1);
    ASSERT_EQ(list.prg[0].ecmCount, 1);
    EXPECT_EQ(list.prg[0].ecmPids[0], 0x0060);
    // The pair {0, 0x0000} in the CA row adds no ECM PID to the second program.
    EXPECT_EQ(list.prg[1].ecmCount, 0);
    ASSERT_EQ(ca.count, 1);
    EXPECT_EQ(ca.caSystemId[0], 0x0B00);
    EXPECT_EQ(ca.emmPid[0], 0x0050);

    // Another channel keeps the CA list; a cut reply is reported.
    ASSERT_EQ(pages::ParseMux2ProgramTable(reply, 2, list, ca), PrgTableFault::None);
    EXPECT_EQ(ca.count, 1);
    // 30 bytes end inside the first entry: 4 are the head, and 26 of the entry's 36 remain.
    EXPECT_EQ(pages::ParseMux2ProgramTable(reply.left(30), 2, list, ca), PrgTableFault::Cut);

    const pages::Mux2OutputView view = pages::ParseMux2OutputView(reply, 1);
    ASSERT_EQ(view.entries.size(), 2u);
    EXPECT_EQ(view.numbers, (std::vector<std::uint16_t>{1, 2}));
    ASSERT_EQ(view.caRows.size(), 1u);
    // Each CA row of the view holds one flag and one ECM PID per entry, zeros included, so the
    // positions match the entries; the program list above drops the empty pair instead.
    EXPECT_EQ(view.caRows[0].scrambled, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(view.caRows[0].ecmPids, (std::vector<std::uint16_t>{0x0060, 0}));
    EXPECT_TRUE(pages::ParseMux2OutputView(reply, 2).caRows.empty());
    // A count past the reply reads zeros, never past the bytes.
    EXPECT_EQ(pages::ParseMux2OutputView(QByteArray("\x47\x08\x01\x05", 4), 1).entries.size(), 5u);
}

TEST(Mux2ProgramsTest, SelectionTableTakesTheFirst32RoutingBytesOfEachChannel)
{
    pages::Mux2ProgramLists lists;
    lists.channel(1).prg[0].routing = 1;
    lists.channel(1).prg[5].routing = 1;
    lists.channel(1).prg[32].routing = 1; // no byte for it
    lists.channel(8).prg[31].routing = 1;
    const pages::Mux2SelectionTable table = pages::BuildMux2SelectionTable(lists);
    pages::Mux2SelectionTable expected{};
    // A program's byte is at (channel - 1) x 32 + index: channel 8, index 31 gives 7 x 32 + 31 =
    // 255. Index 32 of channel 1 would land on channel 2's first byte, which must stay 0.
    expected[0] = expected[5] = expected[255] = 1;
    EXPECT_EQ(table, expected);
}

TEST(Mux2ProgramsTest, ProgramRecordCarriesCaRowsOnChannelOneOnly)
{
    Mux2RawEntry entry;
    entry.pmtPid = 0x0100;
    entry.pcrPid = 0x0101;
    entry.streams[0] = 0x6123;
    entry.name = "Ab";
    entry.routing = 1;
    const std::vector<Mux2CaRecordRow> rows{{0x0B00, 0x0050, 1, 0x0060}, {0x0B01, 0x0051, 1, 0x0061}};

    // The index is passed one-based here and goes out unchanged, unlike the stored record's, which
    // is raised by one.
    const auto other = pages::Mux2ProgramRecord(2, 3, entry, 0x1234, rows);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->size(), 44);
    EXPECT_EQ(other->left(8), QByteArray("\x47\x07\x02\x03\x00\x01\x01\x01", 8));
    EXPECT_EQ(other->mid(8, 2), QByteArray("\x23\x61", 2));
    // The name is padded with spaces to 15 bytes, so the routing byte is always at offset 39.
    EXPECT_EQ(other->mid(24, 16), QByteArray("Ab             \x01", 16));
    EXPECT_EQ(other->mid(40, 4), QByteArray("\xAB\x02\x12\x34", 4));

    const auto first = pages::Mux2ProgramRecord(1, 1, entry, 0x1234, rows);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 60);
    EXPECT_EQ(first->mid(44), QByteArray("\xCA\x0E\x0B\x00\x00\x50\x01\x00\x60\x0B\x01\x00\x51\x01\x00\x61", 16));

    // Twelve rows are the most a record takes: 44 + 2 + 12 x 7 = 130 bytes.
    EXPECT_EQ(pages::Mux2ProgramRecord(1, 1, entry, 1, std::vector<Mux2CaRecordRow>(12))->size(), 130);
    EXPECT_FALSE(pages::Mux2ProgramRecord(1, 1, entry, 1, std::vector<Mux2CaRecordRow>(13)));
}

} // namespace
} // namespace orvik::test
