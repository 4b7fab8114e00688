#pragma once

// Command groups that several panel families share: the program-order block, the monitor counters
// and the PID pass-through table.

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <span>

namespace orvik {

// The program-order block, 194 bytes, program numbers little-endian.
struct TProgramOrderBlock {
    static constexpr int kSize = 194;
    static constexpr int kMaxEntries = 32;
    struct Entry {
        std::uint8_t position = 0;
        std::uint8_t newPosition = 0;
        std::uint16_t programNumber = 0;
        std::uint16_t newProgramNumber = 0;
        bool operator==(const Entry &) const = default;
    };
    std::uint8_t flag = 0;  // 1 in a set request
    std::uint8_t count = 0; // entries in use (the device's byte, kept as it came)
    std::array<Entry, kMaxEntries> entries{};

    static TProgramOrderBlock decode(std::span<const std::uint8_t, kSize> bytes);
    std::array<std::uint8_t, kSize> encode() const;
    bool operator==(const TProgramOrderBlock &) const = default;
};

// Each exchange has two forms: one to the address and port given (what panels use, with their bound
// address and port) and one to the port of the node selected in the device tree (the main
// window's built-in pages), which calls the first.

// Echo-checked exchange of `request`; on success `block` takes the 194 bytes after the 4-byte echo
// (zeros where the reply ended; bytes a unit pads past the block are not looked at). False leaves
// `block` unchanged.
bool ReadBlock194(const QString &ip, int port, std::span<const std::uint8_t> request, TProgramOrderBlock &block,
                  int timeoutMs);
bool ReadBlock194(const QString &ip, std::span<const std::uint8_t> request, TProgramOrderBlock &block, int timeoutMs);
// ReadBlock194 of 'G' type 0x0A 0x02; both report whether the read succeeded.
bool ParseProgramOrder(const QString &ip, int port, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs);
bool ParseProgramOrder(const QString &ip, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs);
bool GetProgramOrder(const QString &ip, int port, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs);
bool GetProgramOrder(const QString &ip, std::uint8_t type, TProgramOrderBlock &block, int timeoutMs);
// Header + the 194-byte block, true when the reply begins with the header.
bool WriteBlock194(const QString &ip, int port, std::span<const std::uint8_t> header, const TProgramOrderBlock &block);
bool WriteBlock194(const QString &ip, std::span<const std::uint8_t> header, const TProgramOrderBlock &block);
// Sends 'G' type 0x0A and the block with its flag set to 1 (197 bytes); the echo result.
bool SetProgramOrder(const QString &ip, int port, std::uint8_t type, const TProgramOrderBlock &block);
bool SetProgramOrder(const QString &ip, std::uint8_t type, const TProgramOrderBlock &block);

// 'G' type 0x10 (100 ms): program count := payload byte 0, rate := (big-endian count at payload
// bytes 1-2 x 188) >> 7. Both 0 on failure. Returns the echo result.
bool ReadMonitorCounters(const QString &ip, int port, std::uint8_t type, int &programCount, int &rate);
bool ReadMonitorCounters(const QString &ip, std::uint8_t type, int &programCount, int &rate);
// 'G' type 0x13 channel (3000 ms) into `out` (count byte, then 4-byte pairs); the echo result.
bool GetPidPassTable(const QString &ip, int port, std::uint8_t type, std::uint8_t channel, std::span<std::uint8_t> out);
bool GetPidPassTable(const QString &ip, std::uint8_t type, std::uint8_t channel, std::span<std::uint8_t> out);
// 'G' type 0x12 channel (length / 4) and the packed pairs; false without sending when the length is
// not a multiple of 4 or the pairs do not fit the count byte.
bool SetPidPassTable(const QString &ip, int port, std::uint8_t type, std::uint8_t channel,
                     std::span<const std::uint8_t> pairs);
bool SetPidPassTable(const QString &ip, std::uint8_t type, std::uint8_t channel, std::span<const std::uint8_t> pairs);

} // namespace orvik
