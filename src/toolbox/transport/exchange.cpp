/*
 * Wraps single UDP exchanges in blocking calls that differ in how the request is built, how much
 * of it the reply must echo and how the reply's bytes are handed out. Each of them comes down to
 * the longer Exchange(), which opens a link for that one call, receives into a buffer of its own
 * and gives the reply's length or -1. The functions that take b0, b1 and so on pass through
 * FixedExchange, which builds the request in a zeroed buffer first. Nothing is kept between calls;
 * the Sel forms ask SelectedPort() for the port each time. A request that does not fit its buffer
 * fails before the link is made, so it leaves no note.
 */
#include "toolbox/transport/exchange.h"

#include "toolbox/transport/device_link.h"
#include "toolbox/transport/selection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

// The bytes a reply must begin with to answer a request (see RequestHeader).
size_t ReplyHeaderLength(ConstBytes request)
{
    // 0 for a request that does not begin with 0x47, in which case any datagram of the unit
    // passes.
    return RequestHeader(request).size();
}

// One exchange through a link of its own: the request is sent once and one reply is awaited. Only a
// reply that begins with request[0, echoLength) and carries at least minLength bytes answers it;
// every other ending (not sent, no reply, not echoed, short, too long) is noted once, by the link,
// and gives -1. The reply lands apart from `reply` and is copied there only when it answered (or,
// with keepFailed, whenever one came), so a failed exchange leaves the caller's buffer, which may
// hold the request, as it was. `received` (optional) gets the length of whatever came, else -1.
int Exchange(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs, size_t echoLength,
             int minLength = 0, bool keepFailed = false, int *received = nullptr, LinkOutcome *outcome = nullptr)
{
    // As large as the caller's buffer, so a reply that would not fit there ends as TooLong and is
    // not cut to size.
    std::vector<std::uint8_t> landing(reply.size());
    // The clamp keeps first() within the request when a caller asks for more echo than was sent.
    const TReplyRule rule{request.first(std::min(echoLength, request.size())), minLength};
    const TLinkReply got = ExchangeOnce(ip, port, request, landing, timeoutMs, rule);
    // Set on failures too: a reply with the wrong echo still gives its length, while silence gives
    // -1.
    if (received)
        *received = got.length;
    if (outcome)
        *outcome = got.outcome;
    // The length cannot exceed reply.size(), as both buffers have the same size. An empty reply is
    // skipped, so memcpy is not handed the null pointer of an empty buffer.
    if (got.length > 0 && (got.answered() || keepFailed))
        std::memcpy(reply.data(), landing.data(), static_cast<size_t>(got.length));
    // 0 is a good result, an empty reply that passed the rule, so success has to be tested with >=
    // 0.
    return got.answered() ? got.length : -1;
}

// The plain exchange: the reply must echo the request's header (see RequestHeader).
int Exchange(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs)
{
    return Exchange(ip, port, request, reply, timeoutMs, ReplyHeaderLength(request));
}

// Copies reply bytes [from, from + out.size()) into out, zeros past the received length.
void CopyReplyBytes(ConstBytes reply, size_t from, MutableBytes out)
{
    // The comparison comes before the subtraction, which would otherwise wrap for a reply shorter
    // than `from`. With 5 reply bytes, from 3 and an out of 4, two bytes are copied and two are
    // zeroed.
    const size_t have = reply.size() > from ? std::min(reply.size() - from, out.size()) : 0;
    if (have)
        std::memcpy(out.data(), reply.data() + from, have);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(have), out.end(), std::uint8_t{0});
}

ConstBytes Received(ConstBytes buffer, int length)
{
    // A failed exchange's -1 becomes an empty view, which CopyReplyBytes then turns into zeros
    // throughout.
    return length > 0 ? buffer.first(std::min(static_cast<size_t>(length), buffer.size())) : ConstBytes{};
}

using FixedBuffer = std::array<std::uint8_t, kFixedHeaderBufferSize>;

// The fixed-header family's exchange: header then payload in a zeroed buffer, reply into it.
int FixedExchange(const QString &ip, int port, FixedBuffer &buf, std::initializer_list<std::uint8_t> header,
                  ConstBytes data, int timeoutMs)
{
    buf.fill(0);
    // Nothing is sent in this case, and the buffer is left zeroed.
    if (header.size() + data.size() > buf.size())
        return -1;
    std::copy(header.begin(), header.end(), buf.begin());
    if (!data.empty())
        std::memcpy(buf.data() + header.size(), data.data(), data.size());
    // The header bytes given are 'G', the type and the command (then sub-bytes): the reply echoes
    // the first three (both of a two-byte header).
    const ConstBytes request = ConstBytes(buf).first(header.size() + data.size());
    return Exchange(ip, port, request, buf, timeoutMs, std::min<size_t>(3, header.size()));
}

int FixedQuery(const QString &ip, int port, std::initializer_list<std::uint8_t> header, MutableBytes out, int timeoutMs)
{
    FixedBuffer buf;
    const int n = FixedExchange(ip, port, buf, header, {}, timeoutMs);
    // The payload is taken to start after the whole header, though at most three of its bytes were
    // compared. The returned length still counts the header, and `out` is all zeros after a
    // failure.
    CopyReplyBytes(Received(buf, n), header.size(), out);
    return n;
}

} // namespace

// ---- Core exchanges ------------------------------------------------------------------------------

int SendRequest(const QString &ip, int port, MutableBytes buffer, int sendLength, int timeoutMs)
{
    // The sign is tested before the cast, which would turn a negative length into a huge one.
    if (sendLength < 0 || static_cast<size_t>(sendLength) > buffer.size())
        return -1;
    // Request and reply share the buffer: after -1 it still holds the request, so the caller can
    // send it again.
    return Exchange(ip, port, buffer.first(static_cast<size_t>(sendLength)), buffer, timeoutMs);
}


int SendRequestOrRefusal(const QString &ip, int port, MutableBytes buffer, int sendLength, int timeoutMs)
{
    if (sendLength < 0 || static_cast<size_t>(sendLength) > buffer.size())
        return -1;
    const ConstBytes request = buffer.first(static_cast<size_t>(sendLength));
    LinkOutcome outcome = LinkOutcome::NoReply;
    // The outcome is fetched separately because Exchange gives -1 for a refusal just as for
    // silence. The four refusal bytes are not copied, so the buffer keeps the request.
    const int n = Exchange(ip, port, request, buffer, timeoutMs, ReplyHeaderLength(request), 0, false, nullptr, &outcome);
    return outcome == LinkOutcome::Refused ? kReplyRefused : n;
}

int SendRequestEx(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs)
{
    return Exchange(ip, port, request, reply, timeoutMs);
}

int SendCommandRequestEx(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs)
{
    // Only the length of the rule's echo is used, at most two bytes, and 0 for a request that does
    // not begin with 0x47.
    return Exchange(ip, port, request, reply, timeoutMs, CommandHeaderEcho(request).echo.size());
}

bool SendRecord(const QString &ip, int port, ConstBytes record)
{
    // Only receives the reply so that its echo can be checked; the contents are not looked at.
    std::array<std::uint8_t, kRecordReplySize> reply;
    return Exchange(ip, port, record, reply, kRecordEchoTimeoutMs) >= 0;
}

bool SendRequestCheckEcho(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs,
                          int *replyLength)
{
    int n = -1;
    // The whole request must come back, not just its header. keepFailed is set, so a reply that
    // does not match is still copied to `reply` and its length reported; false therefore does not
    // mean that the buffer is unchanged.
    const bool echoed = Exchange(ip, port, request, reply, timeoutMs, request.size(), 0, true, &n) >= 0;
    if (replyLength)
        *replyLength = n;
    return echoed;
}

// ---- Echo and buffer helpers ---------------------------------------------------------------------

bool EchoMatches(ConstBytes reply, ConstBytes request)
{
    return reply.size() >= request.size() && std::equal(request.begin(), request.end(), reply.begin());
}

ConstBytes PayloadAfterRequest(ConstBytes reply, int requestLength)
{
    // A reply of exactly the request's length has no payload and gives an empty view, the same as
    // one that is too short.
    if (requestLength < 0 || reply.size() <= static_cast<size_t>(requestLength))
        return {};
    return reply.subspan(static_cast<size_t>(requestLength));
}

int JoinBytes(MutableBytes buffer, ConstBytes first, ConstBytes second)
{
    if (first.size() + second.size() > buffer.size())
        return -1;
    // memmove allows `first` to lie in the buffer already. `second` must not lie where `first` is
    // written, because those bytes are overwritten before it is moved.
    if (!first.empty())
        std::memmove(buffer.data(), first.data(), first.size());
    if (!second.empty())
        std::memmove(buffer.data() + first.size(), second.data(), second.size());
    return static_cast<int>(first.size() + second.size());
}

// ---- Fixed-header family -------------------------------------------------------------------------

int QueryCmd2(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, MutableBytes out)
{
    FixedBuffer buf;
    const int n = FixedExchange(ip, port, buf, {b0, b1}, {}, kFixedHeaderTimeoutMs);
    // No payload came: the result is -1 for a failure, or the bare length, and `out` is left as it
    // was instead of being zeroed.
    if (n <= 2)
        return n;
    const auto payload = Received(buf, n).subspan(2);
    const size_t count = std::min(payload.size(), out.size());
    if (count)
        std::memcpy(out.data(), payload.data(), count);
    // Counts the payload received, not the bytes copied: a reply of 10 bytes with an `out` of 4
    // copies 4 and returns 8.
    return n - 2;
}

int QueryCmd3(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, MutableBytes out)
{
    // The result counts the three header bytes too, unlike QueryCmd2: a reply with 5 payload bytes
    // returns 8.
    return FixedQuery(ip, port, {b0, b1, b2}, out, kFixedHeaderTimeoutMs);
}

int QueryCmd4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
              MutableBytes out)
{
    // b3 is not compared in the reply, yet its place is skipped: `out` starts at reply byte 4.
    return FixedQuery(ip, port, {b0, b1, b2, b3}, out, kFixedHeaderTimeoutMs);
}

int QueryCmd4Timeout(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     MutableBytes out, int timeoutMs)
{
    return FixedQuery(ip, port, {b0, b1, b2, b3}, out, timeoutMs);
}

int QueryCmd6(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
              std::uint8_t b4, std::uint8_t b5, MutableBytes out)
{
    // Reply bytes 3 to 5 are passed over without being compared with b3, b4 and b5.
    return FixedQuery(ip, port, {b0, b1, b2, b3, b4, b5}, out, kFixedHeaderTimeoutMs);
}

int SendCmd3(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, ConstBytes data)
{
    FixedBuffer buf;
    // The reply is dropped with the local buffer; the caller learns its length, or -1.
    return FixedExchange(ip, port, buf, {b0, b1, b2}, data, kFixedHeaderTimeoutMs);
}

int SendCmd4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
             ConstBytes data)
{
    FixedBuffer buf;
    return FixedExchange(ip, port, buf, {b0, b1, b2, b3}, data, kFixedHeaderTimeoutMs);
}

bool QueryCmd3Byte(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t &out)
{
    out = 0;
    FixedBuffer buf;
    const int n = FixedExchange(ip, port, buf, {b0, b1, b2}, {}, kFixedHeaderTimeoutMs);
    // Three header bytes and the value make four. A shorter reply must fail here, or the zero left
    // in the buffer would pass for a value from the unit.
    if (n < 4)
        return false;
    out = buf[3];
    return true;
}

int SendCmd3Byte(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t value)
{
    FixedBuffer buf;
    const std::uint8_t data[1] = {value};
    return FixedExchange(ip, port, buf, {b0, b1, b2}, data, kFixedHeaderTimeoutMs);
}

int SendCmd3ByteSel(const QString &ip, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t value)
{
    return SendCmd3Byte(ip, SelectedPort(), b0, b1, b2, value);
}

int SendCmd7(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
             std::uint8_t b4, std::uint8_t b5, std::uint8_t b6)
{
    FixedBuffer buf;
    return FixedExchange(ip, port, buf, {b0, b1, b2, b3, b4, b5, b6}, {}, kFixedHeaderTimeoutMs);
}

int SendCmd7Sel(const QString &ip, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                std::uint8_t b5, std::uint8_t b6)
{
    return SendCmd7(ip, SelectedPort(), b0, b1, b2, b3, b4, b5, b6);
}

// ---- Request-echo functions ---------------------------------------------------------------------

int QueryAfterEcho(const QString &ip, int port, ConstBytes request, int offset, MutableBytes out)
{
    std::array<std::uint8_t, 2048> buf;
    const int n = Exchange(ip, port, request, buf, 100);
    // 0 stands for a failed exchange, for a reply without payload and for a negative offset; `out`
    // is left untouched in all three.
    if (n <= static_cast<int>(request.size()) || offset < 0)
        return 0;
    // The offset counts from the start of the reply, while the result counts from the end of the
    // request. With a request of 4, a reply of 10 and offset 6, `out` gets bytes 6 to 9 and the
    // result is 6.
    CopyReplyBytes(Received(buf, n), static_cast<size_t>(offset), out);
    return n - static_cast<int>(request.size());
}

std::uint16_t QueryWord(const QString &ip, int port, ConstBytes request, bool *ok)
{
    std::array<std::uint8_t, 2> word{};
    const int after = QueryAfterEcho(ip, port, request, static_cast<int>(request.size()), word);
    // A word of 0 may be a real value or a failure, and `ok` tells which. A single payload byte
    // 0x12 gives 0x1200 with `ok` false.
    if (ok)
        *ok = after >= 2;
    // High byte first: 0x12 0x34 gives 0x1234.
    return static_cast<std::uint16_t>(word[0] << 8 | word[1]);
}

int SendWord(const QString &ip, int port, ConstBytes request, std::uint16_t value)
{
    std::array<std::uint8_t, 2048> buf{};
    // High byte first, the order in which QueryWord reads a word.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    const int length = JoinBytes(buf, request, bytes);
    if (length < 0)
        return -1;
    return SendRequest(ip, port, buf, length, 200);
}

int QueryPayload(const QString &ip, int port, ConstBytes request, MutableBytes out, int timeoutMs)
{
    std::vector<std::uint8_t> buf(131072);
    // The minimum length covers the echo and the whole of `out`, so the copy below cannot read
    // past the reply. A reply one byte short gives 0 and leaves `out` alone.
    const int n = Exchange(ip, port, request, buf, timeoutMs, request.size(), static_cast<int>(request.size() + out.size()));
    if (n < 0)
        return 0;
    if (!out.empty())
        std::memcpy(out.data(), buf.data() + request.size(), out.size());
    // With an empty `out` success gives 0 as well, so such a caller cannot tell it from a failure.
    return static_cast<int>(out.size());
}

int SendHeaderAndData(const QString &ip, int port, ConstBytes header, ConstBytes data, int timeoutMs)
{
    std::array<std::uint8_t, 2048> buf;
    const int length = JoinBytes(buf, header, data);
    if (length < 0)
        return -1;
    // The reply may go to the buffer the request is sent from, because Exchange receives into
    // storage of its own and copies afterwards.
    return Exchange(ip, port, ConstBytes(buf).first(static_cast<size_t>(length)), buf, timeoutMs);
}

bool QueryDword(const QString &ip, int port, ConstBytes request, std::uint32_t &out)
{
    // Makes a failure read as 0 and clears the bytes a short payload does not reach; QueryDwordRaw
    // keeps the caller's value in both cases.
    out = 0;
    return QueryDwordRaw(ip, port, request, out);
}

bool QueryDwordRaw(const QString &ip, int port, ConstBytes request, std::uint32_t &out)
{
    std::array<std::uint8_t, 104> buf;
    const int n = Exchange(ip, port, request, buf, 3000);
    const ConstBytes payload = PayloadAfterRequest(Received(buf, n), static_cast<int>(request.size()));
    if (payload.empty())
        return false;
    // Copied in the machine's byte order, unlike the high-byte-first words above. On a
    // little-endian machine a payload of 01 02 over a zeroed `out` gives 0x0201.
    std::memcpy(&out, payload.data(), std::min<size_t>(payload.size(), sizeof out));
    return true;
}

bool SendDwordCheckEcho(const QString &ip, int port, ConstBytes request, std::uint32_t value)
{
    return SendDwordCheckEchoImpl(ip, port, request, value);
}

bool SendDwordCheckEchoImpl(const QString &ip, int port, ConstBytes request, std::uint32_t value)
{
    std::array<std::uint8_t, 104> buf{};
    std::uint8_t bytes[4];
    // The machine's byte order again, matching QueryDwordRaw and not SendWord.
    std::memcpy(bytes, &value, sizeof bytes);
    const int length = JoinBytes(buf, request, bytes);
    if (length < 0)
        return false;
    // Only the request's bytes must come back; the four value bytes after them are not compared.
    return Exchange(ip, port, ConstBytes(buf).first(static_cast<size_t>(length)), buf, 200, request.size()) >= 0;
}

// ---- Header-and-payload exchanges with the echo rule ----------------------------------------------

bool SendHeaderAndDataEchoReply(const QString &ip, int port, ConstBytes header, ConstBytes data, MutableBytes reply,
                                int timeoutMs, int *replyLength)
{
    std::vector<std::uint8_t> joined(header.size() + data.size());
    // The vector has exactly the joined size, so this cannot fail and the result needs no test.
    JoinBytes(joined, header, data);
    int n = -1;
    // The echo covers the header alone, so the reply may carry something other than the data sent.
    // A reply that fails the check is still copied out with its length.
    const bool echoed = Exchange(ip, port, joined, reply, timeoutMs, header.size(), 0, true, &n) >= 0;
    if (replyLength)
        *replyLength = n;
    return echoed;
}

bool SendHeaderAndDataEcho(const QString &ip, int port, ConstBytes header, ConstBytes data)
{
    // The ten spare bytes let the reply be that much longer than the request; one longer still
    // ends as TooLong. They are cut off again before sending.
    std::vector<std::uint8_t> buf(header.size() + data.size() + 10);
    JoinBytes(buf, header, data);
    return Exchange(ip, port, ConstBytes(buf).first(header.size() + data.size()), buf, 3000, header.size()) >= 0;
}

bool SendHeaderAndDataEchoSel(const QString &ip, ConstBytes header, ConstBytes data)
{
    return SendHeaderAndDataEcho(ip, SelectedPort(), header, data);
}

bool QueryPayloadEcho(const QString &ip, int port, ConstBytes request, MutableBytes out, int timeoutMs,
                      int *payloadLength)
{
    // The room beyond the echo and the wanted payload lets a unit send up to 1000 bytes more than
    // `out` takes without the reply being refused as too long.
    std::vector<std::uint8_t> buf(request.size() + out.size() + 1000, 0);
    int n = -1;
    const bool ok = SendRequestCheckEcho(ip, port, request, buf, timeoutMs, &n);
    // Not negative when `ok` is set, because the whole request was echoed. With a request of 4, an
    // `out` of 8 and a reply of 9 it is 5, and the last three bytes of `out` become zeros.
    if (payloadLength)
        *payloadLength = ok ? std::min(n - static_cast<int>(request.size()), static_cast<int>(out.size())) : -1;
    // After a failure `out` keeps what it held, and the -1 above marks it as not filled.
    if (ok)
        CopyReplyBytes(Received(buf, n), request.size(), out);
    return ok;
}

} // namespace orvik
