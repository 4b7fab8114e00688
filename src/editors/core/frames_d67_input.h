#pragma once

#include "editors/core/frames_choice_table.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The IP inputs of the 0x67 IP gateway receiver: per-input settings (read 0x03, write 0x04) and the
// reception status of all inputs (0x05). All words are big-endian.

namespace orvik::frames {

inline constexpr std::uint8_t kD67Type = 0x67;
inline constexpr std::uint8_t kD67ReadInput = 0x03;
inline constexpr std::uint8_t kD67WriteInput = 0x04;
inline constexpr std::uint8_t kD67Status = 0x05;
inline constexpr int kD67InputCount = 12;

struct TD67InputEntry {
    std::uint32_t port = 0;
    std::uint32_t multicastGroup = 0; // IPv4, first octet in the top byte
    std::uint32_t multicast = 0;      // 1 on, 0 off
    std::uint32_t antiJitter = 0;     // 0 enable, 1 disable; 0xFFFFFFFF nothing chosen
    std::uint32_t bitRateKbps = 0;

    static constexpr qsizetype kSize = 20;
    static std::optional<TD67InputEntry> decode(QByteArrayView wire);
    QByteArray encode() const;
    bool operator==(const TD67InputEntry &) const = default;
};

struct TD67InputStatus {
    std::uint32_t ipLock = 0;
    std::uint32_t tsLock = 0;
    std::uint32_t overflow = 0;
    std::uint32_t bufferLevel = 0; // 0 .. 16384
    std::uint32_t validKbps = 0;
    std::uint32_t totalKbps = 0;
    std::uint32_t jitterUs = 0;

    static constexpr qsizetype kSize = 28;
    static std::optional<TD67InputStatus> decode(QByteArrayView wire);
    QByteArray encode() const;
    bool operator==(const TD67InputStatus &) const = default;
};

QByteArray BuildD67ReadInputRequest(std::uint8_t card, std::uint8_t input);               // 5 bytes
QByteArray BuildD67WriteInputRequest(std::uint8_t card, std::uint8_t input, const TD67InputEntry &entry); // 25
QByteArray BuildD67StatusRequest(std::uint8_t card);                                      // 4 bytes

// The entry of a read reply: only a reply that echoes the request and carries the whole entry.
std::optional<TD67InputEntry> DecodeD67ReadInputReply(QByteArrayView reply, QByteArrayView request);
// The twelve status entries of a status reply: only a reply that echoes the request and carries all
// of them.
std::optional<std::array<TD67InputStatus, kD67InputCount>> DecodeD67StatusReply(QByteArrayView reply,
                                                                               QByteArrayView request);

FrameChoices D67AntiJitterModes(); // "Enable" 0, "Disable" 1

} // namespace orvik::frames
