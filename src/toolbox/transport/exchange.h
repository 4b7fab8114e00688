#pragma once

// 'G' request/reply exchanges. Each call opens one UDP socket, sends one datagram, waits for one
// reply from the address it sent to, closes the socket and judges the reply. The caller's thread
// blocks for up to the time-out; nothing is retried and nothing is kept between calls.
//
// A unit answers a 'G' request with a reply that begins with the request's header, and every
// function here takes only such a reply. The header compared is RequestHeader's: 'G', the type byte
// or family letter and the command; 'G' and the command for a command that concerns any device,
// whose reply may carry data from byte 2 on. For the fixed-header family it is the first three
// header bytes given. A reply that begins otherwise is a failure as silence is, noted "not echoed" where silence is noted
// "no reply", and the function returns what it returns for no reply. Requests that do not begin
// with 'G' (the oldest encoders') have no header; any reply of the unit answers them. A failed
// exchange leaves the caller's buffers as they were, except where a function says otherwise.
//
// Byte buffers are spans: a request span is sent whole; a reply span's size is the largest reply
// accepted (a longer datagram counts as no reply). Every function reads a reply only up to the
// received length; bytes that no reply supplied are handed over as zeros.

#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

using ConstBytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

// ---- Core exchanges ------------------------------------------------------------------------------

// Sends the first `sendLength` bytes of `buffer` and receives the reply into the same buffer (up to
// its size). Returns the reply length or -1 (no reply, or one that does not echo the header). On a
// failure the buffer still holds the request.
int SendRequest(const QString &ip, int port, MutableBytes buffer, int sendLength, int timeoutMs);
// A unit that does not take a request may answer with four 0xFF bytes in place of the echo. The
// exchanges count it as a failure (noted "refused by the device"); this form of SendRequest tells it
// apart: kReplyRefused, the buffer as it was.
inline constexpr int kReplyRefused = -3;
int SendRequestOrRefusal(const QString &ip, int port, MutableBytes buffer, int sendLength, int timeoutMs);
// The same with a separate reply buffer.
int SendRequestEx(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs);
// SendRequestEx to a unit without a type byte (the two-output multiplexer takes 'G' and the command
// directly): a reply that begins with 'G' and the command answers it (CommandHeaderEcho).
int SendCommandRequestEx(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs);
// A program record or another write whose echo the unit sends at once and nothing else awaits: true
// when the echo of its header came within kRecordEchoTimeoutMs. A unit that answers later than
// the record's pacing still answers; one that does not answer in that time is noted "no reply".
inline constexpr int kRecordEchoTimeoutMs = 500;
inline constexpr int kRecordReplySize = 8192;
bool SendRecord(const QString &ip, int port, ConstBytes record);
// True only when the reply is at least as long as the request and begins with the whole request.
// Whatever reply came stays in `reply`, echoed or not; `replyLength` (optional) receives its length or -1.
bool SendRequestCheckEcho(const QString &ip, int port, ConstBytes request, MutableBytes reply, int timeoutMs,
                          int *replyLength = nullptr);

// ---- Echo and buffer helpers (no network) ---------------------------------------------------------

// reply.size() >= request.size() and the reply begins with the request.
bool EchoMatches(ConstBytes reply, ConstBytes request);
// The reply bytes after `requestLength` bytes; empty when the reply is not longer than that.
ConstBytes PayloadAfterRequest(ConstBytes reply, int requestLength);
// Copies `first` then `second` into `buffer`; the total length, or -1 when they do not fit.
int JoinBytes(MutableBytes buffer, ConstBytes first, ConstBytes second);

// ---- Fixed-header family: header bytes in a zeroed 32768-byte buffer, 500 ms, the header echo -----

inline constexpr int kFixedHeaderBufferSize = 32768;
inline constexpr int kFixedHeaderTimeoutMs = 500;

// Sends b0 b1. A reply longer than 2 bytes: copies what follows the first 2 bytes (at most
// out.size()) and returns reply length - 2; else returns the reply length (-1, 0, 1 or 2).
int QueryCmd2(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, MutableBytes out);
// Send 3, 4 or 6 header bytes; `out` always receives the reply bytes from offset 3, 4 or 6 (zeros
// where none came). Return the reply length or -1.
int QueryCmd3(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, MutableBytes out);
int QueryCmd4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
              MutableBytes out);
int QueryCmd4Timeout(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     MutableBytes out, int timeoutMs);
int QueryCmd6(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
              std::uint8_t b4, std::uint8_t b5, MutableBytes out);
// Send the header bytes followed by `data`; the reply length or -1 (-1 without sending when the
// data does not fit the buffer).
int SendCmd3(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, ConstBytes data);
int SendCmd4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
             ConstBytes data);
// Sends b0 b1 b2; out := reply byte 3 (0 when no reply supplied it). True when a reply supplied it.
bool QueryCmd3Byte(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t &out);
// Send b0 b1 b2 value, or the 7 bytes; the reply length or -1. The Sel forms send to the port of
// the node selected in the device tree (-1 also when nothing is selected).
int SendCmd3Byte(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t value);
int SendCmd7(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
             std::uint8_t b4, std::uint8_t b5, std::uint8_t b6);
int SendCmd3ByteSel(const QString &ip, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t value);
int SendCmd7Sel(const QString &ip, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                std::uint8_t b5, std::uint8_t b6);

// ---- Request-echo functions ---------------------------------------------------------------------

// 100 ms, 2048-byte reply. When the reply is longer than the request: copies out.size() bytes from
// reply offset `offset` (zeros past the reply's end) and returns reply length - request length;
// else returns 0 and leaves `out` alone. The reply must echo the header only.
int QueryAfterEcho(const QString &ip, int port, ConstBytes request, int offset, MutableBytes out);
// The 2 bytes after the request, big-endian; 0 when nothing followed. `ok` (optional) tells whether
// both bytes came.
std::uint16_t QueryWord(const QString &ip, int port, ConstBytes request, bool *ok = nullptr);
// Sends request + value (big-endian), 2048-byte buffer, 200 ms. The reply length or -1.
int SendWord(const QString &ip, int port, ConstBytes request, std::uint16_t value);
// 131072-byte reply; only a reply that echoes the request and carries at least out.size() further
// bytes counts: copies them and returns out.size(); else 0 with `out` untouched.
int QueryPayload(const QString &ip, int port, ConstBytes request, MutableBytes out, int timeoutMs);
// Header + data in a 2048-byte buffer that also takes the reply. The reply length or -1.
int SendHeaderAndData(const QString &ip, int port, ConstBytes header, ConstBytes data, int timeoutMs);
// Zeroes `out`, then QueryDwordRaw.
bool QueryDword(const QString &ip, int port, ConstBytes request, std::uint32_t &out);
// 104-byte reply, 3000 ms. When bytes follow the request: copies up to 4 of them into the bytes of
// `out` as they lie in memory (raw order) and returns true. The reply must echo the header only.
bool QueryDwordRaw(const QString &ip, int port, ConstBytes request, std::uint32_t &out);
// Sends request + the 4 bytes of `value` as they lie in memory (104-byte buffer, 200 ms); true when
// the reply echoes the request.
bool SendDwordCheckEcho(const QString &ip, int port, ConstBytes request, std::uint32_t value);
bool SendDwordCheckEchoImpl(const QString &ip, int port, ConstBytes request, std::uint32_t value);

// ---- Header-and-payload exchanges with the echo rule ----------------------------------------------

// Sends header + data, 3000 ms; true when the reply begins with the header.
bool SendHeaderAndDataEcho(const QString &ip, int port, ConstBytes header, ConstBytes data);
// The same to the port of the node selected in the device tree.
bool SendHeaderAndDataEchoSel(const QString &ip, ConstBytes header, ConstBytes data);
// The same with the reply received into the caller's buffer and the caller's time-out.
bool SendHeaderAndDataEchoReply(const QString &ip, int port, ConstBytes header, ConstBytes data, MutableBytes reply,
                                int timeoutMs, int *replyLength = nullptr);
// The usual block read: true when the reply echoes the whole request; then `out` receives the
// bytes that follow the echo (zeros where the reply is shorter) and `payloadLength` (optional) the
// number of those bytes the reply actually carried. `out` is untouched on failure.
bool QueryPayloadEcho(const QString &ip, int port, ConstBytes request, MutableBytes out, int timeoutMs,
                      int *payloadLength = nullptr);

} // namespace orvik
