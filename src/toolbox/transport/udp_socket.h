#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <span>

namespace orvik {

// Receive time-out that a socket gets when it is opened.
inline constexpr int kOpenRecvTimeoutMs = 500;

// Parses dotted IPv4 text ("192.168.1.10", surrounding blanks allowed) into an address in network
// order; false for anything else.
bool ParseIpv4(const QString &ipText, in_addr *out);

// Receives one datagram whose sender has the IPv4 address `peer` (network order) into `buffer`.
// Datagrams from any other address are dropped and the wait goes on until `timeoutMs` has passed
// since the call. Returns the byte count, or -1 on time-out, socket error, or a datagram longer
// than the buffer (its bytes are lost).
int ReceiveFromPeer(int fd, in_addr_t peer, std::span<std::uint8_t> buffer, int timeoutMs);
// True when the calling thread's last receive failed because the datagram was longer than its buffer
// (the device answered, with more than the reader takes).
bool LastReceiveWasTooLong();

// A worker thread that must be able to stop while it talks to a device sets a flag here; once the
// flag is true, every receive of that thread ends at once as a time-out and every send of that
// thread is dropped (it returns -1), so a cancelled job sends nothing more. None by default.
void SetThreadExchangeCancel(const std::atomic<bool> *cancel);
// Whether the calling thread's flag is set.
bool ThreadExchangeCancelled();
// Whether the calling thread has a flag (a device job's or a poll's worker).
bool ThreadHasExchangeCancel();

// Test seam. A test's fake device installs a check here that tells whether an answer it is going to
// send is still on its way: a request waits in its queue or is being answered. A receive whose
// time-out runs out while the check says so waits on in short steps, at most kAnswerOnItsWayMaxMs
// longer, so a fake that a crowded machine runs late still counts as answering; a fake that stays
// silent ends the receive at its own time-out. Nothing installs a check outside the tests: every
// receive then ends at its own time-out, and what is sent never changes.
using AnswerOnItsWayCheck = bool (*)();
inline constexpr int kAnswerOnItsWayMaxMs = 10000;
void SetAnswerOnItsWayCheck(AnswerOnItsWayCheck check);

// A test seam: caps the time-out of every receive of the process (every thread) at `ms`; 0 or less
// lifts the cap. The console never sets it: its receives wait as long as their requests say. The
// device-panel conformance walk sets it so that a silent device costs it a short wait per receive
// instead of the full time-out, which changes nothing it checks (a capped wait still ends as a
// time-out, and a reply on time still arrives).
void SetReceiveTimeoutCapForTesting(int ms);

// Keeps the head of a datagram the calling thread sends, which names the next wait of the window's
// thread to a test that observes those waits (receive_wait.h); nothing while none does.
void NoteDatagramSent(std::span<const std::uint8_t> datagram);

// Sets SO_RCVTIMEO on a socket of one's own, as given (no clamp). Returns the option call's result.
int SetSocketRecvTimeout(int fd, int ms);

// The receive time-out of a socket (SO_RCVTIMEO) in milliseconds; 0 when none is set.
int SocketRecvTimeout(int fd);

// A UDP socket bound to one peer for one exchange: opened, used for one send and one receive,
// closed. Replies are accepted only from the peer's IP address.
class CUdpSocket {
public:
    CUdpSocket() = default;
    ~CUdpSocket();
    CUdpSocket(const CUdpSocket &) = delete;
    CUdpSocket &operator=(const CUdpSocket &) = delete;

    // Fills the peer address, creates the socket with a 500 ms receive time-out and the
    // don't-fragment flag off (IP_MTU_DISCOVER = IP_PMTUDISC_DONT). Returns the last option call's result; -1 when the IP text or the
    // port is not valid or no socket could be made (the socket then stays closed).
    int Open(const QString &ipText, int port);
    // Sets the receive time-out; 0 (or less) and anything above 600000 ms become 60000 ms.
    // Returns 0, or -1 when the socket is closed.
    int SetRecvTimeout(int ms);
    // Sends the bytes as one datagram to the peer; the platform's result (-1 when closed).
    int Send(std::span<const std::uint8_t> data);
    // Receives one datagram from the peer (see ReceiveFromPeer); -1 on time-out or error.
    int Recv(std::span<std::uint8_t> buffer);
    // Closes the socket; -1 and nothing else when it is already closed.
    int Close();

    // Sends header + data in numbered chunks to the peer (see SendFragmentedTo).
    int SendFragmented(std::span<const std::uint8_t> header, std::span<const std::uint8_t> data, int chunkSize);

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    const sockaddr_in &Peer() const { return m_peer; }
    int RecvTimeout() const { return m_timeoutMs; }

    // The value a requested time-out is set as.
    static int ClampRecvTimeout(int ms);

private:
    int m_fd = -1;
    sockaddr_in m_peer{};
    int m_timeoutMs = kOpenRecvTimeoutMs;
};

} // namespace orvik
