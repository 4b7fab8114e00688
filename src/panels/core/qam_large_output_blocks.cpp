/*
 * Describes the large QAM output blocks as tables of rows and ties their roll-off words to the
 * J.83 annexes. One macro gives all three layouts the same nine leading rows, so offsets 0 to 32
 * stay in step and only the frequency caption differs. QamAnnexOfRollOff turns a block's word into
 * an annex, QamRollOffOfAnnex goes the other way, and QamV2OutputRequests supplies the commands
 * that carry the 76-byte block.
 */
#include "panels/core/qam_large_output_blocks.h"

#include "panels/core/qam_card_blocks.h"
#include "toolbox/transport/field_row.h"

namespace orvik::panels {

const TTextValue kQamJ83cConstellations[2] = {{"64QAM", 2}, {"256QAM", 4}};
const TTextValue kQamJ83bConstellations[2] = {{"64QAM", 5}, {"256QAM", 6}};
const TTextValue kQamAnnexes[3] = {{"J.83 A (DVB-C)", kQamAnnexA}, {"J.83 B", kQamAnnexB}, {"J.83 C", kQamAnnexC}};
const TTextValue kQamBandwidths6[1] = {{"6MHz", 6000}};
const TTextValue kQamBandwidths8[1] = {{"8MHz", 8000}};
const TTextValue kQamBandwidths876[3] = {{"8MHz", 8000}, {"7MHz", 7000}, {"6MHz", 6000}};
const TTextValue kQamBandwidths86[2] = {{"8MHz", 8000}, {"6MHz", 6000}};
const TTextValue kQamBandwidthsAll[3] = {{"6MHz", 6000}, {"7MHz", 7000}, {"8MHz", 8000}};
const TTextValue kQamFrequencyModes[5] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}};

namespace {

// The lists hold their own values at run time (the J.83 lists); the rows declare the DVB-C list.
#define QAM_LARGE_SHARED_ROWS(frequencyCaption)                                                                                  \
    ChoiceRow("cbCons", 0, 4, kQamConstellations).BigEndian().Caption("Constellation"),                          \
        DecimalRow("edtsymbol_rate", 4, 4, 3).BigEndian().Signed().Caption("Symbol Rate").Unit("Msps"),          \
        DecimalRow("edtfrequency", 8, 4, 3).BigEndian().Signed().Caption(frequencyCaption).Unit("MHz"),               \
        ChoiceRow("cbbandwith", 12, 4, kQamBandwidthsAll).BigEndian().Caption("Bandwidth"),                       \
        ChoiceRow("cbsrrc", 16, 4, kQamRollOffs).BigEndian().Caption("Roll off"),                                  \
        FlagRow("chk_output_switch_1", 20, 4).BigEndian().OnlyOnValue().Caption("Ch1"),                           \
        FlagRow("chk_output_switch_2", 24, 4).BigEndian().OnlyOnValue().Caption("Ch2"),                           \
        FlagRow("chk_output_switch_3", 28, 4).BigEndian().OnlyOnValue().Caption("Ch3"),                           \
        FlagRow("chk_output_switch_4", 32, 4).BigEndian().OnlyOnValue().Caption("Ch4")

constexpr TFieldRow kQamLargeRows[] = {QAM_LARGE_SHARED_ROWS("Start Freq")};
// The mode word takes the last four bytes of the block, 56 to 59, for which kQamLargeRows has no
// row.
constexpr TFieldRow kQamLargeRows4F[] = {
    QAM_LARGE_SHARED_ROWS("Start Freq"),
    ChoiceRow("cbFreq_mode", 56, 4, kQamFrequencyModes).BigEndian().Caption("Freq Mode"),
};
// Frequencies are typed in MHz with three decimals and travel in kHz, so 474.000 goes out as
// 474000. The last one starts at 72 and ends the block at 76.
constexpr TFieldRow kQamV2Rows[] = {
    QAM_LARGE_SHARED_ROWS("Center Freq"),
    ChoiceRow("cbFreq_mode", 56, 4, kQamFrequencyModes).BigEndian().Caption("Freq Mode"),
    DecimalRow("edtOut_freq1", 60, 4, 3).BigEndian().Signed().Caption("Frequency (MHz) Ch1"),
    DecimalRow("edtOut_freq2", 64, 4, 3).BigEndian().Signed().Caption("Frequency (MHz) Ch2"),
    DecimalRow("edtOut_freq3", 68, 4, 3).BigEndian().Signed().Caption("Frequency (MHz) Ch3"),
    DecimalRow("edtOut_freq4", 72, 4, 3).BigEndian().Signed().Caption("Frequency (MHz) Ch4"),
};

#undef QAM_LARGE_SHARED_ROWS

} // namespace

const TBlockLayout kQamLargeOutputLayout{"QAM large output part", 60, kQamLargeRows, SetStart::Zeros};
const TBlockLayout kQamLargeOutputLayout4F{"QAM large output part 0x4F", 60, kQamLargeRows4F, SetStart::Zeros};
const TBlockLayout kQamV2OutputLayout{"QAM v2 output part", 76, kQamV2Rows, SetStart::Zeros};

// Two roll-offs lead to annex B, so the annex alone can't give the word back; QamRollOffOfAnnex
// needs the constellation too.
int QamAnnexOfRollOff(std::int64_t rollOff)
{
    switch (rollOff) {
    case kQamRollOff012:
    case kQamRollOff018:
        return kQamAnnexB;
    case kQamRollOff013:
        return kQamAnnexC;
    case kQamRollOff015:
        return kQamAnnexA;
    default:
        return -1;
    }
}

int QamRollOffOfAnnex(int annex, int constellation)
{
    switch (annex) {
    case kQamAnnexA:
        return kQamRollOff015;
    case kQamAnnexC:
        return kQamRollOff013;
    case kQamAnnexB:
        // Expects a value from the J.83 B list: 5 gives roll-off word 3 and 6 gives word 0. A
        // value from another list, such as 4 for J.83 C 256QAM, ends in -1.
        return constellation == 5 ? kQamRollOff018 : constellation == 6 ? kQamRollOff012 : -1;
    default:
        return -1;
    }
}

TBlockRequests QamV2OutputRequests(int card, int part)
{
    TBlockRequests requests;
    // The length 2 fixes the prefix at the bytes 47 4F, so card 1, part 0 gives 47 4F 3A 01 00.
    // Card and part keep one byte each.
    requests.readRequest = QByteArray("G\x4F", 2) + char(kQamV2OutputGet) + char(card) + char(part);
    requests.writeHeader = QByteArray("G\x4F", 2) + char(kQamV2OutputSet) + char(card) + char(part);
    requests.readTimeoutMs = 500;
    requests.writeTimeoutMs = 500;
    requests.writeReply = WriteReply::Paced;
    requests.reReadAfterSet = true;
    return requests;
}

// Returns string literals, so the pointer stays valid and is not null even for other
// constellations.
const char *QamJ83bSymbolRate(int constellation)
{
    return constellation == 5 ? "5.057" : constellation == 6 ? "5.361" : "";
}

} // namespace orvik::panels
