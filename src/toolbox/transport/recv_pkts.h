#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

class CUdpSocket;

// Receive state of one fragmented transfer: reassembles the datagrams {header, 0x01, index, count,
// data} of one reply into a block of the h header bytes of the first fragment followed by the
// data of fragments 1 .. count in index order.
class TRecvPkts {
public:
    TRecvPkts() = default;
    TRecvPkts(const TRecvPkts &) = delete;
    TRecvPkts &operator=(const TRecvPkts &) = delete;

    // Binds to the socket, its peer and the chunk size; fragments are taken only from the peer's
    // address, and each waits up to the socket's receive time-out at the time of Receive.
    void Init(const CUdpSocket &socket, int chunkSize);
    // The same from raw parts; each fragment waits up to the handle's SO_RCVTIMEO.
    void Bind(int fd, const sockaddr_in &peer, int chunkSize);

    // Receives one transfer whose fragments begin with the first `cmpLen` bytes of `expected`,
    // with `h` header bytes before the 0x01 byte. It ends when every fragment 1 .. count has
    // arrived (a repeated fragment is stored again but counted once) and returns the length of the
    // assembled block: h + the data up to the end of fragment `count`. Returns 0, keeping no
    // block, on a time-out, a datagram of another transfer, a count of 0 or above 127, an index
    // outside 1 .. count, a fragment whose data does not fit its slot, or one before the last whose
    // data fall short of a whole chunk (the transfer was cut).
    unsigned Receive(std::span<const std::uint8_t> expected, int cmpLen, int h);

    // The assembled block of the last successful Receive (empty otherwise).
    std::span<const std::uint8_t> Block() const { return {m_buffer.data(), m_length}; }
    unsigned Length() const { return static_cast<unsigned>(m_length); }
    // Whether the last Receive got any datagram of the peer at all (a failed one that did was cut,
    // one that did not heard nothing).
    bool Heard() const { return m_heard; }
    // Whether the last Receive ended on a datagram that does not begin with the expected bytes (it
    // answers another request).
    bool Foreign() const { return m_foreign; }
    int ChunkSize() const { return m_chunk; }

private:
    const CUdpSocket *m_socket = nullptr;
    int m_fd = -1;
    sockaddr_in m_peer{};
    int m_chunk = 1000;
    std::vector<std::uint8_t> m_buffer;
    size_t m_length = 0;
    bool m_heard = false;
    bool m_foreign = false;
};

} // namespace orvik
