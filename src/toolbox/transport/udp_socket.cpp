#include "toolbox/transport/udp_socket.h"

#include "toolbox/transport/fragments.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/silent_unit_scope.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace orvik {

bool ParseIpv4(const QString &ipText, in_addr *out)
{
    const QByteArray text = ipText.trimmed().toLatin1();
    in_addr addr{};
    if (text.isEmpty() || ::inet_pton(AF_INET, text.constData(), &addr) != 1)
        return false;
    if (out)
        *out = addr;
    return true;
}

namespace {

thread_local const std::atomic<bool> *t_receiveCancel = nullptr;
thread_local bool t_lastReceiveTooLong = false;
// How often a cancellable receive looks at its flag.
constexpr long kCancelSliceMs = 20;

std::atomic<int> g_receiveTimeoutCap{0};
// The head of the calling thread's last datagram, for naming its waits to a test that observes them.
thread_local std::string t_lastSentHex;
constexpr std::size_t kSentHeadBytes = 6;
std::atomic<AnswerOnItsWayCheck> g_answerOnItsWay{nullptr};
// How long a receive waits on before it asks the check again.
constexpr auto kAnswerOnItsWayStep = std::chrono::milliseconds(5);

} // namespace

void NoteDatagramSent(std::span<const std::uint8_t> datagram)
{
    if (!WindowThreadWaitObserved())
        return;
    static constexpr char kHex[] = "0123456789abcdef";
    t_lastSentHex.clear();
    for (std::size_t i = 0; i < datagram.size() && i < kSentHeadBytes; ++i) {
        if (i > 0)
            t_lastSentHex += ' ';
        t_lastSentHex += kHex[datagram[i] >> 4];
        t_lastSentHex += kHex[datagram[i] & 0x0F];
    }
    if (datagram.size() > kSentHeadBytes)
        t_lastSentHex += " ..";
}

void SetAnswerOnItsWayCheck(AnswerOnItsWayCheck check)
{
    g_answerOnItsWay.store(check);
}

void SetReceiveTimeoutCapForTesting(int ms)
{
    g_receiveTimeoutCap = ms > 0 ? ms : 0;
}

void SetThreadExchangeCancel(const std::atomic<bool> *cancel)
{
    t_receiveCancel = cancel;
}

bool ThreadExchangeCancelled()
{
    return t_receiveCancel && t_receiveCancel->load();
}

bool ThreadHasExchangeCancel()
{
    return t_receiveCancel != nullptr;
}

int ReceiveFromPeer(int fd, in_addr_t peer, std::span<std::uint8_t> buffer, int timeoutMs)
{
    t_lastReceiveTooLong = false;
    if (fd < 0)
        return -1;
    // Every datagram lands here first, so neither a stranger's datagram nor an over-long one
    // touches the caller's buffer (which may still hold the request). No UDP datagram is longer.
    std::array<std::uint8_t, 65536> landing;
    if (timeoutMs > 0 && WindowThreadWaitObserved() && !ThreadExchangeCancelled()) {
        in_addr address{};
        address.s_addr = peer;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, text, sizeof text);
        NoteWindowThreadWait(timeoutMs, std::string("receive from ") + text + " after "
                                            + (t_lastSentHex.empty() ? std::string("nothing sent") : t_lastSentHex));
    }
    if (const int cap = g_receiveTimeoutCap.load(); cap > 0 && timeoutMs > cap)
        timeoutMs = cap;
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    const auto latest = deadline + std::chrono::milliseconds(kAnswerOnItsWayMaxMs);
    bool lastLook = false;
    // On the window's thread the wait runs in short slices with the window's work between them.
    TWaitSlicer slicer;
    for (;;) {
        if (t_receiveCancel && t_receiveCancel->load())
            return -1;
        const auto whole = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        auto left = slicer.slice(whole);
        if (t_receiveCancel && left > kCancelSliceMs)
            left = kCancelSliceMs;
        const bool sliced = left < whole;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 && sliced) {
            slicer.idle();
            continue;
        }
        if (ready == 0 && !lastLook) {
            // Out of time. Under a test whose fake is still answering, wait on; once it is done,
            // look once more, for an answer it sent just before it said so.
            const AnswerOnItsWayCheck check = g_answerOnItsWay.load();
            if (check && Clock::now() < latest) {
                if (check()) {
                    deadline = std::min(Clock::now() + kAnswerOnItsWayStep, latest);
                    slicer.idle();
                } else {
                    lastLook = true;
                    deadline = Clock::now();
                }
                continue;
            }
        }
        if (ready <= 0)
            return -1;
        // A device that answers at once would otherwise keep the window's events from running.
        slicer.busy();
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // MSG_TRUNC reports a datagram's whole length even if it were cut.
        const ssize_t n = ::recvfrom(fd, landing.data(), landing.size(), MSG_TRUNC | MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            return -1;
        }
        if (from.sin_family != AF_INET || from.sin_addr.s_addr != peer)
            continue; // not the device we asked: keep waiting
        if (static_cast<size_t>(n) > buffer.size() || static_cast<size_t>(n) > landing.size()) {
            t_lastReceiveTooLong = true;
            return -1; // longer than the caller accepts: a failure, its bytes are lost
        }
        if (n > 0)
            std::memcpy(buffer.data(), landing.data(), static_cast<size_t>(n));
        return static_cast<int>(n);
    }
}

bool LastReceiveWasTooLong()
{
    return t_lastReceiveTooLong;
}

int SetSocketRecvTimeout(int fd, int ms)
{
    timeval tv{};
    if (ms > 0) {
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

int SocketRecvTimeout(int fd)
{
    timeval tv{};
    socklen_t len = sizeof tv;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &len) != 0)
        return 0;
    return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
}

CUdpSocket::~CUdpSocket()
{
    Close();
}

int CUdpSocket::ClampRecvTimeout(int ms)
{
    return (ms <= 0 || ms > 600000) ? 60000 : ms;
}

int CUdpSocket::Open(const QString &ipText, int port)
{
    Close();
    m_peer = sockaddr_in{};
    m_peer.sin_family = AF_INET;
    if (port < 0 || port > 65535 || !ParseIpv4(ipText, &m_peer.sin_addr))
        return -1;
    m_peer.sin_port = htons(static_cast<std::uint16_t>(port));
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return -1;
    m_timeoutMs = kOpenRecvTimeoutMs;
    // Datagrams must leave without the don't-fragment flag, whatever the path MTU.
    const int pmtu = IP_PMTUDISC_DONT;
    return ::setsockopt(m_fd, IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, sizeof pmtu);
}

int CUdpSocket::SetRecvTimeout(int ms)
{
    // Recv waits with poll() for the time-out kept here, so no socket option is needed.
    m_timeoutMs = ClampRecvTimeout(ms);
    return m_fd < 0 ? -1 : 0;
}

namespace {

QString PeerText(const sockaddr_in &peer)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

int CUdpSocket::Send(std::span<const std::uint8_t> data)
{
    if (m_fd < 0 || ThreadExchangeCancelled())
        return -1;
    if (SilentScopeOpen() && SilentScopeHoldsSend(PeerText(m_peer), ntohs(m_peer.sin_port))) {
        // A unit silent in this selection: nothing is sent, and no receive on this socket waits.
        Close();
        return -1;
    }
    NoteDatagramSent(data);
    return static_cast<int>(::sendto(m_fd, data.data(), data.size(), 0,
                                     reinterpret_cast<const sockaddr *>(&m_peer), sizeof m_peer));
}

int CUdpSocket::Recv(std::span<std::uint8_t> buffer)
{
    const int n = ReceiveFromPeer(m_fd, m_peer.sin_addr.s_addr, buffer, m_timeoutMs);
    if (m_fd >= 0 && SilentScopeOpen() && !ThreadExchangeCancelled())
        SilentScopeNoteReceive(PeerText(m_peer), ntohs(m_peer.sin_port), n >= 0 || LastReceiveWasTooLong());
    return n;
}

int CUdpSocket::Close()
{
    if (m_fd < 0)
        return -1;
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
}

int CUdpSocket::SendFragmented(std::span<const std::uint8_t> header, std::span<const std::uint8_t> data, int chunkSize)
{
    return SendFragmentedTo(m_fd, m_peer, header, data, chunkSize);
}

} // namespace orvik
