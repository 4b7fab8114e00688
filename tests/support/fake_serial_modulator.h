#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvik::test {

// Bytes the fake modulator writes, after a pause.
struct FakeSerialChunk {
    FakeSerialChunk(QByteArray b, int delay = 0) : bytes(std::move(b)), delayMs(delay) {}
    QByteArray bytes;
    int delayMs = 0;
};

// One request frame as the fake received it, with the line settings the port had then.
struct FakeSerialRequest {
    QByteArray bytes;
    std::int64_t atMs = 0; // since the fake was made
    int baud = 0;
    int dataBits = 0;
    bool parity = false;
    bool twoStopBits = false;

    std::uint8_t command() const { return bytes.size() > 4 ? std::uint8_t(bytes[4]) : 0; }
};

// A fake analog modulator on a pseudo-terminal pair. The test opens the slave (slavePath()) as its
// serial port; the fake's own thread serves the master: it reassembles request frames (0x10 0x01 ...
// 0x10 0x03 and a CRC that matches), records each, and answers from a script keyed by the command
// byte. A request no rule matches gets silence. The master stays open; while no slave is open the
// fake simply waits.
class FakeSerialModulator {
public:
    using Handler = std::function<std::vector<FakeSerialChunk>(const FakeSerialRequest &request)>;

    FakeSerialModulator();
    ~FakeSerialModulator();
    FakeSerialModulator(const FakeSerialModulator &) = delete;
    FakeSerialModulator &operator=(const FakeSerialModulator &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Script. Rules are tried newest first; one-shot rules are used once and dropped.
    void onCommand(std::uint8_t command, Handler handler, bool once = false);
    void reply(std::uint8_t command, const QByteArray &answer);
    void replyOnce(std::uint8_t command, const QByteArray &answer);
    void clearScript();

    // A well-formed data reply (framed like a request) and an acknowledgement.
    static QByteArray DataReply(int address, std::uint8_t command, const QByteArray &data);
    static QByteArray Ack();

    std::vector<FakeSerialRequest> requests() const;
    std::vector<std::uint8_t> commands() const;
    size_t requestCount() const;
    void clearRequests();
    bool waitForRequests(size_t n, int timeoutMs = 5000) const;
    // Bytes that formed no frame (two requests interleaved on the line would leave some).
    size_t droppedBytes() const { return m_dropped.load(); }

private:
    struct Rule {
        std::uint8_t command;
        Handler handler;
        bool once;
    };
    void run();
    void takeFrames();
    FakeSerialRequest stamp(const QByteArray &frame) const;

    int m_master = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_dropped{0};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    std::vector<Rule> m_rules;
    std::vector<FakeSerialRequest> m_requests;
    QByteArray m_pending;
    std::int64_t m_startMs = 0;
};

} // namespace orvik::test
