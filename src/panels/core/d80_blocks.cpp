/*
 * Builds the 'G' 0x80 requests of one device type, sends them and decodes the replies. Each
 * request starts with the three bytes of D80Head, and the command byte decides what follows. The
 * settings blocks are only described here, as row tables paired with their read and write
 * requests, whereas status, mux configuration and the PID table are exchanged and converted
 * directly. Integers the encoders put into blocks are little-endian, but the program numbers and
 * handle that follow a request head are big-endian. No state is kept between calls.
 */
#include "panels/core/d80_blocks.h"

#include "editors/core/chunked_transfer.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <array>

namespace orvik::panels {

namespace {

// The result is a view that owns nothing, so the byte array must outlive the exchange. That is why
// callers hold their request in a named local first.
ConstBytes D80Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

QByteArray D80Head(int command)
{
    return QByteArray{"\x47\x80", 2} + char(command);
}

void D80AppendBe32(QByteArray &out, std::uint32_t v)
{
    std::uint8_t b[4];
    WriteBe32(b, v);
    out.append(reinterpret_cast<const char *>(b), 4);
}

// Overwrites four bytes in place and never grows the array, so the caller must have sized it to at
// least at + 4.
void D80PutLe32(QByteArray &out, int at, std::uint32_t v)
{
    WriteLe32(reinterpret_cast<std::uint8_t *>(out.data()) + at, v);
}

constexpr TTextValue kD80OutTsModes[] = {{"Mux", 0}};
constexpr TTextValue kD80AsiOutputs[] = {{"MPTS", 0},   {"SPTS 1", 1}, {"SPTS 2", 2}, {"SPTS 3", 3}, {"SPTS 4", 4},
                                         {"SPTS 5", 5}, {"SPTS 6", 6}, {"SPTS 7", 7}, {"SPTS 8", 8}};
constexpr TTextValue kD80VersionModes[] = {{"Automatic", 0}, {"Manual", 1}};
constexpr TTextValue kD80LcnModes[] = {{"European", 0}, {"NorDig V1", 1}, {"NorDig V2", 2}};
constexpr TTextValue kD80Protocols[] = {{"UDP", 0}, {"RTP/RTSP", 1}};

constexpr TFieldRow kD80TsConfigRows[] = {
    ChoiceRow("cbOut_ts_mode", 0, 4, kD80OutTsModes).Signed(),
    WholeRow("edtOut_bitrate", 4, 4).Signed(),
    ChoiceRow("cbAsi_out_sel", 8, 1, kD80AsiOutputs),
    HexRow("edtTransport_stream_id", 10, 2),
    HexRow("edtOriginal_network_id", 12, 2),
    ChoiceRow("cbVerNumRule_NIT", 47, 1, kD80VersionModes),
    WholeRow("edtVerNumNIT", 48, 1),
    ChoiceRow("cbLCNRule_NIT", 49, 1, kD80LcnModes),
    WholeRow("edtCountry_code", 52, 4).Signed(),
    WholeRow("edtChannel_list_id", 56, 1),
    WholeRow("edtPrivate_data_specifier", 80, 4).Signed(),
    FlagRow("chkNit_enable", 84, 1),
    FlagRow("chkbEITInsert", 88, 1),
};

// The fields fill the gaps between the numeric rows exactly: 16 + 31 ends at the version mode in
// byte 47, 57 + 23 at the specifier in byte 80, and 85 + 3 at the EIT flag in byte 88. A longer
// length would run into the neighbouring value.
constexpr TTextFieldRow kD80TsConfigTextRows[] = {
    {"edtNetworkName", 16, 31, "Network name"},
    {"edtChannel_list_name", 57, 23, "Channel list name"},
    {"edtEit_val_buf", 85, 3, "Language code"},
};

// The eight SPTS outputs are 12-byte records starting at byte 48, with k counted from 0 although
// the control names count from 1. Output 3 has k = 2, so its record starts at 72, with the port at
// 74, the address at 76 and the rate at 80.
constexpr TFieldRow D80SptsPort(const char *control, int k)
{
    return WholeRow(control, 48 + 12 * k + 2, 2);
}
constexpr TFieldRow D80SptsIp(const char *control, int k)
{
    return IpRow(control, 48 + 12 * k + 4).BigEndian();
}
constexpr TFieldRow D80SptsRate(const char *control, int k)
{
    return WholeRow(control, 48 + 12 * k + 8, 4);
}

constexpr TFieldRow kD80IpStreamRows[] = {
    IpRow("edtService_ip", 4).BigEndian(),
    IpRow("edtMask", 8).BigEndian(),
    IpRow("edtGateway", 12).BigEndian(),
    ChoiceRow("cbRtp_en", 16, 4, kD80Protocols).Signed(),
    FlagRow("chkMpts_output_en", 20, 4),
    FlagRow("chkMpts_null_pkt_filter", 24, 4),
    WholeRow("edtoutput_port", 30, 2).Port(),
    IpRow("edtOutput_ip", 32).BigEndian(),
    D80SptsPort("edtoutput_port1", 0), D80SptsIp("edtSpts_output_ip1", 0), D80SptsRate("edtOutput_bit1", 0),
    D80SptsPort("edtoutput_port2", 1), D80SptsIp("edtSpts_output_ip2", 1), D80SptsRate("edtOutput_bit2", 1),
    D80SptsPort("edtoutput_port3", 2), D80SptsIp("edtSpts_output_ip3", 2), D80SptsRate("edtOutput_bit3", 2),
    D80SptsPort("edtoutput_port4", 3), D80SptsIp("edtSpts_output_ip4", 3), D80SptsRate("edtOutput_bit4", 3),
    D80SptsPort("edtoutput_port5", 4), D80SptsIp("edtSpts_output_ip5", 4), D80SptsRate("edtOutput_bit5", 4),
    D80SptsPort("edtoutput_port6", 5), D80SptsIp("edtSpts_output_ip6", 5), D80SptsRate("edtOutput_bit6", 5),
    D80SptsPort("edtoutput_port7", 6), D80SptsIp("edtSpts_output_ip7", 6), D80SptsRate("edtOutput_bit7", 6),
    D80SptsPort("edtoutput_port8", 7), D80SptsIp("edtSpts_output_ip8", 7), D80SptsRate("edtOutput_bit8", 7),
};

constexpr TFieldRow kD80NetworkRows[] = {
    HexRow("edtMac1", 32, 1).Digits(2), HexRow("edtMac2", 33, 1).Digits(2), HexRow("edtMac3", 34, 1).Digits(2),
    HexRow("edtMac4", 35, 1).Digits(2), HexRow("edtMac5", 36, 1).Digits(2), HexRow("edtMac6", 37, 1).Digits(2),
    IpRow("edtNetworkConfigIP", 40).BigEndian(),
    IpRow("edtNetworkconfigMask", 44).BigEndian(),
    IpRow("edtNetworkConfigGateway", 48).BigEndian(),
    WholeRow("edtWebPort", 54, 2).Port(),
};

// The settings blocks share timeouts and reply handling and differ only in their command bytes, so
// a change here reaches all three.
TBlockRequests D80SettingsRequests(int get, int set)
{
    TBlockRequests r;
    r.readRequest = D80Head(get);
    r.writeHeader = D80Head(set);
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    r.reReadAfterSet = true;
    return r;
}

} // namespace

const TBlockLayout kD80TsConfigLayout{"D80 TS configuration", kD80TsConfigSize, kD80TsConfigRows, SetStart::LastRead};
const TBlockLayout kD80IpStreamLayout{"D80 IP stream", kD80IpStreamSize, kD80IpStreamRows, SetStart::LastRead};
const TBlockLayout kD80NetworkLayout{"D80 network", kD80NetworkSize, kD80NetworkRows, SetStart::LastRead};
const std::span<const TTextFieldRow> kD80TsConfigTexts{kD80TsConfigTextRows};

TBlockRequests D80TsConfigRequests()
{
    return D80SettingsRequests(0x03, 0x04);
}

TBlockRequests D80IpStreamRequests()
{
    return D80SettingsRequests(0x10, 0x11);
}

TBlockRequests D80NetworkRequests()
{
    return D80SettingsRequests(0x12, 0x13);
}

std::optional<TD80Status> ReadD80Status(const QString &ip, int port)
{
    std::array<std::uint8_t, kD80StatusSize> b{};
    const QByteArray request = D80Head(0x02);
    if (ReadDeviceBlock(ip, port, D80Bytes(request), b, 500, false) != BlockExchangeResult::Ok)
        return std::nullopt;
    TD80Status s;
    // Lock states and rates are two parallel arrays of 32-bit words, from bytes 0 and 36. Channel
    // index 2 takes its lock from byte 8 and its rate from byte 44; any nonzero lock word counts
    // as locked.
    for (int i = 0; i < kD80InputChannels; ++i) {
        s.locked[std::size_t(i)] = ReadLe32(b.data() + 4 * i) != 0;
        s.inputRate[std::size_t(i)] = ReadLe32(b.data() + 36 + 4 * i);
    }
    s.outputRate = ReadLe32(b.data() + 72);
    s.outputRateMax = ReadLe32(b.data() + 76);
    s.overflow = b[80] != 0;
    s.programs = ReadLe32(b.data() + 84);
    return s;
}

std::optional<TD80MuxConfig> ReadD80MuxConfig(const QString &ip, int port)
{
    const QByteArray request = D80Head(0x0A);
    std::array<std::uint8_t, 8> payload{};
    // Only a result of exactly 8 is accepted, so a short reply never yields a configuration with
    // one field left at zero.
    if (QueryPayload(ip, port, D80Bytes(request), payload, kD80RequestTimeoutMs) != int(payload.size()))
        return std::nullopt;
    return TD80MuxConfig{ReadLe32(payload.data()), ReadLe32(payload.data() + 4)};
}

void WriteD80MuxConfig(const QString &ip, int port, const TD80MuxConfig &config)
{
    QByteArray request = D80Head(0x0B) + QByteArray(8, '\0');
    // Offsets count from the start of the request, so the first value follows the three head bytes
    // at 3 and the second comes at 7.
    D80PutLe32(request, 3, config.pidMap);
    D80PutLe32(request, 7, config.parseTimeoutMs);
    SendD80Request(ip, port, request);
}

// The channel travels as a single byte, followed by the program number with its high byte first.
// Channel 2 and program 0x0101 give 47 80 08 02 00 00 01 01.
QByteArray D80SelectRequest(int channel, std::uint32_t programId)
{
    QByteArray r = D80Head(0x08) + char(channel);
    D80AppendBe32(r, programId);
    return r;
}

QByteArray D80UnselectRequest(std::uint32_t programNumber)
{
    // A zero byte stands where the select request has its channel, which keeps the program number
    // at byte 4 in both.
    QByteArray r = D80Head(0x09) + char(0);
    D80AppendBe32(r, programNumber);
    return r;
}

QByteArray D80ParseRequest(int channel)
{
    return D80Head(0x0C) + char(channel);
}

QByteArray TD80PrgModify::encode() const
{
    QByteArray out(kSize, '\0');
    D80PutLe32(out, 0, programNumber);
    D80PutLe32(out, 4, pmtPid);
    D80PutLe32(out, 8, pcrPid);
    // Each replace swaps equal numbers of bytes, so the block keeps its size and later offsets
    // stay valid. A long text is cut at the field width, and a short one is followed by the zeros
    // already there.
    out.replace(12, std::min<qsizetype>(name.size(), kD80NameField), name.left(kD80NameField));
    out.replace(43, std::min<qsizetype>(provider.size(), kD80NameField), provider.left(kD80NameField));
    out[74] = char(serviceType);
    // Streams beyond the limit are left out, and the stored count is the reduced one, so it
    // matches the entries written.
    const int count = std::min<int>(int(streams.size()), kD80MaxStreams);
    D80PutLe32(out, 76, std::uint32_t(count));
    for (int i = 0; i < count; ++i) {
        // PIDs and types are separate arrays 128 bytes apart, room for 32 words each. Stream 2 has
        // its PID at 88 and its type at 216; the type array ends at 336, where the output byte
        // sits.
        D80PutLe32(out, 80 + 4 * i, std::uint32_t(streams[std::size_t(i)].pid));
        D80PutLe32(out, 208 + 4 * i, std::uint32_t(streams[std::size_t(i)].type));
    }
    out[336] = char(outputTs);
    return out;
}

QByteArray D80ModifyRequest(int handle, const TD80PrgModify &block)
{
    QByteArray r = D80Head(0x0D) + char(0);
    // Only the low 16 bits of the handle are sent, high byte first: 0x0123 goes out as 01 23. The
    // encoded block then starts at byte 6.
    r.append(char((handle >> 8) & 0xFF)).append(char(handle & 0xFF));
    return r + block.encode();
}

// The frame is a length word, the table and a CRC. Inside the table, the count is followed by
// three parallel arrays of 256 slots: ports from 4, old PIDs from 1028 and new PIDs from 1540.
// Entry 3 therefore uses offsets 16, 1034 and 1546. Unused slots stay zero, and entries beyond the
// limit are dropped.
QByteArray EncodeD80PassTable(const std::vector<TD80PassEntry> &entries)
{
    QByteArray out(kD80PassFramedSize, '\0');
    auto *b = reinterpret_cast<std::uint8_t *>(out.data());
    const int count = std::min<int>(int(entries.size()), kD80PassEntries);
    WriteLe32(b, kD80PassTableSize);
    std::uint8_t *table = b + 4;
    WriteLe32(table, std::uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const TD80PassEntry &e = entries[std::size_t(i)];
        WriteLe32(table + 4 + 4 * i, e.inputPort);
        WriteLe16(table + 1028 + 2 * i, e.oldPid);
        WriteLe16(table + 1540 + 2 * i, e.newPid);
    }
    // The CRC covers the length word as well as the table, so it must be computed after both are
    // final.
    WriteLe32(b + 4 + kD80PassTableSize, Crc32Mpeg2(b, 4 + kD80PassTableSize));
    return out;
}

std::optional<std::vector<TD80PassEntry>> DecodeD80PassTable(QByteArrayView body)
{
    if (body.size() < 4 + kD80PassTableSize)
        return std::nullopt;
    const auto *table = reinterpret_cast<const std::uint8_t *>(body.data()) + 4;
    // The count comes from the device, so it is capped before it sizes the vector or drives the
    // offsets; otherwise a large value would read past the body.
    const std::uint32_t count = std::min<std::uint32_t>(ReadLe32(table), kD80PassEntries);
    std::vector<TD80PassEntry> entries;
    entries.reserve(count);
    // The port fills a 32-bit slot, but only its low byte is kept, matching the one-byte range the
    // encoder starts from.
    for (std::uint32_t i = 0; i < count; ++i)
        entries.push_back({std::uint8_t(table[4 + 4 * i]), ReadLe16(table + 1028 + 2 * i), ReadLe16(table + 1540 + 2 * i)});
    return entries;
}

std::optional<std::vector<TD80PassEntry>> ReadD80PassTable(const QString &ip, int port)
{
    TData data;
    bool complete = false;
    const QByteArray request = D80Head(0x0E);
    ReadChunkedReply(ip, port, D80Bytes(request), data, kChunkedReadTimeoutMs, &complete);
    // An unfinished transfer is refused before decoding, so the caller gets either a whole table
    // or nothing.
    if (!complete)
        return std::nullopt;
    return DecodeD80PassTable(QByteArrayView(reinterpret_cast<const char *>(data.Data()), data.Size()));
}

bool WriteD80PassTable(const QString &ip, int port, const std::vector<TD80PassEntry> &entries)
{
    const QByteArray framed = EncodeD80PassTable(entries);
    const QByteArray header = D80Head(0x0F);
    return SendChunkedData(ip, port, D80Bytes(header), D80Bytes(framed), kD80PassWriteTimeoutMs);
}

QByteArray D80NitRequest(const QByteArray &packets)
{
    return D80Head(0x17) + packets;
}

bool SendD80Request(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    std::array<std::uint8_t, 2048> reply{};
    // True means that something came back in time; the reply's content is discarded unread, so it
    // does not show that the device accepted the request.
    return SendRequestEx(ip, port, D80Bytes(request), reply, timeoutMs) > 0;
}

} // namespace orvik::panels
