/*
 * Sends datagrams to one unit over UDP, judges what comes back by a reply rule and notes how the
 * exchange ended. A received datagram goes from the socket to judge(), which gives a verdict or
 * drops it so that the wait goes on; the outcome is then noted for the link's ip and port.
 * ReceivePart leaves the noting to its caller, so that Receive can note a single reply and
 * ReceiveFragmentedList a whole list once. TPendingExchange puts the same judgement on a link's
 * socket without the receive loop: Start, then Take until it gives a reply, or Expire when the
 * caller's time is up.
 */
#include "toolbox/transport/device_link.h"

#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/fragmented_list.h"
#include "toolbox/transport/recv_pkts.h"
#include "toolbox/transport/udp_socket.h"

#include <QtCore/QList>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

// Datagrams of other exchanges a rule that skips them drops before it gives up.
constexpr int kMaxSkipped = 256;

bool beginsWith(LinkConstBytes got, LinkConstBytes head)
{
    // The size test comes first so that std::equal cannot read past a short datagram. An empty
    // head matches everything, even an empty datagram.
    return got.size() >= head.size() && std::equal(head.begin(), head.end(), got.begin());
}

// The rule's verdict on a datagram that came; nothing when the rule drops it.
std::optional<TLinkReply> judge(LinkConstBytes got, const TReplyRule &rule)
{
    const int n = static_cast<int>(got.size());
    if (!beginsWith(got, rule.echo)) {
        static constexpr std::uint8_t kRefusal[] = {0xFF, 0xFF, 0xFF, 0xFF};
        // Asked before skipOthers, so a refusal ends the wait even under a rule that drops other
        // datagrams. It takes all four bytes: a reply of just FF FF FF counts as not echoed, or is
        // dropped.
        if (!rule.echo.empty() && beginsWith(got, kRefusal))
            return TLinkReply{LinkOutcome::Refused, n};
        if (rule.skipOthers)
            return std::nullopt;
        return TLinkReply{LinkOutcome::NotEchoed, n};
    }
    // Reached only when the echo matched, which ShortPart relies on. With minLength 10, a reply of
    // 7 bytes gives Short with length 7. With no echo and minLength 0 an empty datagram is
    // answered with length 0.
    if (n < rule.minLength)
        return TLinkReply{LinkOutcome::Short, n};
    return TLinkReply{LinkOutcome::Answered, n};
}

// A short reply names the block it was for: the request's head and how much of it came. The reply
// began with the rule's echo, so those bytes are the request's whatever buffer they lie in.
QString ShortPart(const TLinkReply &reply, const TReplyRule &rule)
{
    if (reply.outcome != LinkOutcome::Short)
        return {};
    // Neither cast can wrap: judge gives Short only for a received length, which is not negative,
    // that lies below minLength.
    return ShortReplyPart(rule.echo, static_cast<std::size_t>(reply.length), static_cast<std::size_t>(rule.minLength));
}

// The rule's echo bytes kept apart from the buffer a reply lands in: a request sent from that same
// buffer is its own echo until the reply overwrites it.
class TKeptRule
{
public:
    explicit TKeptRule(const TReplyRule &rule) : m_rule(rule)
    {
        // An echo of up to 64 bytes stays inside the object and costs no allocation; a longer one
        // goes to the vector. Either way m_rule.echo ends up pointing at this object's own bytes.
        if (rule.echo.size() <= m_small.size()) {
            std::copy(rule.echo.begin(), rule.echo.end(), m_small.begin());
            m_rule.echo = LinkConstBytes(m_small.data(), rule.echo.size());
        } else {
            m_large.assign(rule.echo.begin(), rule.echo.end());
            m_rule.echo = m_large;
        }
    }
    // Not copyable because m_rule.echo points into this very object: a copied rule would go on
    // reading the original's bytes.
    TKeptRule(const TKeptRule &) = delete;
    TKeptRule &operator=(const TKeptRule &) = delete;
    // The rule, and the echo it points to, may be used only while this object lives.
    const TReplyRule &rule() const { return m_rule; }

private:
    TReplyRule m_rule;
    std::array<std::uint8_t, 64> m_small{};
    std::vector<std::uint8_t> m_large;
};

// Whether the rule asks for more than that a datagram came; the callers pass it on as `checked`.
// skipOthers does not count, since without an echo it has nothing to drop.
bool ruleChecks(const TReplyRule &rule)
{
    return !rule.echo.empty() || rule.minLength > 0;
}

} // namespace

QString LinkOutcomeText(LinkOutcome outcome)
{
    // The failures read as where failures are listed.
    if (outcome == LinkOutcome::Answered)
        return QStringLiteral("answered");
    // Answered must be sorted out before this call, as LinkFailureKind would turn it into NoReply.
    return ExchangeFailureText(LinkFailureKind(outcome));
}

// Decides how many bytes RequestHeader wants echoed. If a command of this kind is left out, three
// bytes are asked for, and a reply that carries data in byte 2 is then judged NotEchoed.
bool IsAnyDeviceCommand(std::uint8_t byte1)
{
    switch (byte1) {
    case 0x04: // NIT packets of an output
    case 0x09: // Remote Save
    case 0x0A: // Remote Load
    case 0x0B: // Factory Setting
    case 0x0F: // status
    case 0x10: // monitor
    case 0x15: // Restart
    case 0x16: // management address: write
    case 0x17: // management address: read
    case 0x95: // alarms
    case 0x96: // output rate
    case 0x97: // version
    case 0xAA: // job progress
    case 0xB0: // configuration block: read
    case 0xB1: // configuration block: write
    case 0xB3: // features
        return true;
    default:
        return false;
    }
}

LinkConstBytes RequestHeader(LinkConstBytes request)
{
    // 0x47 is 'G'. The empty result makes a rule that takes any datagram, whatever it begins with.
    if (request.empty() || request[0] != 0x47)
        return {};
    // For example 47 0F 01 gives two bytes (0F stands in the list above) and 47 41 0F gives three.
    // A request cut to 47 41 gives the two it has. The result is a view into the request, not a
    // copy.
    const std::size_t header = request.size() >= 2 && IsAnyDeviceCommand(request[1]) ? 2 : 3;
    return request.first(std::min(header, request.size()));
}

// The rule points into the request's bytes, so they must stay in place until the receive has taken
// its own copy of the echo.
TReplyRule HeaderEcho(LinkConstBytes request, int minLength)
{
    return TReplyRule{RequestHeader(request), minLength};
}

TReplyRule CommandHeaderEcho(LinkConstBytes request, int minLength)
{
    if (request.empty() || request[0] != 0x47)
        return TReplyRule{{}, minLength};
    // Byte 1 is not looked up here: 47 41 0F gives 47 41, where HeaderEcho would ask for all
    // three.
    return TReplyRule{request.first(std::min<std::size_t>(2, request.size())), minLength};
}

LinkConstBytes LinkBytes(QByteArrayView bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

LinkMutableBytes LinkBytes(QByteArray &bytes)
{
    // The non-const data() detaches a QByteArray that shares its bytes, so writing through the
    // span does not change other copies. Resizing the array afterwards can leave the span
    // dangling.
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), static_cast<std::size_t>(bytes.size())};
}

ExchangeFailureKind LinkFailureKind(LinkOutcome outcome)
{
    switch (outcome) {
    case LinkOutcome::NotSent:
        return ExchangeFailureKind::NotSent;
    case LinkOutcome::NotEchoed:
        return ExchangeFailureKind::NotEchoed;
    case LinkOutcome::Short:
        return ExchangeFailureKind::ShortReply;
    case LinkOutcome::Cut:
        return ExchangeFailureKind::Cut;
    case LinkOutcome::TooLong:
        return ExchangeFailureKind::LongReply;
    case LinkOutcome::Refused:
        return ExchangeFailureKind::Refused;
    case LinkOutcome::Cancelled:
        return ExchangeFailureKind::Cancelled;
    case LinkOutcome::Answered:
    case LinkOutcome::NoReply:
        break;
    }
    return ExchangeFailureKind::NoReply;
}

// An answer uses `checked` and leaves `part` aside; a failure does the reverse.
void NoteLinkOutcome(const QString &ip, int port, LinkOutcome outcome, bool checked, const QString &part)
{
    if (outcome == LinkOutcome::Answered)
        NoteExchangeAnswered(ip, port, checked);
    else if (outcome != LinkOutcome::Cancelled) // the job that was cancelled tells it, once for all its exchanges
        NoteExchangeFailure(ip, port, LinkFailureKind(outcome), part);
}

// ---- TDeviceLink ---------------------------------------------------------------------------------

TDeviceLink::TDeviceLink(const QString &ip, int port)
    : m_ip(ip), m_port(port), m_socket(std::make_unique<CUdpSocket>())
{
    // The result is not looked at here: a socket that did not open shows through IsOpen(), which
    // the sends and receives ask first.
    m_socket->Open(ip, port);
}

// Defined here, where CUdpSocket is a complete type; the header only declares it, and unique_ptr
// could not destroy it there.
TDeviceLink::~TDeviceLink() = default;

bool TDeviceLink::IsOpen() const
{
    return m_socket->IsOpen();
}

void TDeviceLink::SetTimeout(int ms)
{
    m_socket->SetRecvTimeout(ms);
}

int TDeviceLink::Timeout() const
{
    return m_socket->RecvTimeout();
}

bool TDeviceLink::Send(LinkConstBytes datagram)
{
    if (m_socket->IsOpen() && m_socket->Send(datagram) == static_cast<int>(datagram.size()))
        return true;
    // A cancel may be why the send failed, so it is asked for before the failure is put down to
    // the link.
    NoteLinkOutcome(m_ip, m_port, ThreadExchangeCancelled() ? LinkOutcome::Cancelled : LinkOutcome::NotSent);
    return false;
}

bool TDeviceLink::SendFragmented(LinkConstBytes header, LinkConstBytes data, int chunkSize)
{
    // The cancel is asked before the first fragment, so a job already cancelled puts none of them
    // on the wire.
    if (m_socket->IsOpen() && !ThreadExchangeCancelled() && m_socket->SendFragmented(header, data, chunkSize) >= 0)
        return true;
    NoteLinkOutcome(m_ip, m_port, ThreadExchangeCancelled() ? LinkOutcome::Cancelled : LinkOutcome::NotSent);
    return false;
}

int TDeviceLink::receiveOne(LinkMutableBytes buffer)
{
    return m_socket->Recv(buffer);
}

// Call this straight after the failed receive: LastReceiveWasTooLong() takes no socket and speaks
// of the latest receive. A cancel goes first, so that a stopped wait is not told as a silent unit.
LinkOutcome TDeviceLink::failedReceive() const
{
    if (ThreadExchangeCancelled())
        return LinkOutcome::Cancelled;
    return LastReceiveWasTooLong() ? LinkOutcome::TooLong : LinkOutcome::NoReply;
}

TLinkReply TDeviceLink::Receive(LinkMutableBytes buffer, const TReplyRule &rule)
{
    const TLinkReply reply = ReceivePart(buffer, rule);
    // NotSent was noted by the send already; noting it here as well would list one failure twice.
    if (reply.outcome != LinkOutcome::NotSent)
        NoteLinkOutcome(m_ip, m_port, reply.outcome, ruleChecks(rule), ShortPart(reply, rule));
    return reply;
}

TLinkReply TDeviceLink::ReceivePart(LinkMutableBytes buffer, const TReplyRule &asked)
{
    // A link that did not open has told NotSent at its send; there is nothing to wait for.
    if (!m_socket->IsOpen())
        return {LinkOutcome::NotSent, -1};
    const TKeptRule kept(asked);
    const TReplyRule &rule = kept.rule();
    TLinkReply reply{LinkOutcome::NotEchoed, -1};
    for (int skipped = 0;; ++skipped) {
        const int n = receiveOne(buffer);
        if (n < 0) {
            reply = {failedReceive(), -1};
            break;
        }
        const auto verdict = judge(buffer.first(static_cast<std::size_t>(n)), rule);
        if (verdict) {
            reply = *verdict;
            break;
        }
        // Tested after the drop, so 256 foreign datagrams are passed over and the 257th ends the
        // wait as NotEchoed with its own length. Without the limit a steady stream of them would
        // hold the caller forever, as each one starts a new time-out.
        if (skipped >= kMaxSkipped) {
            reply = {LinkOutcome::NotEchoed, n};
            break;
        }
    }
    return reply;
}

TLinkReply TDeviceLink::Exchange(LinkConstBytes request, LinkMutableBytes buffer, const TReplyRule &rule)
{
    // Send has noted its failure, so here it is only handed back.
    if (!Send(request))
        return {ThreadExchangeCancelled() ? LinkOutcome::Cancelled : LinkOutcome::NotSent, -1};
    return Receive(buffer, rule);
}

TLinkList TDeviceLink::ReceiveFragmentedList(int headerLength, QByteArrayView head, const QString &part)
{
    if (!m_socket->IsOpen())
        return {LinkOutcome::NotSent, {}};
    // Datagrams of this list begin with `head`; each is received without a note of its own.
    const TReplyRule rule{LinkBytes(head), 0, !head.isEmpty()};
    auto next = [&](LinkMutableBytes buffer) { return ReceivePart(buffer, rule); };
    // The one place where the list's outcome is noted, so each return after a receive must go
    // through it. It also drops the bytes of a list that was not answered.
    auto done = [&](LinkOutcome outcome, QByteArray bytes = {}) {
        NoteLinkOutcome(m_ip, m_port, outcome, !head.isEmpty(), part);
        return TLinkList{outcome, outcome == LinkOutcome::Answered ? std::move(bytes) : QByteArray()};
    };

    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kFragmentedListRoom));
    const TLinkReply first = next(buffer);
    if (!first)
        return done(first.outcome);
    // The rule has no minimum length, so without a head an empty datagram passes as answered and
    // has to be caught here.
    if (first.length == 0)
        return done(LinkOutcome::Short);
    const QByteArrayView firstBytes(buffer.data(), first.length);
    const bool fragmented = firstBytes.size() > headerLength + 2 && quint8(firstBytes[headerLength - 2]) == 1;
    if (!fragmented)
        return done(LinkOutcome::Answered, firstBytes.toByteArray());
    // The index is in range, as a fragmented reply was found longer than headerLength + 2. A count
    // of 0 or 1 makes no further receive and leaves the verdict to JoinListFragments.
    const int fragments = quint8(firstBytes[headerLength + 2]);
    // Checked before the further fragments are awaited, so a list that cannot fit fails at once
    // and not after several time-outs.
    if (headerLength + qsizetype(kListFragmentBytes) * fragments > kFragmentedListRoom)
        return done(LinkOutcome::TooLong);
    QList<QByteArray> further;
    std::array<std::uint8_t, kListFragmentDatagram> piece{};
    // Starts at 1 because the first datagram brought the first fragment: a count of 4 means three
    // more receives.
    for (int i = 1; i < fragments; ++i) {
        const TLinkReply got = next(piece);
        if (!got) {
            // Part of the list came: what is missing (or did not fit) cuts it.
            return done(got.outcome == LinkOutcome::Cancelled ? LinkOutcome::Cancelled : LinkOutcome::Cut);
        }
        // Copied out at once, since the next receive overwrites `piece`. Fragments are kept in the
        // order they arrived.
        further.append(QByteArray(reinterpret_cast<const char *>(piece.data()), got.length));
    }
    QByteArray joined = JoinListFragments(firstBytes, further, headerLength);
    // An empty result means the parts do not make a whole list, so an answered fragmented list has
    // bytes in it.
    const LinkOutcome outcome = joined.isEmpty() ? LinkOutcome::Cut : LinkOutcome::Answered;
    return done(outcome, std::move(joined));
}

TLinkList TDeviceLink::ReceiveTransfer(LinkConstBytes expected, int cmpLen, int headerLength, int chunkSize,
                                       const QString &part)
{
    if (!m_socket->IsOpen())
        return {LinkOutcome::NotSent, {}};
    TRecvPkts packets;
    packets.Init(*m_socket, chunkSize);
    const unsigned length = packets.Receive(expected, cmpLen, headerLength);
    LinkOutcome outcome = LinkOutcome::Answered;
    // A length of 0 stands for every failure, and the order of the questions tells them apart: a
    // cancel first, then a datagram with other leading bytes, then a transfer that began but
    // stayed incomplete. Only when none of these holds is the last receive asked for TooLong or
    // NoReply.
    if (length == 0) {
        if (ThreadExchangeCancelled())
            outcome = LinkOutcome::Cancelled;
        else
            outcome = packets.Foreign() ? LinkOutcome::NotEchoed : packets.Heard() ? LinkOutcome::Cut : failedReceive();
    }
    NoteLinkOutcome(m_ip, m_port, outcome, true, part);
    if (outcome != LinkOutcome::Answered)
        return {outcome, {}};
    const auto block = packets.Block();
    // The bytes are copied into the result because `packets` ends with this call.
    return {outcome, QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()))};
}

// ---- One-shot forms ------------------------------------------------------------------------------

TLinkReply ExchangeOnce(const QString &ip, int port, LinkConstBytes request, LinkMutableBytes buffer, int timeoutMs,
                        const TReplyRule &rule)
{
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    return link.Exchange(request, buffer, rule);
}

bool SendDatagram(const QString &ip, int port, LinkConstBytes datagram)
{
    TDeviceLink link(ip, port);
    return link.Send(datagram);
}

// ---- TPendingExchange ----------------------------------------------------------------------------

TPendingExchange::TPendingExchange(const QString &ip, int port) : m_link(ip, port) {}

TPendingExchange::~TPendingExchange() = default;

// One object serves one exchange: a failed send closes the socket too, so a second Start would
// find it closed.
bool TPendingExchange::Start(LinkConstBytes request)
{
    m_pending = m_link.Send(request);
    if (!m_pending)
        finish();
    return m_pending;
}

int TPendingExchange::Descriptor() const
{
    return m_pending ? m_link.m_socket->Handle() : -1;
}

void TPendingExchange::finish()
{
    // Cleared before the outcome is noted, so Pending() and Descriptor() already show the exchange
    // as over by then.
    m_pending = false;
    m_link.m_socket->Close();
}

std::optional<TLinkReply> TPendingExchange::Take(LinkMutableBytes buffer, const TReplyRule &asked)
{
    if (!m_pending)
        return std::nullopt;
    const TKeptRule kept(asked);
    const TReplyRule &rule = kept.rule();
    const CUdpSocket &socket = *m_link.m_socket;
    const int n = ReceiveFromPeer(socket.Handle(), socket.Peer().sin_addr.s_addr, buffer, 0);
    std::optional<TLinkReply> reply;
    // The judgement may be empty when skipOthers drops the datagram; the exchange then stays
    // pending and the socket open.
    if (n >= 0)
        reply = judge(buffer.first(static_cast<std::size_t>(n)), rule);
    else if (LastReceiveWasTooLong())
        reply = TLinkReply{LinkOutcome::TooLong, -1};
    if (!reply)
        return std::nullopt; // another sender's datagram, or nothing yet: the wait goes on
    finish();
    NoteLinkOutcome(m_link.Ip(), m_link.Port(), reply->outcome, ruleChecks(rule), ShortPart(*reply, rule));
    return reply;
}

std::optional<TLinkReply> TPendingExchange::Expire()
{
    // A timer may still fire after Take has ended the exchange; this keeps it from being noted a
    // second time as NoReply.
    if (!m_pending)
        return std::nullopt;
    finish();
    NoteLinkOutcome(m_link.Ip(), m_link.Port(), LinkOutcome::NoReply);
    return TLinkReply{LinkOutcome::NoReply, -1};
}

bool SendFragmentsTo(const QString &ip, int port, const QByteArray &header, const QByteArray &data, int maxData,
                     int chunkSize)
{
    // Tested before the link exists, so such data opens no socket and leaves no note; the caller
    // has just the false to go by.
    if (data.isEmpty() || data.size() > maxData)
        return false;
    TDeviceLink link(ip, port);
    return link.SendFragmented(LinkBytes(QByteArrayView(header)), LinkBytes(QByteArrayView(data)), chunkSize);
}

} // namespace orvik
