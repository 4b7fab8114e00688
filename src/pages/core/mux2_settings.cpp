/*
 * Reads and writes the multiplexer's stream settings, SDT switch, monitor values and PID remapping
 * lists. Each call builds a small datagram, with multi-byte numbers high byte first, and turns the
 * reply into a plain value or nothing. Bit rate and transport stream id are sent without waiting
 * for a reply, so only a later read shows whether they took effect. PID rows form one flat list
 * when read; GroupMux2PidRows must sort them by channel before WriteMux2PidLists can send them.
 */
#include "pages/core/mux2_settings.h"

#include "pages/core/channel_read_steps.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/channel_reads.h"

#include <algorithm>
#include <array>

namespace orvik::pages {

namespace {

constexpr std::uint8_t kMux2Head = 0x47;
constexpr std::uint8_t kMux2ReadSettings = 0x01;
constexpr std::uint8_t kMux2SetBitrate = 0x02;
constexpr std::uint8_t kMux2SetTsId = 0x05;
constexpr std::uint8_t kMux2Family = 0x43;
constexpr std::uint8_t kMux2Sdt = 0x10;
constexpr std::uint8_t kMux2MonitorCmd = 0x10;
constexpr std::uint8_t kMux2WritePids = 0x12;
constexpr std::uint8_t kMux2ReadPids = 0x13;

bool mux2SendOnly(const QString &ip, int port, std::span<const std::uint8_t> bytes)
{
    return SendDatagram(ip, port, bytes);
}

} // namespace

std::optional<Mux2Settings> ReadMux2Settings(const QString &ip, int port, const Mux2SettingsRead &how)
{
    // sendLength must be at least 2 for the two bytes set below; anything beyond them goes out as
    // zero padding.
    std::vector<std::uint8_t> request(std::size_t(how.sendLength), 0);
    request[0] = kMux2Head;
    request[1] = kMux2ReadSettings;
    // At least 7 bytes are allocated because bytes 2 to 6 are read below whatever replySize says;
    // only the first replySize bytes are offered to the exchange.
    std::vector<std::uint8_t> reply(std::size_t(std::max(how.replySize, 7)), 0);
    const int length = SendCommandRequestEx(ip, port, request, std::span(reply).first(std::size_t(how.replySize)),
                                            how.timeoutMs);
    // This also catches a negative length, which must not reach the fill below.
    if (length < 2 || reply[0] != kMux2Head || reply[1] != kMux2ReadSettings)
        return std::nullopt;
    // Fields that a short reply does not reach read as 0 and are not reported as missing.
    std::fill(reply.begin() + length, reply.end(), 0);
    Mux2Settings settings;
    // Three bytes, high one first: 0x00 0x94 0x70 is 38000 kbit/s.
    settings.bitrateKbits = (std::uint32_t(reply[2]) << 16) | (std::uint32_t(reply[3]) << 8) | reply[4];
    settings.tsId = std::uint16_t((reply[5] << 8) | reply[6]);
    return settings;
}

bool SetMux2Bitrate(const QString &ip, int port, std::uint32_t kbits)
{
    // Only the low 24 bits are sent; a larger value would lose its top byte, which is why
    // Mux2BitrateFromText stops at 0xFFFFFF.
    const std::array<std::uint8_t, 5> request{kMux2Head, kMux2SetBitrate, std::uint8_t(kbits >> 16),
                                              std::uint8_t(kbits >> 8), std::uint8_t(kbits)};
    return mux2SendOnly(ip, port, request);
}

bool SetMux2TsId(const QString &ip, int port, std::uint16_t tsId)
{
    const std::array<std::uint8_t, 4> request{kMux2Head, kMux2SetTsId, std::uint8_t(tsId >> 8), std::uint8_t(tsId)};
    return mux2SendOnly(ip, port, request);
}

// Turns a decimal text into thousandths, so "38.5" gives 38500. Throws ConversionError when the
// value is outside the 24 bits the device command carries, so callers must be ready to catch it.
std::uint32_t Mux2BitrateFromText(const QString &text)
{
    const std::int64_t kbits = DecimalToUnits(text, 3, FinerDigits::Reject);
    if (kbits < 0 || kbits > 0xFFFFFF)
        throw ConversionError(QStringLiteral("'%1' is out of range (0 to 16777.215)").arg(text));
    return std::uint32_t(kbits);
}

QString Mux2BitrateText(std::uint32_t kbits)
{
    return UnitsToDecimal(kbits, 3, 3);
}

std::optional<bool> ReadMux2Sdt(const QString &ip, int port)
{
    const std::array<std::uint8_t, 4> request{kMux2Head, kMux2Family, kMux2Sdt, 0x00};
    std::array<std::uint8_t, 64> reply{};
    // Only a reply of exactly 5 bytes carries the flag, at byte 4. Any other length, failure
    // included, gives nothing, so the caller can tell "unknown" from "off".
    if (SendRequestEx(ip, port, request, reply, 100) != 5)
        return std::nullopt;
    return reply[4] == 1;
}

bool SetMux2Sdt(const QString &ip, int port, bool enabled)
{
    const std::array<std::uint8_t, 5> request{kMux2Head, kMux2Family, kMux2Sdt, 0x01, std::uint8_t(enabled ? 1 : 0)};
    std::array<std::uint8_t, 64> reply{};
    // An answer of any length counts, and its content is not compared with the flag sent;
    // ReadMux2Sdt is the way to confirm the state.
    return SendRequestEx(ip, port, request, reply, 100) >= 0;
}

std::uint32_t Mux2MonitorRate(std::uint8_t byte3, std::uint8_t byte4, std::uint8_t byte5)
{
    // The byte order is unusual: byte5 is the highest, then byte3, then byte4. So byte5 = 0, byte3
    // = 0x03, byte4 = 0xE8 make 1000, and the result is 188000 / 128 = 1468, rounded down. The
    // 64-bit type leaves room for the product, which can pass the range of a signed 32-bit int.
    const std::uint64_t packets = std::uint64_t(byte5) * 65536 + std::uint64_t(byte3) * 256 + byte4;
    return std::uint32_t(packets * 188 / 128);
}

std::optional<Mux2Monitor> ReadMux2Monitor(const QString &ip, int port)
{
    const std::array<std::uint8_t, 2> request{kMux2Head, kMux2MonitorCmd};
    std::array<std::uint8_t, 8> reply{};
    const int length = SendCommandRequestEx(ip, port, request, reply, 300);
    // Only a negative length is a failure here; a short reply gives a monitor value whose missing
    // bytes count as 0.
    if (length < 0)
        return std::nullopt;
    std::fill(reply.begin() + length, reply.end(), 0);
    return Mux2Monitor{reply[2], Mux2MonitorRate(reply[3], reply[4], reply[5])};
}

// Asks the channels one after another over a single link and gathers their pairs in channel order.
// A channel that does not answer is skipped without ending the read, so rows alone cannot tell an
// empty list from a silent channel; answered can.
std::vector<Mux2PidRow> ReadMux2PidLists(const QString &ip, int port, int timeoutMs, std::vector<bool> *answered)
{
    std::vector<Mux2PidRow> rows;
    // Set to false before anything can fail, so a link that does not open, or a loop that stops
    // early, leaves the channels not read marked as unanswered.
    if (answered)
        answered->assign(kMux2ChannelCount, false);
    TDeviceLink link(ip, port);
    if (!link.IsOpen()) {
        NoteLinkOutcome(ip, port, LinkOutcome::NotSent);
        return rows;
    }
    link.SetTimeout(timeoutMs);
    for (int channel = 1; channel <= kMux2ChannelCount && StepChannelRead(channel, kMux2ChannelCount); ++channel) {
        const std::array<std::uint8_t, 3> request{kMux2Head, kMux2ReadPids, std::uint8_t(channel)};
        // The count at byte 3 says how many pairs follow; a reply that runs on past them (a device that
        // pads its answer) still carries the whole list, and only the announced pairs are taken.
        std::array<std::uint8_t, kMux2PidReplyLanding> reply{};
        const TLinkReply got = link.Exchange(request, reply, CommandHeaderEcho(request, 4));
        if (!got)
            continue;
        const int length = got.length;
        // Whole pairs that really arrived after the 4 header bytes; a cut-off pair at the end is
        // not counted.
        const int carried = (length - 4) / 4;
        const int count = std::min({int(reply[3]), carried, kMux2MaxPidPairs});
        // True only when all the announced pairs arrived, up to the maximum. A count of 3 in a
        // 12-byte reply carries 2 pairs: both are kept, but the channel stays false. A count of 0
        // in a 4-byte reply is a complete, empty list.
        if (answered)
            (*answered)[std::size_t(channel - 1)] = carried >= std::min(int(reply[3]), kMux2MaxPidPairs);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t *pair = reply.data() + 4 + 4 * i;
            rows.push_back({channel, std::uint16_t((pair[0] << 8) | pair[1]), std::uint16_t((pair[2] << 8) | pair[3])});
        }
    }
    return rows;
}

// Sorts the rows by channel and keeps their order within each. Rows with a channel out of range
// are dropped, but one pair too many refuses the whole set, so that no list is shortened
// unnoticed.
std::optional<std::vector<std::vector<Mux2PidRow>>> GroupMux2PidRows(const std::vector<Mux2PidRow> &rows)
{
    std::vector<std::vector<Mux2PidRow>> channels(kMux2ChannelCount);
    for (const Mux2PidRow &row : rows) {
        if (row.channel < 1 || row.channel > kMux2ChannelCount)
            continue;
        auto &list = channels[std::size_t(row.channel - 1)];
        if (int(list.size()) == kMux2MaxPidPairs)
            return std::nullopt;
        list.push_back(row);
    }
    return channels;
}

std::vector<std::uint8_t> Mux2PidListDatagram(int channel, const std::vector<Mux2PidRow> &pairs)
{
    // The datagram has a fixed size whatever the number of pairs, and the unused places stay zero;
    // kMux2PidListBytes must have room for 4 + 4 x kMux2MaxPidPairs bytes.
    std::vector<std::uint8_t> datagram(kMux2PidListBytes, 0);
    // Pairs past the maximum are left out silently here; GroupMux2PidRows is where they are
    // refused.
    const int count = std::min(int(pairs.size()), kMux2MaxPidPairs);
    datagram[0] = kMux2Head;
    datagram[1] = kMux2WritePids;
    datagram[2] = std::uint8_t(channel);
    datagram[3] = std::uint8_t(count);
    for (int i = 0; i < count; ++i) {
        std::uint8_t *pair = datagram.data() + 4 + 4 * i;
        // Old PID first, then new, each high byte first: 0x0100 to 0x0200 is sent as 01 00 02 00.
        // ReadMux2PidLists takes pairs apart in the same order.
        pair[0] = std::uint8_t(pairs[std::size_t(i)].oldPid >> 8);
        pair[1] = std::uint8_t(pairs[std::size_t(i)].oldPid);
        pair[2] = std::uint8_t(pairs[std::size_t(i)].newPid >> 8);
        pair[3] = std::uint8_t(pairs[std::size_t(i)].newPid);
    }
    return datagram;
}

TWritesInTurn WriteMux2PidLists(const QString &ip, int port, const std::vector<std::vector<Mux2PidRow>> &channels,
                                const std::vector<bool> &only)
{
    // The lists go back to back on one link; the unit answers none of them.
    TDeviceLink link(ip, port);
    TWriteSteps steps;
    for (int channel = 1; channel <= kMux2ChannelCount; ++channel) {
        if (!ChannelTaken(only, channel))
            continue;
        // A chosen channel with no entry in channels is still sent, as a list with count 0. Being
        // a named constant, it lets the reference below bind to either choice without copying a
        // list.
        static const std::vector<Mux2PidRow> kMux2NoPairs;
        const auto &pairs = std::size_t(channel) <= channels.size() ? channels[std::size_t(channel - 1)] : kMux2NoPairs;
        steps.push_back({QStringLiteral("PID list of channel %1").arg(channel),
                         [&link, datagram = Mux2PidListDatagram(channel, pairs)] { return link.Send(datagram); }});
    }
    return WriteInTurn(steps);
}

QString Mux2PidText(std::uint16_t pid)
{
    // toUpper also raises the x of the prefix, so the replace puts it back: 0x1fff becomes 0X1FFF
    // and then 0x1FFF. Short values are padded to four digits, so 17 gives 0x0011.
    return QStringLiteral("0x%1").arg(pid, 4, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"),
                                                                                       QLatin1String("0x"));
}

} // namespace orvik::pages
