/*
 * Describes the modulator's 128-byte parameter block as tables that tie control names to offsets
 * and choice texts, and converts the few values the tables do not cover. One row list serves the
 * whole-block layout and both page views, so a change to a row reaches all of them. The layer rows
 * are declared once, relative to their record, and copied to three places in the block at
 * start-up. Status lamps and bit rates have their own table and decoder, apart from the block.
 */
#include "panels/core/d83_blocks.h"

#include <QtCore/QtEndian>

namespace orvik::panels {

namespace {

constexpr TTextValue kD83Ports[] = {{"ASI 1", 0}, {"ASI 2", 1}, {"ASI 3", 2}, {"ASI 4", 3}};
constexpr TTextValue kD83NetModes[] = {{"MFN TS", 0}, {"MFN BTS", 1}, {"SFN", 2}};
constexpr TTextValue kD83Clocks[] = {{"inter", 0}, {"exter", 1}, {"auto", 2}};
// The codes start at 1 here, not 0 as in the lists around it; they are the same mode numbers
// D83InterleaveTexts takes.
constexpr TTextValue kD83TransModes[] = {{"2k(mode 1)", 1}, {"4k(mode 2)", 2}, {"8k(mode 3)", 3}};
constexpr TTextValue kD83GuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kD83Bandwidths[] = {{"6M", 0}, {"7M", 1}, {"8M", 2}};

// The three interleave lists share the codes 0 to 3 and differ only in text, the length halving
// with each higher mode: code 3 reads 16, 8 or 4. The stored code therefore means nothing without
// the transmission mode.
constexpr TTextValue kD83InterleaveMode1[] = {{"0", 0}, {"4", 1}, {"8", 2}, {"16", 3}};
constexpr TTextValue kD83InterleaveMode2[] = {{"0", 0}, {"2", 1}, {"4", 2}, {"8", 3}};
constexpr TTextValue kD83InterleaveMode3[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"4", 3}};
constexpr TTextValue kD83Modulations[] = {{"DQPSK", 0}, {"QPSK", 1}, {"16QAM", 2}, {"64QAM", 3}};
constexpr TTextValue kD83CodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
// The ranges fit a total of 13 segments: A has at least 1, so B can reach 12, and C 11 once B also
// has one. The lists limit each layer alone; they do not check the sum.
constexpr TTextValue kD83SegmentsA[] = {{"1", 1}, {"2", 2}, {"3", 3},   {"4", 4},   {"5", 5},   {"6", 6}, {"7", 7},
                                        {"8", 8}, {"9", 9}, {"10", 10}, {"11", 11}, {"12", 12}, {"13", 13}};
constexpr TTextValue kD83SegmentsB[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3},   {"4", 4},   {"5", 5},  {"6", 6},
                                        {"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}, {"11", 11}, {"12", 12}};
constexpr TTextValue kD83SegmentsC[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3},  {"4", 4},  {"5", 5},
                                        {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}, {"11", 11}};

// Parameters page first, then the SFN page (kD83ParamsRowCount rows, then the rest).
constexpr TFieldRow kD83ParamRows[] = {
    ChoiceRow("cbchTSInputPort", 2, 1, kD83Ports).Caption("TS Input Port"),
    ChoiceRow("cbchNetMode", 3, 1, kD83NetModes).Caption("Net Mode"),
    WholeRow("edtnsSFNSIPInfor", 4, 2).ReadOnly().Caption("SFN SIP Information"),
    HexRow("edtnsSFNBroadcastAddr", 6, 2).Limits({0, 0xFFFF, 1}).Caption("SFN Broadcast recv addr").Unit("0x"),
    DecimalRow("edtnSFNADelayTime", 8, 4, 4).Caption("SFN Alone Delay time"),
    WholeRow("edtnSFNFreqOffset", 12, 4).Signed().Caption("SFN Freq offset"),
    DecimalRow("edtnSFNManualOffset", 20, 4, 4).Signed().Caption("SFN manual offset"),
    ChoiceRow("cbchEXTCLKSel", 28, 1, kD83Clocks).Caption("REF Clock"),
    ChoiceRow("cbchTransMode", 29, 1, kD83TransModes).Caption("transmission mode"),
    ChoiceRow("cbchGuardInter", 30, 1, kD83GuardIntervals).Caption("guard interval"),
    FlagRow("chkchDeMuxEnable", 35, 1).Caption("DeMux Enable"),
    DecimalRow("edtnRFFreq", 60, 4, 6).Caption("RF Freq"),
    DecimalRow("edtchRFATT", 64, 1, 1).Caption("RF ATT"),
    DecimalRow("edtnIFFreq", 68, 4, 6).Caption("IF Freq"),
    DecimalRow("edtnIFATT", 72, 4, 1).Caption("IF ATT"),
    FlagRow("chkchModuOn", 76, 1).Caption("Modu On"),
    FlagRow("chkchSpecInvert", 77, 1).Caption("Spec Invert"),
    FlagRow("chkchLinearDPD", 78, 1).Caption("Linear DPD"),
    FlagRow("chkchNonLinearDPD", 79, 1).Caption("Non Linear DPD"),
    FlagRow("chkchInsertNIT", 80, 1).Caption("Insert NIT"),
    DecimalRow("edtnRF_Freq2", 108, 4, 6).Caption("RF Freq (30MHz ~  999.999 999Mhz)"),
    DecimalRow("edtnRF_ATT2", 112, 4, 1).Signed().Caption("RF Level (-16.0db ~ +3.0db)"),
    ChoiceRow("cbchTransBW", 120, 1, kD83Bandwidths).Caption("Bandwidth"),
    DecimalRow("edtnRF_LevelOffset", 124, 4, 1).Signed().Caption("RF Level Offset (+2.0 db ~ -2.0 db )"),
    // SFN page.
    HexRow("edtSFN_nEquID", 84, 2).Caption("Equipment ID").Unit("0 ~ 0xFFF"),
    HexRow("edtSFN_nIIPPID", 86, 2).Caption("IIP PID").Unit("0 ~ 0x1FFF"),
    DecimalRow("edtSFN_nMaxDelay", 88, 4, 5).Caption("Max Delay").Unit("0 ~ 0xFFFFFF"),
    FlagRow("chkSFN_chStaticDelayFlag", 92, 1).Caption("Static Delay Flag"),
    FlagRow("chkSFN_chTimePlarity", 93, 1).Caption("Time Polarity"),
    DecimalRow("edtSFN_nTimeOffset", 96, 4, 5).Caption("Time Offset").Unit("0 ~ 0xFFFFFF"),
    DecimalRow("edtSFN_nTSDelay", 100, 4, 5).Caption("TS Delay").Unit("0 ~ 0xFFFFFF"),
    DecimalRow("edtSFN_nLocalDelayOffset", 104, 4, 5).Signed().Caption("Local Delay Offset").Unit("- 500 ~ + 500 ms"),
};
// Splits kD83ParamRows between the two pages by position, so a row added to the parameters page
// must raise this number.
constexpr int kD83ParamsRowCount = 24;
// Checks the total of 24 + 8 rows only. Moving a row across the page boundary while the total
// stays the same still compiles, and shifts another row to the wrong page.
static_assert(std::size(kD83ParamRows) == kD83ParamsRowCount + 8);

// Offsets count from the start of a layer record, not of the block. Names and segment choices are
// those of layer A; d83PlacedLayer replaces both for each layer.
constexpr TFieldRow kD83LayerRows[] = {
    FlagRow("chkchPartialReceptionA", 0, 1).Caption("Partial Reception"),
    ChoiceRow("cbInterLenA", 1, 1, kD83InterleaveMode1).Caption("Time Interleave"),
    ChoiceRow("cbchCarriModA", 2, 1, kD83Modulations).Caption("Carrier Modulation"),
    ChoiceRow("cbchConCodRateA", 3, 1, kD83CodeRates).Caption("Code Rate"),
    ChoiceRow("cbchSegNumberA", 4, 1, kD83SegmentsA).Caption("Segments"),
};

// The columns must keep the order of kD83LayerRows and of D83LayerColumn, since both are used as
// an index here.
const char *const kD83LayerNames[kD83Layers][5] = {
    {"chkchPartialReceptionA", "cbInterLenA", "cbchCarriModA", "cbchConCodRateA", "cbchSegNumberA"},
    {"chkchPartialReceptionB", "cbInterLenB", "cbchCarriModB", "cbchConCodRateB", "cbchSegNumberB"},
    {"chkchPartialReceptionC", "cbInterLenC", "cbchCarriModC", "cbchConCodRateC", "cbchSegNumberC"},
};
constexpr TextValueTable kD83LayerSegments[kD83Layers] = {kD83SegmentsA, kD83SegmentsB, kD83SegmentsC};

// Copies the shared rows and moves them to the layer's record: the modulation row of layer C lands
// at 36 + 2 * 8 + 2 = 54. The interleave row keeps the mode 1 texts in every layer.
std::array<TFieldRow, 5> d83PlacedLayer(int layer)
{
    std::array<TFieldRow, 5> rows{};
    for (int i = 0; i < 5; ++i) {
        rows[size_t(i)] = kD83LayerRows[i];
        rows[size_t(i)].control = kD83LayerNames[layer][i];
        rows[size_t(i)].offset += kD83FirstLayerOffset + layer * kD83LayerSize;
    }
    // Row 4 is the segments row, the only one whose choices depend on the layer.
    rows[4].choices = kD83LayerSegments[layer];
    return rows;
}

// Must stay above kD83PlacedLayouts: objects in one source file are initialized in order of
// definition, and the layouts take their rows from here.
const std::array<std::array<TFieldRow, 5>, kD83Layers> kD83PlacedLayers = {d83PlacedLayer(0), d83PlacedLayer(1),
                                                                          d83PlacedLayer(2)};
// The size is that of the whole block, not of a record, because the placed offsets count from the
// block's start.
const TBlockLayout kD83PlacedLayouts[kD83Layers] = {
    {"D83 layer A", kD83ParamSize, kD83PlacedLayers[0], SetStart::LastRead},
    {"D83 layer B", kD83ParamSize, kD83PlacedLayers[1], SetStart::LastRead},
    {"D83 layer C", kD83ParamSize, kD83PlacedLayers[2], SetStart::LastRead},
};

} // namespace

const TBlockLayout kD83ParamLayout{"D83 ISDB-T parameters", kD83ParamSize, kD83ParamRows, SetStart::LastRead};
// The first 24 rows; the SFN view below takes the rest, so each row belongs to exactly one page.
// Offsets stay relative to the whole block in both views.
const TBlockLayout kD83ParamsPageView{"D83 parameters page", kD83ParamSize,
                                      std::span(kD83ParamRows).first(kD83ParamsRowCount), SetStart::LastRead};
const TBlockLayout kD83SfnPageView{"D83 SFN page", kD83ParamSize, std::span(kD83ParamRows).subspan(kD83ParamsRowCount),
                                   SetStart::LastRead};
// The names must match those in kD83ParamRows letter for letter. Of the eight SFN rows, only the
// equipment ID and the local delay offset are not listed.
const char *const kD83SfnFixedControls[6] = {"edtSFN_nIIPPID",     "edtSFN_nMaxDelay",         "edtSFN_nTSDelay",
                                             "edtSFN_nTimeOffset", "chkSFN_chStaticDelayFlag", "chkSFN_chTimePlarity"};

// For a layer record on its own, with offsets from 0; for a record inside the parameter block use
// D83LayerInBlock.
const TBlockLayout kD83LayerLayout{"D83 layer record", kD83LayerSize, kD83LayerRows, SetStart::LastRead};

// The layer must be 0 to 2, as it indexes the array directly. The reference stays valid for the
// life of the program.
const TBlockLayout &D83LayerInBlock(int layer)
{
    return kD83PlacedLayouts[layer];
}

// Layer 1 with Modulation, for example, gives "cbchCarriModB". The layer must be 0 to 2.
const char *D83LayerControl(int layer, D83LayerColumn column)
{
    return kD83LayerNames[layer][int(column)];
}

TextValueTable D83InterleaveTexts(int mode)
{
    switch (mode) {
    case 1: return kD83InterleaveMode1;
    case 2: return kD83InterleaveMode2;
    case 3: return kD83InterleaveMode3;
    default: return {};
    }
}

// Codes are numbered by how many layers are set and are not a bit mask: C alone is 3 and A+B is 4.
// All three are tested before the pairs, because A+B+C would also pass a pair test, and the pairs
// before the single layers for the same reason.
int D83LayerCode(bool a, bool b, bool c)
{
    if (a && b && c)
        return 7;
    if (b && c)
        return 6;
    if (a && c)
        return 5;
    if (a && b)
        return 4;
    return c ? 3 : b ? 2 : a ? 1 : 0;
}

// The inverse of D83LayerCode for 0 to 7; a change to one numbering must be made in both.
std::array<bool, 3> D83LayersOfCode(int code)
{
    switch (code) {
    case 1: return {true, false, false};
    case 2: return {false, true, false};
    case 3: return {false, false, true};
    case 4: return {true, true, false};
    case 5: return {true, false, true};
    case 6: return {false, true, true};
    case 7: return {true, true, true};
    default: return {false, false, false};
    }
}

QString D83OutputPowerText(std::uint16_t word)
{
    // Bit 15 is the enable flag and is masked off the number: 0x8005 shows "5", while 0x0005 shows
    // the disabled text.
    return (word & 0x8000) ? QString::number(word & 0x7FFF) : QStringLiteral("Disable PowerControl");
}

// Bits 9 to 14 have no lamp, so the bit must be taken from the entry and not from its position:
// the last entry is at index 9 but shows bit 15.
const std::array<TD83Lamp, 10> kD83Lamps = {{{"shaPLL_Unlock", 0},
                                             {"shaRF_Unlock", 1},
                                             {"shaTS_Lose", 2},
                                             {"shpTsOverflow", 3},
                                             {"shaTsUnderflow", 4},
                                             {"shaIIP_Lose", 5},
                                             {"shaSYNC_Lose", 6},
                                             {"shaPPS_Lose", 7},
                                             {"shaInternalError", 8},
                                             {"shaTemperature_Alarm", 15}}};

TD83Rates D83RatesFromReply(const QByteArray &reply)
{
    TD83Rates rates;
    // 19 bytes are the 3 echoed ones and four 4-byte words. A longer reply is accepted and its
    // extra bytes are ignored.
    if (reply.size() < 19 || !reply.startsWith(QByteArray("\x47\x83\x21", 3)))
        return rates;
    // The words start at offsets 3, 7, 11 and 15, which are not aligned; qFromLittleEndian copes
    // with that. The division drops the fraction, so 18999999 bit/s becomes 18.
    for (int i = 0; i < 4; ++i)
        rates.mbps[size_t(i)] = qFromLittleEndian<quint32>(reply.constData() + 3 + 4 * i) / 1000000;
    rates.ok = true;
    return rates;
}

// Each call returns its own object, so a caller can change a time-out without affecting others.
TBlockRequests D83ParamRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x83\x03", 3);
    requests.writeHeader = QByteArray("\x47\x83\x04", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 1000;
    // The answer is awaited but not examined; only its absence is noted.
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

} // namespace orvik::panels
