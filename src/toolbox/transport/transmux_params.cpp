/*
 * Each exchange here builds its request in a zeroed 2048-byte stack buffer, hands it to
 * SendRequest and reads the reply from that same buffer, so the request is gone once a reply has
 * landed. Getters find their value by offset behind the echoed header, and the returned length is
 * what tells reply bytes from leftovers. Setters append the value or data to the header and judge
 * only the length that comes back. Requests that do not fit are refused before anything is sent.
 * The overloads without a port look up the selected one at the call and forward.
 */
#include "toolbox/transport/transmux_params.h"

#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"

#include <array>
#include <cstring>

namespace orvik {

namespace {

using Buffer = std::array<std::uint8_t, 2048>;

// header + data into the buffer; the send length, or -1 when they do not fit.
int Fill(Buffer &buf, std::span<const std::uint8_t> header, std::span<const std::uint8_t> data)
{
    return JoinBytes(buf, header, data);
}

} // namespace

bool GetInvertedFlag(const QString &ip, int port, std::span<const std::uint8_t> header)
{
    Buffer buf{};
    const int length = Fill(buf, header, {});
    if (length < 0)
        return false;
    const int n = SendRequest(ip, port, buf, length, 200);
    // The length test must come first: behind a reply that is no longer than the header, the
    // zeroed buffer would still hold 0 here and read as on.
    return n > length && buf[static_cast<size_t>(length)] == 0;
}

int SetInvertedFlag(const QString &ip, int port, std::span<const std::uint8_t> header, bool on)
{
    Buffer buf{};
    const std::uint8_t value[1] = {static_cast<std::uint8_t>(on ? 0 : 1)};
    const int length = Fill(buf, header, value);
    return length < 0 ? -1 : SendRequest(ip, port, buf, length, 200);
}

std::uint32_t GetParam32(const QString &ip, int port, std::span<const std::uint8_t> header, bool *ok)
{
    if (ok)
        *ok = false;
    Buffer buf{};
    const int length = Fill(buf, header, {});
    if (length < 0)
        return 0;
    const int n = SendRequest(ip, port, buf, length, 200);
    if (n <= length)
        return 0;
    // With a 5-byte header the value lies in bytes 9 to 12, so `ok` needs a reply of at least 13
    // bytes. A reply of 11 bytes ending in 34 12 gives 0x1234 with `ok` false.
    const size_t at = static_cast<size_t>(length) + 4;
    std::array<std::uint8_t, 4> value{};
    // The comparison also keeps the unsigned subtraction from wrapping when the reply ends before
    // the value.
    if (static_cast<size_t>(n) > at)
        std::memcpy(value.data(), buf.data() + at, std::min<size_t>(4, static_cast<size_t>(n) - at));
    if (ok)
        *ok = static_cast<size_t>(n) >= at + 4;
    return ReadLe32(value.data());
}

int SetParam32(const QString &ip, int port, std::span<const std::uint8_t> header, std::uint32_t value)
{
    Buffer buf{};
    std::uint8_t bytes[4];
    WriteLe32(bytes, value);
    const int length = Fill(buf, header, bytes);
    return length < 0 ? -1 : SendRequest(ip, port, buf, length, 200);
}

bool GetParamBlock(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::span<std::uint8_t> out)
{
    Buffer buf{};
    buf[0] = 0x47;
    buf[1] = type;
    buf[2] = command;
    WriteLe16(buf.data() + 3, parameter);
    const int n = SendRequest(ip, port, buf, 5, 1000);
    // For a 16-byte `out` only a reply of 25 bytes passes; on any other length `out` keeps its old
    // contents.
    if (n < 0 || static_cast<size_t>(n) != 9 + out.size())
        return false;
    // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!out.empty())
        std::memcpy(out.data(), buf.data() + 9, out.size());
    return true;
}

bool GetParamBlock(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::span<std::uint8_t> out)
{
    return GetParamBlock(ip, SelectedPort(), type, command, parameter, out);
}

bool SetParamBlock(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::uint16_t count, std::span<const std::uint8_t> data)
{
    std::uint8_t header[9] = {0x47, type, command};
    WriteLe16(header + 3, parameter);
    WriteLe16(header + 5, count);
    // The cast cannot shorten a length that is sent, since Fill refuses data past 2048 - 9 = 2039
    // bytes. `count` goes out as given, unchecked against the data.
    WriteLe16(header + 7, static_cast<std::uint16_t>(data.size()));
    Buffer buf{};
    const int length = Fill(buf, header, data);
    return length >= 0 && SendRequest(ip, port, buf, length, 1000) >= 1;
}

bool SetParamBlock(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::uint16_t count, std::span<const std::uint8_t> data)
{
    return SetParamBlock(ip, SelectedPort(), type, command, parameter, count, data);
}

int SendIndexedBlock(const QString &ip, int port, std::uint8_t type, std::uint8_t channel, int item,
                     std::uint8_t command, std::span<const std::uint8_t> data)
{
    std::uint8_t header[8] = {0x47, type, command, channel, 0, 0, 0x00, static_cast<std::uint8_t>(item + 1)};
    // Big-endian, unlike the parameter blocks: 300 data bytes travel as 01 2C, not 2C 01.
    WriteBe16(header + 4, static_cast<std::uint16_t>(data.size()));
    Buffer buf{};
    const int length = Fill(buf, header, data);
    // Only the echo of 'G', the type and the command acknowledges the block.
    return length < 0 ? -1 : SendRequest(ip, port, buf, length, 1000);
}

int SendIndexedBlock(const QString &ip, std::uint8_t type, std::uint8_t channel, int item, std::uint8_t command,
                     std::span<const std::uint8_t> data)
{
    return SendIndexedBlock(ip, SelectedPort(), type, channel, item, command, data);
}

} // namespace orvik
