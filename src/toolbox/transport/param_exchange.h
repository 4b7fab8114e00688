#pragma once

// Get and set of one byte, one 32-bit word or one fixed record of a device. Each makes one
// exchange with the port given (500 ms unless stated), without an echo check. Values move as raw
// bytes in the order they travel; callers swap (byte_order.h) where the device speaks big-endian.
// The getters that hand zeros for bytes no reply supplied also return whether a usable reply came,
// so a caller never shows or writes back zeros that no device sent.

#include <QtCore/QString>

#include <array>
#include <cstdint>

namespace orvik {

// The device's refusal of a parameter request (a reply beginning FF FF FF FF).
inline constexpr int kParamRefused = -3;

// b0 b1 b2; out := reply byte 3 (0 when none came). True when the reply supplied it.
bool GetByteParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t &out);
// b0 b1 b2 value; the reply length or -1.
int SetByteParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t value);
// b0 .. b4 with the caller's time-out: -3 on a refusal (out untouched); else out := reply byte 5
// (0 when none came) and the reply length or -1.
int GetByteParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4, std::uint8_t &out, int timeoutMs);
// b0 .. b4 value (500 ms); the reply length or -1.
int SetByteParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4, std::uint8_t value);
// b0 .. b3 with the caller's time-out; out := reply byte 4 (0 when none came); the reply length or
// -1 (a usable reply is at least 5 bytes long).
int GetByteParam4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t &out, int timeoutMs);

// b0 b1 b2; out := the 4 reply bytes from offset 3 in raw order (zeros when none came). True when
// the reply supplied all four.
bool GetDwordParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint32_t &out);
// b0 b1 b2 + the 4 bytes of `value` as they lie in memory; the reply length or -1.
int SetDwordParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint32_t value);
// b0 .. b3; out := the 4 reply bytes from offset 4 (raw; zeros where none came); the reply length
// or -1 (a usable reply is at least 8 bytes long).
int GetDwordParam4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint32_t &out);
int GetDwordParam4Timeout(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                          std::uint8_t b3, std::uint32_t &out, int timeoutMs);
// b0 .. b4: -3 on a refusal (out untouched); else out := the 4 reply bytes from offset 5 and the
// reply length or -1.
int GetDwordParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint8_t b4, std::uint32_t &out, int timeoutMs);
int SetDwordParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint8_t b4, std::uint32_t value);
// b0 .. b3 + the 4 bytes of `value` as they lie in memory (500 ms); the reply length or -1.
int SetDwordParam4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint32_t value);

// A 20-byte record after a 5-byte header. Get: -3 on a refusal (out untouched); else out := the
// 20 reply bytes from offset 5 (zeros where none came) and the reply length or -1 (a whole record
// needs a reply of at least 25 bytes). Set: header + record (500 ms); the reply length or -1.
using TBlock20 = std::array<std::uint8_t, 20>;
int GetBlock20Param5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     std::uint8_t b4, TBlock20 &out, int timeoutMs);
int SetBlock20Param5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     std::uint8_t b4, const TBlock20 &block);

// The 20-byte service-IP record: an IPv4 address in network order, then 16 bytes of the panels.
using TServiceIpBlock = std::array<std::uint8_t, 20>;
// b0 b1 b2 (the panels send 'G', type, 0x62); out := 20 reply bytes from offset 3 (zeros where
// none came). True when the reply supplied all 20.
bool GetServiceIpBlock(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                       TServiceIpBlock &out);
// b0 b1 b2 + the record (the panels send 'G', type, 0x63); the reply length or -1.
int SetServiceIpBlock(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                      const TServiceIpBlock &block);

} // namespace orvik
