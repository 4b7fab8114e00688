#pragma once

// The teletext multiplexer's remote settings, monitor and PID pass-through lists. Every request
// begins 'G' 'C' and the command; every call opens a socket of its own to the address given and
// closes it when it ends (the PID lists use one socket for all eight channels).

#include "pages/core/mux2_settings.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kTeleChannelCount = 8;
inline constexpr int kTeleMaxTsId = 65535;
inline constexpr int kTeleMaxBitrateKbits = 120000; // past it the bitrate edit warns
inline constexpr int kTeleMaxPidRows = 65;          // Add stops there
inline constexpr int kTelePidReplyBytes = 141;
inline constexpr int kTeleMaxPidPairsRead = 34; // what a 141-byte reply carries
inline constexpr int kTeleMaxPidPairsSent = 255;
inline constexpr int kTelePidDatagramBytes = 1500;
inline constexpr int kTelePidListTimeoutMs = 300;
inline constexpr std::uint8_t kTeleNoInterval = 0xFF;

// The stream parameters read ('G' 'C' 0x01): a reply came; when it begins with the request, the
// bitrate (bytes 3..5, kbit/s) and the TS id (bytes 6..7), bytes past the reply reading as zero.
struct TeleStreamReply {
    bool headMatched = false;
    Mux2Settings settings;
};
std::optional<TeleStreamReply> ReadTeleStream(const QString &ip, int port, int replySize, int timeoutMs);
// 'G' 'C' 0x02 and 24 bits; 'G' 'C' 0x05 and 16 bits. Sent only.
void SetTeleBitrate(const QString &ip, int port, std::uint32_t kbits);
void SetTeleTsId(const QString &ip, int port, std::uint16_t tsId);

// 'G' 'C' 0x09 0x00: only a reply of exactly 5 bytes counts; byte 4 as the device sends it (1 is
// enabled).
std::optional<std::uint8_t> ReadTeleSdt(const QString &ip, int port);
// 'G' 'C' 0x09 0x01 flag 0x00; true when any reply came within 100 ms.
bool SetTeleSdt(const QString &ip, int port, std::uint8_t flag);

// 'G' 'C' 0x0A 0x00: byte 4 as the device sends it (0: the PIDs are mapped). Nothing without an echo.
std::optional<std::uint8_t> ReadTelePidMapping(const QString &ip, int port);
void SetTelePidMapping(const QString &ip, int port, std::uint8_t value);
// 'G' 'C' 0x0B 0x00: the hidden force-video option, byte 4 as the device sends it.
std::optional<std::uint8_t> ReadTeleForceVideo(const QString &ip, int port);
void SetTeleForceVideo(const QString &ip, int port, std::uint8_t value);

// 'G' 'C' 0x0D: the original network id. Nothing when the reply does not carry it.
std::optional<std::uint16_t> ReadTeleOrgNetworkId(const QString &ip, int port);
void SetTeleOrgNetworkId(const QString &ip, int port, std::uint16_t id);

// 'G' 'C' 0x15: the data-service ports (broadcast, EPG, NIT source, BAT).
using TeleFourBytes = std::array<std::uint8_t, 4>;
std::optional<TeleFourBytes> ReadTelePorts(const QString &ip, int port);
void SetTelePorts(const QString &ip, int port, const TeleFourBytes &ports);
// 'G' 'C' 0x18: the table intervals (time unit, PAT, PMT, SDT), 200 ms.
std::optional<TeleFourBytes> ReadTeleIntervals(const QString &ip, int port);
void SetTeleIntervals(const QString &ip, int port, const TeleFourBytes &intervals);

// The monitor's packet count (byte 6 most significant, then bytes 4 and 5) as kbit/s.
std::uint32_t TeleMonitorRate(std::uint8_t byte4, std::uint8_t byte5, std::uint8_t byte6);
// 'G' 'C' 0x10, 300 ms, up to 8 bytes; bytes the reply does not carry read as zero.
std::optional<Mux2Monitor> ReadTeleMonitor(const QString &ip, int port);

// 'G' 'C' 0x13 c for c = 1..8 on one socket: the rows of every channel that answered. `answered`
// (when given) gets eight entries: channel c - 1 true when its whole list arrived. Inside a job each
// channel is a step, and a Cancel asks no further channel (StepChannelRead).
std::vector<Mux2PidRow> ReadTelePidLists(const QString &ip, int port, int timeoutMs = kTelePidListTimeoutMs,
                                         std::vector<bool> *answered = nullptr);
// The rows of each channel 1..8 in list order (other channels skipped). Nothing when a channel
// holds more than 255 rows.
std::optional<std::vector<std::vector<Mux2PidRow>>> GroupTelePidRows(const std::vector<Mux2PidRow> &rows);
// The 1500-byte 'G' 'C' 0x12 datagram of one channel (zero after the last pair).
std::vector<std::uint8_t> TelePidListDatagram(int channel, const std::vector<Mux2PidRow> &pairs);
// Eight datagrams on one socket, an empty channel included, or only the channels `only` marks
// (entry c - 1) when it is given. No reply awaited: the write stops at the first list that cannot
// leave and is told once, naming `page`. True when every list left.
bool WriteTelePidLists(const QString &ip, int port, const std::vector<std::vector<Mux2PidRow>> &channels,
                       const std::vector<bool> &only = {}, const QString &page = QStringLiteral("PID remapping"));

} // namespace orvik::pages
