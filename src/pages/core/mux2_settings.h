#pragma once

// The two-output multiplexer's settings, monitor and PID remapping lists: its requests take 'G' and
// the command directly (the SDT flag takes 'G' 'C'). Every call opens a socket of its own to the
// address given and closes it when it ends; the PID lists use one socket for all eight channels.

#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kMux2ChannelCount = 8;
// One PID list datagram is 140 bytes: 4 head bytes and 34 pairs.
inline constexpr int kMux2PidListBytes = 140;
// The largest PID list reply taken in (one Ethernet datagram); the count byte rules what is read.
inline constexpr int kMux2PidReplyLanding = 1472;
inline constexpr int kMux2MaxPidPairs = 34;
inline constexpr int kMux2PidListTimeoutMs = 500;
inline constexpr int kMux2MaxPidRows = 65;
inline constexpr std::uint32_t kMux2BitrateWarnKbits = 107000;
inline constexpr int kMux2MonitorIntervalMs = 500;

struct Mux2Settings {
    std::uint32_t bitrateKbits = 0; // 24 bits
    std::uint16_t tsId = 0;
};

// How the settings read is sent: the three reads of the page send the same command as 2, 10 or 100
// bytes and accept replies of up to 7, 10 or 100 bytes.
struct Mux2SettingsRead {
    int sendLength;
    int replySize;
    int timeoutMs;
};
inline constexpr Mux2SettingsRead kMux2ReadBitrate{10, 10, 100};
inline constexpr Mux2SettingsRead kMux2ReadTsId{2, 7, 100};
inline constexpr Mux2SettingsRead kMux2ReadBoth{100, 100, 300};

// 'G' 0x01: a reply that begins 'G' 0x01 gives the bitrate (bytes 2..4) and the TS id (bytes 5..6);
// bytes the reply does not carry read as zero. Nothing for no reply or another head.
std::optional<Mux2Settings> ReadMux2Settings(const QString &ip, int port, const Mux2SettingsRead &how);
// 'G' 0x02 and 24 bits; 'G' 0x05 and 16 bits. Sent only, no reply awaited: true once it left.
bool SetMux2Bitrate(const QString &ip, int port, std::uint32_t kbits);
bool SetMux2TsId(const QString &ip, int port, std::uint16_t tsId);

// The bitrate text in Mbit/s as kbit/s, exactly: digits past the third decimal raise
// ConversionError, as does a text that is not a number or a value past 24 bits.
std::uint32_t Mux2BitrateFromText(const QString &text);
// "%.3f" of the kbit/s value in Mbit/s.
QString Mux2BitrateText(std::uint32_t kbits);

// 'G' 'C' 0x10 0x00: only a reply of exactly 5 bytes counts; byte 4 = 1 is enabled.
std::optional<bool> ReadMux2Sdt(const QString &ip, int port);
// 'G' 'C' 0x10 0x01 flag; true when any reply came within 100 ms.
bool SetMux2Sdt(const QString &ip, int port, bool enabled);

struct Mux2Monitor {
    int programs = 0;
    std::uint32_t rateKbits = 0;
};
// The packet count of a monitor reply (byte 5 most significant, then bytes 3 and 4) as kbit/s.
std::uint32_t Mux2MonitorRate(std::uint8_t byte3, std::uint8_t byte4, std::uint8_t byte5);
// 'G' 0x10, 300 ms, up to 8 bytes; bytes the reply does not carry read as zero.
std::optional<Mux2Monitor> ReadMux2Monitor(const QString &ip, int port);

struct Mux2PidRow {
    int channel = 0; // 1..8; other channels are kept in the list but never sent
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const Mux2PidRow &) const = default;
};
// 'G' 0x13 c for c = 1..8 on one socket: the rows of every channel that answered, in channel order
// (at most 34 a channel; a count past what the reply carries takes the pairs it does carry).
// `answered` (when given) gets eight entries: channel c - 1 true when its whole list arrived.
// Inside a job each channel is a step, and a Cancel asks no further channel (StepChannelRead).
std::vector<Mux2PidRow> ReadMux2PidLists(const QString &ip, int port, int timeoutMs = kMux2PidListTimeoutMs,
                                         std::vector<bool> *answered = nullptr);
// The rows of each channel 1..8 in list order. Nothing when a channel holds more than 34 pairs.
std::optional<std::vector<std::vector<Mux2PidRow>>> GroupMux2PidRows(const std::vector<Mux2PidRow> &rows);
// The 140-byte 'G' 0x12 datagram of one channel (pairs past 34 are not taken; the tail is zero).
std::vector<std::uint8_t> Mux2PidListDatagram(int channel, const std::vector<Mux2PidRow> &pairs);
// Eight datagrams on one socket, an empty channel included, or only the channels `only` marks
// (entry c - 1) when it is given, in turn. The unit answers none: each counts once it left, and the
// write stops at the first that cannot leave.
TWritesInTurn WriteMux2PidLists(const QString &ip, int port, const std::vector<std::vector<Mux2PidRow>> &channels,
                       const std::vector<bool> &only = {});

// The row texts: "0x" and four hexadecimal digits.
QString Mux2PidText(std::uint16_t pid);

} // namespace orvik::pages
