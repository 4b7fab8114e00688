/*
 * Collects the fragments of one reply into a single block. Init or Bind sets the source and chunk
 * size, then Receive takes datagrams until each index has arrived, checking every one before
 * storing it. The first datagram fixes the header, the count and the block size. The block reaches
 * m_buffer only after the final length check, so a failed call leaves it empty.
 */
#include "toolbox/transport/recv_pkts.h"

#include "toolbox/transport/fragments.h"
#include "toolbox/transport/udp_socket.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace orvik {

void TRecvPkts::Init(const CUdpSocket &socket, int chunkSize)
{
    Bind(socket.Handle(), socket.Peer(), chunkSize);
    // Set after Bind, which clears m_socket; the time-out is then read from the socket object
    // instead of the handle.
    m_socket = &socket;
}

void TRecvPkts::Bind(int fd, const sockaddr_in &peer, int chunkSize)
{
    m_socket = nullptr;
    m_fd = fd;
    m_peer = peer;
    m_chunk = chunkSize;
}

unsigned TRecvPkts::Receive(std::span<const std::uint8_t> expected, int cmpLen, int h)
{
    m_buffer.clear();
    m_length = 0;
    m_heard = false;
    m_foreign = false;
    if (m_chunk <= 0 || h < 0 || cmpLen < 0 || cmpLen > h || static_cast<size_t>(cmpLen) > expected.size())
        return 0;
    const size_t head = static_cast<size_t>(h);
    const size_t chunk = static_cast<size_t>(m_chunk);
    const int timeoutMs = m_socket ? m_socket->RecvTimeout() : SocketRecvTimeout(m_fd);
    const auto prefix = expected.first(static_cast<size_t>(cmpLen));

    std::array<std::uint8_t, kMaxFragmentDatagram> datagram;
    std::vector<std::uint8_t> block;
    // The data length each fragment brought, -1 until it arrived.
    std::vector<std::ptrdiff_t> arrived;
    size_t missing = 0;
    size_t count = 0;
    // A device that keeps repeating fragments must not hold the caller for ever.
    size_t budget = 0;
    do {
        const int n = ReceiveFromPeer(m_fd, m_peer.sin_addr.s_addr, datagram, timeoutMs);
        if (n < 0)
            return 0;
        m_heard = true;
        const auto got = std::span<const std::uint8_t>(datagram).first(static_cast<size_t>(n));
        if (got.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), got.begin())) {
            m_foreign = true;
            return 0;
        }
        if (got.size() < head + 3)
            return 0;
        // Signed, so bytes from 0x80 up turn negative and fail the range check below.
        const auto index = static_cast<std::int8_t>(got[head + 1]);
        if (count == 0) {
            const auto announced = static_cast<std::int8_t>(got[head + 2]);
            if (announced <= 0)
                return 0;
            count = static_cast<size_t>(announced);
            block.assign(head + count * chunk, 0);
            std::memcpy(block.data(), got.data(), head);
            arrived.assign(count, -1);
            missing = count;
            // Allows 4 x count datagrams in all, the first included: 12 for a count of 3.
            budget = 4 * count;
        }
        const size_t dataLength = got.size() - head - 3;
        if (index < 1 || static_cast<size_t>(index) > count || dataLength > chunk)
            return 0;
        // With h = 5 and chunks of 1000, index 2 lands at 1005. If the last of 3 fragments brings
        // 200 bytes, the block ends at 2205.
        const size_t slot = head + (static_cast<size_t>(index) - 1) * chunk;
        if (dataLength)
            std::memcpy(block.data() + slot, got.data() + head + 3, dataLength);
        // A length of 0 counts as arrived, which is why -1 marks a missing fragment. A repeat
        // replaces the length but leaves missing alone.
        std::ptrdiff_t &brought = arrived[static_cast<size_t>(index) - 1];
        if (brought < 0)
            --missing;
        brought = static_cast<std::ptrdiff_t>(dataLength);
    } while (missing > 0 && --budget > 0);
    if (missing > 0)
        return 0;
    // Every fragment but the last fills its chunk, else the data behind it would not lie where the
    // block puts it: a cut transfer. The block ends where the last fragment's data end.
    for (size_t i = 0; i + 1 < count; ++i)
        if (static_cast<size_t>(arrived[i]) != chunk)
            return 0;
    const size_t end = head + (count - 1) * chunk + static_cast<size_t>(arrived[count - 1]);
    block.resize(end);
    m_buffer = std::move(block);
    m_length = end;
    return static_cast<unsigned>(end);
}

} // namespace orvik
