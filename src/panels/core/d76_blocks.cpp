/*
 * Supplies the choice tables, parameter layouts and request bytes for the two satellite
 * modulators, and converts the DVB-S2 model's IP input and SFN blocks to and from bytes. Both
 * parameter layouts grow from one shared row list, so a change to a common field reaches both
 * devices. The two small blocks are handled by decode and encode pairs that use the same offsets
 * and carry the reserved bytes through. A block too short to decode gives default values rather
 * than an error.
 */
#include "panels/core/d76_blocks.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstring>

namespace orvik::panels {

namespace {

constexpr TTextValue kSatModModes[] = {{"DVB_S", 0}, {"DVB_S2 QPSK", 1}, {"DVB_S2 8PSK", 2}};
constexpr TTextValue kSatModClocks[] = {{"internal", 0}, {"external", 1}, {"auto", 2}};
constexpr TTextValue kSatModInputs4[] = {{"ASI1", 0}, {"ASI2", 1}, {"auto(ASI1)", 2}, {"auto(ASI2)", 3}};
// The same number means different inputs in the two lists: 2 is auto(ASI1) in the four-item list
// but ASI3 here. The list must therefore fit the hardware before a value is shown or collected.
constexpr TTextValue kSatModInputs5[] = {{"ASI1", 0}, {"ASI2", 1}, {"ASI3", 2}, {"ASI4", 3}, {"IPIN", 4}};
constexpr TTextValue kSatModRollOffs[] = {{"0.35", 0}, {"0.25", 1}, {"0.20", 2}};
constexpr TTextValue kSatModConvRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
constexpr TTextValue kSatModOutputs[] = {{"single tone", 0}, {"modulation", 1}, {"off", 2}};
constexpr TTextValue kSatModAB[] = {{"A", 0}, {"B", 1}};
constexpr TTextValue kSatModSelectIds[] = {{"Device", 0}, {"Input", 1}};
constexpr TTextValue kSatModWordModes[] = {{"Mode 0", 0}, {"Mode 1", 1}, {"Mode E", 2}};
// QPSK uses 1 to 11 and 8PSK goes on from 12 to 17, so one number identifies both modulation and
// rate: 3/5 is 5 in QPSK and 12 in 8PSK.
constexpr TTextValue kSatModQpsk[] = {{"1/4", 1}, {"1/3", 2}, {"2/5", 3},  {"1/2", 4},  {"3/5", 5}, {"2/3", 6},
                                      {"3/4", 7}, {"4/5", 8}, {"5/6", 9}, {"8/9", 10}, {"9/10", 11}};
constexpr TTextValue kSatMod8psk[] = {{"3/5", 12}, {"2/3", 13}, {"3/4", 14}, {"5/6", 15}, {"8/9", 16}, {"9/10", 17}};
constexpr TTextValue kD76Modes[] = {{"Normal", 0}, {"SFN", 1}};

// Rows both satellite panels share; the DVB-S2 panel adds the two switches.
#define ORVIK_SAT_MOD_ROWS                                                                                     \
    ChoiceRow("cbModulateState", 0, 1, kSatModModes), ChoiceRow("cbRefenceClock", 1, 1, kSatModClocks),       \
        ChoiceRow("cbInputSelect", 2, 1, kSatModInputs4), ChoiceRow("cbRollOff", 3, 1, kSatModRollOffs),     \
        ChoiceRow("cbConvRate", 4, 1, kSatModConvRates), FlagRow("chkPilotInsert", 5, 1),                    \
        DecimalRow("edtSymbolRate", 8, 4, 3), DecimalRow("edtRF", 12, 4, 6), DecimalRow("edtRF_ATT", 16, 4, 1), \
        ChoiceRow("cbI_SelAB", 30, 1, kSatModAB), ChoiceRow("cbQ_SelAB", 31, 1, kSatModAB),                  \
        ChoiceRow("cbModulateOn", 40, 1, kSatModOutputs), FlagRow("chkSpecInvert", 41, 1),                   \
        ChoiceRow("cbSelectID", 44, 1, kSatModSelectIds), ChoiceRow("cbucWordMode", 45, 1, kSatModWordModes)

constexpr TFieldRow kD76ParamRows[] = {
    ORVIK_SAT_MOD_ROWS,
    FlagRow("chkRF_10MCLK", 42, 1),
    FlagRow("chkRF_24V", 43, 1),
};
// Bytes 42 and 43 have no row in this layout.
constexpr TFieldRow kD4BParamRows[] = {ORVIK_SAT_MOD_ROWS};

#undef ORVIK_SAT_MOD_ROWS

// "a.b.c.d" with four decimal octets; nothing else is an address.
bool d76ParseDotted(const QString &text, quint32 &address)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // Too few or too many dots end here: "10.0.1" splits into three parts.
    if (parts.size() != 4)
        return false;
    // Built up in a local, so the caller's `address` changes only when the whole text is good.
    quint32 value = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        // An empty part, as in "10..0.1", fails the conversion; the length limit turns away "0001"
        // and the range check 256.
        if (!ok || part.isEmpty() || part.size() > 3 || octet > 255)
            return false;
        value = value << 8 | octet;
    }
    address = value;
    return true;
}

QString d76DottedText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg(address >> 16 & 0xFF)
        .arg(address >> 8 & 0xFF)
        .arg(address & 0xFF);
}

} // namespace

const TextValueTable kSatModQpskModcods{kSatModQpsk};
const TextValueTable kSatMod8pskModcods{kSatMod8psk};
const TextValueTable kSatModInputsFour{kSatModInputs4};
const TextValueTable kSatModInputsWithIp{kSatModInputs5};
const TextValueTable kSatModOutputModes{kSatModOutputs};
const TextValueTable kD76InputModes{kD76Modes};

const TBlockLayout kD76ParamLayout{"D76 DVB-S2 parameters", kSatModBlockSize, kD76ParamRows, SetStart::LastRead};
const TBlockLayout kD4BParamLayout{"D4B DVB-S parameters", kSatModBlockSize, kD4BParamRows, SetStart::LastRead};

TBlockRequests SatModRequests(int deviceType)
{
    TBlockRequests requests;
    // The literal has a zero byte in the middle, so the length must be given; without it the array
    // would end after 'G'. The zero is a placeholder for the device type: 0x76 makes the request
    // 47 76 03.
    requests.readRequest = QByteArray("\x47\x00\x03", 3);
    requests.readRequest[1] = char(deviceType);
    requests.writeHeader = QByteArray("\x47\x00\x04", 3);
    requests.writeHeader[1] = char(deviceType);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    requests.reReadAfterSet = false;
    return requests;
}

D76InputIpBlock D76InputIpBlock::decode(std::span<const std::uint8_t> bytes)
{
    D76InputIpBlock b;
    // Too few bytes give a default block with address and port 0. Extra bytes are ignored.
    if (bytes.size() < std::size_t(kD76InputIpSize))
        return b;
    const auto *text = reinterpret_cast<const char *>(bytes.data());
    // The search stops after 20 bytes, so a text field without a terminating zero does not run on
    // into the port.
    const std::size_t length = strnlen(text, kD76InputIpTextSize);
    quint32 address = 0;
    b.address = d76ParseDotted(QString::fromLatin1(text, qsizetype(length)), address) ? address : 0;
    // The low byte comes first: D2 04 is 0x04D2, port 1234.
    b.port = quint16(bytes[20] | bytes[21] << 8);
    b.reserved = {bytes[22], bytes[23]};
    return b;
}

std::array<std::uint8_t, kD76InputIpSize> D76InputIpBlock::encode() const
{
    // Starting from zeros supplies both the terminator and the padding after the address text.
    std::array<std::uint8_t, kD76InputIpSize> out{};
    const QByteArray text = d76DottedText(address).toLatin1();
    std::copy_n(text.constData(), std::min<qsizetype>(text.size(), kD76InputIpTextSize - 1), out.begin());
    out[20] = std::uint8_t(port & 0xFF);
    out[21] = std::uint8_t(port >> 8);
    out[22] = reserved[0];
    out[23] = reserved[1];
    return out;
}

D76SfnBlock D76SfnBlock::decode(std::span<const std::uint8_t> bytes)
{
    D76SfnBlock b;
    if (bytes.size() < std::size_t(kD76SfnSize))
        return b;
    // The whole byte is kept, so bits above the four inputs also survive a decode followed by an
    // encode.
    b.asiInputs = bytes[0];
    b.reserved = {bytes[1], bytes[2]};
    b.inputMode = bytes[3];
    return b;
}

std::array<std::uint8_t, kD76SfnSize> D76SfnBlock::encode() const
{
    return {asiInputs, reserved[0], reserved[1], inputMode};
}

} // namespace orvik::panels
