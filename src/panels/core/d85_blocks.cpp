/*
 * Describes the transmux settings block as rows that tie each control to an offset, a width and a
 * value mapping, and builds the requests that read and write it. A separate check tests the
 * distance between two tuner frequencies.
 */
#include "panels/core/d85_blocks.h"

#include <cstdlib>

namespace orvik::panels {

namespace {

constexpr TTextValue kD85QamModes[] = {{"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
constexpr TTextValue kD85Annexes[] = {{"Annex A", 0}, {"Annex B", 1}};
constexpr TTextValue kD85Reverse[] = {{"Yes", 1}, {"No", 0}};
constexpr TTextValue kD85Tone[] = {{"OFF", 0}, {"ON", 1}};
constexpr TTextValue kD85Nit[] = {{"Enable", 1}, {"Disable", 0}};
constexpr TTextValue kD85Polarisation[] = {{"Vertical (13V)", 0}, {"Horizontal (18V)", 1}};
constexpr TTextValue kD85IfSettings[] = {{"36 MHz", 0}, {"36.15 MHz", 1}};

// The second tuner repeats the first one's fields 16 bytes later. The last DecimalRow argument is
// the number of decimals kept in the integer: a symbol rate of 27.5 is stored as 27500, a
// frequency of 474.25 as 47425.
constexpr TFieldRow kD85Rows[] = {
    WholeRow("edtTuner0Freq1", 0, 4),
    WholeRow("edtTuner0Freq2", 4, 4),
    DecimalRow("edtTuner0SymbolRate", 8, 4, 3).Limits({1, 45, 0.001}),
    ChoiceRow("rbTuner0VolLnb", 12, 1, kD85Polarisation),
    ChoiceRow("rgTuner022KHz", 13, 1, kD85Tone),
    WholeRow("edtTuner1Freq1", 16, 4),
    WholeRow("edtTuner1Freq2", 20, 4),
    DecimalRow("edtTuner1SymbolRate", 24, 4, 3).Limits({1, 45, 0.001}),
    ChoiceRow("rbTuner1VolLnb", 28, 1, kD85Polarisation),
    ChoiceRow("rgTuner122KHz", 29, 1, kD85Tone),
    DecimalRow("edtFreq", 32, 4, 2).Limits({48, 870, 0.25}),
    DecimalRow("edtSymbol_rate", 36, 4, 3).Limits({0, 6.952, 0.001}),
    ChoiceRow("rgNitInsert", 40, 1, kD85Nit),
    ChoiceRow("rgFreqReverse", 41, 1, kD85Reverse),
    DecimalRow("edtRf", 42, 1, 1).Limits({0, 16, 0.5}),
    ChoiceRow("cbQamMode", 43, 1, kD85QamModes),
    ChoiceRow("rgEncodeMode", 44, 1, kD85Annexes),
    ChoiceRow("cbCenterFreqMode", 45, 1, kD85IfSettings),
};

} // namespace

// Starting from zeros means bytes without a row (14, 15, 30, 31, 46 and 47) are zero in a Set,
// including the read-only lock flags.
const TBlockLayout kD85Layout{"satellite transmux settings", kD85BlockSize, kD85Rows, SetStart::Zeros};

TBlockRequests D85Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x85\x03", 3);
    requests.writeHeader = QByteArray("\x47\x85\x04", 3);
    requests.readTimeoutMs = 3000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

bool D85FrequencyDifferenceOk(std::int64_t satelliteMHz, std::int64_t lnbMHz)
{
    // Both limits are included: 11300 and 10000 differ by 1300 and pass, 11300 and 10600 differ by
    // 700 and fail.
    const std::int64_t difference = std::llabs(lnbMHz - satelliteMHz);
    return difference >= 950 && difference <= 2150;
}

} // namespace orvik::panels
