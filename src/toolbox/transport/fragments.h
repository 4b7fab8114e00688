#pragma once

// Fragmented transfer: blocks larger than one datagram travel as numbered datagrams
// {header, 0x01, index (1-based), count, data chunk}.

#include <netinet/in.h>

#include <cstdint>
#include <span>

namespace orvik {

// Every caller moves 1000 data bytes per fragment.
inline constexpr int kFragmentChunk = 1000;
// Largest fragment datagram the receiver takes.
inline constexpr int kMaxFragmentDatagram = 3300;

// Sends `data` as ceil(size / chunk) datagrams header + 0x01 + index + count + chunk, back to back.
// Returns the last send's result; 0 when the data is empty (nothing sent); -1 without sending when
// the fragments would not fit the count byte (more than 255), the chunk size is not positive, or
// one datagram would exceed 65536 bytes.
int SendFragmentedTo(int fd, const sockaddr_in &peer, std::span<const std::uint8_t> header,
                     std::span<const std::uint8_t> data, int chunkSize);

} // namespace orvik
