#pragma once

// The parameter sub-protocol of the transmux panels (parameter number, count and length travel
// little-endian) and the indexed block write. Buffers of 2048 bytes.

#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

// Sends the header (200 ms); true when the reply is longer than the header and its byte right
// after the header is 0 (0 means on).
bool GetInvertedFlag(const QString &ip, int port, std::span<const std::uint8_t> header);
// Sends the header and one byte: 0 when `on`, else 1 (200 ms). The reply length or -1.
int SetInvertedFlag(const QString &ip, int port, std::span<const std::uint8_t> header, bool on);
// Sends the header (200 ms); the 32-bit little-endian value after the echoed header, the 16-bit
// parameter number and the 16-bit length (zeros where the reply ended; 0 without a reply). `ok`
// (optional) tells whether the reply carried the whole value.
std::uint32_t GetParam32(const QString &ip, int port, std::span<const std::uint8_t> header, bool *ok = nullptr);
// Sends the header and the value little-endian (200 ms). The reply length or -1.
int SetParam32(const QString &ip, int port, std::span<const std::uint8_t> header, std::uint32_t value);
// The block exchanges have two forms: to the address and port given (panels, with their bound
// address and port) and to the port of the node selected in the device tree, which calls the first.
//
// 'G' type command parameter (16-bit LE), 1000 ms. Only a reply of exactly 9 + out.size() bytes
// counts: its bytes from offset 9 fill `out`.
bool GetParamBlock(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::span<std::uint8_t> out);
bool GetParamBlock(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::span<std::uint8_t> out);
// 'G' type command, parameter, count, length (16-bit LE each), then the data (1000 ms). True when
// any reply came; false without sending when the data exceed 2039 bytes.
bool SetParamBlock(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::uint16_t count, std::span<const std::uint8_t> data);
bool SetParamBlock(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint16_t parameter,
                   std::uint16_t count, std::span<const std::uint8_t> data);
// 'G' type command channel, length (16-bit big-endian), 0x00, item + 1, then the data (1000 ms).
// The reply length, or -1 (-1 without sending past 2040 bytes; -1 for a reply that does not echo
// 'G', the type and the command).
int SendIndexedBlock(const QString &ip, int port, std::uint8_t type, std::uint8_t channel, int item,
                     std::uint8_t command, std::span<const std::uint8_t> data);
int SendIndexedBlock(const QString &ip, std::uint8_t type, std::uint8_t channel, int item, std::uint8_t command,
                     std::span<const std::uint8_t> data);

} // namespace orvik
