/*
 * Checks the texts of alarm codes at the edges of the numbered groups, where an index slip would
 * show: 17 is Channel 01 and 48 is Channel 32, while their neighbours 16 and 49 have no text.
 */
#include "toolbox/texts/alarm_texts.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(AlarmTextsTest, CodesMapToTheirTextsAndUnknownCodesToNone)
{
    struct Row
    {
        // Unsigned, so the last row can probe the largest code, 0xFFFFFFFF.
        quint32 code;
        const char *text; // nullptr: no text
    };
    const Row rows[] = {
        {0, "OK"},
        {3, "No Video Input"},
        {4, "Channel 1 No Video Input"},
        {7, "Channel 4 No Video Input"},
        {15, "parsing input signal"},
        {16, nullptr},
        {17, "Channel 01 Out of sync"},
        {48, "Channel 32 Out of sync"},
        {49, nullptr},
        {144, nullptr},
        {163, "Input Channel InVaild"},
        {261, "DEV79 CRC error"},
        {262, "Tuner1 Lock Failed"},
        {277, "Tuner16 Lock Failed"},
        {278, nullptr},
        {0xFFFFFFFFu, nullptr},
    };
    for (const Row &row : rows) {
        const char *text = GetAlarmText(row.code);
        if (row.text == nullptr)
            EXPECT_EQ(text, nullptr) << row.code;
        else
            EXPECT_STREQ(text, row.text) << row.code;
    }
}

} // namespace
} // namespace orvik
