/*
 * Plays a device on a loopback UDP socket, so the code under test talks to a real peer. The
 * constructor starts a thread that takes each datagram, records it and its sender, picks the
 * newest rule whose prefix fits and sends what that rule's handler returns. The test writes rules
 * and reads records under m_mutex, which the thread holds only while it records and chooses. A
 * global list of live fakes lets the transport ask whether an answer is still coming.
 */
#include "fake_device.h"

#include "toolbox/transport/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace orvik::test {

namespace {

int openBound(const QString &ip, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        throw std::runtime_error("fake device: socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.toLatin1().constData(), &addr.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("fake device: bind failed");
    }
    return fd;
}

// The live fakes, for the transport's answer-on-its-way check.
std::mutex g_liveMutex;
std::vector<const FakeDevice *> g_live;

bool AnyFakeAnswering()
{
    // Held across the polls, so a destructor cannot close a listed fake's socket midway;
    // answering() itself takes no lock.
    std::lock_guard lock(g_liveMutex);
    return std::any_of(g_live.begin(), g_live.end(), [](const FakeDevice *fake) { return fake->answering(); });
}

} // namespace

FakeDevice::FakeDevice(const QString &bindIp) : m_ip(bindIp)
{
    m_fd = openBound(bindIp, 0);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started once m_fd is bound, and in the body rather than the initialiser list: the thread
    // uses m_mutex and m_rules, which are declared after m_thread and so are built later than it.
    m_thread = std::thread([this] { run(); });
    std::lock_guard lock(g_liveMutex);
    g_live.push_back(this);
    // Stays installed after the last fake is gone; the empty list then makes it answer false.
    SetAnswerOnItsWayCheck(&AnyFakeAnswering);
}

FakeDevice::~FakeDevice()
{
    {
        // Off the list first, so that no check polls m_fd once it is closed. The thread uses m_fd
        // too, so it is joined before the close.
        std::lock_guard lock(g_liveMutex);
        std::erase(g_live, this);
    }
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
}

bool FakeDevice::AnyAnswering()
{
    return AnyFakeAnswering();
}

bool FakeDevice::answering() const
{
    // The queue first: a request leaves it only after the thread has marked itself answering.
    pollfd pfd{m_fd, POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 || m_answering.load();
}

void FakeDevice::onPrefix(const QByteArray &prefix, Handler handler, bool once)
{
    std::lock_guard lock(m_mutex);
    // Appended here and searched from the back: with rules G and then GX, request GX takes the
    // second and Ga the first.
    m_rules.push_back({prefix, std::move(handler), once});
}

void FakeDevice::reply(const QByteArray &prefix, const QByteArray &answer)
{
    onPrefix(prefix, [answer](const QByteArray &) { return std::vector<FakeDatagram>{{answer}}; });
}

void FakeDevice::replyOnce(const QByteArray &prefix, const QByteArray &answer)
{
    onPrefix(prefix, [answer](const QByteArray &) { return std::vector<FakeDatagram>{{answer}}; }, true);
}

void FakeDevice::replyMany(const QByteArray &prefix, const std::vector<QByteArray> &answers)
{
    onPrefix(prefix, [answers](const QByteArray &) {
        std::vector<FakeDatagram> out;
        for (const auto &a : answers)
            out.push_back({a});
        return out;
    });
}

void FakeDevice::replyLate(const QByteArray &prefix, const QByteArray &answer, int delayMs)
{
    onPrefix(prefix, [answer, delayMs](const QByteArray &) {
        return std::vector<FakeDatagram>{{answer, delayMs, {}}};
    });
}

void FakeDevice::replyFrom(const QByteArray &prefix, const QByteArray &answer, const QString &fromIp)
{
    onPrefix(prefix, [answer, fromIp](const QByteArray &) {
        return std::vector<FakeDatagram>{{answer, 0, fromIp}};
    });
}

void FakeDevice::silence(const QByteArray &prefix)
{
    // A matching rule with no datagrams still ends the search, so it hides older rules that would
    // have answered.
    onPrefix(prefix, [](const QByteArray &) { return std::vector<FakeDatagram>{}; });
}

void FakeDevice::echoWith(const QByteArray &prefix, const QByteArray &payload)
{
    onPrefix(prefix, [payload](const QByteArray &req) {
        return std::vector<FakeDatagram>{{req + payload}};
    });
}

void FakeDevice::clearScript()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

std::vector<QByteArray> FakeDevice::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray FakeDevice::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? QByteArray() : m_requests.back();
}

size_t FakeDevice::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void FakeDevice::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool FakeDevice::waitForRequests(size_t n, int timeoutMs) const
{
    // A request is counted before its handler runs, so true does not mean that its answer has been
    // sent. After clearRequests() the count starts from 0 again.
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= n; });
}

void FakeDevice::sendToLastSender(const QByteArray &bytes, const QString &fromIp)
{
    std::vector<unsigned char> peer;
    {
        // Copied, so that the send, on the caller's thread, happens outside the lock. Before the
        // first request there is no peer and nothing is sent.
        std::lock_guard lock(m_mutex);
        peer = m_lastPeer;
    }
    if (!peer.empty())
        send({bytes, 0, fromIp}, peer.data(), static_cast<unsigned>(peer.size()));
}

void FakeDevice::send(const FakeDatagram &d, const void *peer, unsigned peerLen)
{
    int fd = m_fd;
    int own = -1;
    // Another source address needs a socket of its own, which also gets a port picked by the
    // system.
    if (!d.fromIp.isEmpty() && d.fromIp != m_ip)
        fd = own = openBound(d.fromIp, 0);
    ::sendto(fd, d.bytes.constData(), static_cast<size_t>(d.bytes.size()), 0,
             static_cast<const sockaddr *>(peer), peerLen);
    if (own >= 0)
        ::close(own);
}

void FakeDevice::run()
{
    std::vector<char> buf(70000);
    while (!m_stop) {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        // Raised while the datagram is still queued. If it were raised after recvfrom, answering()
        // could find the queue empty and the flag down in between.
        m_answering = true;
        sockaddr_in peer{};
        socklen_t peerLen = sizeof peer;
        const ssize_t n = ::recvfrom(m_fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&peer), &peerLen);
        if (n < 0) {
            m_answering = false;
            continue;
        }
        const QByteArray request(buf.data(), static_cast<qsizetype>(n));
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            const auto *p = reinterpret_cast<const unsigned char *>(&peer);
            m_lastPeer.assign(p, p + peerLen);
            for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it) {
                if (request.startsWith(it->prefix)) {
                    handler = it->handler;
                    // The handler is already copied, so the rule can go. A reverse iterator's base
                    // lies one past its element, hence the next: for the last of three rules it
                    // gives index 2.
                    if (it->once)
                        m_rules.erase(std::next(it).base());
                    break;
                }
            }
        }
        m_cv.notify_all();
        if (handler) {
            // Runs without the lock, so a handler may sleep or call the fake's own methods while
            // the test reads the records.
            for (const auto &d : handler(request)) {
                if (d.delayMs > 0) {
                    // A scripted pause: the code under test waits only as long as it would for a device.
                    m_answering = false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(d.delayMs));
                    m_answering = true;
                }
                send(d, &peer, peerLen);
            }
        }
        m_answering = false;
    }
}

} // namespace orvik::test
