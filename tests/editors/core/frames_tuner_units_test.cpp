/*
 * Checks how a tuner's kind byte selects its frame and how typed frequencies become device
 * integers and back again. The scale passed to both directions sets how many units one typed unit
 * holds, and malformed or oversized text must throw instead of yielding a number.
 */
#include "editors/core/frames_tuner_units.h"
#include "toolbox/tables/conversion_error.h"

#include <gtest/gtest.h>

using namespace orvik::frames;

TEST(FramesTunerUnits, KindsChooseTheirFrame)
{
    // Kinds 3, 4 and 7 share one frame; 8 and 255 have none.
    const std::pair<std::uint8_t, TunerFrame> cases[] = {
        {0, TunerFrame::Asi},  {1, TunerFrame::None},  {2, TunerFrame::Dvbc}, {3, TunerFrame::Dvbs},
        {4, TunerFrame::Dvbs}, {5, TunerFrame::Dvbt},  {6, TunerFrame::Isdbt}, {7, TunerFrame::Dvbs},
        {8, TunerFrame::None}, {255, TunerFrame::None},
    };
    for (const auto &[kind, frame] : cases)
        EXPECT_EQ(TunerFrameForKind(kind), frame) << int(kind);
}

TEST(FramesTunerUnits, FrequencyTextsConvertExactly)
{
    // Digits finer than the scale are dropped, not rounded: 474.009 at 100 units each gives 47400.
    struct Case {
        const char *text;
        int scale;
        std::uint32_t units;
    } const toUnits[] = {
        {"474.5", kDvbcFrequencyScale, 47450},  {"474.5", kDvbtFrequencyScale, 474500},
        {"64.1", kDvbcFrequencyScale, 6410},    {"474.009", kDvbcFrequencyScale, 47400},
        {"474.5", kDvbcOwnFrequencyScale, 474500}, {"12000", kDvbsFrequencyScale, 12000},
    };
    for (const Case &c : toUnits)
        EXPECT_EQ(UnitsFromText(QString::fromLatin1(c.text), c.scale), c.units) << c.text;

    EXPECT_EQ(UnitsText(47400, kDvbcFrequencyScale), QStringLiteral("474"));
    EXPECT_EQ(UnitsText(474000, kDvbtFrequencyScale), QStringLiteral("474"));
    EXPECT_EQ(UnitsText(474500, kDvbtFrequencyScale), QStringLiteral("474.5"));
    EXPECT_EQ(UnitsText(6410, kDvbcFrequencyScale), QStringLiteral("64.1"));

    // 4294967.296 times 1000 is 2^32, one more than 32 bits hold.
    for (const char *bad : {"", "abc", ".", "-1", "4294967.296"})
        EXPECT_THROW(UnitsFromText(QString::fromLatin1(bad), kDvbtFrequencyScale), orvik::ConversionError) << bad;
    EXPECT_EQ(WholeFromText(u"6875"), 6875u);
    for (const char *bad : {"12.5", "x", "-3", "4294967296"})
        EXPECT_THROW(WholeFromText(QString::fromLatin1(bad)), orvik::ConversionError) << bad;
}
