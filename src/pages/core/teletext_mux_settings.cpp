/*
 * Builds the multiplexer's requests and decodes its replies, while the exchange helpers do the
 * sending and waiting. Nothing is remembered between calls, so a caller that wants to know what a
 * setter achieved reads the value back. The PID lists take a longer path: ReadTelePidLists returns
 * flat rows tagged with their channel, GroupTelePidRows sorts such rows into one list per channel,
 * and WriteTelePidLists turns each list into a datagram through TelePidListDatagram. Multi-byte
 * numbers assembled here go high byte first, apart from the monitor's packet count, which has an
 * order of its own.
 */
#include "pages/core/teletext_mux_settings.h"

#include "pages/core/channel_read_steps.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/transport/channel_reads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace orvik::pages {

namespace {

constexpr std::uint8_t kTeleHead0 = 0x47;
constexpr std::uint8_t kTeleHead1 = 0x43;

void teleSendOnly(const QString &ip, int port, std::span<const std::uint8_t> bytes)
{
    SendDatagram(ip, port, bytes);
}

std::array<std::uint8_t, 4> teleRequest(std::uint8_t command, std::uint8_t sub)
{
    return {kTeleHead0, kTeleHead1, command, sub};
}

// An echoed read of byte 4 (3000 ms, 1024-byte reply).
std::optional<std::uint8_t> teleEchoByte(const QString &ip, int port, std::uint8_t command)
{
    const auto request = teleRequest(command, 0x00);
    std::array<std::uint8_t, 1024> reply{};
    int length = -1;
    // Byte 4 is the fifth byte, so an echo of the four request bytes alone carries no value and
    // counts as no answer.
    if (!SendRequestCheckEcho(ip, port, request, reply, 3000, &length) || length < 5)
        return std::nullopt;
    return reply[4];
}

// Waits up to 3000 ms for the echo but passes no outcome on; the caller cannot tell a refused
// value from an accepted one.
void teleEchoSet(const QString &ip, int port, std::uint8_t command, std::uint8_t value)
{
    const std::array<std::uint8_t, 5> request{kTeleHead0, kTeleHead1, command, 0x01, value};
    std::array<std::uint8_t, 1024> reply{};
    SendRequestCheckEcho(ip, port, request, reply, 3000);
}

} // namespace

// Keeps two outcomes apart: nothing at all when no reply came, and a result with headMatched false
// and default settings when a reply came that does not begin with the request.
std::optional<TeleStreamReply> ReadTeleStream(const QString &ip, int port, int replySize, int timeoutMs)
{
    const std::array<std::uint8_t, 3> request{kTeleHead0, kTeleHead1, 0x01};
    // The buffer has at least 8 bytes because bytes 3..7 are read below whatever replySize is; the
    // receive itself is still held to replySize.
    std::vector<std::uint8_t> reply(std::size_t(std::max(replySize, 8)), 0);
    const int length = SendRequestEx(ip, port, request, std::span(reply).first(std::size_t(replySize)), timeoutMs);
    if (length < 0)
        return std::nullopt;
    TeleStreamReply result;
    result.headMatched = length >= 3 && std::equal(request.begin(), request.end(), reply.begin());
    if (result.headMatched) {
        // Clears what lies past the reply, so a 6-byte reply gives its bitrate and a TS id of 0.
        std::fill(reply.begin() + length, reply.end(), 0);
        result.settings.bitrateKbits = (std::uint32_t(reply[3]) << 16) | (std::uint32_t(reply[4]) << 8) | reply[5];
        result.settings.tsId = std::uint16_t((reply[6] << 8) | reply[7]);
    }
    return result;
}

// Sends the low 24 bits, high byte first: 120000 is 0x01D4C0 and leaves as 01 D4 C0. Bits above
// the 24th are dropped.
void SetTeleBitrate(const QString &ip, int port, std::uint32_t kbits)
{
    const std::array<std::uint8_t, 6> request{kTeleHead0, kTeleHead1, 0x02, std::uint8_t(kbits >> 16),
                                              std::uint8_t(kbits >> 8), std::uint8_t(kbits)};
    teleSendOnly(ip, port, request);
}

// High byte first, the order in which ReadTeleStream takes the id from bytes 6 and 7.
void SetTeleTsId(const QString &ip, int port, std::uint16_t tsId)
{
    const std::array<std::uint8_t, 5> request{kTeleHead0, kTeleHead1, 0x05, std::uint8_t(tsId >> 8),
                                              std::uint8_t(tsId)};
    teleSendOnly(ip, port, request);
}

std::optional<std::uint8_t> ReadTeleSdt(const QString &ip, int port)
{
    const auto request = teleRequest(0x09, 0x00);
    std::array<std::uint8_t, 6> reply{};
    // The buffer is one byte larger than the accepted reply, so a 6-byte reply is told apart by
    // its length and refused.
    if (SendRequestEx(ip, port, request, reply, 100) != 5)
        return std::nullopt;
    return reply[4];
}

bool SetTeleSdt(const QString &ip, int port, std::uint8_t flag)
{
    const std::array<std::uint8_t, 6> request{kTeleHead0, kTeleHead1, 0x09, 0x01, flag, 0x00};
    std::array<std::uint8_t, 6> reply{};
    // Only the arrival of a reply is judged; its bytes are not compared with the request.
    return SendRequestEx(ip, port, request, reply, 100) >= 0;
}

std::optional<std::uint8_t> ReadTelePidMapping(const QString &ip, int port)
{
    return teleEchoByte(ip, port, 0x0A);
}

void SetTelePidMapping(const QString &ip, int port, std::uint8_t value)
{
    teleEchoSet(ip, port, 0x0A, value);
}

std::optional<std::uint8_t> ReadTeleForceVideo(const QString &ip, int port)
{
    return teleEchoByte(ip, port, 0x0B);
}

void SetTeleForceVideo(const QString &ip, int port, std::uint8_t value)
{
    teleEchoSet(ip, port, 0x0B, value);
}

std::optional<std::uint16_t> ReadTeleOrgNetworkId(const QString &ip, int port)
{
    const auto request = teleRequest(0x0D, 0x00);
    bool ok = false;
    const std::uint16_t id = QueryWord(ip, port, request, &ok);
    // The ok flag decides, not the value, because 0 is a possible id and must not be mistaken for
    // a failed read.
    if (!ok)
        return std::nullopt;
    return id;
}

void SetTeleOrgNetworkId(const QString &ip, int port, std::uint16_t id)
{
    const auto request = teleRequest(0x0D, 0x01);
    SendWord(ip, port, request, id);
}

std::optional<TeleFourBytes> ReadTelePorts(const QString &ip, int port)
{
    const auto request = teleRequest(0x15, 0x00);
    std::uint32_t raw = 0;
    if (!QueryDword(ip, port, request, raw))
        return std::nullopt;
    TeleFourBytes ports{};
    std::memcpy(ports.data(), &raw, ports.size()); // the reply's bytes as they came
    return ports;
}

// The mirror of ReadTelePorts: copying memory instead of shifting keeps ports[0] first in raw on
// any host byte order, so a set that was read goes back in the same order.
void SetTelePorts(const QString &ip, int port, const TeleFourBytes &ports)
{
    const auto request = teleRequest(0x15, 0x01);
    std::uint32_t raw = 0;
    std::memcpy(&raw, ports.data(), ports.size());
    SendDwordCheckEcho(ip, port, request, raw);
}

std::optional<TeleFourBytes> ReadTeleIntervals(const QString &ip, int port)
{
    const auto request = teleRequest(0x18, 0x00);
    TeleFourBytes intervals{};
    // A shorter payload is refused whole, so the caller does not get a mix of device values and
    // zeros that it might write back.
    if (QueryPayload(ip, port, request, intervals, 200) != int(intervals.size()))
        return std::nullopt;
    return intervals;
}

void SetTeleIntervals(const QString &ip, int port, const TeleFourBytes &intervals)
{
    const auto header = teleRequest(0x18, 0x01);
    SendHeaderAndData(ip, port, header, intervals, 200);
}

std::uint32_t TeleMonitorRate(std::uint8_t byte4, std::uint8_t byte5, std::uint8_t byte6)
{
    // A packet has 188 bytes and dividing by 128 turns bytes into kbit (8 / 1024). Bytes 4, 5, 6
    // of 2, 3, 1 give 65536 + 512 + 3 = 66051 packets, hence 97012 kbit/s, rounded down.
    const std::uint64_t packets = std::uint64_t(byte6) * 65536 + std::uint64_t(byte4) * 256 + byte5;
    return std::uint32_t(packets * 188 / 128);
}

std::optional<Mux2Monitor> ReadTeleMonitor(const QString &ip, int port)
{
    const std::array<std::uint8_t, 3> request{kTeleHead0, kTeleHead1, 0x10};
    std::array<std::uint8_t, 8> reply{};
    const int length = SendRequestEx(ip, port, request, reply, 300);
    if (length < 0)
        return std::nullopt;
    std::fill(reply.begin() + length, reply.end(), 0);
    return Mux2Monitor{reply[3], TeleMonitorRate(reply[4], reply[5], reply[6])};
}

// Asks the channels one after another and collects the pairs that came. A silent channel adds no
// rows, which looks the same as an empty list; `answered` is what tells the two apart, so check it
// before writing the rows back.
std::vector<Mux2PidRow> ReadTelePidLists(const QString &ip, int port, int timeoutMs, std::vector<bool> *answered)
{
    std::vector<Mux2PidRow> rows;
    // Filled before the link is tried, so the caller finds an entry for each channel even when the
    // link does not open.
    if (answered)
        answered->assign(kTeleChannelCount, false);
    TDeviceLink link(ip, port);
    if (!link.IsOpen()) {
        NoteLinkOutcome(ip, port, LinkOutcome::NotSent);
        return rows;
    }
    link.SetTimeout(timeoutMs);
    // The bound is tested first, so StepChannelRead is not called for a channel past the last.
    for (int channel = 1; channel <= kTeleChannelCount && StepChannelRead(channel, kTeleChannelCount); ++channel) {
        const auto request = teleRequest(0x13, std::uint8_t(channel));
        std::array<std::uint8_t, kTelePidReplyBytes> reply{};
        const TLinkReply got = link.Exchange(request, reply, HeaderEcho(request, 5));
        // A channel without a usable reply keeps its false entry and the next one is still asked.
        if (!got)
            continue;
        const int length = got.length;
        // Pairs of 4 bytes follow the 5-byte head. The announced count is not enough to go by: a
        // 25-byte reply announcing 10 pairs carries (25 - 5) / 4 = 5, so five rows are added and
        // the channel's entry stays false.
        const int carried = (length - 5) / 4;
        const int count = std::min({int(reply[4]), carried, kTeleMaxPidPairsRead});
        if (answered)
            (*answered)[std::size_t(channel - 1)] = carried >= std::min(int(reply[4]), kTeleMaxPidPairsRead);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t *pair = reply.data() + 5 + 4 * i;
            rows.push_back({channel, std::uint16_t((pair[0] << 8) | pair[1]), std::uint16_t((pair[2] << 8) | pair[3])});
        }
    }
    return rows;
}

std::optional<std::vector<std::vector<Mux2PidRow>>> GroupTelePidRows(const std::vector<Mux2PidRow> &rows)
{
    std::vector<std::vector<Mux2PidRow>> channels(kTeleChannelCount);
    for (const Mux2PidRow &row : rows) {
        if (row.channel < 1 || row.channel > kTeleChannelCount)
            continue;
        auto &list = channels[std::size_t(row.channel - 1)];
        // The 256th row of a channel refuses the whole grouping instead of being dropped, since
        // the datagram's count is one byte and a shortened list would go out as if complete.
        if (int(list.size()) == kTeleMaxPidPairsSent)
            return std::nullopt;
        list.push_back(row);
    }
    return channels;
}

// Puts the count at byte 4 and the pairs from byte 5, old PID before new, the layout
// ReadTelePidLists decodes. The largest list ends at 5 + 4 x 255 = 1025, well inside the datagram.
std::vector<std::uint8_t> TelePidListDatagram(int channel, const std::vector<Mux2PidRow> &pairs)
{
    std::vector<std::uint8_t> datagram(kTelePidDatagramBytes, 0);
    // Cuts silently at 255; lists that come from GroupTelePidRows are never longer.
    const int count = std::min(int(pairs.size()), kTeleMaxPidPairsSent);
    datagram[0] = kTeleHead0;
    datagram[1] = kTeleHead1;
    datagram[2] = 0x12;
    datagram[3] = std::uint8_t(channel);
    datagram[4] = std::uint8_t(count);
    for (int i = 0; i < count; ++i) {
        std::uint8_t *pair = datagram.data() + 5 + 4 * i;
        pair[0] = std::uint8_t(pairs[std::size_t(i)].oldPid >> 8);
        pair[1] = std::uint8_t(pairs[std::size_t(i)].oldPid);
        pair[2] = std::uint8_t(pairs[std::size_t(i)].newPid >> 8);
        pair[3] = std::uint8_t(pairs[std::size_t(i)].newPid);
    }
    return datagram;
}

bool WriteTelePidLists(const QString &ip, int port, const std::vector<std::vector<Mux2PidRow>> &channels,
                       const std::vector<bool> &only, const QString &page)
{
    // The lists go back to back on one link; the unit answers none of them, so a list counts as
    // written once it left.
    TDeviceLink link(ip, port);
    // An object with a lifetime of its own, so the reference taken in the loop can bind to it
    // without copying a list.
    static const std::vector<Mux2PidRow> kTeleNoPairs;
    TWriteSteps steps;
    for (int channel = 1; channel <= kTeleChannelCount; ++channel) {
        if (!ChannelTaken(only, channel))
            continue;
        // A channel past the end of `channels` is sent as an empty list with count 0, not skipped;
        // leaving a channel out is the job of `only`.
        const auto &pairs = std::size_t(channel) <= channels.size() ? channels[std::size_t(channel - 1)] : kTeleNoPairs;
        // The datagram is built now and owned by the step, while the link is captured by
        // reference. The steps must therefore run before this function returns, which
        // WriteInTurnAndTell below does.
        steps.push_back({QStringLiteral("PID list of channel %1").arg(channel),
                         [&link, datagram = TelePidListDatagram(channel, pairs)] { return link.Send(datagram); }});
    }
    return WriteInTurnAndTell(steps, ip, port, page);
}

} // namespace orvik::pages
