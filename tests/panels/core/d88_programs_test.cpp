/*
 * Checks the decoders and encoders for program names, excluded-program lists, PID bitmaps and
 * fields of the parameter block. Program selection is kept inverted: the device lists the excluded
 * indexes, while the panel shows a check for each program that passes. Many cases use counts or
 * lengths that disagree with the data, as the decoders must stay within the bytes received.
 */
#include "panels/core/d88_blocks.h"
#include "panels/core/d88_programs.h"

#include <gtest/gtest.h>

using namespace orvik::panels;

namespace {

QByteArray D88Entry(int length, const QByteArray &name)
{
    QByteArray entry(16, '\0');
    // The length is set apart from the name, so a test can announce more or fewer characters than
    // the 15-byte name field holds.
    entry[0] = char(length);
    for (int i = 0; i < name.size() && i < 15; ++i)
        entry[1 + i] = name[i];
    return entry;
}

const QByteArray kD88ProgramsEcho("\x47\x88\x18\x01", 4);

TEST(D88ProgramNames, ReadOnlyWhatTheReplyHolds)
{
    // Length 3 cuts "CCTV1" to "CCT", and length 20 is held to the 15 bytes of the field. A count
    // of 3 followed by these two entries and 8 stray bytes still gives two names, since a partial
    // entry is dropped.
    const QByteArray two = D88Entry(3, "CCTV1") + D88Entry(20, "ABCDEFGHIJKLMNOPQ");
    const struct {
        const char *what;
        QByteArray reply;
        QStringList names;
    } cases[] = {
        {"no reply", {}, {}},
        {"count only", kD88ProgramsEcho + QByteArray(1, char(2)), {}},
        {"length cuts, 15 at most", kD88ProgramsEcho + QByteArray(1, char(2)) + two,
         {QStringLiteral("CCT"), QStringLiteral("ABCDEFGHIJKLMNO")}},
        {"zero ends a name", kD88ProgramsEcho + QByteArray(1, char(1)) + D88Entry(6, QByteArray("AB\0CD", 5)),
         {QStringLiteral("AB")}},
        {"count past the bytes received", kD88ProgramsEcho + QByteArray(1, char(3)) + two + QByteArray(8, 'x'),
         {QStringLiteral("CCT"), QStringLiteral("ABCDEFGHIJKLMNO")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeD88ProgramNames(c.reply), c.names) << c.what;

    // Both the announced 200 and the 70 entries present exceed the limit, so neither decides the
    // result.
    QByteArray full = kD88ProgramsEcho + QByteArray(1, char(200));
    for (int n = 0; n < 70; ++n)
        full += D88Entry(1, "P");
    EXPECT_EQ(DecodeD88ProgramNames(full).size(), kD88MaxPrograms);
}

TEST(D88ExcludedLists, DecodeEncodeAndTruncation)
{
    // Each of the four lists is its number, a count and that many indexes: 02 02 00 05 is list 2
    // with two indexes, 0 and 5.
    const QByteArray wire = QByteArray::fromHex("00 01 02  01 00  02 02 00 05  03 00");
    const TD88ExcludedLists lists = DecodeD88ExcludedLists(wire);
    EXPECT_EQ(lists[0], (TD88ExcludedList{1, {2}}));
    EXPECT_EQ(lists[1], (TD88ExcludedList{0, {}}));
    EXPECT_EQ(lists[2], (TD88ExcludedList{2, {0, 5}}));
    EXPECT_EQ(EncodeD88ExcludedLists(lists).toHex(' '), wire.toHex(' '));

    // A list cut by the end of the reply keeps its count and the indexes received; later ones are empty.
    const TD88ExcludedLists cut = DecodeD88ExcludedLists(QByteArray::fromHex("00 03 01"));
    // The count stays 3 although one index arrived, so it may differ from the number of indexes
    // held.
    EXPECT_EQ(cut[0], (TD88ExcludedList{3, {1}}));
    EXPECT_EQ(cut[1], TD88ExcludedList{});
    EXPECT_EQ(EncodeD88ExcludedLists(TD88ExcludedLists{}).toHex(' '), QByteArray("00 00 01 00 02 00 03 00"));
}

TEST(D88ProgramChecks, ExcludedIndexesAndTheCountRule)
{
    // One call a case: a local table of structs holding vectors gives GCC 12's optimiser a false
    // "may be used uninitialized" on the table's clean-up.
    const auto check = [](int programs, const TD88ExcludedList &excluded, const std::vector<bool> &checked) {
        EXPECT_EQ(D88ProgramChecks(programs, excluded), checked) << programs;
    };
    check(3, {1, {2}}, {true, true, false});
    check(3, {4, {0, 1, 2, 3}}, {true, true, true}); // more excluded than programs: all go through
    check(3, {3, {0, 7, 1}}, {false, false, true});  // an index past the list is skipped
    check(0, {1, {0}}, {});
    // The inverse of the first case above: the only unchecked program, 2, becomes the one excluded
    // index.
    EXPECT_EQ(D88ExcludedFromChecks({true, true, false}), (TD88ExcludedList{1, {2}}));
}

TEST(D88PidBitmap, BitOrderAndRoundTrip)
{
    QByteArray bitmap(kD88PidBitmapSize, '\0');
    // The lowest bit of a byte is its first PID. Byte 1 with 0x80 is 1 x 8 + 7, PID 15, and byte
    // 1023 gives 8191.
    bitmap[0] = char(0x01);
    bitmap[1] = char(0x80);
    bitmap[1023] = char(0x80);
    const TD88PidFlags flags = DecodeD88PidBitmap(bitmap);
    EXPECT_EQ(flags.count(), 3u);
    EXPECT_TRUE(flags.test(0));
    EXPECT_TRUE(flags.test(15));
    EXPECT_TRUE(flags.test(8191));
    EXPECT_EQ(EncodeD88PidBitmap(flags), bitmap);
    EXPECT_EQ(D88PidRowText(0), QStringLiteral("PID:0x0000"));
    EXPECT_EQ(D88PidRowText(0x1FFF), QStringLiteral("PID:0x1FFF"));
}

TEST(D88Block, RateTextAndTunerSlot)
{
    QByteArray block(kD88BlockSize, '\0');
    // The rate is big-endian bytes per second: 0x00487AB0 is 4750000, and times 8 that is 38
    // Mbit/s.
    block[kD88RateOffset + 16 + 1] = char(0x48);
    block[kD88RateOffset + 16 + 2] = char(0x7A);
    block[kD88RateOffset + 16 + 3] = char(0xB0);
    EXPECT_EQ(D88RateText(block, 1), QStringLiteral("38Mbps"));
    const orvik::TTunerInputParams params{11775, 10600, 27500, 1, 0, 7, 8};
    PutD88TunerParams(block, 3, params);
    // Slots are 16 bytes apart, so slot 3 starts at 48. Its first value, 11775 or 0x2DFF, is
    // stored low byte first.
    EXPECT_EQ(block.mid(kD88TunerOffset + 48, 4).toHex(), QByteArray("ff2d0000"));
    EXPECT_EQ(D88TunerParams(block, 3), params);
}

} // namespace
