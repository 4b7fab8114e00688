#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <utility>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvik::test {

// The time-out a test hands to the code under test for a reply the fake is scripted to send: the
// wait ends as soon as the reply is there, so it can be long enough for a crowded machine. A test of
// the time-out itself (silence, a reply too late) uses the shortest time-out the code allows.
inline constexpr int kAnsweredWaitMs = 10000;
// The upper bound of a test's wait on a condition that only time brings about (a worker's pass, a
// request reaching the fake from a thread): the wait ends as soon as the condition holds, so the
// bound costs nothing when the test passes and only has to outlast the most crowded machine.
inline constexpr int kConditionWaitMs = 60000;

// One datagram the fake device sends in answer to a request.
struct FakeDatagram {
    FakeDatagram(QByteArray b, int delay = 0, QString from = {})
        : bytes(std::move(b)), delayMs(delay), fromIp(std::move(from)) {}
    QByteArray bytes;
    int delayMs = 0;          // wait this long before sending
    QString fromIp;           // send from this loopback address (e.g. "127.0.0.2"); empty = the device's own
};

// A fake device: a real UDP socket on a loopback address and an ephemeral port, served by its own
// thread. It records every request datagram and answers from a script. A request that no rule
// matches gets no answer (silence).
//
// While a live fake has a request in its queue or is answering one, a receive of the code under test
// that runs out of time waits on (the transport's answer-on-its-way check): on a crowded machine the
// fake's thread may run long after the request came, and the code would take a scripted answer for
// silence. The pause a FakeDatagram asks for does not count, so a reply scripted to come too late
// still comes too late.
class FakeDevice {
public:
    using Handler = std::function<std::vector<FakeDatagram>(const QByteArray &request)>;

    explicit FakeDevice(const QString &bindIp = QStringLiteral("127.0.0.1"));
    ~FakeDevice();
    FakeDevice(const FakeDevice &) = delete;
    FakeDevice &operator=(const FakeDevice &) = delete;

    QString ip() const { return m_ip; }
    quint16 port() const { return m_port; }

    // Script. Rules are tried newest first; one-shot rules (once = true) are used once and dropped.
    void onPrefix(const QByteArray &prefix, Handler handler, bool once = false);
    void reply(const QByteArray &prefix, const QByteArray &answer);                 // canned reply
    void replyOnce(const QByteArray &prefix, const QByteArray &answer);
    void replyMany(const QByteArray &prefix, const std::vector<QByteArray> &answers); // several datagrams
    void replyLate(const QByteArray &prefix, const QByteArray &answer, int delayMs);
    void replyFrom(const QByteArray &prefix, const QByteArray &answer, const QString &fromIp);
    void silence(const QByteArray &prefix);
    // Echo the whole request back followed by payload.
    void echoWith(const QByteArray &prefix, const QByteArray &payload);
    void clearScript();

    // Sends an unsolicited datagram to the sender of the last request.
    void sendToLastSender(const QByteArray &bytes, const QString &fromIp = QString());

    // Recorded requests, oldest first.
    std::vector<QByteArray> requests() const;
    QByteArray lastRequest() const;
    size_t requestCount() const;
    void clearRequests();
    // Waits until at least n requests were recorded; false after timeoutMs.
    bool waitForRequests(size_t n, int timeoutMs = 5000) const;

    // A request waits in the queue or is being answered (its scripted pauses aside).
    bool answering() const;
    // The same for any live fake: a datagram sent to one of them has not yet been taken in and answered.
    static bool AnyAnswering();

private:
    struct Rule {
        QByteArray prefix;
        Handler handler;
        bool once;
    };

    void run();
    void send(const FakeDatagram &d, const void *peer, unsigned peerLen);

    QString m_ip;
    quint16 m_port = 0;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_answering{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Rule> m_rules;
    std::vector<QByteArray> m_requests;
    std::vector<unsigned char> m_lastPeer;
};

} // namespace orvik::test
