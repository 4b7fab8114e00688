/*
 * Describes the modulator's parameter block as rows that tie a control name to an offset, width
 * and scale, and builds the two requests that carry the block.
 */
#include "panels/core/d63_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD63TsInputs[] = {{"ASI", 0}, {"SMPTE", 1}, {"Auto", 2}};
constexpr TTextValue kD63ReferenceClocks[] = {{"Internal", 0}, {"External", 1}, {"Auto", 2}};

// The rows fill the 9 bytes without a gap: 0, 1, 2 to 5, 6, 7 and 8. Decimal rows store a scaled
// whole number: 474.5 MHz with six decimals is 474500000, and 16 dB with one decimal is 160, which
// fits the single byte.
constexpr TFieldRow kD63Rows[] = {
    ChoiceRow("cbTS_Input_Port", 0, 1, kD63TsInputs).Caption("TS Input Port"),
    ChoiceRow("cbEXT_CLK", 1, 1, kD63ReferenceClocks).Caption("Reference Clock"),
    DecimalRow("edtRF_Frequency", 2, 4, 6).Limits({110, 870, 0.000001}).Fixed(6).Caption("RF Frequency").Unit("Mhz"),
    DecimalRow("edtRF_ATT", 6, 1, 1).Limits({0, 16, 0.1}).Fixed(1).Caption("RF Attenuation").Unit("db"),
    FlagRow("chkRF_Spec_Inv", 7, 1).Caption("RF Spectrum Invert"),
    FlagRow("chkRF_Modulation", 8, 1).Caption("RF Modulation"),
};

} // namespace

const TBlockLayout kD63Layout{"D63 ATSC-T parameters", kD63BlockSize, kD63Rows, SetStart::LastRead};

TBlockRequests D63Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x63\x01", 3);
    requests.writeHeader = QByteArray("\x47\x63\x02", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    requests.reReadAfterSet = false;
    return requests;
}

} // namespace orvik::panels
