/*
 * Describes the parameter blocks of the IP and SDI encoders as tables of rows, each tying a
 * control name to an offset, a width and a value format. The layouts pair these tables with block
 * sizes, and the request functions supply the matching read and write commands, time-outs and
 * reply rules. Fields without a row need their own code, such as the two name functions here,
 * which work directly on the block bytes. The audio gain lies outside the blocks and has its own
 * small exchange.
 */
#include "panels/core/ip_encoder_blocks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/exchange.h"

#include <QtCore/QtEndian>

#include <array>

namespace orvik::panels {

namespace {

// The number beside a text is the value stored in the block, not the list position, so entries may
// be reordered but their numbers must stay.
constexpr TTextValue kIpEncFieldModes[] = {{"Auto", 0}, {"NTSC60Hz", 1}, {"PAL50Hz", 2}};
constexpr TTextValue kIpEncVideoInputs[] = {{"CVBS", 12}, {"SVideo", 68}, {"SDI", 136}};
// YPbPr exists in this list alone, and SVideo and SDI are absent from it, so the two encoders
// cannot share one input table.
constexpr TTextValue kSdiEncVideoInputs[] = {{"CVBS", 12}, {"YPbPr", 150}};
constexpr TTextValue kIpEncEsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
constexpr TTextValue kIpEncSampling[] = {{"48K", 48000}, {"44.1K", 44100}, {"32K", 32000}};
constexpr TTextValue kIpEncAudioRates[] = {{"64", 64}, {"128", 128}, {"256", 256}, {"384", 384}};
// Same values as the IP encoder's list without 64, which is why the common rows take the rate list
// as a parameter.
constexpr TTextValue kSdiEncAudioRates[] = {{"128", 128}, {"256", 256}, {"384", 384}};
// The codes run against the names: Layer1 is stored as 3 and Layer2 as 2.
constexpr TTextValue kIpEncLayers[] = {{"Layer1", 3}, {"Layer2", 2}};
constexpr TTextValue kIpEncAudioPorts[] = {{"SDI", 0}, {"AES/EBU", 1}, {"RCA", 2}, {"XLR", 3}};
// The codes jump from 2 to 5, so the position in the list cannot stand in for the value.
constexpr TTextValue kIpEncResolutions[] = {{"720*576", 0}, {"352*576", 1}, {"352*288", 2}, {"480*576", 5}, {"544*576", 6}};
constexpr TTextValue kIpEncAspects[] = {{"4:3", 0}, {"16:9", 1}};
constexpr TTextValue kIpEncGops[] = {{"IIII", 0}, {"IPPP", 1}, {"IBPB", 2}, {"IBBP", 3}};

// Offsets 0..51 of both main blocks; only the audio bit-rate list differs.
constexpr std::array<TFieldRow, 13> ipEncCommonRows(TextValueTable audioRates)
{
    return {
        HexRow("edtPMTPID", 0, 4).Caption("PMT PID"),
        HexRow("edtVideoPID", 4, 4).Caption("Video PID(0x)"),
        HexRow("edtAudioPID", 8, 4).Caption("Audio PID(0x)"),
        HexRow("edtPCRPID", 12, 4).Caption("PCR PID"),
        ChoiceRow("cbVideoFieldMode", 16, 4, kIpEncFieldModes).Caption("Video Field Mode"),
        ChoiceRow("cbAudioESMode", 20, 4, kIpEncEsModes).Caption("Audio ES Mode"),
        FlagRow("chkBroadcast", 24, 4),
        ChoiceRow("cbAudioSamplingFreq", 28, 4, kIpEncSampling).Caption("Audio Sampling Frequency"),
        ChoiceRow("cbAudioBitRate", 32, 4, audioRates).Caption("Audio Bitrate"),
        ChoiceRow("cbAudioLayer", 36, 4, kIpEncLayers).Caption("Audio Layer"),
        ChoiceRow("cbResolution", 40, 4, kIpEncResolutions).Caption("Resolution"),
        WholeRow("edtSystemBitRate", 44, 4).Caption("Bit Rate(Kbps)"),
        WholeRow("edtPort", 48, 4).Caption("Port"),
    };
}

// Joins two row arrays at compile time, first part first, so the layouts can refer to one constant
// table. The result size follows from the arguments: 13 + 13 rows for the IP encoder and 13 + 11
// for the SDI encoder. The sizes written at the calls must equal the number of rows listed,
// because a larger size would leave default rows at the end without a compile error.
template <std::size_t A, std::size_t B>
constexpr std::array<TFieldRow, A + B> ipEncJoin(const std::array<TFieldRow, A> &first,
                                                 const std::array<TFieldRow, B> &second)
{
    std::array<TFieldRow, A + B> rows{};
    for (std::size_t i = 0; i < A; ++i)
        rows[i] = first[i];
    for (std::size_t i = 0; i < B; ++i)
        rows[A + i] = second[i];
    return rows;
}

// The hue (185), the VBR flag (187) and the E1 bits (196) are the panel's own rules.
constexpr auto kIpEncRows = ipEncJoin(ipEncCommonRows(kIpEncAudioRates), std::array<TFieldRow, 13>{
    ChoiceRow("cbAudioInputPort", 180, 1, kIpEncAudioPorts).Caption("Audio Input Interface"),
    ChoiceRow("cbVideoInputMode", 181, 1, kIpEncVideoInputs).Caption("Video Input Mode"),
    WholeRow("scbVideoBrightness", 182, 1).Caption("Brightness"),
    WholeRow("scbVideoContrast", 183, 1).Caption("Contrast"),
    WholeRow("scbVideoSaturation", 184, 1).Caption("Saturation"),
    FlagRow("chkOut_Enable", 186, 1).Caption("Out"),
    IpRow("edtIp", 188).BigEndian().Caption("IP"),
    WholeRow("scbOutput_stream", 192, 4).Caption("Output Bitrate(Kbps)"),
    HexRow("edtorg_network_id", 200, 2).Caption("Original Network ID(0x)"),
    WholeRow("edtPrg_number", 202, 2).Caption("Program Number"),
    HexRow("edtTrans_stream_id", 204, 2).Caption("Transport Stream ID(0x)"),
    FlagRow("chkEnableInsertNIT", 206, 1).Caption("NIT Insertion"),
    ChoiceRow("cbAspect_ratio", 207, 1, kIpEncAspects).Caption("Aspect ratio"),
});

// The VBR flag (186) is the panel's own rule; the Pr saturation is a plain byte.
constexpr auto kSdiEncRows = ipEncJoin(ipEncCommonRows(kSdiEncAudioRates), std::array<TFieldRow, 11>{
    ChoiceRow("cbVideoInputMode", 180, 1, kSdiEncVideoInputs).Caption("Video Input Mode"),
    WholeRow("scbVideoBrightness", 181, 1).Caption("Y Brightness"),
    WholeRow("scbVideoContrast", 182, 1).Caption("Y Contrast"),
    WholeRow("scbVideoSaturation", 183, 1).Caption("Pb Saturation"),
    WholeRow("scbVideoHue", 184, 1).Caption("Pr Saturation"),
    FlagRow("chkOut_Enable", 185, 1).Caption("IP Out"),
    IpRow("edtIp", 188).BigEndian().Caption("IP"),
    WholeRow("scbOutput_stream", 192, 4).Caption("Output Bitrate(Kbps)"),
    HexRow("edtorg_network_id", 196, 2).Caption("Original Network ID(0x)"),
    WholeRow("edtPrg_number", 198, 2).Caption("Program Number"),
    HexRow("edtTrans_stream_id", 200, 2).Caption("Transport Stream ID(0x)"),
});

// The broadcast box's caption differs: "Radio Server" on the IP encoder, "Video Multiplexing
// Availability" on the SDI encoder (set by the panel).

constexpr TFieldRow kIpEncDelayGopRows[] = {
    WholeRow("edtAudio_delay", 0, 4).Signed().Caption("Audio delay(ms)"),
    ChoiceRow("cbGop_struct", 4, 4, kIpEncGops).Caption("Gop Struct"),
    WholeRow("scbGop_size", 8, 1).Caption("Gop size"),
};

// Three 4-byte addresses fill bytes 0 to 11. The MAC follows as six separate one-byte rows, 12 to
// 17, so the last one ends exactly at the layout's 18 bytes; the caption stands on the first of
// them for the whole group.
constexpr TFieldRow kIpEncServiceRows[] = {
    IpRow("edtService_ip", 0).BigEndian().Caption("Service IP"),
    IpRow("edtMask", 4).BigEndian().Caption("Service Mask"),
    IpRow("edtGateway", 8).BigEndian().Caption("Service Gateway"),
    HexRow("edtMac1", 12, 1).Digits(2).Caption("Service MAC"),
    HexRow("edtMac2", 13, 1).Digits(2),
    HexRow("edtMac3", 14, 1).Digits(2),
    HexRow("edtMac4", 15, 1).Digits(2),
    HexRow("edtMac5", 16, 1).Digits(2),
    HexRow("edtMac6", 17, 1).Digits(2),
};

// Builds both three-byte headers, which differ in their last byte. The read header is the complete
// request, while the write header is the part placed before the block. The casts to char append
// each number as one raw byte.
TBlockRequests ipEncRequests(std::uint8_t type, std::uint8_t read, std::uint8_t write, int readMs, int writeMs,
                             WriteReply reply)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47", 1) + char(type) + char(read);
    requests.writeHeader = QByteArray("\x47", 1) + char(type) + char(write);
    requests.readTimeoutMs = readMs;
    requests.writeTimeoutMs = writeMs;
    requests.writeReply = reply;
    return requests;
}

constexpr int kIpEncGainTimeoutMs = 200;
// Offset of the gain value; the write request below puts the value at the same place.
constexpr int kIpEncGainValueAt = 9;

} // namespace

// The main blocks contain bytes that no row covers, such as the names at 52 to 179 and the VBR
// flag. A set must therefore start from the last block read, or those bytes would lose their
// values. The delay and GOP block has nothing to preserve beyond byte 8 and starts from zeros.
const TBlockLayout kIpEncoderLayout{"IP encoder parameters", kIpEncoderBlockSize, kIpEncRows, SetStart::LastRead};
const TBlockLayout kSdiEncoderLayout{"SDI encoder parameters", kSdiEncoderBlockSize, kSdiEncRows, SetStart::LastRead};
const TBlockLayout kIpEncoderDelayGopLayout{"IP encoder delay and GOP", 16, kIpEncDelayGopRows, SetStart::Zeros};
const TBlockLayout kIpEncoderServiceLayout{"IP encoder service address", 18, kIpEncServiceRows, SetStart::LastRead};

// The main block is the larger transfer and its write is confirmed by an echoed header, with a
// write time-out three times the read's.
TBlockRequests IpEncoderRequests()
{
    return ipEncRequests(kIpEncoderWireType, 0x03, 0x04, 1000, 3000, WriteReply::EchoHeader);
}

TBlockRequests SdiEncoderRequests()
{
    return ipEncRequests(kSdiEncoderType, 0x03, 0x04, 1000, 3000, WriteReply::EchoHeader);
}

// Writes are not answered, so a set brings no confirmation from the unit.
TBlockRequests IpEncoderDelayGopRequests()
{
    return ipEncRequests(kIpEncoderWireType, 0xA5, 0xA6, 500, 500, WriteReply::None);
}

TBlockRequests IpEncoderServiceRequests()
{
    return ipEncRequests(kIpEncoderWireType, 0x75, 0x76, 500, 500, WriteReply::None);
}

QString IpEncoderName(QByteArrayView block, int at)
{
    // The whole 64-byte room must lie inside the block; a shorter block gives an empty name. The
    // offset must not be negative, which is not tested here.
    if (block.size() < at + kIpEncoderNameRoom)
        return {};
    QByteArrayView field = block.sliced(at, kIpEncoderNameRoom);
    // A name that fills its field has no NUL, and then all 64 bytes are decoded. Otherwise the
    // text stops at the first NUL, so leftovers behind it are ignored.
    if (const qsizetype zero = field.indexOf('\0'); zero >= 0)
        field = field.first(zero);
    return DecodeDeviceText(field);
}

void SetIpEncoderName(QByteArray &block, int at, const QString &text, const QString &fieldName)
{
    // A block too short for the field is left alone without an error, and this happens before the
    // text is encoded, so ConversionError is not raised in that case either.
    if (block.size() < at + kIpEncoderNameRoom)
        return;
    // A longer text keeps its first whole characters that fill the field (no NUL then).
    const DeviceTextBytes encoded = EncodeDeviceText(text, kIpEncoderNameRoom);
    // The error is thrown before the block is touched, so a refused text leaves the old name in
    // place.
    if (!encoded.ok())
        throw ConversionError(fieldName + QStringLiteral(": ") + encoded.error);
    // The cut to 64 bytes keeps the padding count below from going negative. A text of 5 encoded
    // bytes gets 59 NULs, which also erase the rest of a longer earlier name.
    QByteArray field = encoded.bytes.left(kIpEncoderNameRoom);
    field.append(QByteArray(kIpEncoderNameRoom - field.size(), '\0'));
    // Exactly 64 bytes replace 64 bytes, so the block size and the offsets of the later fields do
    // not move.
    block.replace(at, kIpEncoderNameRoom, field);
}

// Gives the gain when the reply has at least 13 bytes, 9 before the value and 4 for the value, and
// repeats the first three request bytes. A failed exchange with a negative length falls under the
// same size test and gives nothing.
std::optional<std::int32_t> ReadIpEncoderGain(const QString &ip, int port)
{
    const std::array<std::uint8_t, 5> request{0x47, std::uint8_t(kIpEncoderWireType), 0x05, 0x01, 0x00};
    std::array<std::uint8_t, 2048> reply{};
    const int length = SendRequestEx(ip, port, request, reply, kIpEncGainTimeoutMs);
    // The value follows the echoed request, the count and the value length.
    if (length < kIpEncGainValueAt + 4 || !std::equal(request.begin(), request.begin() + 3, reply.begin()))
        return std::nullopt;
    return qFromLittleEndian<std::int32_t>(reply.data() + kIpEncGainValueAt);
}

QByteArray IpEncoderGainWriteRequest(std::int32_t gain)
{
    // The space in the text is skipped by fromHex, which leaves nine bytes.
    QByteArray request = QByteArray::fromHex("4756060100010004 00");
    // Makes room for the value first, since the next call writes in place and does not grow the
    // array. The finished request has 13 bytes; a gain of -1 ends it with FF FF FF FF.
    request.append(4, '\0');
    qToLittleEndian<std::int32_t>(gain, request.data() + 9);
    return request;
}

bool WriteIpEncoderGain(const QString &ip, int port, std::int32_t gain)
{
    // The request stays in a named variable because the exchange is given a view of its bytes,
    // which must remain valid during the call.
    const QByteArray request = IpEncoderGainWriteRequest(gain);
    std::array<std::uint8_t, 64> reply{};
    return SendRequestEx(ip, port, {reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())},
                         reply, kIpEncGainTimeoutMs)
           >= 0;
}

} // namespace orvik::panels
