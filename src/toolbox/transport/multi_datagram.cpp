/*
 * Sends a request to a device and gathers a reply that may span several datagrams into the
 * caller's buffer. The RequestMultiDatagram functions build or check the request and leave the
 * joining to the link, through RequestFragments; ReadMultiPart5 receives and joins the parts
 * itself, because it moves them directly into the caller's buffer. Each call uses its own
 * TDeviceLink. The first group reports failure as 0 and ReadMultiPart5 as -1, so callers must not
 * test the two alike.
 */
#include "toolbox/transport/multi_datagram.h"

#include "toolbox/transport/device_link.h"
#include "toolbox/transport/fragments.h"
#include "toolbox/transport/selection.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvik {

namespace {

constexpr int kMultiHeader = 8;

// `cmpLen` is one less than the request length in every call here, so the last request byte lies
// outside it. Returns the number of bytes copied to `out`; on 0 nothing has been written there.
int RequestFragments(const QString &ip, int port, std::span<const std::uint8_t> request, int cmpLen,
                     std::span<std::uint8_t> out, int timeoutMs)
{
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return 0;
    // The transfer is noted once by the link; a block longer than the caller's room is refused.
    const TLinkList got = link.ReceiveTransfer(request, cmpLen, kMultiHeader, kFragmentChunk);
    if (!got)
        return 0;
    if (std::size_t(got.bytes.size()) > out.size()) {
        NoteLinkOutcome(ip, port, LinkOutcome::TooLong);
        return 0;
    }
    std::memcpy(out.data(), got.bytes.constData(), std::size_t(got.bytes.size()));
    return static_cast<int>(got.bytes.size());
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
    // Refused before a link is opened; the lower bound also keeps the length minus 1 below from
    // going negative.
    if (request.empty() || request.size() > 100)
        return 0;
    return RequestFragments(ip, port, request, static_cast<int>(request.size()) - 1, out, timeoutMs);
}

int RequestMultiDatagram4(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint8_t byte4,
                          std::uint8_t byte3, std::span<std::uint8_t> out, int timeoutMs)
{
    // The parameters come as byte4, byte3, but byte3 travels first, at index 3, and byte4 last.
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
    constexpr std::size_t kPartData = 1000;
    constexpr std::size_t kPartHead = 12;
    constexpr std::size_t kAssembledHead = 9;
    constexpr std::size_t kPartDatagram = 1024;
    if (buffer.size() < 5)
        return -1;
    const std::uint8_t request[5] = {0x47, b1, b2, b3, b4};
    // The request is put in the buffer before sending, so after a failed send the caller finds
    // these five bytes at its start.
    std::copy(std::begin(request), std::end(request), buffer.begin());
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return -1;
    // Every part begins with the request's 'G', type and command; other datagrams belong to another
    // exchange and are passed over. The reply is noted once, whole or not.
    const TReplyRule rule{std::span<const std::uint8_t>(request, 3), 0, true};
    // The first part lands directly in the caller's buffer, over the request, which is why a
    // failure here has to copy the request back.
    const TLinkReply first = link.ReceivePart(buffer, rule);
    if (!first) {
        NoteLinkOutcome(ip, port, first.outcome);
        std::copy(std::begin(request), std::end(request), buffer.begin()); // the request stays in the buffer
        return -1;
    }
    const std::size_t n = static_cast<std::size_t>(first.length);
    // A reply under 12 bytes, or one whose byte 7 is not 1, is complete in itself and is returned
    // as received. Testing the length first also ensures that bytes 7 and 11 belong to this reply.
    if (n < kPartHead || buffer[7] != 1) {
        NoteLinkOutcome(ip, port, LinkOutcome::Answered);
        return first.length;
    }
    // From here on a failure does not put the request back: the buffer keeps the first part and
    // whatever has been joined so far.
    auto failed = [&](LinkOutcome outcome) {
        NoteLinkOutcome(ip, port, outcome);
        return -1;
    };
    const std::size_t parts = buffer[11];
    if (parts == 0)
        return failed(LinkOutcome::Cut);
    // Counts every part as full, the last one too: 3 parts need 9 + 3000 = 3009 bytes even if the
    // last is short. Checking this before any move is what lets `place` write without a bounds
    // test.
    if (kAssembledHead + parts * kPartData > buffer.size())
        return failed(LinkOutcome::TooLong);
    // Part 1's data move down to offset 9; each further part's go behind them. Every part but the
    // last carries 1000 data bytes, and the reply ends where the last part's data end. A part that
    // carries more than 1000 cuts the reply (its bytes are never trimmed to the slot).
    std::size_t end = kAssembledHead;
    // The datagram must hold at least 12 bytes, or the unsigned subtraction wraps; both callers
    // check that first. Part 1 lies in the buffer it is moved within (from offset 12 to 9), so the
    // copy must be memmove. With parts of 1000, 1000 and 500 bytes, `end` goes from 9 to 1009,
    // 2009 and 2509.
    auto place = [&](std::size_t part, std::span<const std::uint8_t> datagram) {
        const std::size_t have = datagram.size() - kPartHead;
        if (have > kPartData)
            return false;
        std::memmove(buffer.data() + end, datagram.data() + kPartHead, have);
        end += have;
        return part + 1 == parts || have == kPartData;
    };
    if (!place(0, buffer.first(n)))
        return failed(LinkOutcome::Cut);
    std::array<std::uint8_t, kPartDatagram> datagram;
    for (std::size_t part = 1; part < parts; ++part) {
        const TLinkReply got = link.ReceivePart(datagram, rule);
        // Part of the reply has already arrived, so any failure but a cancel is noted as a cut
        // reply.
        if (!got)
            return failed(got.outcome == LinkOutcome::Cancelled ? LinkOutcome::Cancelled : LinkOutcome::Cut);
        const std::size_t length = static_cast<std::size_t>(got.length);
        if (length < kPartHead || !place(part, std::span<const std::uint8_t>(datagram).first(length)))
            return failed(LinkOutcome::Cut);
    }
    NoteLinkOutcome(ip, port, LinkOutcome::Answered);
    return static_cast<int>(end);
}

} // namespace orvik
