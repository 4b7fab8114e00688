/*
 * Checks the conversions between typed number text and numbers: decimal text to scaled integer
 * units and back, integers with an optional hexadecimal prefix, floating-point text, and the
 * repair of typed text to a range and step. In the tables an empty optional stands for refusal,
 * and the same row then drives both forms of a conversion: the Try form has to return the empty
 * optional and the plain form has to throw ConversionError. Expected values are exact, so an error
 * of one unit in the last place fails.
 */
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// One input row. The scale is the number of decimal places kept, so 6.875 at scale 3 is 6875
// units.
struct UnitsCase
{
    const char *text;
    int scale;
    // Decides what happens to digits past the scale. Drop cuts toward zero, so -3.99 at scale 0
    // gives -3. Round takes a half away from zero, so -2.5 gives -3. Reject refuses 802.505 at
    // scale 2.
    FinerDigits finer;
    // Empty for malformed text and also for overflow: 9223372036854775808 is one above INT64_MAX
    // and is refused, not wrapped or clamped.
    std::optional<std::int64_t> units;
};

TEST(DecimalToUnits, ConvertsDigitByDigit)
{
    // An exponent moves the point before the scale applies: 15E-1 is 1.5, which is 15 units at
    // scale 1. A zero stays 0 under a huge exponent, while 1e30 overflows.
    const UnitsCase cases[] = {
        // The floating-point product 512.007 * 1e6 is 512006999.99...; the digits give it exactly.
        {"512.007", 6, FinerDigits::Drop, 512007000},
        {"64.1", 2, FinerDigits::Drop, 6410},
        {"54.0009", 3, FinerDigits::Drop, 54000},
        {"474.256", 2, FinerDigits::Drop, 47425},
        {"11400.9999", 0, FinerDigits::Drop, 11400},
        {"-3.99", 0, FinerDigits::Drop, -3},
        {"  +6.875 ", 3, FinerDigits::Drop, 6875},
        {"5.", 1, FinerDigits::Drop, 50},
        {".5", 1, FinerDigits::Drop, 5},
        {"0.0004", 3, FinerDigits::Drop, 0},
        {"1.5e3", 0, FinerDigits::Drop, 1500},
        {"15E-1", 1, FinerDigits::Drop, 15},
        {"0.0005", 3, FinerDigits::Round, 1},
        {"0.00049", 3, FinerDigits::Round, 0},
        {"-2.5", 0, FinerDigits::Round, -3},
        {"0.0000001", 3, FinerDigits::Round, 0},
        {"802.50", 2, FinerDigits::Reject, 80250},
        {"802.505", 2, FinerDigits::Reject, std::nullopt},
        {"9223372036854775807", 0, FinerDigits::Drop, INT64_MAX},
        {"9223372036854775808", 0, FinerDigits::Drop, std::nullopt},
        {"1e30", 0, FinerDigits::Drop, std::nullopt},
        {"0e999999999", 0, FinerDigits::Drop, 0},
        {"", 3, FinerDigits::Drop, std::nullopt},
        {".", 3, FinerDigits::Drop, std::nullopt},
        {"abc", 3, FinerDigits::Drop, std::nullopt},
        {"1.2.3", 3, FinerDigits::Drop, std::nullopt},
        {"12x", 3, FinerDigits::Drop, std::nullopt},
        {"1e", 3, FinerDigits::Drop, std::nullopt},
        {"- 1", 0, FinerDigits::Drop, std::nullopt},
    };
    for (const UnitsCase &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(TryDecimalToUnits(text, c.scale, c.finer), c.units) << c.text;
        if (c.units) {
            EXPECT_EQ(DecimalToUnits(text, c.scale, c.finer), *c.units) << c.text;
        } else {
            EXPECT_THROW(DecimalToUnits(text, c.scale, c.finer), ConversionError) << c.text;
        }
    }
}

TEST(DecimalToUnits, ErrorNamesTheText)
{
    try {
        DecimalToUnits(u"abc", 3);
        // Without this line a call that raised nothing would pass the test with no check run.
        FAIL() << "no error raised";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'abc' is not a valid floating point value"));
        EXPECT_STREQ(error.what(), "'abc' is not a valid floating point value");
    }
}

TEST(UnitsToDecimal, WritesWithoutTrailingZeros)
{
    EXPECT_EQ(UnitsToDecimal(512007000, 6), QStringLiteral("512.007"));
    EXPECT_EQ(UnitsToDecimal(6400, 2), QStringLiteral("64"));
    EXPECT_EQ(UnitsToDecimal(5, 3), QStringLiteral("0.005"));
    EXPECT_EQ(UnitsToDecimal(-75, 1), QStringLiteral("-7.5"));
    EXPECT_EQ(UnitsToDecimal(0, 4), QStringLiteral("0"));
    // INT64_MIN has no positive counterpart in 64 bits, so a writer that just negated the value to
    // get its digits would overflow here.
    EXPECT_EQ(UnitsToDecimal(INT64_MIN, 0), QStringLiteral("-9223372036854775808"));
    // Round trip over awkward decimals.
    for (const char *text : {"0.1", "870.000001", "-0.3", "4294967295"})
        EXPECT_EQ(UnitsToDecimal(DecimalToUnits(QString::fromLatin1(text), 6), 6), QString::fromLatin1(text));
}

TEST(StrToInt, ReadsDecimalAndPrefixedHexadecimal)
{
    // Decimal text must fit a signed 32-bit int, but prefixed hexadecimal may fill all 32 bits and
    // is taken as a bit pattern: 0xFFFFFFFF gives -1, while 2147483648 is refused.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"12", 12}, {" -7 ", -7}, {"+3", 3}, {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"0x1F", 31}, {"0X1f", 31}, {"$FF", 255}, {"0xFFFFFFFF", -1},
        {"2147483648", std::nullopt}, {"12.5", std::nullopt}, {"", std::nullopt}, {"0x", std::nullopt},
        {"0x123456789", std::nullopt}, {"1F", std::nullopt}, {"abc", std::nullopt},
    };
    for (const auto &[text, value] : cases) {
        const QString qtext = QString::fromLatin1(text);
        EXPECT_EQ(TryStrToInt(qtext), value) << text;
        if (value)
            EXPECT_EQ(StrToInt(qtext), *value) << text;
        else
            EXPECT_THROW(StrToInt(qtext), ConversionError) << text;
    }
    try {
        StrToInt(u"12x");
        FAIL() << "no error raised";
    } catch (const ConversionError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("'12x' is not a valid integer value"));
    }
}

TEST(StrToFloat, ReadsNumbersAndRaisesOnOtherText)
{
    EXPECT_DOUBLE_EQ(StrToFloat(u" 2.5 "), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloat(u"-1e-3"), -0.001);
    EXPECT_THROW(StrToFloat(u"."), ConversionError);
    EXPECT_THROW(StrToFloat(u"nan"), ConversionError);
    EXPECT_THROW(StrToFloat(u"1,5"), ConversionError);
}

// The value is held to the range, then cut toward zero to whole steps counted from zero. With step
// 0.1 and minimum -1, -0.35 gives -0.3; counting from the minimum would give -0.4.
TEST(ClampDecimalText, RepairsToRangeAndStep)
{
    struct Case
    {
        const char *text;
        double minimum, maximum, step;
        const char *shown;
    };
    const Case cases[] = {
        {"16.05", 0, 16, 0.1, "16"},
        {"3.37", 0, 16, 0.1, "3.3"},
        {"0.3", 0, 16, 0.1, "0.3"},    // 0.3 / 0.1 in binary floating point is 2.999...
        {"-1", 0, 16, 0.1, "0"},
        {"abc", 0, 16, 0.1, "0"},
        {"", 0, 16, 0.1, "0"},
        {"70000", 0, 65535, 1, "65535"},
        {"12.9", 0, 65535, 1, "12"},
        {"512.0070009", 110, 870, 0.000001, "512.007"},
        {"16.3", 0, 20, 0.5, "16"},
        {"7.3", 0, 20, 0.5, "7"},
        {"16.05", 0, 16.1, 0.3, "15.9"},
        {"16.2", 0, 16.1, 0.3, "16.1"}, // above the maximum shows the maximum, not a step of it
        {"1e40", 0, 100, 1, "100"},
        {"-1e40", -5, 100, 1, "-5"},
        {"0012.50", 0, 100, 0.25, "12.5"},
        {"-0.35", -1, 1, 0.1, "-0.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampDecimalText(QString::fromLatin1(c.text), c.minimum, c.maximum, c.step),
                  QString::fromLatin1(c.shown))
            << c.text;
}

} // namespace
