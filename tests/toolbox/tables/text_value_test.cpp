/*
 * Checks the lookups between stored numbers and their display texts, and the naming of stream
 * types, where a type without a name is written as two hexadecimal digits.
 */
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/tables/text_value.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(TextValueTables, SearchesMatchWholeTextAndFirstValue)
{
    EXPECT_EQ(FindValueByText(u"64 QAM", CableModulationNames), 3);
    EXPECT_EQ(FindValueByText(u"64QAM", CableModulationNames), -1);
    EXPECT_EQ(FindValueByText(u"64 qam", CableModulationNames), -1);
    EXPECT_EQ(FindValueByText(u"circular - right", PolarizationNames), 3);
    EXPECT_EQ(FindTextByValue(1, SatelliteModulationNames), QStringLiteral("QPSK"));
    // A value that is missing gives a null string, whereas a text that is missing gives -1.
    EXPECT_TRUE(FindTextByValue(6, CableModulationNames).isNull());

    // With repeats the table order decides: 7 shows as first, and first gives 7, not 8.
    constexpr TTextValue repeated[] = {{"first", 7}, {"second", 7}, {"first", 8}};
    EXPECT_EQ(FindTextByValue(7, repeated), QStringLiteral("first"));
    EXPECT_EQ(FindValueByText(u"first", repeated), 7);
    EXPECT_EQ(FindValueByText(u"\u00e9", std::span<const TTextValue>{}), -1);
}

TEST(TextValueTables, StreamTypeNames)
{
    EXPECT_EQ(StreamTypeName(0x1B), QStringLiteral("H.264 Video"));
    EXPECT_EQ(StreamTypeName(0x81), QStringLiteral("AC-3 Audio"));
    EXPECT_EQ(StreamTypeName(2), QStringLiteral("MPEG2 Video"));
    EXPECT_EQ(StreamTypeName(0x0F), QStringLiteral("type:0x0F"));
    EXPECT_EQ(StreamTypeName(0xEA), QStringLiteral("type:0xEA"));
}

} // namespace
