/*
 * Describes the parameter blocks of two related HD encoders, one of them with separately stored IP
 * outputs, and handles what the rows do not: fixed-width names, the gain, single-byte settings and
 * the output records. Most calls take the device type as an argument and place it in the second
 * request byte, while the output record calls are fixed to the two-output type. Read calls compare
 * the echoed request before taking a value, directly or through ReadDeviceBlock, and give nothing
 * on failure. Write calls ask only for a reply of positive length.
 */
#include "panels/core/d61_blocks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/exchange.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <array>

namespace orvik::panels {

namespace {

constexpr TTextValue kD61VideoInputs[] = {{"CVBS", kHdInputCvbs},    {"SVideo", kHdInputSVideo},
                                          {"YPbPr", kHdInputYPbPr},  {"SDI HD", kHdInputSdiHd},
                                          {"HDMI", kHdInputHdmi},    {"SDI SD", kHdInputSdiSd}};
constexpr TTextValue kD61Resolutions[] = {{"1080I", kHdRes1080I}, {"720P", kHdRes720P}, {"576I", kHdRes576I},
                                          {"480I", kHdRes480I}};
constexpr TTextValue kD61FieldModes[] = {{"PAL", 1}, {"NTSC", 2}};
constexpr TTextValue kD61RateModes[] = {{"CBR", 0}, {"VBR", 1}};
constexpr TTextValue kD61EsModes[] = {{"Stereo", 0}, {"Single Channel", 3}};
constexpr TTextValue kD61Sampling[] = {{"48 KHz", 0}};
constexpr TTextValue kD61AudioRates[] = {{"64", 0}, {"96", 1}, {"128", 2}, {"192", 3}, {"256", 4}, {"384", 5}};
constexpr TTextValue kD61Layers1[] = {{"layer1", 0}, {"layer2", 1}};
// Both layer lists use codes 0 and 1, so a stored 1 reads as "layer2" with the first list and as
// "AAC" with this one. The value alone does not tell which list applies.
constexpr TTextValue kD61Layers2[] = {{"MPEG1", 0}, {"AAC", 1}};
// This is the full set that the rows use; the three lists below are subsets for particular video
// inputs. An entry keeps its code in each list, so "SDICH0" is 4 even where it stands fourth, and
// list positions must not be stored in place of codes.
constexpr TTextValue kD61AudioInputsAll[] = {{"RCA", 0},    {"XLR", 1},    {"AES/EBC", 2},
                                             {"HDMI", 3},   {"SDICH0", 4}, {"SDICH1", 5}};
constexpr TTextValue kD61AudioInputsAnalog[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}};
constexpr TTextValue kD61AudioInputsSdi[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}, {"SDICH0", 4}, {"SDICH1", 5}};
constexpr TTextValue kD61AudioInputsHdmi[] = {{"RCA", 0}, {"XLR", 1}, {"AES/EBC", 2}, {"HDMI", 3}};
constexpr TTextValue kD61AudioFormats[] = {{"MPEG2", 0}, {"AAC", 1}, {"HE-AAC", 2}};

// An output "off" field: 0 shows checked, anything else unchecked; written 0 or 1.
constexpr TFieldRow d61OffFlag(const char *control, int offset)
{
    return FlagRow(control, offset, 4).OnOff(0, 1).OnlyOnValue();
}

// The names (52, 73) are the panel's own rule; 102-103 go back as read.
constexpr TFieldRow kD61Rows[] = {
    ChoiceRow("rgVideoInputMode", 0, 4, kD61VideoInputs),
    ChoiceRow("cbAudioInputPort", 4, 4, kD61AudioInputsAll).Caption("Audio Input Interface"),
    ChoiceRow("rgResolution", 8, 4, kD61Resolutions),
    ChoiceRow("rgVideoFieldMode", 12, 4, kD61FieldModes),
    ChoiceRow("cbAudio_format", 16, 2, kD61AudioFormats).Caption("Audio Format"),
    WholeRow("edtPrg_number", 18, 2).Caption("Program Number"),
    ChoiceRow("rgBitrateCtrlMode", 20, 4, kD61RateModes),
    WholeRow("scbVideo_stream", 24, 4).Caption("Video Bitrate(Kbps)"),
    ChoiceRow("cbAudioBitRate", 28, 4, kD61AudioRates).Caption("Audio Bitrate"),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kD61Sampling).Caption("Audio Sampling Frequency"),
    ChoiceRow("cbAudioLayer", 36, 4, kD61Layers1).Caption("Audio Layer"),
    ChoiceRow("cbAudioESMode", 40, 4, kD61EsModes).Caption("Audio ES Mode"),
    WholeRow("scbVideoBrightness", 44, 1).Caption("Brightness"),
    WholeRow("scbVideoContrast", 45, 1).Caption("Contrast"),
    WholeRow("scbVideoSaturation", 46, 1).Caption("Saturation"),
    WholeRow("scbVideoHue", 47, 1).Signed().Caption("Hue"),
    FlagRow("chkBroadcast", 48, 4),
    HexRow("edtPMTPID", 94, 2).Caption("PMT PID"),
    HexRow("edtVideoPID", 96, 2).Caption("Video PID(0x)"),
    HexRow("edtAudioPID", 98, 2).Caption("Audio PID(0x)"),
    HexRow("edtPCRPID", 100, 2).Caption("PCR PID"),
    IpRow("edtIp", 104).BigEndian().Caption("IP"),
    WholeRow("edtPort", 108, 2).Caption("Port"),
    HexRow("edtTrans_stream_id", 110, 2).Caption("Transport Stream ID(0x)"),
    d61OffFlag("chkOut_Enable", 112),
    d61OffFlag("chkChannel1Out", 116),
    d61OffFlag("chkChannel2Out", 120),
    d61OffFlag("chkChannel3Out", 124),
    d61OffFlag("chkChannel4Out", 128),
    WholeRow("scbOutput_stream", 132, 4).Caption("Output Bitrate(Kbps)"),
    HexRow("edtOrg_network_id", 136, 4).Caption("Original Network ID(0x)"),
};

// Type 0x77: the 0x61 rows it has, its own ES modes and places.
constexpr TTextValue kD77EsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
// Offsets match the first table up to the PCR PID at 100, but the tail differs: the transport
// stream ID moves from 110 to 104 and the output bit rate from 132 to 106. The IP address, port
// and output switches are absent, since this type keeps them in separate output records.
constexpr TFieldRow kD77Rows[] = {
    ChoiceRow("rgVideoInputMode", 0, 4, kD61VideoInputs),
    ChoiceRow("cbAudioInputPort", 4, 4, kD61AudioInputsAll).Caption("Audio Input Interface"),
    ChoiceRow("rgResolution", 8, 4, kD61Resolutions),
    ChoiceRow("rgVideoFieldMode", 12, 4, kD61FieldModes),
    ChoiceRow("rgBitrateCtrlMode", 20, 4, kD61RateModes),
    WholeRow("scbVideo_stream", 24, 4).Caption("Video Bitrate(Kbps)"),
    ChoiceRow("cbAudioBitRate", 28, 4, kD61AudioRates).Caption("Audio Bitrate"),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kD61Sampling).Caption("Audio Sampling Frequency"),
    ChoiceRow("cbAudioLayer", 36, 4, kD61Layers1).Caption("Audio Layer"),
    ChoiceRow("cbAudioESMode", 40, 4, kD77EsModes).Caption("Audio ES Mode"),
    WholeRow("scbVideoBrightness", 44, 1).Caption("Brightness"),
    WholeRow("scbVideoContrast", 45, 1).Caption("Contrast"),
    WholeRow("scbVideoSaturation", 46, 1).Caption("Saturation"),
    WholeRow("scbVideoHue", 47, 1).Signed().Caption("Hue"),
    FlagRow("chkBroadcast", 48, 4),
    HexRow("edtPMTPID", 94, 2).Caption("PMT PID"),
    HexRow("edtVideoPID", 96, 2).Caption("Video PID(0x)"),
    HexRow("edtAudioPID", 98, 2).Caption("Audio PID(0x)"),
    HexRow("edtPCRPID", 100, 2).Caption("PCR PID"),
    HexRow("edtTrans_stream_id", 104, 2).Caption("Transport Stream ID(0x)"),
    WholeRow("scbOutput_stream", 106, 4).Caption("Output Bitrate(Kbps)"),
};
// Offsets count from the start of one output record, not from the parameter block. The rows for
// output 2 have the same places and differ only in control names and captions, so a change of
// format must be made in both.
constexpr TFieldRow kD77Output1Rows[] = {
    IpRow("edtIp_1", 0).BigEndian().Caption("IP 1"),
    WholeRow("edtPort_1", 4, 4).Caption("Port 1"),
    d61OffFlag("chkEnableOut_1", 8),
};
constexpr TFieldRow kD77Output2Rows[] = {
    IpRow("edtIp_2", 0).BigEndian().Caption("IP 2"),
    WholeRow("edtPort_2", 4, 4).Caption("Port 2"),
    d61OffFlag("chkEnableOut_2", 8),
};

constexpr int kD61SingleTimeoutMs = 500;

std::array<std::uint8_t, 3> d61Header(int type, std::uint8_t command)
{
    // The cast is required, since an int that is not a constant may not be narrowed inside braces.
    return {0x47, std::uint8_t(type), command};
}

} // namespace

const TBlockLayout kHdEncoderLayout{"HD encoder parameters", kHdEncoderBlockSize, kD61Rows, SetStart::LastRead};

const TBlockLayout kHdEncoder2Layout{"HD encoder with two IP outputs, parameters", kHdEncoder2BlockSize, kD77Rows,
                                     SetStart::LastRead};
const TBlockLayout kHdEncoder2Output1Layout{"HD encoder IP output 1", kHdEncoder2OutputSize, kD77Output1Rows,
                                            SetStart::LastRead};
const TBlockLayout kHdEncoder2Output2Layout{"HD encoder IP output 2", kHdEncoder2OutputSize, kD77Output2Rows,
                                            SetStart::LastRead};

const TextValueTable kHdEncAudioInputsAnalog = kD61AudioInputsAnalog;
const TextValueTable kHdEncAudioInputsSdi = kD61AudioInputsSdi;
const TextValueTable kHdEncAudioInputsHdmi = kD61AudioInputsHdmi;
const TextValueTable kHdEncLayersVariant1 = kD61Layers1;
const TextValueTable kHdEncLayersVariant2 = kD61Layers2;

// Narrows the audio inputs to those offered with the chosen video input: the three analog inputs
// share one list, the two SDI inputs another, and HDMI has its own. An unknown code gives nothing
// rather than a default list, so the caller must decide what to show then.
std::optional<TextValueTable> HdEncoderAudioInputs(int videoInput)
{
    switch (videoInput) {
    case kHdInputCvbs:
    case kHdInputSVideo:
    case kHdInputYPbPr:
        return kHdEncAudioInputsAnalog;
    case kHdInputSdiHd:
    case kHdInputSdiSd:
        return kHdEncAudioInputsSdi;
    case kHdInputHdmi:
        return kHdEncAudioInputsHdmi;
    default:
        return std::nullopt;
    }
}

TBlockRequests HdEncoderRequests(int type)
{
    TBlockRequests requests;
    // The block is read with 0x01 and written with 0x02 on these devices. Commands 0x03 and 0x04
    // read and write the gain here, unlike on the modulators and the 4-in-1 encoder, where they
    // carry the block.
    requests.readRequest = QByteArray("\x47", 1) + char(type) + char(0x01);
    requests.writeHeader = QByteArray("\x47", 1) + char(type) + char(0x02);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

QString HdEncoderName(QByteArrayView block, int at)
{
    // sliced() requires the range to lie inside the view, so a block that is too short gives an
    // empty name instead.
    if (block.size() < at + kHdEncoderNameRoom)
        return {};
    QByteArrayView field = block.sliced(at, kHdEncoderNameRoom);
    // The name ends at the first NUL; a name that fills the whole field has none and is taken at
    // full width. Cutting before decoding keeps padding out of the text.
    if (const qsizetype zero = field.indexOf('\0'); zero >= 0)
        field = field.first(zero);
    return DecodeDeviceText(field);
}

// Stores the name in its fixed-width field in the block. A block too short for the field is left
// as it is without an error, while text that cannot be encoded throws a ConversionError that
// starts with fieldName. The throw comes before the block is touched, so a failed name changes
// nothing.
void SetHdEncoderName(QByteArray &block, int at, const QString &text, const QString &fieldName)
{
    if (block.size() < at + kHdEncoderNameRoom)
        return;
    const DeviceTextBytes encoded = EncodeDeviceText(text, kHdEncoderNameRoom);
    if (!encoded.ok())
        throw ConversionError(fieldName + QStringLiteral(": ") + encoded.error);
    // first() must not be asked for more bytes than there are, hence the minimum with the encoded
    // size.
    QByteArray field = encoded.bytes.first(std::min<qsizetype>(encoded.bytes.size(), kHdEncoderNameRoom));
    // Zeros fill the rest of the field, so no tail of a longer earlier name survives. A name of
    // full width gets no NUL, which HdEncoderName accepts.
    field.append(QByteArray(kHdEncoderNameRoom - field.size(), '\0'));
    // The replacement is as long as the field, so the block keeps its size and the fields behind
    // the name stay at their offsets.
    block.replace(at, kHdEncoderNameRoom, field);
}

std::optional<std::int32_t> ReadHdEncoderGain(const QString &ip, int port, int type)
{
    const auto request = d61Header(type, 0x03);
    std::array<std::uint8_t, 1024> reply{};
    const int length = SendRequestEx(ip, port, request, reply, kD61SingleTimeoutMs);
    // Seven bytes are the three echoed header bytes plus the four-byte gain. The length is tested
    // first, so a failed or short exchange never has its zero-filled buffer read as a gain of 0.
    if (length < 7 || !std::equal(request.begin(), request.end(), reply.begin()))
        return std::nullopt;
    return qFromLittleEndian<std::int32_t>(reply.data() + 3);
}

bool WriteHdEncoderGain(const QString &ip, int port, int type, std::int32_t gain)
{
    std::array<std::uint8_t, 7> request{0x47, std::uint8_t(type), 0x04};
    // The gain follows the header as a signed little-endian number: -2 goes out as FE FF FF FF.
    // ReadHdEncoderGain decodes the same form.
    qToLittleEndian<std::int32_t>(gain, request.data() + 3);
    std::array<std::uint8_t, 1024> reply{};
    return SendRequestEx(ip, port, request, reply, kD61SingleTimeoutMs) > 0;
}

// Reads a one-byte setting whose meaning depends on the command passed in. A reply must repeat the
// three request bytes and hold a fourth, which is the value; a value of 0 is therefore distinct
// from no usable answer.
std::optional<std::uint8_t> ReadHdEncoderByte(const QString &ip, int port, int type, std::uint8_t command)
{
    const auto request = d61Header(type, command);
    std::array<std::uint8_t, 1024> reply{};
    const int length = SendRequestEx(ip, port, request, reply, kFixedHeaderTimeoutMs);
    if (length < 4 || !std::equal(request.begin(), request.end(), reply.begin()))
        return std::nullopt;
    return reply[3];
}

bool WriteHdEncoderByte(const QString &ip, int port, int type, std::uint8_t command, std::uint8_t value)
{
    return SendCmd3Byte(ip, port, 0x47, std::uint8_t(type), command, value) > 0;
}

std::optional<QByteArray> ReadHdEncoderOutput(const QString &ip, int port, int output)
{
    // The output number is part of the request, so each call fetches the record of one output.
    const std::array<std::uint8_t, 4> request{0x47, kHdEncoder2Type, 0x0A, std::uint8_t(output)};
    std::array<std::uint8_t, kHdEncoder2OutputSize> record{};
    if (ReadDeviceBlock(ip, port, request, record, kD61SingleTimeoutMs) != BlockExchangeResult::Ok)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(record.data()), kHdEncoder2OutputSize);
}

bool WriteHdEncoderOutput(const QString &ip, int port, int output, const QByteArray &record)
{
    // The record follows the output number unchanged and its length is not adjusted, so the caller
    // must pass a full record, such as one from ReadHdEncoderOutput with its fields edited.
    const QByteArray request = QByteArray("\x47\x77\x0B", 3) + char(output) + record;
    std::array<std::uint8_t, 1024> reply{};
    // This is only a view into request, which must stay alive and unchanged until the exchange
    // below returns.
    const auto sent = ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size()));
    return SendRequestEx(ip, port, sent, reply, kD61SingleTimeoutMs) > 0;
}

} // namespace orvik::panels
