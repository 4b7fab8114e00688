#pragma once

// Requests whose reply comes as several datagrams. Each has a form to the address and port given
// (panels, with their bound address and port) and one to the port of the node selected in the
// device tree, which calls the first.

#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

// Sends 'G' type command argument 0x00 and receives a fragmented reply (fragments echo the first 4
// request bytes, 8 header bytes, 1000-byte chunks) with TDeviceLink::ReceiveTransfer, noted once.
// On success copies the assembled block (its 8 header bytes included) into `out` and returns its
// length; 0 on failure or when the block does not fit `out` (then `out` is untouched).
int RequestMultiDatagram3(const QString &ip, int port, std::uint8_t type, std::uint8_t command,
                          std::uint8_t argument, std::span<std::uint8_t> out, int timeoutMs);
int RequestMultiDatagram3(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint8_t argument,
                          std::span<std::uint8_t> out, int timeoutMs);
// The same with the caller's request (at most 100 bytes) to the given port; fragments echo the
// request without its last byte.
int RequestMultiDatagram(const QString &ip, int port, std::span<const std::uint8_t> request,
                         std::span<std::uint8_t> out, int timeoutMs);
// The same as RequestMultiDatagram3 with the request 'G' type command byte3 byte4.
int RequestMultiDatagram4(const QString &ip, int port, std::uint8_t type, std::uint8_t command, std::uint8_t byte4,
                          std::uint8_t byte3, std::span<std::uint8_t> out, int timeoutMs);
int RequestMultiDatagram4(const QString &ip, std::uint8_t type, std::uint8_t command, std::uint8_t byte4,
                          std::uint8_t byte3, std::span<std::uint8_t> out, int timeoutMs);

// The older multi-part reply: writes 'G' b1 b2 b3 b4 into `buffer`, sends it and receives the
// reply into `buffer`. When reply byte 7 is 1, byte 11 counts the parts: the buffer becomes bytes 0
// to 8 of the first part, then the data of each part (from its byte 12) in arrival order. Every part
// but the last carries 1000 data bytes; the reply ends where the last part's data end. Only
// datagrams from the device that begin with 'G' b1 b2 count as parts; others are dropped and the
// wait goes on. Returns the length of the reply: a single datagram's as received, or the assembled
// length (9 + the data of every part). -1 when a receive failed, a part is missing, short of its
// 1000 bytes before the last or no part at all, a part carries more than 1000 data bytes, the count
// is 0, or the parts would not fit `buffer`. Every exchange runs on a TDeviceLink and is noted once.
int ReadMultiPart5(const QString &ip, int port, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                   std::span<std::uint8_t> buffer, int timeoutMs);
int ReadMultiPart5(const QString &ip, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                   std::span<std::uint8_t> buffer, int timeoutMs);

} // namespace orvik
