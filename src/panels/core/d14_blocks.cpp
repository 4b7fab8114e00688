/*
 * Describes two blocks of the SFN adapter as row tables and builds the requests that carry them.
 * Each row ties a control to a byte offset, a width and, for lists, the texts with their stored
 * values. A layout joins the rows with a block size and a starting state, and the request function
 * paired with it supplies the command bytes and time-outs. The parameter block is read and
 * written, the status byte is only read.
 */
#include "panels/core/d14_blocks.h"

namespace orvik::panels {

namespace {

// 720 does not fit in one byte, so the row that uses this list is two bytes wide.
constexpr TTextValue kD14MingleDepths[] = {{"240", 240}, {"720", 720}};
constexpr TTextValue kD14ModulationModes[] = {
    {" 4QAM NR LDPC 08", 0}, {" 4QAM LDPC 04", 1}, {" 4QAM LDPC 06", 2}, {" 4QAM LDPC 08", 3},
    {"16QAM LDPC 04", 4},    {"16QAM LDPC 06", 5}, {"16QAM LDPC 08", 6}, {"32QAM LDPC 08", 7},
    {"64QAM LDPC 04", 8},    {"64QAM LDPC 06", 9}, {"64QAM LDPC 08", 10},
};
constexpr TTextValue kD14FirstFrameModes[] = {
    {"1/9 (420) Fixed Phase", 0}, {"1/9 (420) Vary Phase", 1}, {"1/7 (595) Fixed Phase", 2},
    {"1/4 (945) Fixed Phase", 3}, {"1/4 (945) Vary Phase", 4},
};
constexpr TTextValue kD14WaveData[] = {
    {"Single Wave Phase", 0}, {"SSingle Wave Phase No Freq", 1}, {"SMany Wave Phase", 2}};

// The delays are kept in units of 0.1 us: typed milliseconds x 10000, finer digits dropped.
constexpr int kD14DelayScale = 4;

// The rows tile bytes 0 to 20 without a gap or overlap, so changing a width means moving the
// offsets after it. A delay typed as 1.5 ms is stored as 15000.
constexpr TFieldRow kD14ParamRows[] = {
    WholeRow("edtOffSetfreq", 0, 4).Caption("OffSetfreq").Unit("Hz"),
    DecimalRow("edtLongestDelayTime", 4, 4, kD14DelayScale).Caption("Longest Delay Time").Unit("ms"),
    DecimalRow("edtIndependent_DLTE", 8, 4, kD14DelayScale).Caption("Independent DLTE").Unit("ms"),
    WholeRow("edtPower_set", 12, 2).Caption("Power set").Unit("0.1dBm"),
    ChoiceRow("cbMingle_depth", 14, 2, kD14MingleDepths).Caption("Mingle depth"),
    WholeRow("edtBrdcastSeekAddr", 16, 2).Caption("BrdcastSeekAddr"),
    ChoiceRow("cbModulation_mode", 18, 1, kD14ModulationModes).Caption("Modulation mode"),
    ChoiceRow("cbFirst_frame_mode", 19, 1, kD14FirstFrameModes).Caption("First frame mode"),
    ChoiceRow("cbWave_Data", 20, 1, kD14WaveData).Caption("Wave Data"),
};

constexpr TFieldRow kD14StatusRows[] = {
    LampRow("shpAlarm", 0, 1).Lights(0, LampColour::Red, LampColour::Silver),
};

} // namespace

const TBlockLayout kSfnParamLayout{"SfnParamBlock", kSfnParamSize, kD14ParamRows, SetStart::LastRead};
const TBlockLayout kSfnStatusLayout{"SfnStatus", 1, kD14StatusRows, SetStart::LastRead};

TBlockRequests SfnParamRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArrayLiteral("GU\x03");
    requests.writeHeader = QByteArrayLiteral("GU\x04");
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    return requests;
}

TBlockRequests SfnStatusRequests()
{
    // No write header is set, because this block is only read.
    TBlockRequests requests;
    requests.readRequest = QByteArrayLiteral("GU\x05");
    requests.readTimeoutMs = 1000;
    return requests;
}

} // namespace orvik::panels
