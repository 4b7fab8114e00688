/*
 * Maps the DVB-T modulator's parameter block to captioned fields and supplies the command bytes
 * for reading it, writing it and sending NIT data. The choice tables turn list texts into device
 * codes, the row table places them in the block, and the layout joins both with the block size.
 * The input selector's list is handed out separately because it has no row in the block.
 */
#include "panels/core/d12_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD12GuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kD12Constellations[] = {{"QPSK", 0}, {"16QAM", 1}, {"64QAM", 2}};
constexpr TTextValue kD12Bandwidths[] = {{"8M", 0}, {"7M", 1}, {"6M", 2}};
// List order 2k, 4k, 8k; the device codes 4k as 2 and 8k as 1.
constexpr TTextValue kD12FftModes[] = {{"2k", 0}, {"4k", 2}, {"8k", 1}};
// Used by both the HP and the LP code rate rows, so a change here affects both lists.
constexpr TTextValue kD12CodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
constexpr TTextValue kD12Hierarchies[] = {{"NONE", 0}, {"Alpha1", 1}, {"Alpha2", 2}, {"Alpha4", 3}};
constexpr TTextValue kD12RunningStates[] = {{"SFN", 0}, {"MFN", 1}};
constexpr TTextValue kD12InputChoices[] = {{"SPI", 1}};

// Lists store the code, not the position: choosing "4k", second in its list, puts 2 into byte 17.
// The RF attenuation has one decimal, so its upper limit of 16 is stored as 160 and fits the
// single byte at offset 21.
constexpr TFieldRow kD12ParamRows[] = {
    WholeRow("edtIF_freq", 0, 4).Caption("IF Frequency"),
    WholeRow("edtFreq", 4, 4).Caption("RF Frequency"),
    DecimalRow("edtIf_electrical_level", 8, 4, 1).Limits({0, 31, 1}).Caption("IF Attenuation"),
    FlagRow("chkModu_On", 12, 1).Caption("Modu On"),
    FlagRow("chkSpec_Inv", 13, 1).Caption("Spec Inv"),
    ChoiceRow("cbDVB_T_GI", 14, 1, kD12GuardIntervals).Caption("Guard Interval"),
    ChoiceRow("cbDVB_T_Cons", 15, 1, kD12Constellations).Caption("Constellation"),
    ChoiceRow("cbTrans_BW", 16, 1, kD12Bandwidths).Caption("Transmission Bandwidth"),
    ChoiceRow("cbTrans_mode", 17, 1, kD12FftModes).Caption("FFT"),
    ChoiceRow("cbHP_Rate", 18, 1, kD12CodeRates).Caption("HP Code Rate"),
    ChoiceRow("cbLP_Rate", 19, 1, kD12CodeRates).Caption("LP Code Rate"),
    ChoiceRow("cbDVB_T_Alpha", 20, 1, kD12Hierarchies).Caption("DVB T Alpha"),
    DecimalRow("edtRf", 21, 1, 1).Limits({0, 16, 0.5}).Caption("RF Attenuation"),
    ChoiceRow("cbRunning_State", 22, 1, kD12RunningStates).Caption("Running State"),
    FlagRow("chkInsertNIT", 23, 1).Caption("NIT Insert"),
    FlagRow("chkDpd_Enable", 27, 1).Caption("Dpd_Enable"),
    FlagRow("chkDpd_NonLinear", 28, 1).Caption("Dpd_NonLinear"),
};

} // namespace

const TBlockLayout kDvbtParamLayout{"DvbtParamBlock", kDvbtParamSize, kD12ParamRows, SetStart::Zeros};

TBlockRequests DvbtParamRequests()
{
    // The reply mode and echo check are not set here and keep the defaults of TBlockRequests. The
    // write is given three times as long as the read.
    TBlockRequests requests;
    requests.readRequest = QByteArrayLiteral("GS\x03");
    requests.writeHeader = QByteArrayLiteral("GS\x04");
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    return requests;
}

TextValueTable DvbtInputChoices()
{
    return kD12InputChoices;
}

QByteArray DvbtNitHeader()
{
    // The literal's size leaves out its terminating NUL, so the header is exactly three bytes.
    return QByteArrayLiteral("GS\x0C");
}

} // namespace orvik::panels
