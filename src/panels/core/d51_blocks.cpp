/*
 * Describes the 40-byte parameter block of the COFDM modulator and builds the datagram prefixes
 * that read it, write it and carry its NIT. The choice tables tie each list text to the number
 * stored in the block, the rows tie each control to an offset and width, and kD51Layout joins the
 * rows to the block size. The layout says where values lie and D51Requests says how the block
 * travels, so a change of format may touch both.
 */
#include "panels/core/d51_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD51RunningStates[] = {{"MFN", kD51Mfn}, {"SFN", kD51Sfn}};
constexpr TTextValue kD51Constellations[] = {{"QPSK", 0}, {"16QAM", 1}, {"64QAM", 2}};
constexpr TTextValue kD51GuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kD51Hierarchies[] = {{"NONE", 0}, {"Alpha1", 1}, {"Alpha2", 2}, {"Alpha4", 3}};
constexpr TTextValue kD51Bandwidths[] = {{"8M", 0}, {"7M", 1}, {"6M", 2}};
// Shared by the HP and LP rate rows, so changing a code here alters what is stored in both byte 5
// and byte 6.
constexpr TTextValue kD51CodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
constexpr TTextValue kD51FftModes[] = {{"2k", 0}, {"8k", 1}};
constexpr TTextValue kD51TsInputs[] = {{"HP", 0}, {"LP", 1}, {"AUTO", 2}};
constexpr TTextValue kD51ReferenceClocks[] = {{"Inner", 0}, {"Outer", kD51OuterClock}, {"Auto", 2}};
constexpr TTextValue kD51InputChoices[] = {{"SPI", 0}};

// A decimal row's last number is its count of digits after the point, which sets the stored scale:
// 474 MHz with six digits is stored as 474000000, and an SFN offset of -1.5 ms with four digits as
// -15000. The IF attenuation stops at 25.5 because that is stored as 255, the most its single byte
// holds.
constexpr TFieldRow kD51Rows[] = {
    ChoiceRow("cbRunning_State", 0, 1, kD51RunningStates).Caption("Running State"),
    ChoiceRow("cbDVB_T_Cons", 1, 1, kD51Constellations).Caption("Constellation"),
    ChoiceRow("cbDVB_T_GI", 2, 1, kD51GuardIntervals).Caption("Guard Interval"),
    ChoiceRow("cbDVB_T_Alpha", 3, 1, kD51Hierarchies).Caption("Hierarchy Alpha"),
    ChoiceRow("cbTrans_BW", 4, 1, kD51Bandwidths).Caption("Transmission Bandwidth"),
    ChoiceRow("cbHP_Rate", 5, 1, kD51CodeRates).Caption("HP Code Rate"),
    ChoiceRow("cbLP_Rate", 6, 1, kD51CodeRates).Caption("LP Code Rate"),
    ChoiceRow("cbTrans_mode", 7, 1, kD51FftModes).Caption("FFT"),
    DecimalRow("edtIf_electrical_level", 8, 1, 1).Limits({0, 25.5, 0.1}).Caption("IF Attenuation").Unit("db"),
    FlagRow("chkSpec_Inv", 9, 1).Caption("Spec Inv"),
    FlagRow("chkModu_On", 10, 1).Caption("Modu On"),
    ChoiceRow("cbTS_InputPort", 11, 1, kD51TsInputs).Caption("TS Input Port"),
    FlagRow("chkInsertNIT", 12, 1).Caption("NIT Insert"),
    FlagRow("chkDpd_Enable", 15, 1).Caption("Dpd_Enable"),
    FlagRow("chkDpd_NonLinear", 16, 1).Caption("Dpd_NonLinear"),
    ChoiceRow("cbEXT_CLk_SEL", 17, 1, kD51ReferenceClocks).Caption("REF Clock Select"),
    DecimalRow("edtMaxDelayOffset", 20, 4, 4).Signed().Caption("SFN Manual Offset").Unit("ms"),
    HexRow("edtBDReceiveAddr", 24, 2).Digits(4).Caption("BD Receive Addr(0x)"),
    DecimalRow("edtFreq", 28, 4, 6).Caption("RF Frequency").Unit("MHz"),
    DecimalRow("edtIF_freq", 32, 4, 6).Caption("IF Frequency").Unit("MHz"),
    DecimalRow("edtRf", 36, 4, 1).Limits({0, 16, 0.1}).Caption("RF Attenuation").Unit("db"),
};

} // namespace

const TBlockLayout kD51Layout{"D51 COFDM parameters", kD51BlockSize, kD51Rows, SetStart::LastRead};

TBlockRequests D51Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x51\x03", 3);
    requests.writeHeader = QByteArray("\x47\x51\x04", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    requests.reReadAfterSet = false;
    return requests;
}

TextValueTable D51InputChoices()
{
    return kD51InputChoices;
}

QByteArray D51NitHeader()
{
    return QByteArray("\x47\x51\x0C", 3);
}

} // namespace orvik::panels
