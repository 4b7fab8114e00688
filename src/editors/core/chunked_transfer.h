#pragma once

// The numbered-chunk block transfer: one UDP socket for the whole exchange, a first request the
// caller chooses, then chunk by chunk. The configuration backup and restore use it ('G' 0xB0 and
// 'G' 0xB1), and so do devices that move long lists and tables the same way.
//
// Read: the caller's request; the device answers {any byte, transfer id (4), total u32 BE}; then
// for index 0, 1, 2, ... the console asks {index u16 BE, transfer id} and the device answers
// {any byte, transfer id, data...} or an end mark (first byte 2).
//
// Write: {header, chunk size u16 BE (600), length u32 BE}; the device answers {index u16 BE,
// session id (4)} with the chunk it wants; each chunk goes as {0x01, session id, bytes}; the
// device answers with the same chunk again or the next one; {0x02, session id} ends it.

#include "editors/core/backup_data.h"

#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

inline constexpr int kChunkSize = 600;
// Largest body either direction moves; a larger announced or given size is refused.
inline constexpr std::uint32_t kMaxChunkedBody = 16u * 1024u * 1024u;
// The per-datagram wait of a read transfer when the caller names none.
inline constexpr int kChunkedReadTimeoutMs = 2000;

// Runs a read transfer. Returns the announced total when the device ended the transfer after every
// announced byte arrived, else 0; `complete` (optional) tells a complete empty body from a failure.
// Only a complete transfer fills `data` (surplus bytes of a reply are dropped); any other leaves it
// untouched.
int ReadChunkedReply(const QString &ip, int port, std::span<const std::uint8_t> request, TData &data,
                     int timeoutMs = kChunkedReadTimeoutMs, bool *complete = nullptr);

// Runs a write transfer with `header` before the chunk size and length of the start datagram.
// True when every chunk went out. A reply with another session id, or an index that is neither the
// last one nor the next, or that lies beyond the data, ends the transfer as failed. The end datagram
// is sent in every case. A body above the limit is refused without sending.
bool SendChunkedData(const QString &ip, int port, std::span<const std::uint8_t> header,
                     std::span<const std::uint8_t> data, int timeoutMs);

} // namespace orvik
