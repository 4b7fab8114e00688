#pragma once

// The one way a page, an editor or the shell talks to a unit outside the plain exchange helpers.
// A TDeviceLink holds one UDP socket to one unit for as long as an exchange needs it: a single
// request and its reply, a chunked transfer, a list that comes in fragments, records sent one by one
// with pauses between them. Every receive ends in exactly one outcome, and the link notes it where
// every exchange of the console is noted (a failure for the operator's press, an answer for the
// thread's observer), so no caller has to remember to.
//
// What goes on the wire is what the caller sends: the link adds, splits and repeats nothing.

#include "toolbox/transport/exchange_report.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace orvik {

class CUdpSocket;

using LinkConstBytes = std::span<const std::uint8_t>;
using LinkMutableBytes = std::span<std::uint8_t>;

// How one receive (or one list, one transfer) ended.
enum class LinkOutcome : std::uint8_t {
    Answered,  // a reply came and passed the rule
    NotSent,   // the request could not leave (bad address, port 0, no socket): nothing was awaited
    NoReply,   // nothing came within the time-out
    NotEchoed, // a reply came that does not begin with what the rule asks for
    Short,     // a reply came, shorter than the rule asks for
    Cancelled, // the thread's job was cancelled: the wait (or the send) stopped at once
    TooLong,   // refused: the reply was longer than the reader takes (its bytes are lost)
    Cut,       // refused: a reply in parts lacks one of them, or one does not fit
    Refused,   // the unit answered with its refusal (four 0xFF bytes in place of the echo)
};

// "answered", "not sent", "no reply", "not echoed", "short reply", "cancelled", "reply longer than
// expected", "reply cut", "refused by the device".
QString LinkOutcomeText(LinkOutcome outcome);

// What a reply must be to count as answered. The default takes any datagram of the unit.
struct TReplyRule
{
    // The reply must begin with these bytes (usually the request's header); else NotEchoed, or
    // Refused when the reply begins with four 0xFF bytes (how a unit says it does not take it).
    // It may lie in the buffer the reply is received into (a request sent from it): it is read
    // before the reply lands.
    LinkConstBytes echo = {};
    // The reply must carry at least this many bytes (echo included); else Short.
    int minLength = 0;
    // A datagram that does not begin with `echo` belongs to another exchange: it is dropped and the
    // wait goes on (each such datagram restarts the time-out; at most 256 are dropped).
    bool skipOthers = false;
};

// One receive's result. `length` is the received byte count whenever a datagram came (Answered,
// NotEchoed, Short), else -1.
struct TLinkReply
{
    LinkOutcome outcome = LinkOutcome::NoReply;
    int length = -1;

    bool answered() const { return outcome == LinkOutcome::Answered; }
    explicit operator bool() const { return answered(); }
};

// A reply assembled from several datagrams (a fragmented list, a numbered transfer); `bytes` is
// empty unless answered.
struct TLinkList
{
    LinkOutcome outcome = LinkOutcome::NoReply;
    QByteArray bytes;

    bool answered() const { return outcome == LinkOutcome::Answered; }
    explicit operator bool() const { return answered(); }
};

// What a unit's reply to a 'G' request echoes. A unit with a type byte or family letter in byte 1
// echoes 'G', that byte and the command (the whole of a shorter request). A command that concerns
// any device stands in byte 1 itself (status, alarms, version, features, configuration blocks,
// Remote Load and Save, Factory Setting, Restart, addresses, NIT, monitor, job progress): its reply
// echoes 'G' and the command and may carry data from byte 2 on. Empty for a request that does not
// begin with 'G' (the oldest encoders' raw requests): any reply of the unit answers it.
LinkConstBytes RequestHeader(LinkConstBytes request);
// True for the commands that concern any device, sent in byte 1 in place of a type byte.
bool IsAnyDeviceCommand(std::uint8_t byte1);
// A rule that wants the echo of RequestHeader and at least `minLength` bytes.
TReplyRule HeaderEcho(LinkConstBytes request, int minLength = 0);
// The rule of a unit without a type byte (the two-output multiplexer takes 'G' and the command
// directly): its reply echoes 'G' and the command and may carry data from byte 2 on.
TReplyRule CommandHeaderEcho(LinkConstBytes request, int minLength = 0);

// The bytes of a QByteArray as the link takes them.
LinkConstBytes LinkBytes(QByteArrayView bytes);
LinkMutableBytes LinkBytes(QByteArray &bytes);

inline TReplyRule HeaderEcho(const QByteArray &request, int minLength = 0)
{
    return HeaderEcho(LinkBytes(QByteArrayView(request)), minLength);
}
// The first three bytes of a list request, which every datagram of its reply begins with.
inline QByteArrayView ListHead(const QByteArray &request)
{
    return QByteArrayView(request).first(std::min<qsizetype>(3, request.size()));
}

class TDeviceLink
{
public:
    // Opens a socket to ip:port with the receive time-out of a fresh socket (500 ms). A link that
    // cannot open sends nothing: its first Send tells NotSent.
    TDeviceLink(const QString &ip, int port);
    ~TDeviceLink();
    TDeviceLink(const TDeviceLink &) = delete;
    TDeviceLink &operator=(const TDeviceLink &) = delete;

    bool IsOpen() const;
    const QString &Ip() const { return m_ip; }
    int Port() const { return m_port; }

    // The time-out of every following receive, of each datagram of a list or a transfer; 0 (or
    // less) and anything above 600000 ms become 60000 ms, as on every socket of the console.
    void SetTimeout(int ms);
    int Timeout() const;

    // Sends one datagram. False when it could not leave (NotSent noted) or the thread's job was
    // cancelled (nothing noted: the job tells its cancel).
    bool Send(LinkConstBytes datagram);
    bool Send(const QByteArray &datagram) { return Send(LinkBytes(QByteArrayView(datagram))); }
    // Sends header + data as numbered fragments {header, 0x01, index, count, chunk}, back to back.
    bool SendFragmented(LinkConstBytes header, LinkConstBytes data, int chunkSize);

    // Receives one datagram of the unit into `buffer` (its size is the longest reply taken) and
    // judges it by the rule. The outcome is noted once.
    TLinkReply Receive(LinkMutableBytes buffer, const TReplyRule &rule = {});
    // One datagram of a reply that comes in parts the caller assembles itself: received and judged as
    // Receive does, but not noted; the caller notes the whole reply once (NoteLinkOutcome), Cut
    // when a part after the first is missing.
    TLinkReply ReceivePart(LinkMutableBytes buffer, const TReplyRule &rule = {});
    // Send, then Receive; NotSent (noted once) without a receive when the request could not leave.
    TLinkReply Exchange(LinkConstBytes request, LinkMutableBytes buffer, const TReplyRule &rule = {});

    // A program list that may come in fragments (see fragmented_list.h): the single datagram, or the
    // header and the list bytes of the N fragments, ending where the last one's end. NoReply when the
    // first datagram does not come, Cut when a further one does not (or is too long for its fragment),
    // when one before the last is short of its 1000 bytes or none is announced, TooLong when the
    // fragments announced would not fit the list's room. With a `head`, datagrams that
    // do not begin with it are dropped. Noted once for the whole list, naming `part` (the list).
    TLinkList ReceiveFragmentedList(int headerLength, QByteArrayView head = {}, const QString &part = {});

    // A numbered transfer (see recv_pkts.h): fragments beginning with the first `cmpLen` bytes of
    // `expected`, `headerLength` bytes before the 0x01 byte, `chunkSize` data bytes each. The block
    // is the first fragment's header followed by the data in index order, ending where the last
    // fragment's data end. NoReply when nothing came, NotEchoed for a datagram that does not begin
    // with those bytes, Cut for a missing or misfit fragment or one before the last short of its
    // chunk. Noted once for the whole transfer, naming `part` (the block the transfer carries).
    TLinkList ReceiveTransfer(LinkConstBytes expected, int cmpLen, int headerLength, int chunkSize,
                              const QString &part = {});

private:
    friend class TPendingExchange;
    int receiveOne(LinkMutableBytes buffer);
    LinkOutcome failedReceive() const;

    QString m_ip;
    int m_port = 0;
    std::unique_ptr<CUdpSocket> m_socket;
};

// Notes an outcome for ip:port as the link does (a failure to the thread's collector, an answer to
// the thread's observer; a cancel is not noted). `checked` tells the observer whether the reply
// passed a check beyond having come.
// What a failed outcome is called where failures are listed (NoReply for Answered, which is none).
ExchangeFailureKind LinkFailureKind(LinkOutcome outcome);
// A short reply's failure names its block (`part`, as ShortReplyPart gives it) when the caller knows it.
void NoteLinkOutcome(const QString &ip, int port, LinkOutcome outcome, bool checked = true, const QString &part = {});

// One request and its reply on a link of its own, with the time-out given.
TLinkReply ExchangeOnce(const QString &ip, int port, LinkConstBytes request, LinkMutableBytes buffer, int timeoutMs,
                        const TReplyRule &rule = {});
// Sends header + data to ip:port as numbered fragments {header, 0x01, index, count, chunk}, back to
// back, reading no reply. False when the data is empty or longer than maxData (nothing is sent), or
// when a fragment could not leave (noted).
bool SendFragmentsTo(const QString &ip, int port, const QByteArray &header, const QByteArray &data, int maxData,
                     int chunkSize);
// One datagram that asks for no reply. False (noted NotSent) when it could not leave.
bool SendDatagram(const QString &ip, int port, LinkConstBytes datagram);
inline bool SendDatagram(const QString &ip, int port, const QByteArray &datagram)
{
    return SendDatagram(ip, port, LinkBytes(QByteArrayView(datagram)));
}

// A request whose reply is awaited without blocking the thread: the window's event loop watches
// Descriptor() for reading (a QSocketNotifier) and runs its own timer. Each of Take and Expire ends
// the exchange with one noted outcome; after that the descriptor is closed.
class TPendingExchange
{
public:
    TPendingExchange(const QString &ip, int port);
    ~TPendingExchange();
    TPendingExchange(const TPendingExchange &) = delete;
    TPendingExchange &operator=(const TPendingExchange &) = delete;

    // Sends the request. False (NotSent noted) when it could not leave; then nothing is pending.
    bool Start(LinkConstBytes request);
    // The socket to watch for reading; -1 when nothing is pending.
    int Descriptor() const;
    bool Pending() const { return m_pending; }

    // Takes what is waiting without blocking. Nothing (the exchange goes on) while only other
    // senders' datagrams came; else the reply judged by the rule, noted once.
    std::optional<TLinkReply> Take(LinkMutableBytes buffer, const TReplyRule &rule = {});
    // The caller's time ran out: NoReply, noted once. Nothing when the exchange had already ended.
    std::optional<TLinkReply> Expire();

private:
    void finish();

    TDeviceLink m_link;
    bool m_pending = false;
};

} // namespace orvik
