#include "toolbox/transport/multi_datagram.h"

#include "toolbox/transport/fragments.h"
#include "toolbox/transport/recv_pkts.h"
#include "toolbox/transport/selection.h"
#include "toolbox/transport/udp_socket.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvik {

namespace {

constexpr int kMultiHeader = 8;

int RequestFragments(const QString &ip, int port, std::span<const std::uint8_t> request, int cmpLen,
                     std::span<std::uint8_t> out, int timeoutMs)
{
    CUdpSocket socket;
    socket.Open(ip, port);
    if (!socket.IsOpen())
        return 0;
    socket.Send(request);
    socket.SetRecvTimeout(timeoutMs);
    TRecvPkts packets;
    packets.Init(socket, kFragmentChunk);
    const unsigned length = packets.Receive(request, cmpLen, kMultiHeader);
    socket.Close();
    if (length == 0 || length > out.size())
        return 0;
    std::memcpy(out.data(), packets.Block().data(), length);
    return static_cast<int>(length);
}

// Receives the next datagram that begins with the request's 'G', type and command bytes; others
// (another exchange's replies) are dropped, at most 256 of them.
int receivePart(CUdpSocket &socket, std::span<std::uint8_t> buffer, const std::uint8_t *request)
{
    for (int dropped = 0; dropped <= 256; ++dropped) {
        const int n = socket.Recv(buffer);
        if (n < 0)
            return n;
        if (n >= 3 && std::equal(request, request + 3, buffer.begin()))
            return n;
    }
    return -1;
}

} // namespace

int RequestMultiDatagram3(const QString &ip, int port, std::uint8_t type, std::uint8_t command,
                          std::uint8_t argument, std::span<std::uint8_t> out, int timeoutMs)
{
    const std::uint8_t request[5] = {0x47, type, command, argument, 0x00};
    return RequestFragments(ip, port, request, 4, out, timeoutMs);
}

int RequestMultiDatagram3(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint8_t argument,
                          std::span<std::uint8_t> out, int timeoutMs)
{
    return RequestMultiDatagram3(ip, SelectedPort(), type, command, argument, out, timeoutMs);
}

int RequestMultiDatagram(const QString &ip, int port, std::span<const std::uint8_t> request,
                         std::span<std::uint8_t> out, int timeoutMs)
{
    if (request.empty() || request.size() > 100)
        return 0;
    return RequestFragments(ip, port, request, static_cast<int>(request.size()) - 1, out, timeoutMs);
}

int RequestMultiDatagram4(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint8_t byte4,
                          std::uint8_t byte3, std::span<std::uint8_t> out, int timeoutMs)
{
    const std::uint8_t request[5] = {0x47, type, command, byte3, byte4};
    return RequestFragments(ip, port, request, 4, out, timeoutMs);
}

int RequestMultiDatagram4(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint8_t byte4,
                          std::uint8_t byte3, std::span<std::uint8_t> out, int timeoutMs)
{
    return RequestMultiDatagram4(ip, SelectedPort(), type, command, byte4, byte3, out, timeoutMs);
}

int ReadMultiPart5(const QString &ip, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                   std::span<std::uint8_t> buffer, int timeoutMs)
{
    return ReadMultiPart5(ip, SelectedPort(), b1, b2, b3, b4, buffer, timeoutMs);
}

int ReadMultiPart5(const QString &ip, int port, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                   std::span<std::uint8_t> buffer, int timeoutMs)
{
    constexpr size_t kPartData = 1000;
    constexpr size_t kPartHead = 12;
    constexpr size_t kAssembledHead = 9;
    if (buffer.size() < 5)
        return -1;
    const std::uint8_t request[5] = {0x47, b1, b2, b3, b4};
    std::copy(std::begin(request), std::end(request), buffer.begin());
    CUdpSocket socket;
    socket.Open(ip, port);
    socket.Send(request);
    socket.SetRecvTimeout(timeoutMs);
    int n = receivePart(socket, buffer, request);
    if (n < 0) // the request stays in the buffer
        std::copy(std::begin(request), std::end(request), buffer.begin());
    if (n < 0 || n < 12 || buffer[7] != 1)
        return n;
    const size_t parts = buffer[11];
    if (kAssembledHead + parts * kPartData > buffer.size())
        return -1;
    // Part 1's data moves down to offset 9; each further part fills the next 1000 bytes.
    auto place = [&](size_t part, std::span<const std::uint8_t> datagram) {
        std::uint8_t *slot = buffer.data() + kAssembledHead + part * kPartData;
        const size_t have = datagram.size() > kPartHead ? std::min(datagram.size() - kPartHead, kPartData) : 0;
        std::memmove(slot, datagram.data() + kPartHead, have);
        std::memset(slot + have, 0, kPartData - have);
    };
    std::array<std::uint8_t, 1012> first;
    const size_t firstLength = std::min(static_cast<size_t>(n), first.size());
    std::memcpy(first.data(), buffer.data(), firstLength);
    if (parts > 0)
        place(0, std::span<const std::uint8_t>(first).first(firstLength));
    std::array<std::uint8_t, 1024> datagram;
    for (size_t part = 1; part < parts; ++part) {
        n = receivePart(socket, datagram, request);
        if (n < 0)
            return n;
        place(part, std::span<const std::uint8_t>(datagram).first(static_cast<size_t>(n)));
    }
    return n;
}

} // namespace orvik
