// Golden bytes and round trips of the sub-frames' device blocks.

#include "editors/core/frames_d67_input.h"
#include "editors/core/frames_dvbt_out.h"
#include "editors/core/frames_out4qam.h"
#include "shell/core/byte_compare.h"
#include "support/block_conformance_tests.h"
#include "toolbox/tables/conversion_error.h"

#include <gtest/gtest.h>

using namespace orvik::frames;
using orvik::test::SameBytes;

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the golden strings only group
// fields.
QByteArray Hex(const char *text) { return QByteArray::fromHex(QByteArray(text)); }

// decode(encode(x)) == x, encode(decode(bytes)) == bytes, and every shorter input is refused.
template <typename Block>
void ExpectGolden(const Block &block, const QByteArray &golden)
{
    EXPECT_TRUE(SameBytes(block.encode(), golden));
    const auto decoded = Block::decode(golden);
    // Stops before the dereferences below when decoding fails; it leaves only this helper, and the
    // calling test goes on.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, block);
    EXPECT_TRUE(SameBytes(decoded->encode(), golden));
    EXPECT_FALSE(Block::decode(golden.first(golden.size() - 1)).has_value());
    EXPECT_FALSE(Block::decode(QByteArray()).has_value());
}

} // namespace

TEST(FramesCodecs, Out4QamPackedRecordIsBigEndianWithTheOwnersBytesKept)
{
    // The golden bytes follow the record, not the order of the assignments: three 32-bit words
    // (47400 is 0000b928), a 16-bit level (60 is 003c), four gain bytes, three single bytes, 23
    // bytes of `other` and four switches, 48 bytes in all. Marking other[0] and other[22] shows
    // that both ends of the kept range survive.
    TOut4QamParams p;
    p.startFrequency = 47400;
    p.bandwidth = 8000;
    p.symbolRate = 6875;
    p.outputLevel = 60;
    p.gain = {0, 5, 160, 0xFF};
    p.constellation = 2;
    p.rfLevelOffset = 20;
    p.frequencyMode = 2;
    p.other[0] = 0xAA;
    p.other[22] = 0x55;
    p.outputSwitch = {1, 0, 1, 0};
    ExpectGolden(p, Hex("0000b928 00001f40 00001adb 003c 0005a0ff 02 14 02"
                        "aa000000000000000000000000000000000000000000 55"
                        "01000100"));
}

TEST(FramesCodecs, Out4QamWideRecordAndItsPackedForm)
{
    // Here each field is a 32-bit big-endian word and the order differs from the packed record:
    // constellation comes first, and the level (315 is 0000013b) and frequency mode come last.
    // Fifteen words make 60 bytes.
    TOut4QamWideParams w;
    w.constellation = 4;
    w.symbolRate = 6875;
    w.startFrequency = 47400;
    w.bandwidth = 6000;
    w.rollOff = 3;
    w.outputSwitch = {1, 0, 0, 0};
    w.gain = {0, 5, 255, 160};
    w.outputLevel = 315;
    w.frequencyMode = 4;
    ExpectGolden(w, Hex("00000004 00001adb 0000b928 00001770 00000003"
                        "00000001 00000000 00000000 00000000"
                        "00000000 00000005 000000ff 000000a0"
                        "0000013b 00000004"));

    // The packed record has no roll-off, so it travels beside it in the out parameter and must be
    // handed back to WideFromPacked for the wide record to return unchanged. The packed RF level
    // offset has no wide counterpart and is set to kNoByteChoice.
    std::uint8_t rollOff = 0;
    const TOut4QamParams packed = PackedFromWide(w, rollOff);
    EXPECT_EQ(rollOff, 3);
    EXPECT_EQ(packed.outputSwitch, (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(packed.gain[2], 0xFF);
    EXPECT_EQ(packed.rfLevelOffset, kNoByteChoice);
    EXPECT_EQ(WideFromPacked(packed, rollOff), w);
}

TEST(FramesCodecs, Out4QamStatusForms)
{
    QByteArray d4a(kD4AStatusBlockSize, '\0');
    // Lock flags are one byte per output from 48 and overflow flags one byte per output from 52,
    // so index 53 is output 2. Rates are big-endian words 16 bytes apart from 64, and the decoder
    // multiplies them by 8: 4751875 becomes 38015000 bit/s.
    d4a[48] = 1;                                       // output 1 locked
    d4a[53] = 1;                                       // output 2 overflows
    d4a.replace(64, 4, Hex("00488203"));               // 4751875 bytes/s
    d4a.replace(64 + 48, 4, Hex("00000001"));          // output 4: 1 byte/s
    const auto a = DecodeD4AStatusBlock(d4a);
    ASSERT_TRUE(a);
    EXPECT_EQ((*a)[0], (TOut4QamOutputStatus{false, true, 38015000}));
    EXPECT_EQ((*a)[1], (TOut4QamOutputStatus{true, false, 0}));
    EXPECT_EQ((*a)[3].bitsPerSecond, 8);
    EXPECT_FALSE(DecodeD4AStatusBlock(d4a.first(kD4AStatusBlockSize - 1)));

    QByteArray d4f(kD4FStatusEntriesSize, '\0');
    // Entries are 16 bytes each, with overflow at offset 4 and the rate at offset 8. This rate is
    // in kbit/s and is scaled by 1000, and lock stays nullopt because this form does not report
    // it.
    d4f.replace(16 + 4, 8, Hex("00000001 0000947f")); // output 2: overflow, 38015 kbit/s
    const auto f = DecodeD4FStatusEntries(d4f);
    ASSERT_TRUE(f);
    EXPECT_EQ((*f)[1], (TOut4QamOutputStatus{true, std::nullopt, 38015000}));
    EXPECT_FALSE((*f)[0].overflow);
    EXPECT_FALSE(DecodeD4FStatusEntries(d4f.first(63)));
}

// The pair's rows are little-endian words; a write starts from all 0xFF bytes.
TEST(FramesCodecs, DvbtOutLayoutAndRequests)
{
    const orvik::TBlockLayout &layout = DvbtOutLayout();
    EXPECT_EQ(layout.size, 68);
    EXPECT_EQ(layout.setStart, orvik::SetStart::AllOnes);
    // Seventeen words make the 68 bytes. The values show the byte order and scaling: 02010000
    // reads as 0x102, or 258; 903b0700 is 474000 and shows as 474; ffffffff shows as 4294967.295,
    // so the largest word also keeps its three decimals.
    const QByteArray block = Hex("00000000 01000000 02010000 03000000 00000000 03000000 02000000 01000000"
                                 "04000000 00000000 903b0700 ffffffff 01000000 00000000 18000000 28000000"
                                 "2c000000");
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size()));
    const struct {
        const char16_t *control;
        const char16_t *text;
    } shown[] = {{u"edtDAC_SNC", u"258"}, {u"cbGuardIntervalCh2", u"1/4"}, {u"cbConstellationCh1", u"64QAM"},
                 {u"edtfrequency11", u"474"}, {u"edtfrequency12", u"4294967.295"}, {u"chk_output_switch_11", u"1"}};
    for (const auto &row : shown) {
        // Rows are looked up by control name, so a renamed control fails here before the pointer
        // is used.
        const orvik::TFieldRow *field = orvik::FindRow(layout, row.control);
        ASSERT_TRUE(field);
        EXPECT_EQ(orvik::FieldText(*field, orvik::ReadFieldValue(bytes, *field)), QString::fromUtf16(row.text));
    }

    const orvik::TBlockRequests requests = DvbtOutRequests(2, 2);
    // Different arguments show their order: the first goes to the fourth byte, the second to the
    // fifth. The last four bytes are the block size, 68, as the little-endian word 44000000; reads
    // and writes differ in the third byte, 42 against 43.
    EXPECT_TRUE(SameBytes(BuildDvbtOutReadRequest(2, 1), Hex("474f4202 01 44000000")));
    EXPECT_TRUE(SameBytes(requests.readRequest, Hex("474f4202 02 44000000")));
    EXPECT_TRUE(SameBytes(requests.writeHeader, Hex("474f4302 02 44000000")));
}

TEST(FramesCodecs, DvbtOutStatus)
{
    // Unlike the settings block, the status is big-endian: two 16-byte entries whose first three
    // words are frequency, overflow and rate. 00073b90 is 474000, and one byte less than the 32 is
    // refused.
    const auto status = DecodeDvbtOutStatus(Hex("00073b90 00000001 0000947f 00000000"
                                                "00075ad0 00000000 00000000 00000000"));
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)[0], (TDvbtOutStatus{474000, true, 38015}));
    EXPECT_EQ((*status)[1], (TDvbtOutStatus{482000, false, 0}));
    EXPECT_FALSE(DecodeDvbtOutStatus(QByteArray(31, '\0')));
}

TEST(FramesCodecs, DvbtGainSnapsToTheFirstRowNotBelowTheNumber)
{
    // The two tables run in opposite directions: codes rise with the gain in the output table,
    // while the common table starts at 6.0 for code 0 and falls to -16.0 at code 44. A code past
    // the last row finds nothing.
    const GainTable out = DvbtOutputGainTable();
    const GainTable common = DvbtCommonGainTable();
    ASSERT_EQ(out.size(), 41u);
    ASSERT_EQ(common.size(), 45u);
    EXPECT_EQ(GainRowForCode(out, 20)->tenths, 0);
    EXPECT_EQ(GainRowForCode(common, 0)->tenths, 60);
    EXPECT_EQ(GainRowForCode(common, 44)->tenths, -160);
    EXPECT_FALSE(GainRowForCode(out, 41));

    // Snapping goes up to the next row, never to the nearest: 0.30000001 passes 0.3 and takes 0.4
    // at code 24, and -0.35 takes -0.3 at code 17. Numbers beyond the table stop at its end row,
    // so -20 in the common table gives code 44.
    struct Case {
        const GainTable *table;
        const char *text;
        std::uint32_t code;
    } const cases[] = {
        {&out, "0.35", 24},   {&out, "0.4", 24},      {&out, "0.30000001", 24}, {&out, "-0.35", 17},
        {&out, "3", 40},      {&out, "-9", 0},        {&out, "1e30", 40},       {&common, "-20", 44},
        {&common, "7", 0},    {&common, "-0.2", 12},  {&common, "6", 0},        {&common, "-16", 44},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapGainText(*c.table, QString::fromLatin1(c.text)).code, c.code) << c.text;
    // Text that is no number throws instead of snapping to an end row.
    EXPECT_THROW(SnapGainText(out, u"abc"), orvik::ConversionError);
}

TEST(FramesCodecs, D67InputEntryStatusAndRequests)
{
    // Both records are plain runs of 32-bit big-endian words, five for an entry (20 bytes) and
    // seven for a status (28 bytes).
    ExpectGolden(TD67InputEntry{1234, 0xEF010101, 1, 0, 38015},
                 Hex("000004d2 ef010101 00000001 00000000 0000947f"));
    ExpectGolden(TD67InputStatus{1, 0, 1, 16384, 38010, 38015, 1500},
                 Hex("00000001 00000000 00000001 00004000 0000947a 0000947f 000005dc"));

    const QByteArray read = BuildD67ReadInputRequest(1, 3);
    EXPECT_TRUE(SameBytes(read, Hex("4767030103")));
    // A write is the five-byte prefix, with input 12 as 0c, followed directly by the encoded
    // entry.
    EXPECT_TRUE(SameBytes(BuildD67WriteInputRequest(1, 12, TD67InputEntry{5000, 0, 0, 0xFFFFFFFF, 1}),
                          Hex("476704010c 00001388 00000000 00000000 ffffffff 00000001")));
    EXPECT_TRUE(SameBytes(BuildD67StatusRequest(1), Hex("47670501")));

    const TD67InputEntry entry{1234, 0xEF010101, 1, 1, 38015};
    // A reply must begin with the bytes of its request. The last case echoes input 4 for a request
    // about input 3 and is refused although its entry is whole.
    EXPECT_EQ(DecodeD67ReadInputReply(read + entry.encode(), read), entry);
    EXPECT_FALSE(DecodeD67ReadInputReply(read + entry.encode().first(19), read));
    EXPECT_FALSE(DecodeD67ReadInputReply(Hex("4767030104") + entry.encode(), read));

    const QByteArray status = BuildD67StatusRequest(1);
    QByteArray reply = status;
    // Each status carries its own index in the first field, so an entry read from the wrong offset
    // would show up at index 11.
    for (int i = 0; i < kD67InputCount; ++i)
        reply += TD67InputStatus{std::uint32_t(i), 0, 0, 0, 0, 0, 0}.encode();
    const auto entries = DecodeD67StatusReply(reply, status);
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[11].ipLock, 11u);
    EXPECT_FALSE(DecodeD67StatusReply(reply.first(reply.size() - 1), status));
}

TEST(FramesCodecs, Out4QamListsFollowTheVariant)
{
    // Gain codes are tenths of attenuation, so -0.5 has code 5 and row 32 has code 160. Offsets
    // instead use the row number: they fall by 0.1 from 2, which puts 0 at row 20 and -2 at code
    // 40.
    const auto gains = Out4QamGains();
    ASSERT_EQ(gains.size(), 33u);
    EXPECT_EQ(gains[1], (FrameChoice{QStringLiteral("-0.5"), 5}));
    EXPECT_EQ(gains[32], (FrameChoice{QStringLiteral("-16"), 160}));
    const auto offsets = Out4QamRfLevelOffsets();
    ASSERT_EQ(offsets.size(), 41u);
    EXPECT_EQ(offsets[0].text, QStringLiteral("2"));
    EXPECT_EQ(offsets[1].text, QStringLiteral("1.9"));
    EXPECT_EQ(offsets[20].text, QStringLiteral("0"));
    EXPECT_EQ(offsets[40], (FrameChoice{QStringLiteral("-2"), 40}));

    // The variant decides the rows, the unit and how codes count. For 0x2002 code 60 is 0 and row
    // 220 is -16, which is 160 tenths lower; variant 1 codes -31.5 as 315, while variant 4 codes
    // -25 as its row number, 62.
    const auto dbm = OutputLevelListForVariant(0x2002);
    ASSERT_TRUE(dbm);
    EXPECT_EQ(dbm->unit, OutputLevelUnit::Dbm);
    ASSERT_EQ(dbm->rows.size(), 221u);
    EXPECT_EQ(dbm->rows[60], (FrameChoice{QStringLiteral("0"), 60}));
    EXPECT_EQ(dbm->rows[220].text, QStringLiteral("-16"));
    const auto wide = OutputLevelListForVariant(4);
    ASSERT_EQ(wide->rows.size(), 63u);
    EXPECT_EQ(wide->rows[62], (FrameChoice{QStringLiteral("-25"), 62}));
    EXPECT_EQ(OutputLevelListForVariant(1)->rows.back(), (FrameChoice{QStringLiteral("-31.5"), 315}));
    EXPECT_FALSE(OutputLevelListForVariant(5));
    EXPECT_FALSE(OutputLevelListForVariant(0));

    EXPECT_FALSE(Out4QamFormForVariant(3, 0).annexShown);
    // For variant 4 the second argument picks the lists and the default symbol rate; -1 falls back
    // to the general constellation list.
    const auto annexB = Out4QamFormForVariant(4, 3);
    EXPECT_TRUE(annexB.annexShown);
    EXPECT_EQ(annexB.constellations, Out4QamConstellationsAnnexB());
    EXPECT_EQ(annexB.bandwidths, Out4QamBandwidth6Mhz());
    EXPECT_EQ(annexB.symbolRateText, QStringLiteral("5.057"));
    EXPECT_EQ(Out4QamFormForVariant(4, 0).symbolRateText, QStringLiteral("5.361"));
    EXPECT_EQ(Out4QamFormForVariant(4, 2).bandwidths, Out4QamBandwidth8Mhz());
    EXPECT_EQ(Out4QamFormForVariant(4, 1).constellations, Out4QamConstellationsAnnexC());
    EXPECT_EQ(Out4QamFormForVariant(4, -1).constellations, Out4QamConstellations());

    // Annex B takes its roll-off from the second argument and gives none for a value it does not
    // know, such as 2, rather than a default.
    EXPECT_EQ(RollOffForAnnex(J83Annex::B, 5), 3);
    EXPECT_EQ(RollOffForAnnex(J83Annex::B, 6), 0);
    EXPECT_FALSE(RollOffForAnnex(J83Annex::B, 2));
    EXPECT_EQ(RollOffForAnnex(J83Annex::A, 0), 2);
    EXPECT_EQ(RollOffForAnnex(J83Annex::C, 4), 1);

    // Zero moves to the index given by the mode, the slots before it count up from 1, and those
    // after it stay: mode 2 turns 0,1,2,3,4 into 1,2,0,3,4. Each result is still a permutation of
    // the five slots.
    EXPECT_EQ(SlotsForFrequencyMode(0), (std::array<int, 5>{0, 1, 2, 3, 4}));
    EXPECT_EQ(SlotsForFrequencyMode(2), (std::array<int, 5>{1, 2, 0, 3, 4}));
    EXPECT_EQ(SlotsForFrequencyMode(4), (std::array<int, 5>{1, 2, 3, 4, 0}));
    // The bandwidth 8000 steps by 8; a value such as 1, which is no bandwidth, still gets the step
    // 6.
    EXPECT_EQ(ChannelStepMhz(8000), 8);
    EXPECT_EQ(ChannelStepMhz(1), 6);
}

// The macro takes pointers, so DvbtOutLayout must return a reference to a layout that outlives the
// tests; further layouts go into this vector.
ORVIK_BLOCK_CONFORMANCE(Frames, orvik::test::LayoutPointers(std::vector<const orvik::TBlockLayout *>{&orvik::frames::DvbtOutLayout()}))
