/*
 * Holds the value lists and the row table that tie the modulator's parameter block to its
 * controls, with helpers for parts the rows leave out: tuner records and rate words. Rows and
 * exported tables draw on the same constant arrays, so changing an entry changes both. The level
 * and width lists depend on the hardware variant: the rows name the variant-1 lists, and
 * D88VariantLists gives the replacements for the others. The rate helper indexes the block
 * directly and needs a complete one.
 */
#include "panels/core/d88_blocks.h"

#include "toolbox/tables/decimal_text.h"

namespace orvik::panels {

namespace {

// A label gives a code only together with its list: 64QAM is 2 here but 5 in the Annex B list.
constexpr TTextValue kD88ConstellationRows[] = {
    {"16QAM", 0}, {"32QAM", 1}, {"64QAM", 2}, {"128QAM", 3}, {"256QAM", 4}};
// Codes 5 and 6 do not occur in the general list, so a selection made here has no match there.
constexpr TTextValue kD88AnnexBRows[] = {{"64QAM", 5}, {"256QAM", 6}};
// A subset of the general list with the same codes, so its values are found there too; 0, 1 and 3
// have no match here.
constexpr TTextValue kD88AnnexCRows[] = {{"64QAM", 2}, {"256QAM", 4}};
// Here the width is a code, and a zeroed field reads as 8MHz.
constexpr TTextValue kD88WidthCodeRows[] = {{"6MHz", 1}, {"8MHz", 0}};
// Same labels as the code list, but the values are in kHz. A stored 0 or 1 matches nothing here
// and a stored 8000 matches nothing there, so the list has to suit the variant.
constexpr TTextValue kD88WidthKhzRows[] = {{"6MHz", 6000}, {"8MHz", 8000}};
constexpr TTextValue kD88Width6Rows[] = {{"6MHz", 6000}};
constexpr TTextValue kD88Width8Rows[] = {{"8MHz", 8000}};
// The values are codes, not scaled numbers, and the steps between the labels are uneven, so a
// roll-off has to be looked up and cannot be computed from its code.
constexpr TTextValue kD88RollOffRows[] = {{"0.12", 0}, {"0.13", 1}, {"0.15", 2}, {"0.18", 3}};
// B is 2 and C is 1, so neither the letter nor the position in the list can stand for the value.
constexpr TTextValue kD88J83Rows[] = {{"J.83 A (DVB-C)", 0}, {"J.83 B", 2}, {"J.83 C", 1}};
// Labels count from 1 and values from 0: MODE 3 is stored as 2.
constexpr TTextValue kD88FrequencyModeRows[] = {
    {"MODE 1", 0}, {"MODE 2", 1}, {"MODE 3", 2}, {"MODE 4", 3}, {"MODE 5", 4}};

// 0 .. -16 dB in steps of 0.5; the value counts 0.1 dB of attenuation.
constexpr TTextValue kD88GainRows[] = {
    {"0", 0}, {"-0.5", 5}, {"-1", 10}, {"-1.5", 15}, {"-2", 20}, {"-2.5", 25}, {"-3", 30}, {"-3.5", 35},
    {"-4", 40}, {"-4.5", 45}, {"-5", 50}, {"-5.5", 55}, {"-6", 60}, {"-6.5", 65}, {"-7", 70}, {"-7.5", 75},
    {"-8", 80}, {"-8.5", 85}, {"-9", 90}, {"-9.5", 95}, {"-10", 100}, {"-10.5", 105}, {"-11", 110},
    {"-11.5", 115}, {"-12", 120}, {"-12.5", 125}, {"-13", 130}, {"-13.5", 135}, {"-14", 140}, {"-14.5", 145},
    {"-15", 150}, {"-15.5", 155}, {"-16", 160},
};

// Variant 1: 0 .. -31.5 dB in steps of 0.5, 0.1 dB units.
constexpr TTextValue kD88LevelDbRows[] = {
    {"0", 0}, {"-0.5", 5}, {"-1", 10}, {"-1.5", 15}, {"-2", 20}, {"-2.5", 25}, {"-3", 30}, {"-3.5", 35},
    {"-4", 40}, {"-4.5", 45}, {"-5", 50}, {"-5.5", 55}, {"-6", 60}, {"-6.5", 65}, {"-7", 70}, {"-7.5", 75},
    {"-8", 80}, {"-8.5", 85}, {"-9", 90}, {"-9.5", 95}, {"-10", 100}, {"-10.5", 105}, {"-11", 110},
    {"-11.5", 115}, {"-12", 120}, {"-12.5", 125}, {"-13", 130}, {"-13.5", 135}, {"-14", 140}, {"-14.5", 145},
    {"-15", 150}, {"-15.5", 155}, {"-16", 160}, {"-16.5", 165}, {"-17", 170}, {"-17.5", 175}, {"-18", 180},
    {"-18.5", 185}, {"-19", 190}, {"-19.5", 195}, {"-20", 200}, {"-20.5", 205}, {"-21", 210}, {"-21.5", 215},
    {"-22", 220}, {"-22.5", 225}, {"-23", 230}, {"-23.5", 235}, {"-24", 240}, {"-24.5", 245}, {"-25", 250},
    {"-25.5", 255}, {"-26", 260}, {"-26.5", 265}, {"-27", 270}, {"-27.5", 275}, {"-28", 280}, {"-28.5", 285},
    {"-29", 290}, {"-29.5", 295}, {"-30", 300}, {"-30.5", 305}, {"-31", 310}, {"-31.5", 315},
};

// Variants 2, 3 and 5: 6 .. -16 dBm in steps of 0.1, numbered rows.
constexpr TTextValue kD88LevelDbmFineRows[] = {
    {"6", 0}, {"5.9", 1}, {"5.8", 2}, {"5.7", 3}, {"5.6", 4}, {"5.5", 5}, {"5.4", 6}, {"5.3", 7}, {"5.2", 8},
    {"5.1", 9}, {"5", 10}, {"4.9", 11}, {"4.8", 12}, {"4.7", 13}, {"4.6", 14}, {"4.5", 15}, {"4.4", 16},
    {"4.3", 17}, {"4.2", 18}, {"4.1", 19}, {"4", 20}, {"3.9", 21}, {"3.8", 22}, {"3.7", 23}, {"3.6", 24},
    {"3.5", 25}, {"3.4", 26}, {"3.3", 27}, {"3.2", 28}, {"3.1", 29}, {"3", 30}, {"2.9", 31}, {"2.8", 32},
    {"2.7", 33}, {"2.6", 34}, {"2.5", 35}, {"2.4", 36}, {"2.3", 37}, {"2.2", 38}, {"2.1", 39}, {"2", 40},
    {"1.9", 41}, {"1.8", 42}, {"1.7", 43}, {"1.6", 44}, {"1.5", 45}, {"1.4", 46}, {"1.3", 47}, {"1.2", 48},
    {"1.1", 49}, {"1", 50}, {"0.9", 51}, {"0.8", 52}, {"0.7", 53}, {"0.6", 54}, {"0.5", 55}, {"0.4", 56},
    {"0.3", 57}, {"0.2", 58}, {"0.1", 59}, {"0", 60}, {"-0.1", 61}, {"-0.2", 62}, {"-0.3", 63}, {"-0.4", 64},
    {"-0.5", 65}, {"-0.6", 66}, {"-0.7", 67}, {"-0.8", 68}, {"-0.9", 69}, {"-1", 70}, {"-1.1", 71},
    {"-1.2", 72}, {"-1.3", 73}, {"-1.4", 74}, {"-1.5", 75}, {"-1.6", 76}, {"-1.7", 77}, {"-1.8", 78},
    {"-1.9", 79}, {"-2", 80}, {"-2.1", 81}, {"-2.2", 82}, {"-2.3", 83}, {"-2.4", 84}, {"-2.5", 85},
    {"-2.6", 86}, {"-2.7", 87}, {"-2.8", 88}, {"-2.9", 89}, {"-3", 90}, {"-3.1", 91}, {"-3.2", 92},
    {"-3.3", 93}, {"-3.4", 94}, {"-3.5", 95}, {"-3.6", 96}, {"-3.7", 97}, {"-3.8", 98}, {"-3.9", 99},
    {"-4", 100}, {"-4.1", 101}, {"-4.2", 102}, {"-4.3", 103}, {"-4.4", 104}, {"-4.5", 105}, {"-4.6", 106},
    {"-4.7", 107}, {"-4.8", 108}, {"-4.9", 109}, {"-5", 110}, {"-5.1", 111}, {"-5.2", 112}, {"-5.3", 113},
    {"-5.4", 114}, {"-5.5", 115}, {"-5.6", 116}, {"-5.7", 117}, {"-5.8", 118}, {"-5.9", 119}, {"-6", 120},
    {"-6.1", 121}, {"-6.2", 122}, {"-6.3", 123}, {"-6.4", 124}, {"-6.5", 125}, {"-6.6", 126}, {"-6.7", 127},
    {"-6.8", 128}, {"-6.9", 129}, {"-7", 130}, {"-7.1", 131}, {"-7.2", 132}, {"-7.3", 133}, {"-7.4", 134},
    {"-7.5", 135}, {"-7.6", 136}, {"-7.7", 137}, {"-7.8", 138}, {"-7.9", 139}, {"-8", 140}, {"-8.1", 141},
    {"-8.2", 142}, {"-8.3", 143}, {"-8.4", 144}, {"-8.5", 145}, {"-8.6", 146}, {"-8.7", 147}, {"-8.8", 148},
    {"-8.9", 149}, {"-9", 150}, {"-9.1", 151}, {"-9.2", 152}, {"-9.3", 153}, {"-9.4", 154}, {"-9.5", 155},
    {"-9.6", 156}, {"-9.7", 157}, {"-9.8", 158}, {"-9.9", 159}, {"-10", 160}, {"-10.1", 161}, {"-10.2", 162},
    {"-10.3", 163}, {"-10.4", 164}, {"-10.5", 165}, {"-10.6", 166}, {"-10.7", 167}, {"-10.8", 168},
    {"-10.9", 169}, {"-11", 170}, {"-11.1", 171}, {"-11.2", 172}, {"-11.3", 173}, {"-11.4", 174},
    {"-11.5", 175}, {"-11.6", 176}, {"-11.7", 177}, {"-11.8", 178}, {"-11.9", 179}, {"-12", 180},
    {"-12.1", 181}, {"-12.2", 182}, {"-12.3", 183}, {"-12.4", 184}, {"-12.5", 185}, {"-12.6", 186},
    {"-12.7", 187}, {"-12.8", 188}, {"-12.9", 189}, {"-13", 190}, {"-13.1", 191}, {"-13.2", 192},
    {"-13.3", 193}, {"-13.4", 194}, {"-13.5", 195}, {"-13.6", 196}, {"-13.7", 197}, {"-13.8", 198},
    {"-13.9", 199}, {"-14", 200}, {"-14.1", 201}, {"-14.2", 202}, {"-14.3", 203}, {"-14.4", 204},
    {"-14.5", 205}, {"-14.6", 206}, {"-14.7", 207}, {"-14.8", 208}, {"-14.9", 209}, {"-15", 210},
    {"-15.1", 211}, {"-15.2", 212}, {"-15.3", 213}, {"-15.4", 214}, {"-15.5", 215}, {"-15.6", 216},
    {"-15.7", 217}, {"-15.8", 218}, {"-15.9", 219}, {"-16", 220},
};

// Variant 4: 6 .. -25 dBm in steps of 0.5, numbered rows.
constexpr TTextValue kD88LevelDbmCoarseRows[] = {
    {"6", 0}, {"5.5", 1}, {"5", 2}, {"4.5", 3}, {"4", 4}, {"3.5", 5}, {"3", 6}, {"2.5", 7}, {"2", 8},
    {"1.5", 9}, {"1", 10}, {"0.5", 11}, {"0", 12}, {"-0.5", 13}, {"-1", 14}, {"-1.5", 15}, {"-2", 16},
    {"-2.5", 17}, {"-3", 18}, {"-3.5", 19}, {"-4", 20}, {"-4.5", 21}, {"-5", 22}, {"-5.5", 23}, {"-6", 24},
    {"-6.5", 25}, {"-7", 26}, {"-7.5", 27}, {"-8", 28}, {"-8.5", 29}, {"-9", 30}, {"-9.5", 31}, {"-10", 32},
    {"-10.5", 33}, {"-11", 34}, {"-11.5", 35}, {"-12", 36}, {"-12.5", 37}, {"-13", 38}, {"-13.5", 39},
    {"-14", 40}, {"-14.5", 41}, {"-15", 42}, {"-15.5", 43}, {"-16", 44}, {"-16.5", 45}, {"-17", 46},
    {"-17.5", 47}, {"-18", 48}, {"-18.5", 49}, {"-19", 50}, {"-19.5", 51}, {"-20", 52}, {"-20.5", 53},
    {"-21", 54}, {"-21.5", 55}, {"-22", 56}, {"-22.5", 57}, {"-23", 58}, {"-23.5", 59}, {"-24", 60},
    {"-24.5", 61}, {"-25", 62},
};

// Variant 4 with a single channel: 8 .. -25 dBm in steps of 0.5.
constexpr TTextValue kD88LevelDbmSingleRows[] = {
    {"8", 0}, {"7.5", 1}, {"7", 2}, {"6.5", 3}, {"6", 4}, {"5.5", 5}, {"5", 6}, {"4.5", 7}, {"4", 8},
    {"3.5", 9}, {"3", 10}, {"2.5", 11}, {"2", 12}, {"1.5", 13}, {"1", 14}, {"0.5", 15}, {"0", 16},
    {"-0.5", 17}, {"-1", 18}, {"-1.5", 19}, {"-2", 20}, {"-2.5", 21}, {"-3", 22}, {"-3.5", 23}, {"-4", 24},
    {"-4.5", 25}, {"-5", 26}, {"-5.5", 27}, {"-6", 28}, {"-6.5", 29}, {"-7", 30}, {"-7.5", 31}, {"-8", 32},
    {"-8.5", 33}, {"-9", 34}, {"-9.5", 35}, {"-10", 36}, {"-10.5", 37}, {"-11", 38}, {"-11.5", 39},
    {"-12", 40}, {"-12.5", 41}, {"-13", 42}, {"-13.5", 43}, {"-14", 44}, {"-14.5", 45}, {"-15", 46},
    {"-15.5", 47}, {"-16", 48}, {"-16.5", 49}, {"-17", 50}, {"-17.5", 51}, {"-18", 52}, {"-18.5", 53},
    {"-19", 54}, {"-19.5", 55}, {"-20", 56}, {"-20.5", 57}, {"-21", 58}, {"-21.5", 59}, {"-22", 60},
    {"-22.5", 61}, {"-23", 62}, {"-23.5", 63}, {"-24", 64}, {"-24.5", 65}, {"-25", 66},
};

// The level at 12 takes two bytes because its variant-1 list runs to 315, while the channel gains
// stop at 160 and fit in one. The table flags are grouped by table and then by channel from byte
// 24: chkSdt3 is at 24 + 4 * 2 + 2 = 34. Decimals are stored as scaled integers, so a start
// frequency of 474 MHz is 47400 and a symbol rate of 6.875 is 6875.
constexpr TFieldRow kD88ParamRows[] = {
    DecimalRow("edtfrequency", 0, 4, 2).Caption("Start Frequency").Unit("MHz"),
    ChoiceRow("cbbandwith", 4, 4, kD88WidthCodeRows).Caption("Bandwidth"),
    DecimalRow("edtsymbol_rate", 8, 4, 3).Caption("Symbol Rate").Unit("Mbps"),
    ChoiceRow("cbOut_attenuation", 12, 2, kD88LevelDbRows),
    ChoiceRow("cbout_gain1", 14, 1, kD88GainRows),
    ChoiceRow("cbout_gain2", 15, 1, kD88GainRows),
    ChoiceRow("cbout_gain3", 16, 1, kD88GainRows),
    ChoiceRow("cbout_gain4", 17, 1, kD88GainRows),
    ChoiceRow("cbCons", kD88ConstellationOffset, 1, kD88ConstellationRows).Caption("Constellation"),
    ChoiceRow("rgFreqSet", 20, 1, kD88FrequencyModeRows),
    FlagRow("chkPat1", 24, 1), FlagRow("chkPat2", 25, 1), FlagRow("chkPat3", 26, 1), FlagRow("chkPat4", 27, 1),
    FlagRow("chkPmt1", 28, 1), FlagRow("chkPmt2", 29, 1), FlagRow("chkPmt3", 30, 1), FlagRow("chkPmt4", 31, 1),
    FlagRow("chkSdt1", 32, 1), FlagRow("chkSdt2", 33, 1), FlagRow("chkSdt3", 34, 1), FlagRow("chkSdt4", 35, 1),
    FlagRow("chkNit1", 36, 1), FlagRow("chkNit2", 37, 1), FlagRow("chkNit3", 38, 1), FlagRow("chkNit4", 39, 1),
    FlagRow("chk_output_switch_1", 44, 1).OnlyOnValue(),
    FlagRow("chk_output_switch_2", 45, 1).OnlyOnValue(),
    FlagRow("chk_output_switch_3", 46, 1).OnlyOnValue(),
    FlagRow("chk_output_switch_4", 47, 1).OnlyOnValue(),
};

} // namespace

// A Set builds on the last block read because the rows leave gaps at 19, 21 to 23, 40 to 43 and
// from 48 to the end, where the tuner settings and input kinds are. Starting from zeros would
// clear them with each write.
const TBlockLayout kD88ParamLayout{"D88 four-input QAM parameters", kD88BlockSize, kD88ParamRows,
                                   SetStart::LastRead};

// The arrays above are local to this source, and these tables make them available elsewhere. The
// extern declarations in the header give the constants external linkage, which a const at
// namespace scope would not have by itself. The output-level lists have no table here;
// D88VariantLists hands them out.
const TextValueTable kD88Constellations{kD88ConstellationRows};
const TextValueTable kD88AnnexBConstellations{kD88AnnexBRows};
const TextValueTable kD88AnnexCConstellations{kD88AnnexCRows};
const TextValueTable kD88WidthCodes{kD88WidthCodeRows};
const TextValueTable kD88WidthsKhz{kD88WidthKhzRows};
const TextValueTable kD88Width6MHz{kD88Width6Rows};
const TextValueTable kD88Width8MHz{kD88Width8Rows};
const TextValueTable kD88RollOffs{kD88RollOffRows};
const TextValueTable kD88J83Annexes{kD88J83Rows};
const TextValueTable kD88Gains{kD88GainRows};
const TextValueTable kD88FrequencyModes{kD88FrequencyModeRows};

TBlockRequests D88Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x88\x03", 3);
    requests.writeHeader = QByteArray("\x47\x88\x04", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    // The panel reads the block again by itself after a Set; with this on, it would be read twice.
    requests.reReadAfterSet = false;
    return requests;
}

// The input number is not checked here and must be 0 to 3. Records lie back to back from byte 120:
// input 2 starts at 120 + 16 * 2 = 152 and input 3 ends at 183. An input of 4 would point at the
// input kinds.
TTunerInputParams D88TunerParams(const QByteArray &block, int input)
{
    return TunerInputRecordAt(block, kD88TunerOffset + kTunerInputRecordSize * input);
}

// Changes the caller's block in place and sends nothing. The offset must stay the same as in
// D88TunerParams, or a record would be written to one place and read from another.
void PutD88TunerParams(QByteArray &block, int input, const TTunerInputParams &params)
{
    PutTunerInputRecordAt(block, kD88TunerOffset + kTunerInputRecordSize * input, params);
}

QString D88RateText(const QByteArray &block, int channel)
{
    // Channel 3 has its word at bytes 112 to 115, so the block must hold at least 116 bytes;
    // neither the channel nor the size is checked.
    const int at = kD88RateOffset + 16 * channel;
    std::uint32_t word = 0;
    // The highest byte comes first, unlike in the settings: 00 48 7A B0 gives 4750000. The quint8
    // cast matters where char is signed, as B0 would otherwise be sign-extended and overwrite the
    // upper bits.
    for (int i = 0; i < 4; ++i)
        word = word << 8 | quint8(block[at + i]);
    // Widened to 64 bits before the multiplication, since a word of 536870912 or more times 8 no
    // longer fits in 32 bits. The six decimals turn bit/s into Mbit/s: 38000000 becomes 38.
    return UnitsToDecimal(std::int64_t(word) * 8, 6) + QStringLiteral("Mbps");
}

// Picks the lists by variant; the channel count matters for variant 4 alone. Callers should test
// `known` before refilling a control, because an unknown variant returns empty lists and a null
// caption.
TD88VariantLists D88VariantLists(unsigned variant, int channels)
{
    switch (variant) {
    case 1:
        // Level values here count tenths of a dB of attenuation, so -3 is stored as 30. In the dBm
        // lists the value is the row number: -3 is 90 in the fine list and 18 in the coarse one. A
        // stored level therefore has a meaning only with its variant's list.
        return {true, "Out gain(dB)", kD88LevelDbRows, kD88WidthCodeRows};
    case 2:
    case 5:
        return {true, "Out gain(dBm)", kD88LevelDbmFineRows, kD88WidthCodeRows};
    case 3:
        // Differs from variants 2 and 5 only in the widths: 8MHz is stored as 8000 instead of 0.
        return {true, "Out gain(dBm)", kD88LevelDbmFineRows, kD88WidthKhzRows};
    case 4:
        // The single-channel list starts 2 dB higher, so equal values mean different levels: 10 is
        // 3 dBm there and 1 dBm in the coarse list. Both arms are wrapped as tables because the
        // bare arrays, of 67 and 63 rows, would decay to pointers and lose their lengths.
        return {true, "Out gain(dBm)", channels == 1 ? TextValueTable{kD88LevelDbmSingleRows}
                                                     : TextValueTable{kD88LevelDbmCoarseRows},
                kD88WidthKhzRows};
    default:
        return {};
    }
}

} // namespace orvik::panels
