/*
 * Checks how the scrambler's program data is decoded into programs and how the paged answer to a
 * request is collected first. One test decodes hand-built records directly; the others script a
 * fake device with pages, read them over its address and port, and compare the programs that come
 * out or the absence of a result.
 */
#include "pages/core/scrambler_programs.h"

#include "pages/core/scrambler_program_records.h"
#include "support/fake_device.h"

#include <gtest/gtest.h>

namespace orvik::pages {
namespace {

using test::FakeDevice;
using test::ScrProgramPages;
using test::ScrProgramRecord;

TEST(ScramblerPrograms, RecordsDecodeUpToTheFirstZeroStreamType)
{
    // PID 0xE101 must come out as 0x0101: the top three bits are not part of a 13-bit PID. The
    // second name stops at its NUL, so "junk" stays out.
    const QByteArray data = ScrProgramRecord(0x0101, 0x0100, "ABCDEFGHIJKLMNO", {{0x02, 0xE101}, {0x04, 0x0102}})
                            + ScrProgramRecord(2, 0x0200, QByteArray("News\0junk", 9), {})
                            + QByteArray(8, '\x01'); // a remainder shorter than a record
    const std::vector<ScramblerProgram> programs = DecodeScramblerPrograms(data);
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[0].number, 0x0101);
    EXPECT_EQ(programs[0].pmtPid, 0x0100);
    EXPECT_EQ(programs[0].pcrPid, 0x0101);
    EXPECT_EQ(programs[0].name, QLatin1String("ABCDEFGHIJKLMNO")); // all 15 characters
    EXPECT_EQ(programs[0].streams, (std::vector<ScramblerStream>{{0x02, 0x0101}, {0x04, 0x0102}}));
    EXPECT_EQ(programs[1].name, QLatin1String("News"));
    EXPECT_TRUE(programs[1].streams.empty());

    // Eight streams fill the type bytes 6 to 13, leaving no zero type to end the list; the decoder
    // has to stop by count before the PIDs at byte 14.
    QByteArray eight = ScrProgramRecord(3, 0x30, "x", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {0x1B, 7}, {0x0F, 8}, {0x81, 9}});
    EXPECT_EQ(DecodeScramblerPrograms(eight)[0].streams.size(), 8u);
}

TEST(ScramblerPrograms, PagesJoinInArrivalOrder)
{
    FakeDevice device;
    QByteArray data;
    // 30 records of 46 bytes make 1380, so two pages. Record 21 covers bytes 966 to 1011 and
    // straddles the cut at 1000.
    for (int k = 0; k < 30; ++k)
        data += ScrProgramRecord(std::uint16_t(k), std::uint16_t(0x100 + k), "P", {{2, 0x200}});
    device.replyMany(QByteArray("\x47\x40\x02", 3), ScrProgramPages(data, 1000, 0x02));
    const auto programs = ReadScramblerPrograms(device.ip(), device.port(), kScramblerListPrograms, 500);
    ASSERT_TRUE(programs);
    ASSERT_EQ(programs->size(), 30u);
    EXPECT_EQ((*programs)[21].number, 21); // the record split between the first two pages
    EXPECT_EQ((*programs)[29].pmtPid, 0x100 + 29);
    EXPECT_EQ(device.requests().front(), QByteArray("\x47\x40\x02", 3));
}

TEST(ScramblerPrograms, DataPastThreeThousandBytesIsDropped)
{
    FakeDevice device;
    QByteArray data;
    // 80 records make 3680 bytes; the 3000 kept hold 65 whole records (2990 bytes) and a 10-byte
    // rest that gives no program.
    for (int k = 0; k < 80; ++k)
        data += ScrProgramRecord(std::uint16_t(k), 0x100, "P", {});
    device.replyMany(QByteArray("\x47\x40\x01", 3), ScrProgramPages(data, 1000));
    const auto programs = ReadScramblerPrograms(device.ip(), device.port(), kScramblerParsePrograms, 500);
    ASSERT_TRUE(programs);
    EXPECT_EQ(programs->size(), 65u);
}

TEST(ScramblerPrograms, NoProgramsOrAMissingPageGiveNothing)
{
    FakeDevice device;
    const QByteArray request("\x47\x40\x02", 3);
    device.reply(request, QByteArray("\x47\x40\x02\x00\x00\x00", 6));
    EXPECT_FALSE(ReadScramblerPrograms(device.ip(), device.port(), kScramblerListPrograms, 300));

    device.clearScript();
    // Both pages already carry the count 2 when the last is removed, so the reader gets one page
    // of two and must not return a partial list.
    std::vector<QByteArray> pages = ScrProgramPages(QByteArray(1500, '\0'), 1000, 0x02);
    pages.pop_back();
    device.replyMany(request, pages);
    EXPECT_FALSE(ReadScramblerPrograms(device.ip(), device.port(), kScramblerListPrograms, 300));
}

} // namespace
} // namespace orvik::pages
