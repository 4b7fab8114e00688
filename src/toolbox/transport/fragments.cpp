/*
 * Splits a block into numbered datagrams and sends them over the caller's socket, building each
 * one in a single reused buffer where the header stays put and only the three marker bytes and the
 * data change.
 */
#include "toolbox/transport/fragments.h"

#include "toolbox/transport/udp_socket.h"

#include <sys/socket.h>

#include <cstring>
#include <vector>

namespace orvik {

int SendFragmentedTo(int fd, const sockaddr_in &peer, std::span<const std::uint8_t> header,
                     std::span<const std::uint8_t> data, int chunkSize)
{
    if (chunkSize <= 0 || header.size() + 3 + static_cast<size_t>(chunkSize) > 65536)
        return -1;
    const size_t chunk = static_cast<size_t>(chunkSize);
    // Rounds up, so 2500 bytes in chunks of 1000 give 3 datagrams, the last with 500 data bytes.
    const size_t count = (data.size() + chunk - 1) / chunk;
    if (count == 0)
        return 0;
    if (count > 255)
        return -1; // the count byte cannot say it
    std::vector<std::uint8_t> datagram(header.size() + 3 + chunk);
    if (!header.empty())
        std::memcpy(datagram.data(), header.data(), header.size());
    int result = -1;
    for (size_t index = 1; index <= count; ++index) {
        const size_t offset = (index - 1) * chunk;
        const size_t n = std::min(chunk, data.size() - offset);
        std::uint8_t *p = datagram.data() + header.size();
        p[0] = 0x01;
        p[1] = static_cast<std::uint8_t>(index);
        p[2] = static_cast<std::uint8_t>(count);
        std::memcpy(p + 3, data.data() + offset, n);
        // Cancelling is checked before each datagram, so this -1 can come after earlier fragments
        // have already gone out.
        if (ThreadExchangeCancelled())
            return -1;
        NoteDatagramSent(std::span<const std::uint8_t>(datagram).first(header.size() + 3 + n));
        result = static_cast<int>(::sendto(fd, datagram.data(), header.size() + 3 + n, 0,
                                           reinterpret_cast<const sockaddr *>(&peer), sizeof peer));
    }
    return result;
}

} // namespace orvik
