/*
 * Describes the settings and status blocks of the QAM cards as tables of rows, each row tying a
 * named control to a byte offset, a width and a byte order, and builds the requests that carry
 * those blocks. A layout wraps a row table with the size of the whole block. The request builders
 * only fill in headers, time-outs and the kind of write reply, while SendQamPartBlock and
 * RequestStatusBlocks exchange datagrams with the unit themselves. QamVariantOutcomeOf and
 * QamRecordValue work on bytes already received. No state is kept between calls.
 */
#include "panels/core/qam_card_blocks.h"

#include "toolbox/transport/exchange.h"

#include <array>
#include <vector>

namespace orvik::panels {

namespace {

// Each number is cut to its low byte, so type, card, part and input must fit 0 to 255. {0x47,
// 0x86, 0x05, 2} gives the four bytes 47 86 05 02.
QByteArray qamHeader(std::initializer_list<int> bytes)
{
    QByteArray header;
    for (int b : bytes)
        header.append(char(b));
    return header;
}

// Without BigEndian() these two words go out least significant byte first, unlike the other row
// tables here.
constexpr TFieldRow kQamServiceRows[] = {
    IpRow("editServiceIp", 0).Caption("IP"),
    IpRow("editServiceMask", 4).Caption("Mask"),
};

constexpr TFieldRow kQamGatewayRows[] = {
    IpRow("editGateway", 0).BigEndian().Caption("Gateway"),
};

// The big-endian 32-bit word patterns of the variant answer.
constexpr std::array<std::uint8_t, 40> kQamThreeCardPattern{
    0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2,
    0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1,
};
// The first words differ (1 here, 3 in the longer pattern), so no answer can match both and the
// order of the two tests does not matter.
constexpr std::array<std::uint8_t, 16> kQamOneCardPattern{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1};

// Typed decimals of the output block: MHz / Msym/s typed, kHz / ksym/s kept; finer digits dropped.
// Signed, so that a negative entry goes out as its two's complement while a value past the 32-bit
// word is refused.
constexpr TFieldRow kQamOutputRows60[] = {
    ChoiceRow("cbCons", 0, 4, kQamConstellations).BigEndian().Caption("Constellation"),
    DecimalRow("edtsymbol_rate", 4, 4, 3).BigEndian().Signed().Caption("Symbol Rate").Unit("Msps"),
    DecimalRow("edtfrequency", 8, 4, 3).BigEndian().Signed().Caption("Start Freq").Unit("MHz"),
    ChoiceRow("cbbandwith", 12, 4, kQamBandwidths).BigEndian().Caption("Bandwith"),
    ChoiceRow("cbsrrc", 16, 4, kQamRollOffs).BigEndian().Caption("Roll off"),
    FlagRow("chk_output_switch_1", 20, 4).BigEndian().OnlyOnValue().Caption("Ch1"),
    FlagRow("chk_output_switch_2", 24, 4).BigEndian().OnlyOnValue().Caption("Ch2"),
    FlagRow("chk_output_switch_3", 28, 4).BigEndian().OnlyOnValue().Caption("Ch3"),
    FlagRow("chk_output_switch_4", 32, 4).BigEndian().OnlyOnValue().Caption("Ch4"),
    ChoiceRow("cbout_gain1", 36, 4, kQamGains).BigEndian(),
    ChoiceRow("cbout_gain2", 40, 4, kQamGains).BigEndian(),
    ChoiceRow("cbout_gain3", 44, 4, kQamGains).BigEndian(),
    ChoiceRow("cbout_gain4", 48, 4, kQamGains).BigEndian(),
    ChoiceRow("cbAllGain", 52, 4, kQamGains).BigEndian().Caption("All Gain"),
};
// 0x86: the same without the all-channel gain.
constexpr std::span<const TFieldRow> kQamOutputRows52{kQamOutputRows60, 13};

// The rows cover 12 bytes of a 16-byte record; the last word has no control, but still counts in
// the step from one record to the next.
constexpr TFieldRow kQamOutputStatusRows[] = {
    WholeRow("lblFrequency", 0, 4).BigEndian().ReadOnly(),
    LampRow("shpOverflow", 4, 4).BigEndian().Lights(0, LampColour::Silver, LampColour::Red),
    WholeRow("lblRate", 8, 4).BigEndian().ReadOnly(),
};

// The bitrate keeps three decimals in a whole number: 38.5 typed in Mbps is kept as 38500 kbit/s.
constexpr TFieldRow kQamInputRows20[] = {
    WholeRow("edtPort", 0, 4).BigEndian().Port().Caption("Port"),
    IpRow("editIp", 4).BigEndian().Caption("IP address"),
    FlagRow("chkMulticast", 8, 4).BigEndian().OnlyOnValue().Caption("Multicast"),
    ChoiceRow("cbMode", 12, 4, kQamAntiJitterModes).BigEndian().Caption("anti jitter"),
    DecimalRow("edtInputBitrateset", 16, 4, 3).BigEndian().Signed().Caption("Input bitrate set").Unit("Mbps"),
};
constexpr TFieldRow kQamInputRows16[] = {
    WholeRow("edtPort", 0, 4).BigEndian().Port().Caption("Port"),
    IpRow("editIp", 4).BigEndian().Caption("IP address"),
    FlagRow("chkMulticast", 8, 4).BigEndian().OnlyOnValue().Caption("Multicast"),
    ChoiceRow("cbMode", 12, 4, kQamInputModes86).BigEndian().Caption("Mode"),
};

// Jitter must stay the last row, because the 24-byte variant below is cut from the front of this
// table.
constexpr TFieldRow kQamInputStatusRows28[] = {
    LampRow("shpIpLocked", 0, 4).BigEndian().Lights(0, LampColour::Silver, LampColour::Green),
    LampRow("shpTsLocked", 4, 4).BigEndian().Lights(0, LampColour::Silver, LampColour::Green),
    LampRow("shpOverflow", 8, 4).BigEndian().Lights(0, LampColour::Silver, LampColour::Red),
    WholeRow("gaugeBuffer", 12, 4).BigEndian().Signed().ReadOnly(),
    WholeRow("lblValidRate", 16, 4).BigEndian().ReadOnly(),
    WholeRow("lblTotalRate", 20, 4).BigEndian().ReadOnly(),
    WholeRow("lblJitter", 24, 4).BigEndian().ReadOnly(),
};
// The first six rows end at 20 + 4 = 24 bytes, exactly the shorter record. A row inserted among
// them would shift what the count of 6 takes in.
constexpr std::span<const TFieldRow> kQamInputStatusRows24{kQamInputStatusRows28, 6};

} // namespace

const TTextValue kQamConstellations[5] = {
    {"16QAM", 0}, {"32QAM", 1}, {"64QAM", 2}, {"128QAM", 3}, {"256QAM", 4},
};
// The carried value is the width in kHz, not the row number as in the other choice tables.
const TTextValue kQamBandwidths[2] = {{"6MHz", 6000}, {"8MHz", 8000}};
const TTextValue kQamRollOffs[4] = {{"0.12", 0}, {"0.13", 1}, {"0.15", 2}, {"0.18", 3}};
const TTextValue kQamGains[33] = {
    {"0", 0},      {"-0.5", 1},   {"-1", 2},     {"-1.5", 3},   {"-2", 4},     {"-2.5", 5},   {"-3", 6},
    {"-3.5", 7},   {"-4", 8},     {"-4.5", 9},   {"-5", 10},    {"-5.5", 11},  {"-6", 12},    {"-6.5", 13},
    {"-7", 14},    {"-7.5", 15},  {"-8", 16},    {"-8.5", 17},  {"-9", 18},    {"-9.5", 19},  {"-10", 20},
    {"-10.5", 21}, {"-11", 22},   {"-11.5", 23}, {"-12", 24},   {"-12.5", 25}, {"-13", 26},   {"-13.5", 27},
    {"-14", 28},   {"-14.5", 29}, {"-15", 30},   {"-15.5", 31}, {"-16", 32},
};
// Zero stands for "Enable" here, so a mode word left at zero means anti-jitter is on.
const TTextValue kQamAntiJitterModes[2] = {{"Enable", 0}, {"Disable", 1}};
const TTextValue kQamInputModes86[2] = {{"pll", 0}, {"bypass", 1}};

const TBlockLayout kQamServiceAddressLayout{"QAM card service address", 8, kQamServiceRows, SetStart::Zeros};
const TBlockLayout kQamGatewayLayout{"QAM card IP output gateway", 4, kQamGatewayRows, SetStart::Zeros};
// The last row ends at byte 56; the size of 60 takes in a final word that no control fills.
const TBlockLayout kQamOutputLayout{"QAM output part", 60, kQamOutputRows60, SetStart::Zeros};
// Its rows are the first 13 of the 60-byte table, ending at 48 + 4 = 52, so the all-channel gain
// has to remain the 14th row there.
const TBlockLayout kQamOutputLayout52{"QAM output part 0x86", 52, kQamOutputRows52, SetStart::Zeros};
const TBlockLayout kQamOutputStatusLayout{"QAM output status record", 16, kQamOutputStatusRows, SetStart::LastRead};
const TBlockLayout kQamInputLayout{"QAM IP input", 20, kQamInputRows20, SetStart::Zeros};
const TBlockLayout kQamInputLayout16{"QAM IP input 0x86", 16, kQamInputRows16, SetStart::Zeros};
const TBlockLayout kQamInputStatusLayout{"QAM input status record", 28, kQamInputStatusRows28, SetStart::LastRead};
const TBlockLayout kQamInputStatusLayout24{"QAM input status record 0x86", 24, kQamInputStatusRows24,
                                           SetStart::LastRead};

// The header has no card byte, as the address belongs to the whole unit.
TBlockRequests QamServiceAddressRequests(int type)
{
    TBlockRequests requests;
    requests.readRequest = qamHeader({0x47, type, kQamServiceGet});
    requests.writeHeader = qamHeader({0x47, type, kQamServiceSet});
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 1000;
    requests.writeReply = WriteReply::None;
    return requests;
}

TBlockRequests QamGatewayRequests(int type, int card)
{
    TBlockRequests requests;
    requests.readRequest = qamHeader({0x47, type, kQamGatewayGet, card});
    requests.writeHeader = qamHeader({0x47, type, kQamGatewaySet, card});
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 1000;
    requests.writeReply = WriteReply::None;
    return requests;
}

// Five header bytes precede the block, so a write is 65 bytes long, or 57 with the 52-byte block.
TBlockRequests QamOutputPartRequests(int type, int card, int part)
{
    TBlockRequests requests;
    requests.readRequest = qamHeader({0x47, type, kQamOutputGet, card, part});
    requests.writeHeader = qamHeader({0x47, type, kQamOutputSet, card, part});
    requests.readTimeoutMs = 500;
    requests.writeTimeoutMs = 500;
    requests.writeReply = WriteReply::Paced;
    return requests;
}

// Only the write header and write time-out of `requests` are used. The block goes out at the
// length it has, so the caller must pass one that matches the unit's type.
bool SendQamPartBlock(const QString &ip, int port, const TBlockRequests &requests, const QByteArray &block)
{
    // Kept in a named variable because the view handed to SendRequestEx points into it until the
    // call returns.
    const QByteArray request = requests.writeHeader + block;
    std::vector<std::uint8_t> reply(16384);
    return SendRequestEx(ip, port,
                         ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())),
                         reply, requests.writeTimeoutMs)
           >= 0;
}

TBlockRequests QamInputRequests(int type, int card, int input)
{
    TBlockRequests requests;
    requests.readRequest = qamHeader({0x47, type, kQamInputGet, card, input});
    requests.writeHeader = qamHeader({0x47, type, kQamInputSet, card, input});
    requests.readTimeoutMs = 500;
    requests.writeTimeoutMs = 500;
    requests.writeReply = WriteReply::None;
    return requests;
}

QByteArray QamInputStatusRequest(int type, int card)
{
    return qamHeader({0x47, type, kQamInputStatus, card});
}

QamVariantOutcome QamVariantOutcomeOf(std::span<const std::uint8_t> answer)
{
    // The length is compared first, since std::equal reads as many answer bytes as the pattern
    // has. Bytes after the pattern are ignored, and an empty answer falls through to Default.
    const auto starts = [&](std::span<const std::uint8_t> pattern) {
        return answer.size() >= pattern.size() && std::equal(pattern.begin(), pattern.end(), answer.begin());
    };
    if (starts(kQamThreeCardPattern))
        return QamVariantOutcome::ThreeCards;
    if (starts(kQamOneCardPattern))
        return QamVariantOutcome::OneCard;
    return QamVariantOutcome::Default;
}

QString QamGroupCaption(int index)
{
    // Four channels per group: index 2 gives first = 9 and the caption "CH9-CH12".
    const int first = 4 * index + 1;
    return QStringLiteral("CH%1-CH%2").arg(first).arg(first + 3);
}

// The requests run one after another, and the first one that fails drops the records already
// gathered, so a caller gets the full 7168 bytes or nothing.
std::optional<QByteArray> RequestStatusBlocks(int card, const QString &ip, int port)
{
    constexpr int kPerRequest = 16;
    const int recordSize = kQamInputStatusLayout.size;
    QByteArray table(kQamStatusBlockInputs * recordSize, '\0');
    for (int k = 0; k < kQamStatusBlockInputs / kPerRequest; ++k) {
        const QByteArray request = qamHeader({0x47, 0x4F, kQamInputStatus16, card, kPerRequest * k + 1});
        // The 28 must equal the size in kQamInputStatusLayout, which sets the step in `table`; if
        // they differed, the blocks would be copied to the wrong places.
        std::array<std::uint8_t, kPerRequest * 28> records{};
        int carried = 0;
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
        // Success alone is not enough: `carried` must also reach 448 bytes, otherwise the zeros of
        // a partly filled buffer would pass for real records.
        if (!QueryPayloadEcho(ip, port, ConstBytes(bytes, std::size_t(request.size())), records, 500, &carried)
            || carried < int(records.size()))
            return std::nullopt;
        // Request k fills the table from byte k x 448: the second starts at 448, the last at 6720
        // and ends at 7168.
        std::copy(records.begin(), records.end(), table.begin() + qsizetype(k) * kPerRequest * recordSize);
    }
    return table;
}

// `recordOffset` counts from the start of the reply, echoed bytes included: the last of twelve
// output status records lies at 4 + 11 x 16 = 180.
std::optional<std::int64_t> QamRecordValue(std::span<const std::uint8_t> reply, int recordOffset,
                                           const TBlockLayout &layout, const char *control)
{
    const TFieldRow *row = FindRow(layout, QString::fromLatin1(control));
    // Only the wanted field has to fit, not the whole record: lblRate in the record at 180 needs
    // 180 + 8 + 4 = 192 bytes. A negative offset is refused before the cast to an unsigned size,
    // and a control the layout lacks, such as lblJitter in the 24-byte one, gives nothing.
    if (!row || recordOffset < 0 || std::size_t(recordOffset + row->offset + row->width) > reply.size())
        return std::nullopt;
    // The view starts at the record, because the row's own offset is relative to it.
    return ReadFieldValue(reply.subspan(std::size_t(recordOffset)), *row);
}

} // namespace orvik::panels
