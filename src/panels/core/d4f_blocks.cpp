/*
 * Describes three blocks of a device card as tables of field rows with byte offsets, builds the
 * request bytes that read and write them, and works out which controls a hardware variant shows.
 * Nothing is sent from here; a caller pairs a layout with the requests of the same block. The
 * variant path runs in order: the status record gives four words, the words give group, subgroup
 * and model, and those pick a table row that changes the default visibility. No state is kept
 * between calls.
 */
#include "panels/core/d4f_blocks.h"

#include "editors/core/frames_dvbt_out.h"
#include "editors/core/frames_tuner_units.h"
#include "toolbox/transport/field_row.h"

#include <initializer_list>

namespace orvik::panels {

namespace {

constexpr TFieldRow kD4FAntiJitterRows[] = {
    FlagRow("chkAnti_jitter", 0, 4).Caption("Anti Jitter"),
};

constexpr TFieldRow kD4FBatRows[] = {
    FlagRow("chkParse_on_off", 0, 4).BigEndian().Caption("Parse"),
    IpRow("edtInput_channel_ip", 4).BigEndian().Caption("Input Channel IP"),
    WholeRow("edtInput_channel_port", 8, 4).BigEndian().Port().Caption("Port"),
};

constexpr TTextValue kD4FGuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
constexpr TTextValue kD4FConstellations[] = {{"QPSK", 0}, {"16QAM", 1}, {"64QAM", 2}};
constexpr TTextValue kD4FBandwidths[] = {{"8MHz", 0}, {"7MHz", 1}, {"6MHz", 2}};
constexpr TTextValue kD4FTransModes[] = {{"2K", 0}, {"8K", 1}, {"4K", 2}};
constexpr TTextValue kD4FCodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};

// The frequency edits show MHz; the record keeps kHz. A switch is on only for the value 1.
constexpr TFieldRow kD4FDvbtRows[] = {
    ChoiceRow("cbGuardInterval", 0, 4, kD4FGuardIntervals).Caption("GuardInterval"),
    ChoiceRow("cbConstellation", 4, 4, kD4FConstellations).Caption("Constellation"),
    ChoiceRow("cbbandwith", 8, 4, kD4FBandwidths).Caption("Bandwith"),
    ChoiceRow("cbTransMode", 12, 4, kD4FTransModes).Caption("Transport mode"),
    ChoiceRow("cbConvRate", 16, 4, kD4FCodeRates).Caption("Convolutional Codes"),
    WholeRow("edtDAC_DSC", 20, 4).Caption("DAC_DSC"),
    WholeRow("edtDAC_SNC", 24, 4).Caption("DAC_SNC"),
    WholeRow("edtDAC_LAT", 28, 4).Caption("DAC_LAT"),
    DecimalRow("edtfrequency11", 32, 4, frames::kDvbtFrequencyScale),
    DecimalRow("edtfrequency12", 36, 4, frames::kDvbtFrequencyScale),
    DecimalRow("edtfrequency21", 40, 4, frames::kDvbtFrequencyScale),
    DecimalRow("edtfrequency22", 44, 4, frames::kDvbtFrequencyScale),
    FlagRow("chk_output_switch_11", 48, 4).OnlyOnValue(),
    FlagRow("chk_output_switch_12", 52, 4).OnlyOnValue(),
    FlagRow("chk_output_switch_21", 56, 4).OnlyOnValue(),
    FlagRow("chk_output_switch_22", 60, 4).OnlyOnValue(),
};

// Takes ints so that a card number held in an int can stand beside the literals without a
// narrowing error; each value is then cut to its low byte.
QByteArray d4fRequest(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// The variant table: one row per group (group 0 by model), each a list of changes to the defaults.
using D4FFlag = bool TD4FVisibility::*;
// One override: the member pointer selects the bool in TD4FVisibility to overwrite, and shown is
// the value it gets.
struct TD4FChange
{
    D4FFlag flag;
    bool shown;
};
constexpr int kD4FAnyModel = -1;
// The span only views its changes, so the arrays it points to must have static storage, as the
// ones below do.
struct TD4FGroupRow
{
    unsigned group;
    int model;
    int outTabs;
    std::span<const TD4FChange> changes;
};

// Groups 4 and 9: the second QAM output design, the virtual channel tables, no scrambling, no NIT.
constexpr TD4FChange kD4FSecondDesign[] = {
    {&TD4FVisibility::tabCh, false},            {&TD4FVisibility::tabOut3, true},
    {&TD4FVisibility::muxTvct, true},           {&TD4FVisibility::muxScramblerTab, false},
    {&TD4FVisibility::psiEdit, false},          {&TD4FVisibility::dataShare, false},
    {&TD4FVisibility::muxTransparentIp, false}, {&TD4FVisibility::muxSdt, false},
    {&TD4FVisibility::muxNitInsert, false},     {&TD4FVisibility::muxNitTab, false},
};
constexpr TD4FChange kD4FModel3[] = {{&TD4FVisibility::tabCh, false}};
constexpr TD4FChange kD4FModel5[] = {{&TD4FVisibility::antiJitter, true}};
constexpr TD4FChange kD4FGroup2[] = {
    {&TD4FVisibility::muxScramblerTab, false}, {&TD4FVisibility::shareEmm, false},
    {&TD4FVisibility::filterInputCaInfo, false}, {&TD4FVisibility::muxIpScrambled, false},
    {&TD4FVisibility::muxTransparentIp, false}, {&TD4FVisibility::muxOutputStream2, true},
};
constexpr TD4FChange kD4FDvbt[] = {{&TD4FVisibility::tabCh, false}, {&TD4FVisibility::tabDvbt, true}};
constexpr TD4FChange kD4FDvbtSecond[] = {{&TD4FVisibility::tabCh, false}, {&TD4FVisibility::tabDvbtTarv, true}};

// A variant matches at most one row, and one without a row, such as group 0 with model 1, keeps
// the defaults. Group 6 changes no flag but still sets 32 output tabs.
constexpr TD4FGroupRow kD4FGroupRows[] = {
    {0, 3, 0, kD4FModel3},
    {0, 5, 0, kD4FModel5},
    {2, kD4FAnyModel, 0, kD4FGroup2},
    {4, kD4FAnyModel, 4, kD4FSecondDesign},
    {6, kD4FAnyModel, 32, {}},
    {7, kD4FAnyModel, 2, kD4FDvbt},
    {8, kD4FAnyModel, 4, kD4FDvbtSecond},
    {9, kD4FAnyModel, 8, kD4FSecondDesign},
};

} // namespace

const TBlockLayout kD4FAntiJitterLayout{"0x4F anti-jitter", 4, kD4FAntiJitterRows, SetStart::Zeros};
// The rows cover bytes 0 to 11 of the 40, so a write starts from the last block read to keep the
// other 28.
const TBlockLayout kD4FBatLayout{"0x4F BAT settings", 40, kD4FBatRows, SetStart::LastRead};
// The rows end at byte 63; the gain codes from 64 to 87 start as zeros here and are left to the
// tab.
const TBlockLayout kD4FDvbtLayout{"0x4F DVB-T outputs", kD4FDvbtSize, kD4FDvbtRows, SetStart::Zeros};

TBlockRequests D4FAntiJitterRequests(int card)
{
    TBlockRequests r;
    r.readRequest = d4fRequest({0x47, kD4FType, 0x51, card});
    r.writeHeader = d4fRequest({0x47, kD4FType, 0x50, card});
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    return r;
}

TBlockRequests D4FBatRequests(int card)
{
    TBlockRequests r;
    r.readRequest = d4fRequest({0x47, kD4FType, 0x41, card});
    r.writeHeader = d4fRequest({0x47, kD4FType, 0x40, card});
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    return r;
}

TBlockRequests D4FDvbtRequests(int card)
{
    TBlockRequests r;
    r.readRequest = d4fRequest({0x47, kD4FType, 0x3C, card});
    r.writeHeader = d4fRequest({0x47, kD4FType, 0x3D, card});
    // The marker goes on both requests, after the four command bytes, so that the record starts at
    // the same offset in a read reply and in a write.
    for (std::uint8_t b : frames::kDvbtOutBlockMarker) {
        r.readRequest.append(char(b));
        r.writeHeader.append(char(b));
    }
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    return r;
}

TD4FVariantWords D4FVariantWords(std::span<const std::uint8_t, 36> record)
{
    // Low byte first: bytes 0x34 0x12 give 0x1234. The highest word asked for, 15, ends at byte
    // 31, inside the 36 the span guarantees.
    auto word = [&](int n) { return std::uint16_t(record[std::size_t(2 * n)] | record[std::size_t(2 * n + 1)] << 8); };
    return {word(3), word(13), word(14), word(15)};
}

TD4FVariant D4FVariantOf(const TD4FVariantWords &words)
{
    // The packed word counts only when words 13 to 15 are all zero; a single non-zero one makes
    // the separate words win. Example: 0x4203 gives group 2, subgroup 1 and model 3.
    if (words[1] == 0 && words[2] == 0 && words[3] == 0)
        return {unsigned(words[0]) >> 13 & 0x7, unsigned(words[0]) >> 9 & 0xF, unsigned(words[0]) & 0x1FF};
    return {words[1], words[2], words[3]};
}

TD4FVisibility D4FVisibilityOf(const TD4FVariant &variant)
{
    TD4FVisibility v;
    for (const TD4FGroupRow &row : kD4FGroupRows) {
        if (row.group != variant.group || (row.model != kD4FAnyModel && unsigned(row.model) != variant.model))
            continue;
        v.outTabs = row.outTabs;
        for (const TD4FChange &change : row.changes)
            v.*change.flag = change.shown;
    }
    // Comes after the table so that it has the last word: group 7 leaves the NIT tab shown,
    // subgroup 1 then hides it.
    if (variant.subgroup == 1) {
        v.bat = true;
        v.muxIsBatChannel = true;
        v.muxNitTab = false;
    }
    return v;
}

} // namespace orvik::panels
