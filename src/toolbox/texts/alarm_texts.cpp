/*
 * Maps a device's numeric alarm code to fixed English text through one constant table. A lookup
 * walks the rows until the code matches and hands out the row's own string, so nothing is
 * allocated or copied. The codes have gaps, which is why they are stored in the rows and not taken
 * from the position.
 */
#include "toolbox/texts/alarm_texts.h"

#include <iterator>

namespace orvik {

namespace {

struct AlarmRow
{
    // Within a run the code follows the number in the text: channel n out of sync is 16 + n (17 is
    // channel 01), and tuner n is 261 + n (277 is tuner 16).
    quint32 code;
    // Points to a string literal, which lives as long as the program; callers must not free it.
    const char *text;
};

// Device alarm codes in ascending order; the same in every language. Code 16 has no text.
constexpr AlarmRow kAlarmRows[] = {
    {0, "OK"},
    {1, "0 Bit Rate"},
    {2, "TS Overflow"},
    {3, "No Video Input"},
    {4, "Channel 1 No Video Input"},
    {5, "Channel 2 No Video Input"},
    {6, "Channel 3 No Video Input"},
    {7, "Channel 4 No Video Input"},
    {8, "Save Failed"},
    {9, "All Channels Unused"},
    {10, "Channel 1 ECMG Connection Failed"},
    {11, "Channel 2 ECMG Connection Failed"},
    {12, "Channel 1 EMMG Unconnected"},
    {13, "Channel 2 EMMG Unconnected"},
    {14, "saving data"},
    {15, "parsing input signal"},
    {17, "Channel 01 Out of sync"},
    {18, "Channel 02 Out of sync"},
    {19, "Channel 03 Out of sync"},
    {20, "Channel 04 Out of sync"},
    {21, "Channel 05 Out of sync"},
    {22, "Channel 06 Out of sync"},
    {23, "Channel 07 Out of sync"},
    {24, "Channel 08 Out of sync"},
    {25, "Channel 09 Out of sync"},
    {26, "Channel 10 Out of sync"},
    {27, "Channel 11 Out of sync"},
    {28, "Channel 12 Out of sync"},
    {29, "Channel 13 Out of sync"},
    {30, "Channel 14 Out of sync"},
    {31, "Channel 15 Out of sync"},
    {32, "Channel 16 Out of sync"},
    {33, "Channel 17 Out of sync"},
    {34, "Channel 18 Out of sync"},
    {35, "Channel 19 Out of sync"},
    {36, "Channel 20 Out of sync"},
    {37, "Channel 21 Out of sync"},
    {38, "Channel 22 Out of sync"},
    {39, "Channel 23 Out of sync"},
    {40, "Channel 24 Out of sync"},
    {41, "Channel 25 Out of sync"},
    {42, "Channel 26 Out of sync"},
    {43, "Channel 27 Out of sync"},
    {44, "Channel 28 Out of sync"},
    {45, "Channel 29 Out of sync"},
    {46, "Channel 30 Out of sync"},
    {47, "Channel 31 Out of sync"},
    {48, "Channel 32 Out of sync"},
    {145, "No Input TS"},
    {146, "No Reference Clock"},
    {147, "RF LO Lock"},
    {148, "Device Internal Error"},
    {160, "CPU Encryption Failed"},
    {161, "FPGA Encryption Failed"},
    {162, "FPGA Read Failed"},
    {163, "Input Channel InVaild"},
    {257, "A Output 0 Bit Rate"},
    {258, "B Output 0 Bit Rate"},
    {259, "A Output EIT Lose"},
    {260, "B Output EIT Lose"},
    {261, "DEV79 CRC error"},
    {262, "Tuner1 Lock Failed"},
    {263, "Tuner2 Lock Failed"},
    {264, "Tuner3 Lock Failed"},
    {265, "Tuner4 Lock Failed"},
    {266, "Tuner5 Lock Failed"},
    {267, "Tuner6 Lock Failed"},
    {268, "Tuner7 Lock Failed"},
    {269, "Tuner8 Lock Failed"},
    {270, "Tuner9 Lock Failed"},
    {271, "Tuner10 Lock Failed"},
    {272, "Tuner11 Lock Failed"},
    {273, "Tuner12 Lock Failed"},
    {274, "Tuner13 Lock Failed"},
    {275, "Tuner14 Lock Failed"},
    {276, "Tuner15 Lock Failed"},
    {277, "Tuner16 Lock Failed"},
};
// Stops the build when a row is added or lost without this count being changed too: 16 + 32 + 4 +
// 4 + 21 rows.
static_assert(std::size(kAlarmRows) == 77);

} // namespace

const char *GetAlarmText(quint32 code)
{
    // The code cannot serve as an index: code 17 is at index 16, and code 145 at index 48.
    for (const AlarmRow &row : kAlarmRows) {
        if (row.code == code)
            return row.text;
    }
    // Reached for 16 and for codes in the gaps, such as 49 to 144.
    return nullptr;
}

} // namespace orvik
