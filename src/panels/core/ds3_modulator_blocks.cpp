#include "panels/core/ds3_modulator_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kDs3QamModes[] = {{"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
constexpr TTextValue kDs3Annexes[] = {{"Annex A", 0}, {"Annex B", 1}};
constexpr TTextValue kDs3Invert[] = {{"Yes", 1}, {"No", 0}};
constexpr TTextValue kDs3IfSettings[] = {{"36 MHz", 0}, {"36.15 MHz", 1}};
constexpr TTextValue kDs3Protocols[] = {{"DS3-1", 0}, {"DS3-2", 1}, {"DS3-3", 2}, {"DS3-4", 3}, {"DS3-5", 4},
                                        {"DS3-6", 5}, {"DS3-7", 6}, {"DS3-8", 7}, {"DS3-9", 8}, {"DS3-10", 9}};

constexpr TFieldRow kDs3QamRows[] = {
    DecimalRow("edtFreq", 0, 4, 2).Limits({48, 870, 0.25}),
    DecimalRow("edtSymbol_rate", 4, 4, 3).Limits({0, 6.952, 0.001}),
    ChoiceRow("rgFreqReverse", 8, 1, kDs3Invert),
    DecimalRow("edtRf", 9, 1, 1).Limits({0, 16, 0.5}),
    ChoiceRow("cbQamMode", 10, 1, kDs3QamModes),
    ChoiceRow("rgEncodeMode", 11, 1, kDs3Annexes),
    ChoiceRow("cbCenterFreqMode", 12, 1, kDs3IfSettings),
    ChoiceRow("cbds3Protocol", 14, 1, kDs3Protocols),
};

} // namespace

const TBlockLayout kDs3QamLayout{"DS3 modulator QAM", kDs3QamBlockSize, kDs3QamRows, SetStart::LastRead};

TBlockRequests Ds3QamRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x58\x03", 3);
    requests.writeHeader = QByteArray("\x47\x58\x04", 3);
    requests.readTimeoutMs = 3000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

} // namespace orvik::panels
