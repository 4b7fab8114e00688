/*
 * Checks the bytes built for the teletext unit from program lists: the routing table, the record
 * of one program and a short notice. Table size and entry encoding depend on the format number, so
 * the tests run formats 0 to 2 and expect nothing for format 3.
 */
#include "pages/core/teletext_programs.h"

#include "toolbox/psi/prg_tlv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orvik::pages {
namespace {

TEST(TeletextPrograms, SelectionTableHasOneByteForEachRoutableProgram)
{
    auto lists = std::make_unique<TeleProgramLists>();
    lists->output(3).prg[5].routing = 1;
    lists->output(3).prg[40].routing = 1; // beyond a format-0 channel's 32 programs
    lists->output(8).prg[127].routing = 1;

    const auto table0 = BuildTeleSelectionTable(0, *lists);
    ASSERT_EQ(table0.size(), 256u);
    // Channels count from 1 and take 32 bytes each here: (3 - 1) * 32 + 5 = 69. Program 127 of
    // channel 8 is left out like program 40.
    EXPECT_EQ(table0[69], 1);
    EXPECT_EQ(std::count(table0.begin(), table0.end(), 1), 1);

    for (int format : {1, 2}) {
        const auto table = BuildTeleSelectionTable(format, *lists);
        ASSERT_EQ(table.size(), 1024u);
        // With 128 bytes per channel, 2 * 128 + 5 = 261, and channel 8's program 127 lands on the
        // last byte, 7 * 128 + 127 = 1023.
        EXPECT_EQ(table[261], 1);
        EXPECT_EQ(table[2 * 128 + 40], 1);
        EXPECT_EQ(table[1023], 1);
        EXPECT_EQ(std::count(table.begin(), table.end(), 1), 3);
    }
    EXPECT_TRUE(BuildTeleSelectionTable(3, *lists).empty());
}

TEST(TeletextPrograms, RecordCarriesChannelLengthAndIndexPlusOneWithTheFormatsEntry)
{
    TPrgInfo record;
    record.channel = 0x102; // only the low byte goes out
    record.index = 9;
    record.programNumber = 7;
    record.pmtPid = 0x100;
    record.setName("News");
    record.serviceType = 1;
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        QByteArray entry;
        if (format == 2)
            WritePrgTlvFull(record, entry);
        else
            WritePrgTlvEcm(record, entry);
        const auto datagram = TeleProgramRecord(format, record);
        ASSERT_TRUE(datagram);
        const QByteArray head("\x47\x43\x07\x02\x00", 5);
        EXPECT_EQ(datagram->left(5), head);
        // The length counts what follows it: the zero byte, the index byte and the entry.
        EXPECT_EQ(int(std::uint8_t(datagram->at(5))), entry.size() + 2);
        EXPECT_EQ(datagram->at(6), 0);
        EXPECT_EQ(datagram->at(7), 10);
        EXPECT_EQ(datagram->mid(8), entry);
    }
    EXPECT_FALSE(TeleProgramRecord(3, record));
    EXPECT_EQ(TeleProgramNotice(false, 3, 0xFFFF), QByteArray("\x43\x1B\x03\xFF\xFF", 5));
}

} // namespace
} // namespace orvik::pages
