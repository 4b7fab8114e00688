/*
 * Builds the requests of device type 0x93 for program lists, routing and PID pass-through, and
 * runs some of the exchanges. A list read goes from request builder to d93FetchList to a parser;
 * the Fetch functions stop at the raw bytes, so fetching and parsing can happen on different
 * threads. Routing waits for an answer, while a modify is sent without looking at one.
 */
#include "panels/core/d93_mux.h"

#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <array>

namespace orvik::panels {

// The list functions below do not read this variable; it takes effect when a caller passes it as
// their timeoutMs.
int g_d93MuxTimeout = 20000;

namespace {

QByteArray d93Head(int command)
{
    QByteArray out;
    out.append(char(0x47)).append(char(kD93Type)).append(char(command));
    return out;
}

// Shared by input and output lists. `header` sets both the header length given to the link and the
// name the list is reported under. A failed send and an incomplete list both come back as nullopt.
std::optional<QByteArray> d93FetchList(const TIpMuxTarget &to, const QByteArray &request, int header, int timeoutMs)
{
    TDeviceLink link(to.ip, to.port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return std::nullopt;
    // A list that did not come whole (a fragment missing) is a failed read, noted by the link.
    const TLinkList got = link.ReceiveFragmentedList(
        header, ListHead(request),
        header == kD93InputListHeader ? QStringLiteral("input program list") : QStringLiteral("output program list"));
    if (!got)
        return std::nullopt;
    return got.bytes;
}

} // namespace

QByteArray D93InputListRequest(int command, int channel)
{
    return d93Head(command) + char(channel);
}

QByteArray D93OutputListRequest(int channel, int output)
{
    return d93Head(0x09) + char(channel) + char(output);
}

PrgTableFault D93ParseInputList(QByteArrayView reply, TPrgInfoList &list)
{
    return TakeWholePrgTable(reply, PrgTableForm::TlvV4, list);
}

// Differs from the input parser in the table form, because the header of an output list is one
// byte longer.
PrgTableFault D93ParseOutputList(QByteArrayView reply, TPrgInfoList &list)
{
    return TakeWholePrgTable(reply, PrgTableForm::TlvV4Long, list);
}

std::optional<QByteArray> D93FetchInputList(const TIpMuxTarget &to, int command, int channel, int timeoutMs)
{
    return d93FetchList(to, D93InputListRequest(command, channel), kD93InputListHeader, timeoutMs);
}

std::optional<QByteArray> D93FetchOutputList(const TIpMuxTarget &to, int channel, int output, int timeoutMs)
{
    return d93FetchList(to, D93OutputListRequest(channel, output), kD93OutputListHeader, timeoutMs);
}

// The result has two levels: an empty optional means no usable reply, and a filled one still
// carries a fault. Testing the optional alone is therefore not enough; `list` is new only when the
// value is PrgTableFault::None.
std::optional<PrgTableFault> D93ReadInputList(const TIpMuxTarget &to, int command, int channel, TPrgInfoList &list,
                                              int timeoutMs)
{
    const std::optional<QByteArray> got = D93FetchInputList(to, command, channel, timeoutMs);
    if (!got)
        return std::nullopt;
    return D93ParseInputList(*got, list);
}

std::optional<PrgTableFault> D93ReadOutputList(const TIpMuxTarget &to, int channel, int output, TPrgInfoList &list,
                                               int timeoutMs)
{
    const std::optional<QByteArray> got = D93FetchOutputList(to, channel, output, timeoutMs);
    if (!got)
        return std::nullopt;
    return D93ParseOutputList(*got, list);
}

// Each argument becomes one byte: command 5, channel 2, program 4, output 1 gives 47 93 05 02 04
// 01, where 4 stands for list position 3.
QByteArray D93RouteDatagram(int command, int channel, int program, int output)
{
    return d93Head(command) + char(channel) + char(program) + char(output);
}

bool D93SendRoute(const TIpMuxTarget &to, int command, int channel, int program, int output)
{
    std::array<std::uint8_t, 1024> buffer{};
    const QByteArray datagram = D93RouteDatagram(command, channel, program, output);
    std::copy(datagram.begin(), datagram.end(), buffer.begin());
    // The buffer is larger than the 6-byte datagram, so the real length is passed along; a
    // negative result means failure.
    return SendRequest(to.ip, to.port, buffer, int(datagram.size()), kD93RouteTimeoutMs) >= 0;
}

QByteArray D93ModifyDatagram(const TPrgInfo &program, int output)
{
    QByteArray entry;
    // The entry is encoded first because its length has to stand in front of it.
    WritePrgTlvFull(program, entry);
    QByteArray out = d93Head(0x07);
    out.append(char(program.channel & 0xFF)).append(char(output));
    // High byte first, unlike the NIT datagram's length: 300 bytes go out as 01 2C.
    out.append(char((entry.size() >> 8) & 0xFF)).append(char(entry.size() & 0xFF));
    out.append(char(0x01)).append(char((program.index + 1) & 0xFF));
    return out + entry;
}

void D93SendModify(const TIpMuxTarget &to, const TPrgInfo &program, int output)
{
    // The reply is not examined: the datagram only has to leave.
    SendDatagram(to.ip, to.port, D93ModifyDatagram(program, output));
}

QByteArray D93PassReadRequest(int input)
{
    return d93Head(0x13) + char(input);
}

// The count travels in one byte, so it can state at most 255 entries.
QByteArray D93PassWriteRequest(int input, const std::vector<PidPassEntry> &entries)
{
    return d93Head(0x12) + char(input) + char(entries.size()) + EncodePidPassEntries(entries);
}

} // namespace orvik::panels
