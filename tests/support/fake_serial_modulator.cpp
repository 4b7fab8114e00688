/*
 * Plays a serial device at the master end of a pseudo-terminal, whose slave path serves as the
 * port to open. A thread gathers the bytes it reads in m_pending, and takeFrames() cuts out the
 * frames whose checksum fits. Each frame is recorded with its time and line settings, then
 * answered by the newest rule for its command. The rules and records are shared with the test's
 * thread under m_mutex.
 */
#include "support/fake_serial_modulator.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace orvik::test {

namespace {

std::int64_t fakeSerialNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A speed_t is a code that need not equal the rate, hence the table; a speed not listed gives 0.
int fakeSerialBaud(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// CRC-16/ARC, written here on its own so the fake checks the console's packets independently.
std::uint16_t fakeSerialCrc(QByteArrayView bytes)
{
    // Works from the low bit up and starts at 0, so no bytes give 0. The single byte 0x80 is
    // shifted down to 1 in seven steps, and the eighth gives 0xA001.
    std::uint16_t crc = 0;
    for (char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

} // namespace

FakeSerialModulator::FakeSerialModulator()
{
    m_startMs = fakeSerialNowMs();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    // Without a pseudo-terminal the object stays idle: m_master is negative and no thread runs, so
    // the destructor skips both the join and the close.
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_thread = std::thread([this] { run(); });
}

FakeSerialModulator::~FakeSerialModulator()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
}

void FakeSerialModulator::onCommand(std::uint8_t command, Handler handler, bool once)
{
    std::lock_guard lock(m_mutex);
    m_rules.push_back(Rule{command, std::move(handler), once});
}

void FakeSerialModulator::reply(std::uint8_t command, const QByteArray &answer)
{
    onCommand(command, [answer](const FakeSerialRequest &) { return std::vector<FakeSerialChunk>{{answer}}; });
}

void FakeSerialModulator::replyOnce(std::uint8_t command, const QByteArray &answer)
{
    onCommand(command, [answer](const FakeSerialRequest &) { return std::vector<FakeSerialChunk>{{answer}}; }, true);
}

void FakeSerialModulator::clearScript()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
}

// The checksum covers address, command and data but not the 0x10 pairs around them. It goes low
// byte first, as the address does: 0x0102 is sent as 02 01. A 0x10 within the data is not doubled.
QByteArray FakeSerialModulator::DataReply(int address, std::uint8_t command, const QByteArray &data)
{
    QByteArray body;
    body.append(char(address & 0xFF)).append(char((address >> 8) & 0xFF)).append(char(command)).append(data);
    const std::uint16_t crc = fakeSerialCrc(body);
    return QByteArray("\x10\x01", 2) + body + QByteArray("\x10\x03", 2) + char(crc & 0xFF) + char(crc >> 8);
}

QByteArray FakeSerialModulator::Ack()
{
    return QByteArray("\x10\x06", 2);
}

std::vector<FakeSerialRequest> FakeSerialModulator::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::uint8_t> FakeSerialModulator::commands() const
{
    std::vector<std::uint8_t> found;
    for (const FakeSerialRequest &request : requests())
        found.push_back(request.command());
    return found;
}

size_t FakeSerialModulator::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void FakeSerialModulator::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

bool FakeSerialModulator::waitForRequests(size_t n, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= n; });
}

FakeSerialRequest FakeSerialModulator::stamp(const QByteArray &frame) const
{
    FakeSerialRequest request;
    request.bytes = frame;
    // The time at which the whole frame had been cut out, not that of its first byte.
    request.atMs = fakeSerialNowMs() - m_startMs;
    // The master reports the slave's line settings.
    termios settings{};
    if (tcgetattr(m_master, &settings) == 0) {
        request.baud = fakeSerialBaud(cfgetispeed(&settings));
        switch (settings.c_cflag & CSIZE) {
        case CS5: request.dataBits = 5; break;
        case CS6: request.dataBits = 6; break;
        case CS7: request.dataBits = 7; break;
        default: request.dataBits = 8; break;
        }
        request.parity = (settings.c_cflag & PARENB) != 0;
        request.twoStopBits = (settings.c_cflag & CSTOPB) != 0;
    }
    return request;
}

void FakeSerialModulator::takeFrames()
{
    // One read may bring several frames or only part of one, so this goes on until no whole frame
    // is left.
    for (;;) {
        // Resynchronise on the frame head.
        int head = m_pending.indexOf(QByteArray("\x10\x01", 2));
        if (head < 0) {
            // A final 0x10 may be the first half of a head split between two reads. Of the bytes
            // 41 42 10, two count as dropped and the 10 stays.
            const bool keepLast = m_pending.endsWith('\x10');
            m_dropped += size_t(m_pending.size() - (keepLast ? 1 : 0));
            m_pending = keepLast ? QByteArray("\x10", 1) : QByteArray();
            return;
        }
        if (head > 0) {
            m_dropped += size_t(head);
            m_pending.remove(0, head);
        }
        // The frame ends at the first 0x10 0x03 pair followed by the CRC of what lies between.
        int end = -1;
        // Head, address and command fill indexes 0 to 4, so in a frame without data the end pair
        // stands at 5. With the two checksum bytes after it, that shortest frame has 9 bytes.
        for (int i = 5; i + 3 < m_pending.size(); ++i) {
            if (m_pending[i] != '\x10' || m_pending[i + 1] != '\x03')
                continue;
            const std::uint16_t crc = std::uint16_t(quint8(m_pending[i + 2]) | (quint8(m_pending[i + 3]) << 8));
            // Checks the bytes from index 2 up to the pair. A 0x10 0x03 that belongs to the data
            // is passed over when the checksum does not match.
            if (fakeSerialCrc(QByteArrayView(m_pending).sliced(2, i - 2)) == crc) {
                end = i + 3;
                break;
            }
        }
        if (end < 0)
            return; // wait for more
        const QByteArray frame = m_pending.first(end + 1);
        m_pending.remove(0, end + 1);
        const FakeSerialRequest request = stamp(frame);
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the handler runs, so waitForRequests() can return before the answer
            // is written. Frames that no rule matches are recorded too.
            m_requests.push_back(request);
            for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule) {
                if (rule->command != request.command())
                    continue;
                handler = rule->handler;
                if (rule->once)
                    m_rules.erase(std::next(rule).base());
                break;
            }
        }
        m_cv.notify_all();
        if (!handler)
            continue;
        // A pause holds up this thread, so later frames wait until the answer is complete. A chunk
        // without bytes is a pause alone.
        for (const FakeSerialChunk &chunk : handler(request)) {
            if (chunk.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(chunk.delayMs));
            if (!chunk.bytes.isEmpty())
                (void)::write(m_master, chunk.bytes.constData(), size_t(chunk.bytes.size()));
        }
    }
}

void FakeSerialModulator::run()
{
    char buffer[512];
    while (!m_stop) {
        pollfd fd{m_master, POLLIN, 0};
        // The time limit lets a quiet line notice m_stop within about 20 ms, which the
        // destructor's join relies on.
        const int ready = ::poll(&fd, 1, 20);
        if (ready <= 0)
            continue;
        if (fd.revents & POLLHUP && !(fd.revents & POLLIN)) {
            // No slave is open: the port is closed, not broken. Whatever half frame was left is
            // dropped with it.
            m_pending.clear();
            // While the slave is closed poll returns at once, so without this sleep the loop would
            // spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0) {
            // EIO: the slave was closed between poll and read.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        m_pending.append(buffer, int(got));
        takeFrames();
    }
}

} // namespace orvik::test
