/*
 * Describes the encoder's 420-byte parameter block and the 100-byte channel records inside it, and
 * carries out the small exchanges that run beside the block. Reads go through d57Payload, which
 * checks that the reply answers the request and strips the echoed bytes, so callers index the data
 * from 0. Writes without an answer go through d57SendUnanswered, where true means only that the
 * datagram left. The pass-through table has its own path, because it is written with two different
 * commands and its echo is checked.
 */
#include "panels/core/d57_blocks.h"

#include "panels/core/encoder_mul_exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/program_order.h"

#include <algorithm>
#include <vector>

namespace orvik::panels {

namespace {

constexpr TTextValue kD57FieldModes[] = {{"Auto", 0}, {"NTSC", 1}, {"PAL", 2}};
constexpr TTextValue kD57EsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
// The stored number is the rate itself, not a list position: "44.1K" is stored as 44100. The audio
// bit rates below work the same way, in kbit/s.
constexpr TTextValue kD57Samplings[] = {{"48K", 48000}, {"44.1K", 44100}, {"32K", 32000}};
constexpr TTextValue kD57AudioRates[] = {{"32", 32},   {"64", 64},   {"96", 96},   {"128", 128}, {"160", 160},
                                         {"192", 192}, {"224", 224}, {"256", 256}, {"320", 320}, {"384", 384}};
constexpr TTextValue kD57Layers[] = {{"Layer1", 3}, {"Layer2", 2}};
constexpr TTextValue kD57Resolutions[] = {{"D1", 0}, {"HD1", 1}, {"SIF", 2}, {"2/3D1", 5}, {"3/4D1", 6}};
constexpr TTextValue kD57Aspects[] = {{"4:3", 0}, {"16:9", 1}};

// Offsets count from the start of one channel record, so the same rows serve all four channels. In
// the whole block, the field at offset n of channel k (from 0) lies at 100 * k + n; the audio PID
// of channel 2 is at 208.
constexpr TFieldRow kD57ChannelRows[] = {
    WholeRow("edtSystemBitRate", 0, 4).Limits({1000, 10000, 1}).Caption("Bit Rate").Unit("Kbps"),
    HexRow("edtVideoPID", 4, 4).Caption("Video PID(0x)"),
    HexRow("edtAudioPID", 8, 4).Caption("Audio PID(0x)"),
    HexRow("edtPMTPID", 12, 4).Caption("PMT PID"),
    HexRow("edtPCRPID", 16, 4).Caption("PCR PID"),
    ChoiceRow("cbAudioBitRate", 20, 4, kD57AudioRates).Signed().Caption("Audio Bitrate"),
    ChoiceRow("cbAudioSamplingFreq", 24, 4, kD57Samplings).Signed().Caption("Audio Sampling Frequency"),
    ChoiceRow("cbVideoFieldMode", 28, 4, kD57FieldModes).Signed().Caption("Video Field Mode"),
    FlagRow("chkBroadcast", 32, 4).Caption("Video Multiplexing Availability"),
    ChoiceRow("cbResolution", 36, 4, kD57Resolutions).Signed().Caption("Resolution"),
    ChoiceRow("cbAudioLayer", 40, 4, kD57Layers).Signed().Caption("Audio Layer"),
    ChoiceRow("cbAudioESMode", 44, 4, kD57EsModes).Signed().Caption("Audio ES Mode"),
    FlagRow("chkMuxer", 48, 4).Caption("Mux"),
    WholeRow("scbVideoBrightness", 53, 1).Caption("Brightness"),
    WholeRow("scbVideoContrast", 54, 1).Caption("Contrast"),
    WholeRow("scbVideoSaturation", 55, 1).Caption("Saturation"),
    WholeRow("scbAudio_gain", 99, 1).Signed().Caption("Audio Gain"),
};

// Unlike the channel rows, these offsets count from the start of the whole block, after the four
// records that fill bytes 0 to 399. The count rate has three decimals, so 38.5 Mbit/s is stored as
// 38500.
constexpr TFieldRow kD57ParamRows[] = {
    IpRow("ipOutput", 400).BigEndian().Caption("IP Address"),
    WholeRow("edtPort", 404, 4).Port().Caption("Port"),
    DecimalRow("edtSystemCountRate", 408, 4, 3).Caption("System Count Rate").Unit("Mbps"),
    HexRow("edtorg_network_id", 412, 2).Caption("Original Network ID(0x)"),
    HexRow("edttrans_stream_id", 414, 2).Caption("Transport Stream ID(0x)"),
    FlagRow("chkOut_Enable", 416, 1).Caption("Output"),
    FlagRow("chkSDT_insert", 417, 1).Caption("SDT Insertion"),
};

QByteArray d57Command(int command)
{
    QByteArray request("G", 1);
    request.append(char(kD57DeviceType));
    request.append(char(command));
    return request;
}

// The reply bytes after the request, when the reply answers it and carries `need` more bytes.
std::optional<QByteArray> d57Payload(const QString &ip, int port, const QByteArray &request, int need, int timeoutMs)
{
    const QByteArray reply = EncoderExchange(ip, port, request, 2048, timeoutMs);
    // The whole request is compared, not just its three header bytes, so a request that carries a
    // channel byte also rejects a reply for another channel. The length check lets callers read
    // `need` bytes without a check of their own: four aspects need a reply of at least 3 + 4 = 7
    // bytes.
    if (!EncoderReplyAnswers(reply, request, int(request.size())) || reply.size() < request.size() + need)
        return std::nullopt;
    return reply.sliced(request.size());
}

// A write the unit does not answer: its time-out is waited as ever and whatever comes is not looked
// at. True once it left (not when it could not, nor after a cancel).
bool d57SendUnanswered(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    std::vector<std::uint8_t> reply(2048);
    const TLinkReply got = ExchangeOnce(ip, port, LinkBytes(QByteArrayView(request)), reply, timeoutMs);
    // A time-out still counts as success here, since no answer is expected; only a datagram that
    // never left or a cancelled exchange gives false.
    return got.outcome != LinkOutcome::NotSent && got.outcome != LinkOutcome::Cancelled;
}

} // namespace

const TBlockLayout kD57ParamLayout{"D57 parameter block", kD57BlockSize, kD57ParamRows, SetStart::LastRead};

TBlockRequests D57Requests()
{
    TBlockRequests requests;
    requests.readRequest = d57Command(0x03);
    requests.writeHeader = d57Command(0x04);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

std::optional<D57Aspects> GetD57Aspects(const QString &ip, int port)
{
    const auto payload = d57Payload(ip, port, d57Command(0x71), kD57Channels, kD57SideTimeoutMs);
    if (!payload)
        return std::nullopt;
    D57Aspects aspects{};
    // d57Payload was asked for kD57Channels bytes, so each index is within the payload.
    for (int k = 0; k < kD57Channels; ++k)
        aspects[std::size_t(k)] = std::uint8_t(payload->at(k));
    return aspects;
}

bool SetD57Aspects(const QString &ip, int port, const D57Aspects &aspects)
{
    QByteArray request = d57Command(0x72);
    for (std::uint8_t aspect : aspects)
        request.append(char(aspect));
    return d57SendUnanswered(ip, port, request, kD57SideTimeoutMs);
}

bool SetD57ServiceIp(const QString &ip, int port, const QByteArray &record)
{
    // left() cuts a longer record and leftJustified() fills a shorter one with zeros, so the
    // request is always 3 + 20 = 23 bytes. A 4-byte address alone goes out followed by 16 zeros.
    return d57SendUnanswered(ip, port, d57Command(0x63) + record.left(20).leftJustified(20, '\0'), kD57SideTimeoutMs);
}

std::optional<std::uint8_t> GetD57PidRemapping(const QString &ip, int port)
{
    const auto payload = d57Payload(ip, port, d57Command(0x73), 1, kD57SideTimeoutMs);
    if (!payload)
        return std::nullopt;
    return std::uint8_t(payload->at(0));
}

bool SetD57PidRemapping(const QString &ip, int port, std::uint8_t value)
{
    return d57SendUnanswered(ip, port, d57Command(0x74) + QByteArray(1, char(value)), kD57SideTimeoutMs);
}

EncoderMonitorSample GetD57MonitorSample(const QString &ip, int port)
{
    const QByteArray request = d57Command(0x10);
    const QByteArray reply = EncoderExchange(ip, port, request, 1024, kEncoderMonitorTimeoutMs);
    if (!EncoderReplyAnswers(reply, request))
        return {};
    // The converter gets the full reply with its header still in front, unlike the readers above,
    // which work on a stripped payload.
    return EncoderMonitorFromReply(reply);
}

std::optional<TPidPairList> GetD57PassTable(const QString &ip, int port, std::uint8_t ch)
{
    // Only the count byte is required at this point, because the number of pairs is not known
    // until it is read; ParsePidPairBlock then checks the rest against that count.
    const auto payload = d57Payload(ip, port, d57Command(0x64) + QByteArray(1, char(ch)), 1, kD57PassTimeoutMs);
    if (!payload)
        return std::nullopt;
    TPidPairList list;
    if (!ParsePidPairBlock({reinterpret_cast<const std::uint8_t *>(payload->constData()), std::size_t(payload->size())},
                           list))
        return std::nullopt;
    return list;
}

bool SetD57PassTable(const QString &ip, int port, std::uint8_t ch, const TPidPairList &list, std::uint8_t command)
{
    // Each pair takes four bytes, two for the old PID and two for the new one, so this is room for
    // the longest list. The buffer is cut to the packed length before sending, so unused room does
    // not go out as extra pairs.
    std::vector<std::uint8_t> pairs(std::size_t(4 * TPidPairList::kMaxEntries));
    const int length = PackPidPairBlock(pairs, list);
    // A negative length means the list could not be packed, and nothing is sent.
    if (length < 0)
        return false;
    pairs.resize(std::size_t(length));
    // SetPidPassTable gets the pairs without a count byte, while the path below builds the
    // datagram itself.
    if (command == kD57PassWrite)
        return SetPidPassTable(ip, port, kD57DeviceType, ch, pairs);
    QByteArray request = d57Command(command);
    request.append(char(ch));
    // The count is in pairs, not bytes: three pairs give a length of 12 and a count of 3.
    request.append(char(length / 4));
    request.append(reinterpret_cast<const char *>(pairs.data()), qsizetype(pairs.size()));
    const QByteArray reply = EncoderExchange(ip, port, request, 2048, kD57PassTimeoutMs);
    // The echo is matched on the first four bytes, up to and including the channel; the count and
    // pairs are not compared.
    return EncoderReplyAnswers(reply, request, 4);
}

const TBlockLayout kD57ChannelLayout{"D57 channel record", kD57RecordSize, kD57ChannelRows, SetStart::LastRead};

TextValueTable D57AspectRatios()
{
    return kD57Aspects;
}

} // namespace orvik::panels
