/*
 * Exchanges program-order blocks, monitor counters and PID tables with a unit, each under a
 * request that starts with 0x47 and the type byte. A block read runs from the echo-checked reply
 * through a zero-filled 194-byte array into decode(), and a block write runs from encode() to the
 * header-and-data send. The forms without a port ask SelectedPort() at each call and hand over to
 * the form with one, so nothing is remembered between calls. Results come back through the
 * reference or span arguments, and the bool tells whether the exchange succeeded.
 */
#include "toolbox/transport/program_order.h"

#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

constexpr std::size_t kProgramOrderReplyRoom = 2048;

} // namespace

// Entry i starts at byte 2 + 6 x i, so entry 31 covers bytes 188 to 193 and ends exactly with the
// block. All 32 entries are decoded whatever the count byte says; count may exceed 32, so it is no
// safe bound for indexing entries.
TProgramOrderBlock TProgramOrderBlock::decode(std::span<const std::uint8_t, kSize> bytes)
{
    TProgramOrderBlock b;
    b.flag = bytes[0];
    b.count = bytes[1];
    for (int i = 0; i < kMaxEntries; ++i) {
        const std::uint8_t *p = bytes.data() + 2 + i * 6;
        Entry &e = b.entries[static_cast<size_t>(i)];
        e.position = p[0];
        e.newPosition = p[1];
        e.programNumber = ReadLe16(p + 2);
        e.newProgramNumber = ReadLe16(p + 4);
    }
    return b;
}

// Mirrors decode() byte for byte, so a layout change must be made in both. Entries past count are
// written too, which lets a block that was read go back unchanged.
std::array<std::uint8_t, TProgramOrderBlock::kSize> TProgramOrderBlock::encode() const
{
    std::array<std::uint8_t, kSize> bytes{};
    bytes[0] = flag;
    bytes[1] = count;
    for (int i = 0; i < kMaxEntries; ++i) {
        std::uint8_t *p = bytes.data() + 2 + i * 6;
        const Entry &e = entries[static_cast<size_t>(i)];
        p[0] = e.position;
        p[1] = e.newPosition;
        WriteLe16(p + 2, e.programNumber);
        WriteLe16(p + 4, e.newProgramNumber);
    }
    return bytes;
}

bool ReadBlock194(const QString &ip, int port, std::span<const std::uint8_t> request, TProgramOrderBlock &block,
                  int timeoutMs)
{
    // Room for a reply padded past the block: the bytes after it are not looked at.
    std::vector<std::uint8_t> reply(kProgramOrderReplyRoom, 0);
    int n = -1;
    if (!SendRequestCheckEcho(ip, port, request, reply, timeoutMs, &n))
        return false;
    // Zero-filled because a short reply overwrites only its start: with n = 100, 96 bytes are
    // copied, which is flag, count, 15 whole entries and the first 4 bytes of the next.
    std::array<std::uint8_t, TProgramOrderBlock::kSize> bytes{};
    // Without this test a length below 4 would wrap in the unsigned subtraction, and min would
    // then pick the full 194 bytes.
    if (n > 4)
        std::memcpy(bytes.data(), reply.data() + 4, std::min<size_t>(static_cast<size_t>(n) - 4, bytes.size()));
    block = TProgramOrderBlock::decode(bytes);
    return true;
}

bool ReadBlock194(const QString &ip, std::span<const std::uint8_t> request, TProgramOrderBlock &block, int timeoutMs)
{
    // With no provider installed SelectedPort() gives -1, which is passed on as it is.
    return ReadBlock194(ip, SelectedPort(), request, block, timeoutMs);
}

bool ParseProgramOrder(const QString &ip, int port, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs)
{
    // Four bytes long, matching the fixed 4-byte echo that ReadBlock194 skips.
    const std::uint8_t request[4] = {0x47, type, 0x0A, 0x02};
    return ReadBlock194(ip, port, request, block, timeoutMs);
}

bool ParseProgramOrder(const QString &ip, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs)
{
    return ParseProgramOrder(ip, SelectedPort(), type, block, timeoutMs);
}

bool GetProgramOrder(const QString &ip, int port, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs)
{
    // The same bytes as in ParseProgramOrder, so the two reads are identical on the wire.
    const std::uint8_t request[4] = {0x47, type, 0x0A, 0x02};
    return ReadBlock194(ip, port, request, block, timeoutMs);
}

bool GetProgramOrder(const QString &ip, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs)
{
    return GetProgramOrder(ip, SelectedPort(), type, block, timeoutMs);
}

bool WriteBlock194(const QString &ip, int port, std::span<const std::uint8_t> header, const TProgramOrderBlock &block)
{
    const auto bytes = block.encode();
    return SendHeaderAndDataEcho(ip, port, header, bytes);
}

bool WriteBlock194(const QString &ip, std::span<const std::uint8_t> header, const TProgramOrderBlock &block)
{
    return WriteBlock194(ip, SelectedPort(), header, block);
}

bool SetProgramOrder(const QString &ip, int port, std::uint8_t type, const TProgramOrderBlock &block)
{
    // The flag is changed in a copy, so the caller's block keeps its own; encode() puts it first,
    // right behind the three header bytes.
    TProgramOrderBlock copy = block;
    copy.flag = 1;
    const std::uint8_t header[3] = {0x47, type, 0x0A};
    return WriteBlock194(ip, port, header, copy);
}

bool SetProgramOrder(const QString &ip, std::uint8_t type, const TProgramOrderBlock &block)
{
    return SetProgramOrder(ip, SelectedPort(), type, block);
}

bool ReadMonitorCounters(const QString &ip, int port, std::uint8_t type, int &programCount, int &rate)
{
    programCount = 0;
    rate = 0;
    const std::uint8_t request[3] = {0x47, type, 0x10};
    std::array<std::uint8_t, 1024> payload{};
    if (!QueryPayloadEcho(ip, port, request, payload, 100))
        return false;
    programCount = payload[0];
    // Bytes 0x04 0x00 give 1024 x 188 = 192512, and >> 7 makes that 1504, rounding down. The
    // largest count, 65535, still fits an int after the multiplication.
    rate = (ReadBe16(payload.data() + 1) * 188) >> 7;
    return true;
}

bool ReadMonitorCounters(const QString &ip, std::uint8_t type, int &programCount, int &rate)
{
    return ReadMonitorCounters(ip, SelectedPort(), type, programCount, rate);
}

bool GetPidPassTable(const QString &ip, int port, std::uint8_t type, std::uint8_t channel, std::span<std::uint8_t> out)
{
    const std::uint8_t request[4] = {0x47, type, 0x13, channel};
    return QueryPayloadEcho(ip, port, request, out, 3000);
}

bool GetPidPassTable(const QString &ip, std::uint8_t type, std::uint8_t channel, std::span<std::uint8_t> out)
{
    return GetPidPassTable(ip, SelectedPort(), type, channel, out);
}

bool SetPidPassTable(const QString &ip, int port, std::uint8_t type, std::uint8_t channel,
                     std::span<const std::uint8_t> pairs)
{
    // 255 pairs, 1020 bytes, is the most the count byte can carry; 256 would be cast to 0 below.
    // An empty span passes and is sent with a count of 0.
    if (pairs.size() % 4 != 0 || pairs.size() / 4 > 255)
        return false;
    const std::uint8_t header[5] = {0x47, type, 0x12, channel, static_cast<std::uint8_t>(pairs.size() / 4)};
    return SendHeaderAndDataEcho(ip, port, header, pairs);
}

bool SetPidPassTable(const QString &ip, std::uint8_t type, std::uint8_t channel, std::span<const std::uint8_t> pairs)
{
    return SetPidPassTable(ip, SelectedPort(), type, channel, pairs);
}

} // namespace orvik
