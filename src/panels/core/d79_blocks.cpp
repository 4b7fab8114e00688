/*
 * Exchanges a multiplexer's settings as datagrams that begin with 0x47: numbered items, network
 * parameters, program lists, the route table, PID pass tables, PID remapping and monitor figures.
 * Building and decoding bytes is mostly kept apart from sending, so a datagram can be made without
 * a link. The item table steers the item calls: the style picks the waiting time and the
 * datagram's ending, the length says how much of a reply is the value. Program lists are fetched
 * as raw bytes first and parsed in a second step, which callers may run separately.
 */
#include "panels/core/d79_blocks.h"

#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <vector>

namespace orvik::panels {

namespace {

using enum D79ItemStyle;

// Item number, value length in bytes, style and field row. The rows start at offset 0 because they
// are applied to the value after the reply's header has been cut off, not to the whole reply.
constexpr TD79Item kD79ItemRows[] = {
    {0x0001, 4, Rate, DecimalRow("edtbOutput_stream_A", 0, 4, 3).Finer(FinerDigits::Drop)},
    {0x0002, 4, Rate, DecimalRow("edtbOutput_stream_B", 0, 4, 3).Finer(FinerDigits::Drop)},
    {0x0003, 4, Rate, WholeRow("edtStreamId_A", 0, 4).Signed()},
    {0x0004, 4, Rate, WholeRow("edtStreamId_B", 0, 4).Signed()},
    {0x0009, 1, Flag, FlagRow("rbChA_NitInsertEn", 0, 1)},
    {0x000A, 1, Flag, FlagRow("rbChB_NitInsertEn", 0, 1)},
    {0x000B, 1, Flag, FlagRow("rbSDT_InsertA", 0, 1)},
    {0x000C, 1, Flag, FlagRow("rbSDT_InsertB", 0, 1)},
    {0x000D, 1, IpOut, FlagRow("chbEnableAIpOut", 0, 1)},
    {0x000E, 16, IpOut, TFieldRow{"pnlIpA", 0, 0}},
    {0x000F, 4, IpOut, WholeRow("edtAPort", 0, 4).Port()},
    {0x0010, 1, IpOut, FlagRow("chbEnableBIpOut", 0, 1)},
    {0x0011, 16, IpOut, TFieldRow{"pnlIpB", 0, 0}},
    {0x0012, 4, IpOut, WholeRow("edtBPort", 0, 4).Port()},
    {0x0013, 2, Plain, HexRow("edtChAOrg_network_id", 0, 2)},
    {0x0014, 2, Plain, HexRow("edtChBOrg_network_id", 0, 2)},
    {0x0015, 12, Plain, TFieldRow{"chkCh1", 0, 0}},
    {0x0016, 1, Plain, FlagRow("chkCA_PMT", 0, 1)},
};

// IP output items wait 100 ms and the others 500 ms; D79SetItem uses the same times for the styles
// it waits on.
int d79ReadTimeout(D79ItemStyle style)
{
    return style == IpOut ? 100 : 500;
}

// A view without ownership: the byte array must outlive the span and must not be changed while it
// is in use.
std::span<const std::uint8_t> d79Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())};
}

void d79SendOnly(const TIpMuxTarget &to, const QByteArray &datagram)
{
    SendDatagram(to.ip, to.port, datagram);
}

// Sends the datagram and waits for any reply; the reply's length or -1.
int d79SendAwait(const TIpMuxTarget &to, const QByteArray &datagram, int timeoutMs, int replyRoom)
{
    // The reply lands in a scratch buffer that is dropped on return, so callers learn its length
    // but not its content.
    std::vector<std::uint8_t> reply(static_cast<size_t>(replyRoom));
    return SendRequestEx(to.ip, to.port, d79Bytes(datagram), reply, timeoutMs);
}

// A send that fails and a list that arrives incomplete both come back as nothing, so the caller
// cannot tell them apart.
std::optional<QByteArray> d79FetchList(const TIpMuxTarget &to, const QByteArray &request, int timeoutMs)
{
    TDeviceLink link(to.ip, to.port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return std::nullopt;
    // A list that did not come whole (a fragment missing) is a failed read, noted by the link.
    const TLinkList got = link.ReceiveFragmentedList(kIpMuxListHeader, ListHead(request), QStringLiteral("program list"));
    if (!got)
        return std::nullopt;
    return got.bytes;
}

std::optional<PrgTableFault> d79ReadList(const TIpMuxTarget &to, const QByteArray &request, TPrgInfoList &list,
                                         int timeoutMs)
{
    return D79TakeList(d79FetchList(to, request, timeoutMs), list);
}

// Shared by the raw fetch and the parsing read, so both ask for the list with the same five bytes.
QByteArray d79OutputListRequest(const TIpMuxProfile &profile, int channel, int flag)
{
    QByteArray request;
    request.append(char(0x47)).append(char(profile.type)).append(char(0x08)).append(char(channel)).append(char(flag));
    return request;
}

// Item numbers, counts and value lengths go low byte first: 0x000F becomes 0F 00.
void d79PutU16Le(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// The route table, program records and pass tables put their 16-bit numbers high byte first,
// unlike the items: 0x0102 becomes 01 02. Swapping the two helpers would still compile but change
// the bytes sent.
void d79PutU16Be(QByteArray &out, quint16 v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

// Three addresses of 4 bytes fill offsets 0 to 11, then the six MAC bytes follow at 12 to 17, one
// row per byte.
constexpr TFieldRow kD79NetRows[] = {
    IpRow("pnlSrv_ip", 0),
    IpRow("pnlGateway", 4),
    IpRow("pnlMask", 8),
    HexRow("edtMac1", 12, 1).Digits(2),
    HexRow("edtMac2", 13, 1).Digits(2),
    HexRow("edtMac3", 14, 1).Digits(2),
    HexRow("edtMac4", 15, 1).Digits(2),
    HexRow("edtMac5", 16, 1).Digits(2),
    HexRow("edtMac6", 17, 1).Digits(2),
};

} // namespace

// Bytes 18 and 19 are reserved and go out as 0.
const TBlockLayout kD79NetLayout{"D79 network parameters", kD79NetBlockSize, kD79NetRows, SetStart::Zeros};

// Command 0x14 reads and 0x15 writes. The write is declared as one without a reply, so its success
// does not show that the unit took the values.
TBlockRequests D79NetRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x79\x14", 3);
    requests.writeHeader = QByteArray("\x47\x79\x15", 3);
    requests.readTimeoutMs = 500;
    requests.writeTimeoutMs = 500;
    requests.writeReply = WriteReply::None;
    return requests;
}

std::span<const TD79Item> D79Items()
{
    return kD79ItemRows;
}

// The pointer leads into the constant table and stays valid for the whole run; an unknown number
// gives null, which callers must check.
const TD79Item *D79FindItem(std::uint16_t item)
{
    for (const TD79Item &row : kD79ItemRows)
        if (row.item == item)
            return &row;
    return nullptr;
}

// Five bytes in all; for item 0x000F they are 47, the type, 01, 0F, 00.
QByteArray D79ItemReadRequest(const TIpMuxProfile &profile, std::uint16_t item)
{
    QByteArray request;
    request.append(char(0x47));
    request.append(char(profile.type));
    request.append(char(0x01));
    d79PutU16Le(request, item);
    return request;
}

// A 9-byte header (three command bytes, item, the number 1, value length) and then the value. The
// length is 16 bits wide, so the value must stay below 65536 bytes. It is taken from the value
// passed in, not from the item's table row.
QByteArray D79ItemWriteDatagram(const TIpMuxProfile &profile, const TD79Item &item, QByteArrayView value)
{
    QByteArray out;
    out.append(char(0x47));
    out.append(char(profile.type));
    out.append(char(0x02));
    d79PutU16Le(out, item.item);
    d79PutU16Le(out, 1);
    d79PutU16Le(out, quint16(value.size()));
    out.append(value.data(), value.size());
    // The extra zero is not counted in the length field: a rate of 4 bytes makes 9 + 4 + 1 = 14
    // bytes while the field says 4.
    if (item.style == Rate || item.style == Flag)
        out.append(char(0));
    return out;
}

std::optional<QByteArray> D79GetItem(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TD79Item &item)
{
    const QByteArray request = D79ItemReadRequest(profile, item.item);
    std::array<std::uint8_t, 1024> reply{};
    int length = -1;
    if (!SendRequestCheckEcho(to.ip, to.port, d79Bytes(request), reply, d79ReadTimeout(item.style), &length))
        return std::nullopt;
    // The value follows a 9-byte header, so a 4-byte item needs a reply of at least 13 bytes. A
    // longer reply is accepted and its surplus ignored.
    if (length < 9 + item.length)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(reply.data()) + 9, item.length);
}

// Rate items are sent without waiting, so true says nothing about the unit having taken them. For
// the other styles, true means that a reply with at least one byte came within the time-out; its
// content is not examined here.
bool D79SetItem(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TD79Item &item, QByteArrayView value)
{
    const QByteArray datagram = D79ItemWriteDatagram(profile, item, value);
    switch (item.style) {
    case Rate:
        d79SendOnly(to, datagram);
        return true;
    case Flag:
        return d79SendAwait(to, datagram, 500, 1024) > 0;
    case IpOut:
        return d79SendAwait(to, datagram, 100, 1024) > 0;
    case Plain:
        return d79SendAwait(to, datagram, 500, 1024) > 0;
    }
    return false;
}

// The answer is -1 both for an item number missing from the table and for a read that failed.
// Otherwise the item's own field row turns the bytes into the number.
std::int64_t D79GetRateItem(const TIpMuxTarget &to, const TIpMuxProfile &profile, std::uint16_t item)
{
    const TD79Item *row = D79FindItem(item);
    if (!row)
        return -1;
    const std::optional<QByteArray> value = D79GetItem(to, profile, *row);
    if (!value)
        return -1;
    return ReadFieldValue(d79Bytes(*value), row->row);
}

// The header is that of an item write, but no closing zero follows the packets. Their total must
// fit the 16-bit length field.
QByteArray D79NitDatagram(const TIpMuxProfile &profile, std::uint16_t item, QByteArrayView packets)
{
    QByteArray out;
    out.append(char(0x47));
    out.append(char(profile.type));
    out.append(char(0x02));
    d79PutU16Le(out, item);
    d79PutU16Le(out, 1);
    d79PutU16Le(out, quint16(packets.size()));
    out.append(packets.data(), packets.size());
    return out;
}

// Waits up to 500 ms for a reply and then drops the outcome, so the caller is not told whether one
// came.
void D79SendNit(const TIpMuxTarget &to, const TIpMuxProfile &profile, std::uint16_t item, QByteArrayView packets)
{
    d79SendAwait(to, D79NitDatagram(profile, item, packets), 500, 2048);
}

// Returns the raw list; D79TakeList turns it into programs.
std::optional<QByteArray> D79FetchInputList(const TIpMuxTarget &to, const TIpMuxProfile &profile, int channel,
                                            int timeoutMs)
{
    QByteArray request;
    request.append(char(0x47)).append(char(profile.type)).append(char(0x03)).append(char(channel));
    return d79FetchList(to, request, timeoutMs);
}

std::optional<PrgTableFault> D79ReadOutputList(const TIpMuxTarget &to, const TIpMuxProfile &profile, int channel,
                                               TPrgInfoList &list, int flag, int timeoutMs)
{
    return d79ReadList(to, d79OutputListRequest(profile, channel, flag), list, timeoutMs);
}

// The raw half of D79ReadOutputList: handing this result to D79TakeList does the same work in two
// steps.
std::optional<QByteArray> D79FetchOutputList(const TIpMuxTarget &to, const TIpMuxProfile &profile, int channel,
                                             int flag, int timeoutMs)
{
    return d79FetchList(to, d79OutputListRequest(profile, channel, flag), timeoutMs);
}

// Without a reply the list is left untouched and nothing is returned, so an unanswered request
// does not wipe programs already held.
std::optional<PrgTableFault> D79TakeList(const std::optional<QByteArray> &reply, TPrgInfoList &list)
{
    if (!reply)
        return std::nullopt;
    return TakeWholePrgTable(*reply, PrgTableForm::TlvV4, list);
}

// One request brings two datagrams, which are joined in the order they arrive after the 9 header
// bytes of each are cut off. If either is not accepted there is no table at all, rather than half
// of one.
std::optional<QByteArray> D79ReadRouteTable(const TIpMuxTarget &to, const TIpMuxProfile &profile, int timeoutMs)
{
    TDeviceLink link(to.ip, to.port);
    link.SetTimeout(timeoutMs);
    const QByteArray request = QByteArray("\x47", 1) + char(profile.type) + QByteArray("\x04\x00\x00", 3);
    if (!link.Send(request))
        return std::nullopt;
    QByteArray joined;
    for (int part = 0; part < 2; ++part) {
        std::array<std::uint8_t, kD79RouteBufferSize> datagram{};
        const TLinkReply got = link.Receive(datagram, HeaderEcho(request, 10));
        if (!got)
            return std::nullopt;
        const int length = got.length;
        joined.append(reinterpret_cast<const char *>(datagram.data()) + 9, length - 9);
    }
    if (joined.size() > kD79RouteBufferSize)
        return std::nullopt;
    return joined;
}

// Channels count from 1 and indexes from 0, so channel 3, index 5 lies at 2 * kD79RouteRow + 5. A
// profile with a CRC also needs the full table size, since writing it back covers that fixed size;
// without a CRC it is enough that the addressed byte exists.
bool D79RouteTableUsable(const TIpMuxProfile &profile, const QByteArray &table, int channel, int index)
{
    if (channel < 1 || channel > kIpMuxChannels || index < 0 || index >= kD79RouteRow)
        return false;
    if (profile.routeTableCrc && table.size() < kD79RouteTableSize)
        return false;
    return (channel - 1) * kD79RouteRow + index < table.size();
}

std::array<QByteArray, 2> D79RouteTableDatagrams(const TIpMuxProfile &profile, const QByteArray &table)
{
    // Cut once here so that the length field, the two halves and the CRC all cover the same bytes.
    const QByteArray body = profile.routeTableCrc ? table.left(kD79RouteTableSize) : table;
    QByteArray header;
    header.append(char(0x47)).append(char(profile.type)).append(char(0x05));
    d79PutU16Be(header, quint16(body.size()));
    header.append(QByteArray("\x00\x64\x01\x02", 4));
    // The 9-byte header goes before the first half only, and its length counts the whole body. A
    // body of 1500 bytes gives datagrams of 1009 and 500 bytes; one of 1000 or less leaves the
    // second without table data.
    std::array<QByteArray, 2> out{header + body.left(1000), header + body.mid(1000)};
    if (profile.routeTableCrc) {
        const quint32 crc = Crc32Mpeg2(body);
        // The CRC follows the body high byte first and is not part of the length in the header, so
        // a 500-byte second half grows to 504.
        for (int shift = 24; shift >= 0; shift -= 8)
            out[1].append(char((crc >> shift) & 0xFF));
    }
    return out;
}

TWritesInTurn D79WriteRouteTable(const TIpMuxTarget &to, const TIpMuxProfile &profile, const QByteArray &table)
{
    TDeviceLink link(to.ip, to.port);
    const std::array<QByteArray, 2> halves = D79RouteTableDatagrams(profile, table);
    // The steps refer to the local link and halves, so they must run before this function returns
    // and must not be kept for later.
    return WriteInTurn({{QStringLiteral("routing table, first half"), [&] { return link.Send(halves[0]); }},
                        {QStringLiteral("routing table, second half"), [&] { return link.Send(halves[1]); }}});
}

QByteArray D79ProgramRecordDatagram(const TIpMuxProfile &profile, const TPrgInfo &program)
{
    QByteArray entry;
    if (profile.fullProgramRecord)
        WritePrgTlvFull(program, entry);
    else
        WritePrgTlvEcm(program, entry);
    QByteArray out;
    out.append(char(0x47)).append(char(profile.type)).append(char(0x07)).append(char(program.channel & 0xFF));
    // The length also counts the zero byte and the program number that follow it: an entry of 30
    // bytes gives 32, sent as 00 20. The index counts from 0 here but goes out from 1, so the
    // first program is sent as 1.
    d79PutU16Be(out, quint16(entry.size() + 2));
    out.append(char(0x00)).append(char((program.index + 1) & 0xFF));
    return out + entry;
}

void D79WritePrgRecord(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TPrgInfo &program)
{
    d79SendOnly(to, D79ProgramRecordDatagram(profile, program));
}

// Returns 0 when the channels were all read, otherwise the number of the first channel that
// failed. Reading stops there; the channels before it already hold their new entries, while that
// one and the later ones keep what they had.
int D79ReadPassTables(const TIpMuxTarget &to, const TIpMuxProfile &profile, TD79PassTables &tables)
{
    TDeviceLink link(to.ip, to.port);
    for (int c = 1; c <= profile.passChannels; ++c) {
        const QByteArray request = QByteArray("\x47", 1) + char(profile.type) + char(0x13) + char(c);
        std::array<std::uint8_t, 1024> reply{};
        const TLinkReply got = link.Exchange(LinkBytes(QByteArrayView(request)), reply, HeaderEcho(request, 5));
        const int length = got ? got.length : -1;
        const int count = length >= 5 ? reply[4] : -1;
        // Entries take 5 bytes each after a 5-byte header, so a count of 2 needs at least 15
        // bytes. This check must come before the loop, which reads the buffer by the count alone.
        // A count of 0 is valid and empties the channel.
        if (count < 0 || count > kD79MaxPassEntries || length < 5 + 5 * count)
            return c;
        QList<TD79PassEntry> entries;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t *e = reply.data() + 5 + 5 * i;
            entries.append({e[0], quint16(e[1] << 8 | e[2]), quint16(e[3] << 8 | e[4])});
        }
        // The slot is the channel number itself, so slot 0 is not filled here.
        tables.channels[size_t(c)] = entries;
    }
    return 0;
}

QByteArray D79PassChannelDatagram(const TIpMuxProfile &profile, int channel, const QList<TD79PassEntry> &entries)
{
    QByteArray out;
    out.append(char(0x47)).append(char(profile.type)).append(char(0x12)).append(char(channel));
    // The count is a single byte, so a list must stay within 255 entries. Three entries make 5 + 3
    // * 5 = 20 bytes.
    out.append(char(entries.size()));
    for (const TD79PassEntry &e : entries) {
        out.append(char(e.output));
        d79PutU16Be(out, e.inputPid);
        d79PutU16Be(out, e.outputPid);
    }
    return out;
}

TWritesInTurn D79WritePassTables(const TIpMuxTarget &to, const TIpMuxProfile &profile, const TD79PassTables &tables)
{
    TDeviceLink link(to.ip, to.port);
    TWriteSteps steps;
    // A channel without entries is written too, with a count of 0. Each step owns its datagram but
    // refers to the local link, so the steps have to run before the return.
    for (int c = 1; c <= profile.passChannels; ++c)
        steps.push_back({QStringLiteral("PID pass table of channel %1").arg(c),
                         [&link, datagram = D79PassChannelDatagram(profile, c, tables.channels[size_t(c)])] {
                             return link.Send(datagram);
                         }});
    return WriteInTurn(steps);
}

std::optional<std::uint8_t> D79GetPidRemap(const TIpMuxTarget &to, const TIpMuxProfile &profile)
{
    const QByteArray request = QByteArray("\x47", 1) + char(profile.type) + QByteArray("\x0A\x00", 2);
    std::array<std::uint8_t, 2048> reply{};
    const int length = SendRequestEx(to.ip, to.port, d79Bytes(request), reply, 200);
    // The value is the fifth byte, so shorter replies, and the negative length of a failed
    // exchange, give nothing.
    if (length < 5)
        return std::nullopt;
    return reply[4];
}

void D79SetPidRemap(const TIpMuxTarget &to, const TIpMuxProfile &profile, bool remap)
{
    // The same command as the read, with 01 in place of 00 and the new value behind it.
    const QByteArray datagram = QByteArray("\x47", 1) + char(profile.type) + char(0x0A) + char(0x01) + char(remap ? 1 : 0);
    d79SendAwait(to, datagram, 200, 2048);
}

TD79Monitor D79DecodeMonitor(const TIpMuxProfile &profile, QByteArrayView reply)
{
    TD79Monitor m;
    if (reply.size() < 8 || quint8(reply[0]) != 0x47 || quint8(reply[1]) != 0x10)
        return m;
    auto rate = [&](int at) {
        const std::int64_t number = quint8(reply[at]) << 8 | quint8(reply[at + 1]);
        // Multiplying before dividing keeps small counts: 100 * 188 / 128 gives 146, while
        // dividing first would give 0. Bytes 04 00 are 1024, which yields 192512, or 1504 with the
        // division.
        return profile.monitorRateBy128 ? number * 188 / 128 : number * 188;
    };
    m.programsA = quint8(reply[2]);
    m.programsB = quint8(reply[3]);
    m.rateA = rate(4);
    m.rateB = rate(6);
    // Set last, so a reply that is too short or starts with other bytes returns before reaching
    // it.
    m.ok = true;
    return m;
}

TD79Monitor D79QueryMonitor(const TIpMuxTarget &to, const TIpMuxProfile &profile)
{
    const QByteArray request("\x47\x10\x00\x00", 4);
    std::array<std::uint8_t, 1024> reply{};
    // The request has no type byte and the reply's byte 2 is already data: it echoes 0x47 0x10 only.
    const TReplyRule rule{d79Bytes(request).first(2), 8};
    // The rule's minimum of 8 bytes matches what the decoder needs for its last rate at bytes 6
    // and 7. The profile affects the scaling of the rates, not the request.
    const TLinkReply got = ExchangeOnce(to.ip, to.port, d79Bytes(request), reply, 200, rule);
    if (!got)
        return {};
    return D79DecodeMonitor(profile, QByteArrayView(reinterpret_cast<const char *>(reply.data()), got.length));
}

} // namespace orvik::panels
