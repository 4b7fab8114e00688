#pragma once

#include "panels/core/d80_programs.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/text_field_row.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <span>
#include <optional>
#include <vector>

// The remultiplexer/IP streamer (device type 0x80): the requests of its multiplexing page. Its
// settings blocks are little-endian; program ids and numbers in requests big-endian.

namespace orvik::panels {

inline constexpr int kD80RequestTimeoutMs = 5000;
inline constexpr int kD80OutputChoices = 9;     // 0 MPTS, 1..8 SPTS 1..8
inline constexpr int kD80NoOutputChoice = 255;  // none chosen
inline constexpr int kD80NameField = 31;        // program name and provider bytes

// The multiplexing configuration: PID map flag (0 or 1) and parse time-out in ms.
struct TD80MuxConfig {
    std::uint32_t pidMap = 0;
    std::uint32_t parseTimeoutMs = 0;
};

// 'G' 0x80 0x0A; nothing when no whole echoed reply came.
std::optional<TD80MuxConfig> ReadD80MuxConfig(const QString &ip, int port);
// 'G' 0x80 0x0B flag u32 LE, time-out u32 LE (the reply is not examined).
void WriteD80MuxConfig(const QString &ip, int port, const TD80MuxConfig &config);

// 'G' 0x80 0x08 channel, program id u32 BE.
QByteArray D80SelectRequest(int channel, std::uint32_t programId);
// 'G' 0x80 0x09 0x00, program number u32 BE.
QByteArray D80UnselectRequest(std::uint32_t programNumber);
// 'G' 0x80 0x0C channel.
QByteArray D80ParseRequest(int channel);

// The 340-byte program modification block (numbers little-endian).
struct TD80PrgModify {
    std::uint32_t programNumber = 0;
    std::uint32_t pmtPid = 0;
    std::uint32_t pcrPid = 0;
    QByteArray name;     // at most 31 bytes, zero-padded on the wire
    QByteArray provider; // at most 31 bytes
    std::uint8_t serviceType = 0;
    std::vector<TD80Stream> streams; // at most 32
    std::uint8_t outputTs = 0;       // 0 MPTS, 1..8 SPTS, 255 none chosen

    static constexpr int kSize = 340;
    QByteArray encode() const;
};

// 'G' 0x80 0x0D 0x00, handle u16 BE, the block (346 bytes).
QByteArray D80ModifyRequest(int handle, const TD80PrgModify &block);

// ---- Settings pages: fixed blocks read with 'G' 0x80 get (500 ms), written with 'G' 0x80 set +
// block (the reply is not examined), then read again. Little-endian unless marked; addresses
// first octet first.

inline constexpr int kD80TsConfigSize = 92;
inline constexpr int kD80IpStreamSize = 156;
inline constexpr int kD80NetworkSize = 72;
inline constexpr int kD80StatusSize = 88;
inline constexpr int kD80SptsCount = 8;
inline constexpr int kD80SptsOnAt = 40;     // u32, bit k = SPTS k + 1 on
inline constexpr int kD80SptsFilterAt = 44; // u32, bit k = SPTS k + 1 null-packet filter on

// Output mode, bitrate, ASI output, stream ids, NIT version and LCN modes, country, channel list,
// private data specifier, NIT and EIT insertion. The three names are text fields (below).
extern const TBlockLayout kD80TsConfigLayout;
// Service address, mask and gateway, protocol, MPTS output, and the eight SPTS outputs' ports,
// addresses and bitrates. The SPTS on and filter bits are the panel's own.
extern const TBlockLayout kD80IpStreamLayout;
// MAC address, management address, mask, gateway and web port.
extern const TBlockLayout kD80NetworkLayout;
// Network name (31 bytes), channel list name (23), EIT language code (3).
extern const std::span<const TTextFieldRow> kD80TsConfigTexts;

TBlockRequests D80TsConfigRequests();
TBlockRequests D80IpStreamRequests();
TBlockRequests D80NetworkRequests();

// The status reply after its 3 echoed bytes.
struct TD80Status {
    std::array<bool, kD80InputChannels> locked{};
    std::array<std::uint32_t, kD80InputChannels> inputRate{}; // bytes per second
    std::uint32_t outputRate = 0;
    std::uint32_t outputRateMax = 0;
    bool overflow = false;
    std::uint32_t programs = 0;
};
// 'G' 0x80 0x02 (500 ms); nothing without a reply that carries the whole block.
std::optional<TD80Status> ReadD80Status(const QString &ip, int port);
// Bytes per second in Mbit/s.
inline double D80Mbps(std::uint32_t bytesPerSecond)
{
    return double(bytesPerSecond) * 8.0 / 1000000.0;
}

// ---- PID pass-through table: 'G' 0x80 0x0E reads it, 'G' 0x80 0x0F writes it, both with the chunked
// transfer. The table (2056 bytes, little-endian): entry count, 256 input ports (u32, the port in
// the low byte), 256 old PIDs (u16), 256 new PIDs (u16), a zero word. On the wire it is framed by
// its length word before it and a CRC-32 (MPEG-2) of the 2060 bytes before the CRC after it.

inline constexpr int kD80PassEntries = 256;
inline constexpr int kD80PassTableSize = 2056;
inline constexpr int kD80PassFramedSize = 4 + kD80PassTableSize + 4; // 2064
inline constexpr int kD80PassWriteTimeoutMs = 6000;

struct TD80PassEntry {
    std::uint8_t inputPort = 0;
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const TD80PassEntry &) const = default;
};

// The framed table of at most 256 entries (more are not written: callers refuse them first).
QByteArray EncodeD80PassTable(const std::vector<TD80PassEntry> &entries);
// The entries of a read body (the table from byte 4); nothing when the body is shorter than the
// 2060 bytes the table needs. A count above 256 gives the 256 entries the table holds.
std::optional<std::vector<TD80PassEntry>> DecodeD80PassTable(QByteArrayView body);
std::optional<std::vector<TD80PassEntry>> ReadD80PassTable(const QString &ip, int port);
bool WriteD80PassTable(const QString &ip, int port, const std::vector<TD80PassEntry> &entries);

// ---- NIT: 'G' 0x80 0x17 followed by the NIT's transport-stream packets, at most 10 of them.
inline constexpr int kD80NitMaxPackets = 10;
inline constexpr int kD80NitTimeoutMs = 500;
QByteArray D80NitRequest(const QByteArray &packets);

// Sends a request and waits for any reply (not examined); false when none came.
bool SendD80Request(const QString &ip, int port, const QByteArray &request, int timeoutMs = kD80RequestTimeoutMs);

} // namespace orvik::panels
