/*
 * Checks the lenient number and address conversions through tables of input and expected result.
 * Bad input never raises an error here: it gives zero, a limit value or the part that could be
 * read.
 */
#include "toolbox/settings/conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace orvik {
namespace {

TEST(ConversionsTest, TextToIntReadsTheLeadingNumber)
{
    // Leading blanks and one sign are accepted, and reading stops at the first character that does
    // not belong. Text without digits gives 0, and values out of range stop at the nearest limit.
    const std::pair<const char *, qint32> cases[] = {
        {"123", 123},
        {"  -42xyz", -42},
        {"+7", 7},
        {"\t\n 9 10", 9},
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {"12.9", 12},
        {"99999999999", std::numeric_limits<qint32>::max()},
        {"-99999999999", std::numeric_limits<qint32>::min()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(TextToInt(QString::fromUtf8(text)), expected) << text;
}

TEST(ConversionsTest, TextToFloatReadsTheLeadingNumber)
{
    // Unlike the integer reader, an overflow such as 1e999 gives 0 and not a limit; the words inf
    // and nan give 0 too.
    const std::pair<const char *, double> cases[] = {
        {"3.25", 3.25},   {" -0.5dB", -0.5}, {"+1e3", 1000.0}, {"", 0.0},
        {"x1", 0.0},      {"1e999", 0.0},    {"inf", 0.0},     {"nan", 0.0},
        {"512.007", 512.007},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_DOUBLE_EQ(TextToFloat(QString::fromUtf8(text)), expected) << text;
}

TEST(ConversionsTest, RoundToIntTruncatesAfterAddingAHalf)
{
    EXPECT_EQ(RoundToInt(2.5), 3);
    // -2.5 + 0.5 is -2.0, so negative halves go towards zero while 2.5 goes up to 3.
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(-0.4), 0);
    EXPECT_EQ(RoundToInt(1e20), std::numeric_limits<qint32>::max());
    EXPECT_EQ(RoundToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ConversionsTest, ParseDottedIpPutsTheFirstPartFirstInMemory)
{
    struct Case
    {
        const char *text;
        unsigned char bytes[4];
    };
    const Case cases[] = {
        {"10.1.2.3", {10, 1, 2, 3}},
        {"192.168.0.255", {192, 168, 0, 255}},
        {"10.1", {10, 1, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"256.1.2.3.4", {0, 1, 2, 3}}, // each part into one byte; a fifth part is not read
    };
    for (const Case &c : cases) {
        const quint32 value = ParseDottedIp(QString::fromUtf8(c.text));
        unsigned char bytes[4];
        std::memcpy(bytes, &value, 4);
        EXPECT_EQ(std::memcmp(bytes, c.bytes, 4), 0) << c.text;
    }
}

} // namespace
} // namespace orvik
