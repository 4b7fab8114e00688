/*
 * Describes the records and side blocks of two SPTS encoder types as field tables and exchanges
 * them with the device. Row tables make up the layouts; layouts and piece lists make up the
 * side-block descriptions, which SptsSideEntry and PlaceSptsSideEntry follow to convert between a
 * block grouped by field and an entry grouped by channel. Names and PIDs have helpers that work on
 * a record's bytes directly. The exchange functions build a short header and send it: a read needs
 * a reply that echoes the request, a write is content with any reply. Nothing is remembered
 * between calls.
 */
#include "panels/core/d71_blocks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/exchange.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr TTextValue kD71VideoInputs[] = {
    {"CVBS", kSptsInputCvbs}, {"SVideo", kSptsInputSVideo}, {"YPbPr", kSptsInputYPbPr}, {"SDI", kSptsInputSdi},
    {"HDMI", kSptsInputHdmi}};
constexpr TTextValue kD71AudioPorts[] = {{"RCA", 0},  {"XLR", 1},    {"AES/EBC", 2},
                                         {"HDMI", 3}, {"SDICH0", 4}, {"SDICH1", 5}};
constexpr TTextValue kD71Resolutions[] = {
    {"1080I", kD71Res1080I}, {"720P", kD71Res720P}, {"576I", kD71Res576I}, {"480I", kD71Res480I}};
constexpr TTextValue kD71FieldModes[] = {{"PAL", 1}, {"NTSC", 2}};
constexpr TTextValue kD71AudioFormats[] = {{"MPEG2", 0}, {"AAC", 1}, {"HE-AAC", 2}};
constexpr TTextValue kD71RateModes[] = {{"CBR", 0}, {"VBR", 1}};
// The same rate has a different code on each type: 128 is 2 here but 3 in kD73AudioRates, so the
// two tables cannot be merged.
constexpr TTextValue kD71AudioRates[] = {{"64", 0}, {"96", 1}, {"128", 2}, {"192", 3}, {"256", 4}, {"384", 5}};
constexpr TTextValue kD71Sampling[] = {{"48 KHz", 0}};
constexpr TTextValue kD71Layers[] = {{"layer1", 0}, {"layer2", 1}};
constexpr TTextValue kD71EsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
constexpr TTextValue kD71AsiOutputs[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
constexpr TTextValue kD71Profiles[] = {{"AUTO", 0}, {"HIGH", 1}, {"MAIN", 2}};
constexpr TTextValue kD71Levels[] = {{"1.2", 0}, {"1.3", 1}, {"2.0", 2}, {"2.1", 3}, {"2.2", 4}, {"3.0", 5},
                                     {"3.1", 6}, {"3.2", 7}, {"4.0", 8}, {"4.1", 9}, {"4.2", 10}};

constexpr TTextValue kD73Resolutions[] = {
    {"D1", kD73ResD1}, {"HD1", kD73ResHD1}, {"SIF", kD73ResSif}, {"2/3D1", kD73ResTwoThirdsD1}, {"3/4D1", 4}};
// Code 0 is a choice here, AUTO, while kD71FieldModes starts at 1; PAL and NTSC have the same
// codes in both.
constexpr TTextValue kD73FieldModes[] = {{"AUTO", 0}, {"PAL", 1}, {"NTSC", 2}};
constexpr TTextValue kD73AudioRates[] = {{"32", 0},  {"64", 1},  {"96", 2},  {"128", 3}, {"160", 4},
                                         {"192", 5}, {"224", 6}, {"256", 7}, {"320", 8}, {"384", 9}};
constexpr TTextValue kD73Sampling[] = {{"48 KHz", 0}, {"44.1KHz", 1}, {"32KHz", 2}};

// The rows both records share; the names (48, 69) are the frame's own rule.
#define ORVIK_SPTS_RECORD_SHARED_ROWS                                                                                 \
    ChoiceRow("rgVideoInputMode", 0, 4, kD71VideoInputs),                                                              \
        ChoiceRow("cbAudioInputPort", 4, 4, kD71AudioPorts),                                                           \
        ChoiceRow("rgBitrateCtrlMode", 20, 4, kD71RateModes),                                                          \
        ChoiceRow("cbAudioLayer", 36, 4, kD71Layers), ChoiceRow("cbAudioESMode", 40, 4, kD71EsModes),                  \
        WholeRow("scbVideoBrightness", 44, 1), WholeRow("scbVideoContrast", 45, 1),                                    \
        WholeRow("scbVideoSaturation", 46, 1), WholeRow("scbVideoHue", 47, 1).Signed(),                                \
        HexRow("edtPMTPID", 90, 2).Caption("PMT PID"), HexRow("edtVideoPID", 92, 2).Caption("Video PID"),              \
        HexRow("edtAudioPID", 94, 2).Caption("Audio PID"), HexRow("edtPCRPID", 96, 2).Caption("PCR PID"),              \
        HexRow("edtorg_network_id", 98, 2).Caption("Original Network ID"),                                             \
        HexRow("edtTrans_stream_id", 100, 2).Caption("Transport Stream ID"),                                           \
        WholeRow("edtPort", 102, 2).Caption("Port"), IpRow("edtIp", 104).BigEndian().Caption("IP")

// Offsets count from the start of one 112-byte record, so the same rows serve all four channels.
// The rows added to the shared ones are those whose names, choices or widths differ between the
// two types.
constexpr TFieldRow kD71RecordRows[] = {
    ORVIK_SPTS_RECORD_SHARED_ROWS,
    ChoiceRow("rgResolution", 8, 4, kD71Resolutions),
    ChoiceRow("rgVideoFieldMode", 12, 4, kD71FieldModes),
    ChoiceRow("cbAudio_format", 16, 4, kD71AudioFormats),
    WholeRow("scbVideo_stream", 24, 4),
    ChoiceRow("cbAudioBitRate", 28, 4, kD71AudioRates),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kD71Sampling),
    FlagRow("chkIp_out_enable", 108, 4).OnlyOnValue(),
};

// Offset 16 is a two-byte program number here, where kD71RecordRows has a four-byte audio format.
// The output flag is inverted as well: OnOff(0, 1) makes 0 mean on.
constexpr TFieldRow kD73RecordRows[] = {
    ORVIK_SPTS_RECORD_SHARED_ROWS,
    ChoiceRow("rgResolution", 8, 4, kD73Resolutions),
    ChoiceRow("rgVideoFieldMode", 12, 4, kD73FieldModes),
    HexRow("edtProgram_number", 16, 2).Caption("Program Number"),
    WholeRow("scbChannelBitrate", 24, 4),
    ChoiceRow("cbAudioBitRate", 28, 4, kD73AudioRates),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kD73Sampling),
    FlagRow("chkIp_out_enable", 108, 4).OnOff(0, 1).OnlyOnValue(),
};

#undef ORVIK_SPTS_RECORD_SHARED_ROWS

// These offsets count from the start of the whole main block: four records of 112 bytes end at
// 448, where the tail begins.
constexpr TFieldRow kD71TailRows[] = {
    ChoiceRow("cbAsiNumber", 448, 1, kD71AsiOutputs),
    FlagRow("chkFilterNullPkt", 449, 1),
};

// The entry rows from here on count from the start of one channel's gathered entry, not from the
// block on the wire.
constexpr TFieldRow kD71ProfileEntryRows[] = {
    ChoiceRow("cbH264_profile", 0, 4, kD71Profiles),
    ChoiceRow("cbH264_level", 4, 4, kD71Levels),
};
constexpr TFieldRow kD71ProgramEntryRows[] = {WholeRow("edtProgram_number", 0, 4).Signed()};
constexpr TFieldRow kD71ServiceIpEntryRows[] = {IpRow("edtService_ip", 0)};
#define ORVIK_SPTS_MAC_ROWS(at)                                                                                       \
    HexRow("edtMac1", (at), 1).Digits(2), HexRow("edtMac2", (at) + 1, 1).Digits(2),                                    \
        HexRow("edtMac3", (at) + 2, 1).Digits(2), HexRow("edtMac4", (at) + 3, 1).Digits(2),                            \
        HexRow("edtMac5", (at) + 4, 1).Digits(2), HexRow("edtMac6", (at) + 5, 1).Digits(2)
constexpr TFieldRow kD71MacEntryRows[] = {ORVIK_SPTS_MAC_ROWS(0)};
constexpr TFieldRow kD71GatewayMaskEntryRows[] = {IpRow("edtGateway", 0), IpRow("edtMask", 4)};
// The entry packs its pieces without gaps, in the order of kD73NetPieces: IP at 0-3, MAC at 4-9,
// gateway at 10-13, mask at 14-17.
constexpr TFieldRow kD73NetEntryRows[] = {IpRow("edtService_ip", 0), ORVIK_SPTS_MAC_ROWS(4), IpRow("edtGateway", 10),
                                          IpRow("edtMask", 14)};
#undef ORVIK_SPTS_MAC_ROWS

constexpr SptsSidePiece kD71ProfilePieces[] = {{0, 8, 8}};
constexpr SptsSidePiece kD71WordPieces[] = {{0, 4, 4}};
constexpr SptsSidePiece kD71MacPieces[] = {{0, 6, 6}};
// All gateways come before all masks: channel index 1 has its gateway at 0 + 1 * 4 = 4 and its
// mask at 16 + 1 * 4 = 20.
constexpr SptsSidePiece kD71GatewayMaskPieces[] = {{0, 4, 4}, {16, 4, 4}};
// For channel index 3 the pieces start at 12, 34, 52 and 68; the last one ends at 72, the size of
// kD73NetBlock.
constexpr SptsSidePiece kD73NetPieces[] = {{0, 4, 4}, {16, 6, 6}, {40, 4, 4}, {56, 4, 4}};

constexpr int kD71SideTimeoutMs = 500;
constexpr int kD73SingleTimeoutMs = 200;
constexpr int kSptsMonitorTimeoutMs = 1000;

// Sends the request; the reply's bytes after the request's own, when it begins with the request and
// carries `size` bytes after it.
std::optional<QByteArray> d71EchoedRead(const QString &ip, int port, ConstBytes request, int size, int timeoutMs)
{
    // Sized in full first, because the exchange writes straight into this memory; the array must
    // not be resized while `out` points at it.
    QByteArray value(size, '\0');
    const auto out = MutableBytes(reinterpret_cast<std::uint8_t *>(value.data()), std::size_t(size));
    // Every result other than Ok becomes an empty optional, so a caller learns that the read
    // failed but not why.
    if (ReadDeviceBlock(ip, port, request, out, timeoutMs) != BlockExchangeResult::Ok)
        return std::nullopt;
    return value;
}

// Tests only that the exchange's result is above zero. The reply's content is not examined, so
// true does not tell whether the device took the value.
bool d71AnyReply(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    std::array<std::uint8_t, 1024> reply{};
    const auto sent = ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size()));
    return SendRequestEx(ip, port, sent, reply, timeoutMs) > 0;
}

// The casts to char append each number as one raw byte: type 0x73 with command 0x05 gives 47 73
// 05.
QByteArray d71Header(int type, std::uint8_t command)
{
    return QByteArray("\x47", 1) + char(type) + char(command);
}

} // namespace

const TextValueTable kSptsAsiOutputs = kD71AsiOutputs;
// Bytes 48 to 89 have no row: they are the two 21-byte names, handled by SptsName and SetSptsName.
const TBlockLayout kD71RecordLayout{"SPTS encoder channel record", kSptsRecordSize, kD71RecordRows, SetStart::LastRead};
const TBlockLayout kD73RecordLayout{"New SPTS encoder channel record", kSptsRecordSize, kD73RecordRows,
                                    SetStart::LastRead};
const TBlockLayout kD71TailLayout{"SPTS encoder parameters", kD71BlockSize, kD71TailRows, SetStart::LastRead};
const TBlockLayout kD73MainLayout{"New SPTS encoder parameters", kD73BlockSize, {}, SetStart::LastRead};
const TBlockLayout kD71ProfileEntryLayout{"SPTS encoder H.264 profile entry", 8, kD71ProfileEntryRows,
                                          SetStart::LastRead};
const TBlockLayout kD71ProgramEntryLayout{"SPTS encoder program number entry", 4, kD71ProgramEntryRows,
                                          SetStart::LastRead};
const TBlockLayout kD71ServiceIpEntryLayout{"SPTS encoder service IP entry", 4, kD71ServiceIpEntryRows,
                                            SetStart::LastRead};
const TBlockLayout kD71MacEntryLayout{"SPTS encoder MAC entry", 6, kD71MacEntryRows, SetStart::LastRead};
const TBlockLayout kD71GatewayMaskEntryLayout{"SPTS encoder gateway and mask entry", 8, kD71GatewayMaskEntryRows,
                                              SetStart::LastRead};
const TBlockLayout kD73NetEntryLayout{"New SPTS encoder network entry", 18, kD73NetEntryRows, SetStart::LastRead};

// Each size is four entries (32 = 4 * 8, 24 = 4 * 6). The sizes of a block's pieces must add up to
// its entry layout's size, or the rows would read the wrong bytes.
const std::array<SptsSideBlock, 5> kD71SideBlocks{{
    {kD71ProfileGet, 0x61, 32, &kD71ProfileEntryLayout, kD71ProfilePieces},
    {0x62, 0x63, 16, &kD71ProgramEntryLayout, kD71WordPieces},
    {0x70, 0x71, 16, &kD71ServiceIpEntryLayout, kD71WordPieces},
    {0x72, 0x73, 24, &kD71MacEntryLayout, kD71MacPieces},
    {0x74, 0x75, 32, &kD71GatewayMaskEntryLayout, kD71GatewayMaskPieces},
}};
const SptsSideBlock kD73NetBlock{0x0A, 0x0B, 72, &kD73NetEntryLayout, kD73NetPieces};

// Joins the pieces in list order, which is what the offsets in the entry's rows rely on. `channel`
// counts from 0: index 1 of kD73NetBlock joins bytes 4-7, 22-27, 44-47 and 60-63.
QByteArray SptsSideEntry(QByteArrayView block, const SptsSideBlock &side, int channel)
{
    QByteArray entry;
    for (const SptsSidePiece &piece : side.pieces) {
        const int at = piece.base + channel * piece.stride;
        // A block too short for one piece gives an all-zero entry of full size, and pieces already
        // gathered are dropped, so the result is not cut short.
        if (block.size() < at + piece.size)
            return QByteArray(side.entry->size, '\0');
        entry.append(block.sliced(at, piece.size));
    }
    return entry;
}

// The reverse of SptsSideEntry: `from` walks through the entry while base and stride find the
// place in the block. Each piece replaces as many bytes as it holds, so the block keeps its size
// and the other channels their values.
void PlaceSptsSideEntry(QByteArray &block, const SptsSideBlock &side, int channel, QByteArrayView entry)
{
    int from = 0;
    for (const SptsSidePiece &piece : side.pieces) {
        const int at = piece.base + channel * piece.stride;
        // Both the block and the entry are measured before each piece; the first that does not fit
        // ends the copy, and pieces placed before it stay.
        if (block.size() < at + piece.size || entry.size() < from + piece.size)
            return;
        block.replace(at, piece.size, entry.sliced(from, piece.size).toByteArray());
        from += piece.size;
    }
}

// Both types use the same commands and differ here in the type byte alone, so the caller must pair
// the requests with the main layout of that type, 450 or 448 bytes.
TBlockRequests SptsMainRequests(int type)
{
    TBlockRequests requests;
    requests.readRequest = d71Header(type, 0x01);
    requests.writeHeader = d71Header(type, 0x02);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

QString SptsName(QByteArrayView record, int at)
{
    if (record.size() < at + kSptsNameRoom)
        return {};
    QByteArrayView field = record.sliced(at, kSptsNameRoom);
    // Without a NUL the field stays whole, as with a name of exactly 21 bytes; a NUL in the first
    // byte leaves an empty name.
    if (const qsizetype zero = field.indexOf('\0'); zero >= 0)
        field = field.first(zero);
    return DecodeDeviceText(field);
}

void SetSptsName(QByteArray &record, int at, const QString &text, const QString &fieldName)
{
    if (record.size() < at + kSptsNameRoom)
        return;
    const DeviceTextBytes encoded = EncodeDeviceText(text, kSptsNameRoom);
    // Raised before the record is touched, so a refused text leaves the old name in place.
    if (!encoded.ok())
        throw ConversionError(fieldName + QStringLiteral(": ") + encoded.error);
    QByteArray field = encoded.bytes.first(std::min<qsizetype>(encoded.bytes.size(), kSptsNameRoom));
    // The zeros clear what a longer old name would leave behind: a 5-byte name is followed by 16
    // of them.
    field.append(QByteArray(kSptsNameRoom - field.size(), '\0'));
    // 21 bytes replace 21, so the fields behind the name, such as the PMT PID at 90, keep their
    // offsets.
    record.replace(at, kSptsNameRoom, field);
}

// Stops at the first PID out of range, in the order of kPids, so one call names one field. A
// record shorter than 112 bytes returns without a check.
void SptsPidCheck(QByteArrayView record)
{
    static constexpr std::pair<int, const char *> kPids[] = {
        {90, "PMT PID"}, {92, "Video PID"}, {94, "Audio PID"}, {96, "PCR PID"}};
    if (record.size() < kSptsRecordSize)
        return;
    for (const auto &[at, name] : kPids) {
        // A transport stream PID has 13 bits but the record gives it 16, so larger values fit and
        // must be refused. The low byte comes first: FF 1F is 0x1FFF and passes, 00 20 is 0x2000
        // and raises.
        const auto pid = qFromLittleEndian<std::uint16_t>(record.data() + at);
        if (pid > kSptsHighestPid)
            throw ConversionError(QStringLiteral("%1: PID 0x%2 is out of range (0 to 0x1FFF)")
                                      .arg(QLatin1String(name), QString::number(pid, 16).toUpper()));
    }
}

// The caller must size `block` beforehand, since its size is the number of bytes expected;
// SptsSideBlock::size holds the right one.
bool ReadSptsSideBlock(const QString &ip, int port, int type, std::uint8_t command, QByteArray &block)
{
    const QByteArray request = d71Header(type, command);
    const auto sent = ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), 3);
    const std::optional<QByteArray> read = d71EchoedRead(ip, port, sent, int(block.size()), kD71SideTimeoutMs);
    if (!read)
        return false;
    // Replaced only after a whole read, so a failed one leaves the caller's bytes as they were.
    block = *read;
    return true;
}

// Here `command` is the block's set command. Header and block go out as one request, 3 + 32 = 35
// bytes for the H.264 profiles.
bool WriteSptsSideBlock(const QString &ip, int port, int type, std::uint8_t command, const QByteArray &block)
{
    return d71AnyReply(ip, port, d71Header(type, command) + block, kD71SideTimeoutMs);
}

// The channel is the request's fourth byte, so the reply must echo it too before its gain is
// accepted.
std::optional<std::int32_t> ReadD71Gain(const QString &ip, int port, int channel)
{
    const std::uint8_t request[] = {0x47, kD71Type, 0x08, std::uint8_t(channel)};
    const std::optional<QByteArray> read = d71EchoedRead(ip, port, request, 4, kD71SideTimeoutMs);
    if (!read)
        return std::nullopt;
    return qFromLittleEndian<std::int32_t>(read->constData());
}

bool WriteD71Gain(const QString &ip, int port, int channel, std::int32_t gain)
{
    // Four zero bytes make room first; the gain then overwrites them at offset 4, behind 47 71 09
    // and the channel. A gain of -2 goes out as FE FF FF FF.
    QByteArray request = d71Header(kD71Type, 0x09) + char(channel) + QByteArray(4, '\0');
    qToLittleEndian<std::int32_t>(gain, request.data() + 4);
    return d71AnyReply(ip, port, request, kD71SideTimeoutMs);
}

// The byte is taken as signed, so FF gives -1, a value distinct from the empty optional of a
// failed read.
std::optional<std::int8_t> ReadD73Byte(const QString &ip, int port, std::uint8_t command)
{
    const std::uint8_t request[] = {0x47, kD73Type, command};
    const std::optional<QByteArray> read = d71EchoedRead(ip, port, request, 1, kD73SingleTimeoutMs);
    if (!read)
        return std::nullopt;
    return std::int8_t(read->at(0));
}

// The value is the fourth and last byte: command 0x05 with value 3 sends 47 73 05 03.
bool WriteD73Byte(const QString &ip, int port, std::uint8_t command, std::uint8_t value)
{
    return d71AnyReply(ip, port, d71Header(kD73Type, command) + char(value), kD73SingleTimeoutMs);
}

// Unlike ReadD71Gain, the request names no channel.
std::optional<std::int32_t> ReadD73Gain(const QString &ip, int port)
{
    const std::uint8_t request[] = {0x47, kD73Type, 0x08};
    const std::optional<QByteArray> read = d71EchoedRead(ip, port, request, 4, kD73SingleTimeoutMs);
    if (!read)
        return std::nullopt;
    return qFromLittleEndian<std::int32_t>(read->constData());
}

bool WriteD73Gain(const QString &ip, int port, std::int32_t gain)
{
    QByteArray request = d71Header(kD73Type, 0x09) + QByteArray(4, '\0');
    // Offset 3, not 4 as in WriteD71Gain, because no channel byte precedes the gain; the request
    // is 7 bytes long.
    qToLittleEndian<std::int32_t>(gain, request.data() + 3);
    return d71AnyReply(ip, port, request, kD73SingleTimeoutMs);
}

std::optional<std::array<std::uint32_t, 5>> ReadSptsMonitor(const QString &ip, int port, int type)
{
    const std::uint8_t request[] = {0x47, std::uint8_t(type), 0x03};
    // 20 bytes are five values of 4; a shorter reply gives no rates at all rather than some of
    // them.
    const std::optional<QByteArray> read = d71EchoedRead(ip, port, request, 20, kSptsMonitorTimeoutMs);
    if (!read)
        return std::nullopt;
    std::array<std::uint32_t, 5> rates{};
    // Value i starts at byte 4 * i, so the fifth lies at 16 to 19. The bytes 10 27 00 00 read as
    // 10000.
    for (int i = 0; i < 5; ++i)
        rates[std::size_t(i)] = qFromLittleEndian<std::uint32_t>(read->constData() + 4 * i);
    return rates;
}

} // namespace orvik::panels
