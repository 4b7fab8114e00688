#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The DS3 network adapter (tree type 5): requests 'G' 'A' command. Its status reply carries the two
// modes, the two lock flags and the two stream counts; the modes are set with one request.

namespace orvik::pages {

inline constexpr int kDs3StatusSize = 11;
inline constexpr int kDs3StatusTimeoutMs = 300;
inline constexpr int kDs3SetTimeoutMs = 500;
inline constexpr int kDs3PollIntervalMs = 2000;
inline constexpr int kDs3ModeCount = 10;

struct Ds3Status
{
    std::uint8_t ds3ToAsiMode = 0;
    std::uint8_t asiToDs3Mode = 0;
    bool ds3ToAsiLocked = false;
    bool asiToDs3Locked = false;
    std::uint16_t ds3ToAsiCount = 0; // unsigned little-endian
    std::uint16_t asiToDs3Count = 0;

    bool operator==(const Ds3Status &) const = default;
};

// The status in an 11-byte reply (the first 3 bytes echo the request; not checked).
Ds3Status DecodeDs3Status(const std::uint8_t *reply);

// The stream rate of a count in kbit/s: ((count x 1504) >> 10) x 125 / 128.
std::int64_t Ds3RateKbits(std::uint16_t count);
// The rate as the page shows it, in Mbit/s: up to three decimals, no leading zero (".142"),
// "0.0" for a zero rate.
QString Ds3RateText(std::int64_t kbits);
QString Ds3LockText(bool locked); // "Lock" / "Un Lock"

// 'G' 'A' 0x01, 300 ms; only a whole 11-byte reply counts.
std::optional<Ds3Status> ReadDs3Status(const QString &ip, int port);
// 'G' 'A' 0x02 with the two modes, 500 ms; true when any reply came.
bool SetDs3Modes(const QString &ip, int port, std::uint8_t ds3ToAsi, std::uint8_t asiToDs3);

} // namespace orvik::pages
