/*
 * Builds the multiplexer's request datagrams byte by byte, sends them through the transport
 * helpers and decodes the replies at fixed offsets. A program list passes through ReadMux4List,
 * which joins its fragments, then through ParseMux4List, and KeepWholeMux4List replaces a kept
 * list only after a whole parse. A routing change reads the selection table, alters one byte and
 * sends the whole table back. Mux4Programs holds the address, the list format and the kept lists
 * for these free functions; set the device first, then the format, because the format decides how
 * lists are parsed and how records are built.
 */
#include "pages/core/mux4_engine.h"

#include "pages/core/channel_read_steps.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/transport/writes_in_turn.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>

namespace orvik::pages {

namespace {

constexpr std::uint8_t kMux4Head = 0x47;
constexpr std::uint8_t kMux4GetCmd = 0x01;
constexpr std::uint8_t kMux4SetCmd = 0x02;
constexpr std::uint8_t kMux4InputCmd = 0x03;
constexpr std::uint8_t kMux4RecordCmd = 0x07;
constexpr std::uint8_t kMux4OutputCmd = 0x08;
constexpr std::uint8_t kMux4PassWriteCmd = 0x12;
constexpr std::uint8_t kMux4PassReadCmd = 0x13;
// Not part of Mux4Item: this id carries a table with its own size code instead of a 32-bit value
// or a flag.
constexpr std::uint8_t kMux4SelectionItem = 0x06;
constexpr int kMux4ItemReplySize = 1024;
constexpr int kMux4FlagReplySize = 25;
constexpr int kMux4FlagSetReplySize = 11;
// Has to hold the 9 head bytes and the largest table, 9 + 1024 = 1033 bytes.
constexpr int kMux4SelectionReplySize = 2048;
// Larger than the longest valid fragment (11 + 1000 = 1011 bytes), so a fragment of 1012 bytes is
// still seen as too long and refused, not trimmed to a length that would pass.
constexpr int kMux4FragmentArea = 1024;
// Offset of a fragment's data, and so also the least length at which its index (byte 9) and count
// (byte 10) can be read.
constexpr int kMux4FragmentData = 11;
constexpr int kMux4RecordBuffer = 8192;

// Borrows the bytes without copying, so the array behind the view must outlive the span.
std::span<const std::uint8_t> mux4Bytes(QByteArrayView bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.data()), std::size_t(bytes.size())};
}

// The item id goes low byte first: NitInsertB (10) gives 47 47 01 0A 00.
QByteArray mux4ItemRequest(Mux4Item item)
{
    const auto id = std::uint16_t(item);
    QByteArray request(5, '\0');
    request[0] = char(kMux4Head);
    request[1] = char(kMux4Head);
    request[2] = char(kMux4GetCmd);
    request[3] = char(id & 0xFF);
    request[4] = char(id >> 8);
    return request;
}

// Reply of a 47 47 01 item request, or nothing.
std::optional<QByteArray> mux4Query(const QString &ip, int port, Mux4Item item, int replySize)
{
    const QByteArray request = mux4ItemRequest(item);
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const int length = SendRequestEx(ip, port, mux4Bytes(request), reply, kMux4ItemTimeoutMs);
    if (length < 0)
        return std::nullopt;
    // Cut to the length received, so that callers can test size() instead of reading the zero fill
    // behind a short reply.
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

// The nine bytes ahead of a value, which therefore starts at byte 9, as it does in a reply.
// TableInterval (13) with length 4 gives 47 47 02 0D 00 01 00 04 00.
QByteArray mux4SetHead(Mux4Item item, std::uint8_t length)
{
    const auto id = std::uint16_t(item);
    QByteArray out;
    out.append(char(kMux4Head)).append(char(kMux4Head)).append(char(kMux4SetCmd));
    out.append(char(id & 0xFF)).append(char(id >> 8));
    out.append(char(0x01)).append(char(0x00)).append(char(length)).append(char(0x00));
    return out;
}

// Reads an entry field by field; `ok` turns false at the first read past the end.
struct Mux4EntryReader {
    QByteArrayView bytes;
    qsizetype pos = 0;
    bool ok = true;

    // Once ok is false this fails for every length, even 0, so pos stays where it is and a later,
    // shorter read cannot succeed by chance.
    bool has(qsizetype n) const { return ok && pos + n <= bytes.size(); }
    // Gives 0 past the end, which looks like a real zero; a value counts only if ok still holds
    // once the entry has been read.
    std::uint8_t u8()
    {
        if (!has(1)) {
            ok = false;
            return 0;
        }
        return std::uint8_t(bytes[pos++]);
    }
    std::uint16_t be16()
    {
        // Two statements fix the order of the reads; as operands of one expression the two calls
        // could run in either order and swap the bytes.
        const std::uint8_t hi = u8();
        const std::uint8_t lo = u8();
        return std::uint16_t((hi << 8) | lo);
    }
    void skip(qsizetype n)
    {
        if (!has(n)) {
            ok = false;
            return;
        }
        pos += n;
    }
};

} // namespace

// ---- Items and flags ------------------------------------------------------------------------------

std::optional<std::int32_t> GetMux4Item(const QString &ip, int port, Mux4Item item)
{
    const auto reply = mux4Query(ip, port, item, kMux4ItemReplySize);
    // The value takes bytes 9 to 12, so 13 bytes are the least that carry it whole.
    if (!reply || reply->size() < 13)
        return std::nullopt;
    const auto b = mux4Bytes(*reply);
    // Low byte first: 10 27 00 00 reads as 10000. Each byte is widened to unsigned before its
    // shift, as a top byte of 0x80 or more would otherwise be shifted into the sign bit of an int.
    return std::int32_t(std::uint32_t(b[9]) | (std::uint32_t(b[10]) << 8) | (std::uint32_t(b[11]) << 16) |
                        (std::uint32_t(b[12]) << 24));
}

QByteArray Mux4SetItemDatagram(Mux4Item item, std::int32_t value)
{
    QByteArray out = mux4SetHead(item, 4);
    // Unsigned, so that a negative value is sent as its two's complement bytes: -1 goes out as FF
    // FF FF FF.
    const auto v = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xFF));
    out.append(char(0x00));
    return out;
}

void SetMux4Item(const QString &ip, int port, Mux4Item item, std::int32_t value)
{
    // The caller learns nothing about the outcome; only a later GetMux4Item shows what the unit
    // holds.
    SendDatagram(ip, port, Mux4SetItemDatagram(item, value));
}

std::optional<bool> GetMux4Flag(const QString &ip, int port, Mux4Item item)
{
    const auto reply = mux4Query(ip, port, item, kMux4FlagReplySize);
    if (!reply || reply->size() < 10)
        return std::nullopt;
    return reply->at(9) != 0;
}

QByteArray Mux4SetFlagDatagram(Mux4Item item, bool on)
{
    QByteArray out = mux4SetHead(item, 1);
    out.append(char(on ? 1 : 0)).append(char(0x00));
    return out;
}

bool SetMux4Flag(const QString &ip, int port, Mux4Item item, bool on)
{
    const QByteArray request = Mux4SetFlagDatagram(item, on);
    std::array<std::uint8_t, kMux4FlagSetReplySize> reply{};
    // Only the arrival of a reply is tested, and its bytes are not looked at, so true does not
    // prove that the unit took the new state.
    return SendRequestEx(ip, port, mux4Bytes(request), reply, kMux4ItemTimeoutMs) >= 0;
}

// ---- Program lists ----------------------------------------------------------------------------------

std::optional<QByteArray> ReadMux4List(const QString &ip, int port, QByteArrayView request, int timeoutMs)
{
    TDeviceLink link(ip, port);
    if (!link.Send(mux4Bytes(request)))
        return std::nullopt;
    link.SetTimeout(timeoutMs);
    // Full list size, because a list that comes as one datagram is returned straight from this
    // buffer.
    std::vector<std::uint8_t> first(kMux4ListBufferSize, 0);
    // The list's first datagram echoes the request's header; the whole list is noted once.
    const TReplyRule rule = HeaderEcho(mux4Bytes(request));
    const TLinkReply head = link.ReceivePart(first, rule);
    const int n = head.length;
    // Byte 6 = 1 marks a fragment. Any other reply, or one too short to hold a fragment head, is
    // handed back as it came, and the parser decides whether it is whole.
    if (!head || n < kMux4FragmentData || first[6] != 1) {
        NoteLinkOutcome(ip, port, head.outcome);
        if (!head)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char *>(first.data()), n);
    }
    // From here on only a whole list answers: a part that is missing or belongs to no slot cuts it.
    auto cut = [&](LinkOutcome outcome) -> std::optional<QByteArray> {
        // A Cancel keeps its own outcome; a time-out after the first fragment is noted as a cut
        // list, since the unit did answer.
        NoteLinkOutcome(ip, port, outcome == LinkOutcome::Cancelled ? outcome : LinkOutcome::Cut);
        return std::nullopt;
    };

    const int count = first[10];
    if (count == 0)
        return cut(LinkOutcome::Cut);
    std::vector<std::uint8_t> block(kMux4ListBufferSize, 0);
    // These bytes hold the channel (byte 3) and the number of programs (byte 7), where
    // ParseMux4CompactList looks for them.
    std::memcpy(block.data(), first.data(), kMux4ListHeader);
    // The data length each fragment brought, -1 until it arrived.
    std::vector<std::ptrdiff_t> arrived(std::size_t(count), -1);
    int missing = count;
    // Places one fragment by its index; false for a fragment that belongs to no slot (its number, or
    // the count it carries, is not the list's), carries more than its slot holds (never trimmed to
    // it) or does not fit the list's room.
    auto place = [&](std::span<const std::uint8_t> fragment) {
        if (fragment.size() < std::size_t(kMux4FragmentData))
            return false;
        const int index = fragment[9];
        if (index < 1 || index > count || fragment[10] != count)
            return false;
        const std::size_t length = fragment.size() - kMux4FragmentData;
        if (length > std::size_t(kMux4ListChunk))
            return false;
        // Slots are fixed by index, so fragments may arrive in any order: index 3 lands at 8 + 2 *
        // 1000 = 2008. In the 65536-byte block slot 66 starts at 65008 and has room for only 528
        // bytes, and index 67 never fits.
        const std::size_t slot = kMux4ListHeader + std::size_t(index - 1) * kMux4ListChunk;
        if (slot + length > block.size())
            return false;
        std::memcpy(block.data() + slot, fragment.data() + kMux4FragmentData, length);
        std::ptrdiff_t &brought = arrived[std::size_t(index - 1)];
        // A repeated fragment overwrites its slot and its length but is counted once; otherwise
        // missing could reach 0 with a slot still empty.
        if (brought < 0)
            --missing;
        brought = std::ptrdiff_t(length);
        return true;
    };
    // The first datagram to arrive need not be fragment 1; it goes through the same checks and
    // into the slot its own index names.
    if (!place(std::span<const std::uint8_t>(first).first(std::size_t(n))))
        return cut(LinkOutcome::Cut);
    // A device that keeps repeating fragments must not hold the caller for ever. Every later
    // fragment echoes the request's header as the first did; a datagram of the unit that does not
    // belongs to another exchange and is passed over.
    int budget = 4 * count;
    std::array<std::uint8_t, kMux4FragmentArea> area{};
    const TReplyRule fragmentRule{rule.echo, 0, true};
    while (missing > 0 && budget-- > 0) {
        const TLinkReply part = link.ReceivePart(area, fragmentRule);
        if (!part)
            return cut(part.outcome);
        if (!place(std::span<const std::uint8_t>(area).first(std::size_t(part.length))))
            return cut(LinkOutcome::Cut);
    }
    if (missing > 0)
        return cut(LinkOutcome::Cut);
    // Every fragment but the last fills its slot, else the bytes behind it would not lie where the
    // list puts them; the list ends where the last fragment's bytes end.
    for (int i = 0; i + 1 < count; ++i)
        if (arrived[std::size_t(i)] != kMux4ListChunk)
            return cut(LinkOutcome::Cut);
    // With 3 fragments, the last bringing 250 bytes, the list ends at 8 + 2000 + 250 = 2258.
    const std::size_t end =
        kMux4ListHeader + std::size_t(count - 1) * kMux4ListChunk + std::size_t(arrived[std::size_t(count - 1)]);
    NoteLinkOutcome(ip, port, LinkOutcome::Answered);
    return QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(end));
}

std::optional<QByteArray> ReadMux4InputList(const QString &ip, int port, int channel, int timeoutMs)
{
    // The channel is sent as the single byte it is cut to; its range is not checked here.
    const char request[4] = {char(kMux4Head), char(kMux4Head), char(kMux4InputCmd), char(channel)};
    return ReadMux4List(ip, port, QByteArrayView(request, 4), timeoutMs);
}

std::optional<QByteArray> ReadMux4OutputList(const QString &ip, int port, int channel, int apply, int timeoutMs)
{
    const char request[5] = {char(kMux4Head), char(kMux4Head), char(kMux4OutputCmd), char(channel), char(apply)};
    return ReadMux4List(ip, port, QByteArrayView(request, 5), timeoutMs);
}

// Entries vary in length, so one misread length would shift all that follow. An entry takes 15
// bytes plus 3 for each stream plus its name: 2 streams and a 5-letter name make 26 bytes, before
// the extra block that scrambled programs of channel 1 carry.
bool ParseMux4CompactList(QByteArrayView bytes, TPrgInfoList &list)
{
    list.clear();
    if (bytes.size() < kMux4ListHeader)
        return false;
    const std::uint8_t channel = std::uint8_t(bytes[3]);
    const int announced = std::uint8_t(bytes[7]);
    Mux4EntryReader in{bytes, kMux4ListHeader};
    for (int i = 0; i < announced && i < TPrgInfoList::kMaxPrograms; ++i) {
        TPrgInfo prg;
        prg.channel = channel;
        prg.index = quint32(i);
        in.skip(3);
        prg.routing = in.u8();
        prg.scrambled = in.u8() != 0 ? 1 : 0;
        prg.pmtPid = in.be16();
        prg.programNumber = in.be16();
        prg.pcrPid = in.be16();
        in.skip(1);
        // The byte gives the length of the stream block, at 3 bytes a stream (type and PID): 6
        // means two streams.
        const int streams = in.u8() / 3;
        for (int s = 0; s < streams; ++s) {
            const std::uint8_t type = in.u8();
            const std::uint16_t pid = in.be16();
            // Streams past the 32 that fit are still read, just not stored, so the reader stays in
            // step with the name behind them.
            if (s < TPrgInfo::kMaxStreams) {
                prg.esTypes[std::size_t(s)] = type;
                prg.esPids[std::size_t(s)] = pid;
            }
        }
        prg.esCount = quint8(std::min(streams, TPrgInfo::kMaxStreams));
        in.skip(1);
        const int nameLength = in.u8();
        // Tested first because sliced() must not reach past the end; when the name is cut off, the
        // skip below marks the entry as failed.
        if (in.has(nameLength))
            prg.setName(bytes.sliced(in.pos, nameLength));
        in.skip(nameLength);
        if (channel == 1 && prg.scrambled) {
            in.skip(1);
            // The length byte is read before the skip starts, so the skip counts from the byte
            // behind it, in whole pairs.
            in.skip(2 * (in.u8() / 2));
        }
        // The one check for all reads above: an entry that ran past the end is dropped, and count
        // still covers only the whole ones before it.
        if (!in.ok)
            return false;
        list.prg[std::size_t(i)] = prg;
        list.count = quint32(i + 1);
    }
    // A list announcing more programs than a list holds is not whole: the programs past 128 were
    // not read.
    return announced <= TPrgInfoList::kMaxPrograms && int(list.count) == announced;
}

bool ParseMux4List(int format, QByteArrayView bytes, TPrgInfoList &list)
{
    list.clear();
    if (format == 0)
        return ParseMux4CompactList(bytes, list);
    if (format == 2)
        return TakeWholePrgTable(bytes, PrgTableForm::TlvV4, list) == PrgTableFault::None;
    // The list has already been cleared, so an unhandled format leaves no programs of an earlier
    // read behind.
    return false;
}

// ---- Selection table --------------------------------------------------------------------------------

std::optional<QByteArray> ReadMux4SelectionTable(const QString &ip, int port)
{
    const std::uint8_t request[5] = {kMux4Head, kMux4Head, kMux4GetCmd, kMux4SelectionItem, 0x00};
    std::vector<std::uint8_t> reply(kMux4SelectionReplySize, 0);
    const int length = SendRequestEx(ip, port, request, reply, kMux4SelectionReadTimeoutMs);
    // Covers a failed exchange (negative length) too, before byte 5 is trusted as the size code.
    if (length < 10)
        return std::nullopt;
    int size = 0;
    switch (reply[5]) {
    case 1: size = 256; break;
    case 2: size = 512; break;
    case 3: size = 1024; break;
    default: return std::nullopt;
    }
    // The table starts at byte 9, so code 2 needs at least 521 bytes; a shorter reply is refused
    // whole, because the zero fill would read as programs that are not multiplexed.
    if (length - 9 < size)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(reply.data() + 9), size);
}

std::optional<QByteArray> Mux4SelectionWriteDatagram(const QByteArray &table)
{
    std::uint8_t code = 0;
    std::uint8_t units = 0;
    // The 00 and units bytes together spell the table size low byte first: 512 is 0x0200, hence 00
    // 02. That is why 1024 has code 3 but 4 units.
    switch (table.size()) {
    case 256: code = 1; units = 1; break;
    case 512: code = 2; units = 2; break;
    case 1024: code = 3; units = 4; break;
    default: return std::nullopt;
    }
    QByteArray out;
    out.append(char(kMux4Head)).append(char(kMux4Head)).append(char(kMux4SetCmd));
    out.append(char(kMux4SelectionItem)).append(char(0x00)).append(char(code));
    out.append(char(0x00)).append(char(0x00)).append(char(units));
    out.append(table);
    return out;
}

bool WriteMux4SelectionTable(const QString &ip, int port, const QByteArray &table)
{
    const auto datagram = Mux4SelectionWriteDatagram(table);
    if (!datagram)
        return false;
    // A copy of its own, so the exchange works on this buffer and the caller's table is left
    // alone.
    std::vector<std::uint8_t> buffer(datagram->begin(), datagram->end());
    return SendRequest(ip, port, buffer, int(buffer.size()), kMux4SelectionWriteTimeoutMs) >= 0;
}

bool SetMux4Routing(QByteArray &table, int channel, int index, std::uint8_t route)
{
    // The share of a channel follows from the table size: 512 bytes give 64 programs each, and
    // program 5 of channel 3 is byte 2 * 64 + 5 = 133. An empty table gives 0, so every index is
    // refused.
    const qsizetype perChannel = table.size() / kMux4Channels;
    if (channel < 1 || channel > kMux4Channels || index < 0 || index >= perChannel)
        return false;
    table[(channel - 1) * perChannel + index] = char(route);
    return true;
}

// ---- Program record ---------------------------------------------------------------------------------

std::optional<QByteArray> Mux4ProgramRecord(int format, const TPrgInfo &record)
{
    QByteArray block;
    if (format == 0 || format == 1)
        WritePrgTlvEcm(record, block);
    else if (format == 2)
        WritePrgTlvFull(record, block);
    else
        return std::nullopt;
    // The 8 are the head bytes put before the block; a record over 8192 bytes in all is refused,
    // which also keeps the length within its 16 bits.
    if (block.size() + 8 > kMux4RecordBuffer)
        return std::nullopt;
    // Counts what follows the length field: the 00, the program number and the block. A block of
    // 100 bytes gives 102, sent as 00 66, in a datagram of 108 bytes.
    const auto length = std::uint16_t(block.size() + 2);
    QByteArray out;
    out.append(char(kMux4Head)).append(char(kMux4Head)).append(char(kMux4RecordCmd));
    out.append(char(record.channel & 0xFF));
    out.append(char(length >> 8)).append(char(length & 0xFF));
    out.append(char(0x00)).append(char((record.index + 1) & 0xFF));
    out.append(block);
    return out;
}

QString Mux4InputCaption(int index, const TPrgInfo &record, int route)
{
    // The name is inserted last, so a "%1" inside a device's own text is shown as it is and not
    // taken for a place to fill.
    QString text = QStringLiteral("Program %1 %2").arg(index + 1).arg(DecodeDeviceText(record.nameText()).trimmed());
    if (route == kMux4RouteA)
        text += QStringLiteral("-->A");
    else if (route == kMux4RouteB)
        text += QStringLiteral("-->B");
    return text;
}

// ---- PID pass-through lists -------------------------------------------------------------------------

int ReadMux4PidPassTable(const QString &ip, int port, Mux4PidPassTable &table,
                         std::vector<bool> *answered)
{
    // Done before the link is tested, so the caller has eight entries even when nothing could be
    // sent.
    if (answered)
        answered->assign(kMux4Channels, false);
    TDeviceLink link(ip, port);
    if (!link.IsOpen()) {
        NoteLinkOutcome(ip, port, LinkOutcome::NotSent);
        return 0;
    }
    link.SetTimeout(kMux4PidPassTimeoutMs);
    int read = 0;
    std::array<std::uint8_t, 1024> reply{};
    for (int c = 1; c <= kMux4Channels && StepChannelRead(c, kMux4Channels); ++c) {
        const std::uint8_t request[4] = {kMux4Head, kMux4Head, kMux4PassReadCmd, std::uint8_t(c)};
        const TLinkReply got = link.Exchange(request, reply, HeaderEcho(request, 5));
        // One silent channel does not end the read; its rows stay as they were and the next
        // channel is asked.
        if (!got)
            continue;
        const int n = got.length;
        // A count byte above 64 is taken as 64, so at most 5 + 5 * 64 = 325 bytes are needed.
        const int count = std::min<int>(reply[4], kMux4PidPassMaxEntries);
        // The reply buffer is shared by all channels, so without this test a short reply would be
        // filled up with rows of the channel before. A count of 2 needs 15 bytes.
        if (n < 5 + 5 * count)
            continue;
        std::vector<Mux4PidPass> rows;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t *e = reply.data() + 5 + 5 * i;
            rows.push_back({e[0], std::uint16_t((e[1] << 8) | e[2]), std::uint16_t((e[3] << 8) | e[4])});
        }
        // Replaced only now that the rows are complete. A count of 0 is a valid answer as well: it
        // empties the channel and counts as read.
        table.channel(c) = std::move(rows);
        if (answered)
            (*answered)[std::size_t(c - 1)] = true;
        ++read;
    }
    return read;
}

bool WriteMux4PidPassTable(const QString &ip, int port, const Mux4PidPassTable &table, const std::vector<bool> &only,
                           const QString &page)
{
    // Checked for every channel before anything is sent, including those that only leaves out, so
    // a refusal never leaves the unit with half of the lists.
    for (const auto &rows : table.channels)
        if (rows.size() > std::size_t(kMux4PidPassMaxEntries))
            return false;
    // The lists go back to back on one link; the unit answers none of them, so a list counts as
    // written once it left, and the write stops at the first that cannot leave.
    TDeviceLink link(ip, port);
    TWriteSteps steps;
    for (int c = 1; c <= kMux4Channels; ++c) {
        if (!ChannelTaken(only, c))
            continue;
        const auto &rows = table.channel(c);
        std::vector<std::uint8_t> datagram{kMux4Head, kMux4Head, kMux4PassWriteCmd, std::uint8_t(c),
                                           std::uint8_t(rows.size())};
        // A row is five bytes with the PIDs high byte first: routing 3, 0x0100 to 0x0200 goes out
        // as 03 01 00 02 00.
        for (const Mux4PidPass &row : rows) {
            datagram.push_back(row.routing);
            datagram.push_back(std::uint8_t(row.oldPid >> 8));
            datagram.push_back(std::uint8_t(row.oldPid & 0xFF));
            datagram.push_back(std::uint8_t(row.newPid >> 8));
            datagram.push_back(std::uint8_t(row.newPid & 0xFF));
        }
        // The step runs later, so it owns a copy of this pass's datagram, while the link is only
        // referred to and must outlive the steps.
        steps.push_back({QStringLiteral("PID pass-through list of channel %1").arg(c),
                         [&link, datagram] { return link.Send(datagram); }});
    }
    return WriteInTurnAndTell(steps, ip, port, page);
}

// ---- Program model ----------------------------------------------------------------------------------

void Mux4Programs::setDevice(const QString &ip, int port)
{
    // A dotted IPv4 address has at most 15 characters and fits; longer text is cut. The format and
    // the kept lists still belong to the previous device until they are read again.
    m_ip = ip.left(16);
    m_port = port;
}

int Mux4Programs::queryFormat()
{
    // The result of the query is not tested here; the format is simply taken from the status
    // record. It then steers readInput, readOutput and sendRecord.
    TDevStatusReply status;
    QueryDeviceStatus(m_ip, m_port, status);
    m_format = int(status.programListFormat);
    return m_format;
}

bool KeepWholeMux4List(int format, const std::optional<QByteArray> &bytes, TPrgInfoList &kept)
{
    // Parsed into a list of its own because ParseMux4List clears its target first and can stop
    // half-way, which would cost the caller the last good list.
    auto read = std::make_unique<TPrgInfoList>();
    if (!bytes || !ParseMux4List(format, *bytes, *read))
        return false;
    kept = *read;
    return true;
}

bool Mux4Programs::readInput(int channel, int timeoutMs)
{
    // The channel must be 1 to 8: input() indexes with channel - 1 and checks nothing.
    return KeepWholeMux4List(m_format, ReadMux4InputList(m_ip, m_port, channel, timeoutMs), input(channel));
}

bool Mux4Programs::readOutput(int channel, int apply, int timeoutMs)
{
    return KeepWholeMux4List(m_format, ReadMux4OutputList(m_ip, m_port, channel, apply, timeoutMs),
                             output(channel));
}

bool Mux4Programs::setRouting(int channel, int index, std::uint8_t route, int writePort)
{
    // Read afresh for each change, because the write sends the routes of all programs and an old
    // table would undo newer ones. The routing in the kept input list is not touched; readInput
    // has to fetch it again.
    auto table = ReadMux4SelectionTable(m_ip, m_port);
    if (!table || !SetMux4Routing(*table, channel, index, route))
        return false;
    return WriteMux4SelectionTable(m_ip, writePort, *table);
}

bool Mux4Programs::sendRecord(const TPrgInfo &record)
{
    const auto datagram = Mux4ProgramRecord(m_format, record);
    if (!datagram)
        return false;
    // The span only points into the datagram, which lives until the call has returned.
    return SendRecord(m_ip, m_port, std::span(reinterpret_cast<const std::uint8_t *>(datagram->constData()),
                                              std::size_t(datagram->size())));
}

} // namespace orvik::pages
