#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

// Programs of the ISDB-T remultiplexer's multiplexing page. The device describes a program as a
// tag-length-value block (little-endian): u32 length of what follows, then items {u16 tag; u32
// length; data}:
//   0x81  u16 program number, u16 PMT PID, u16 PCR PID, 6 spare bytes
//   0x82  output (0 Out1, 1 Out2), layer mask (bit 0 A, bit 1 B, bit 2 C); read only
//   0x83  one or more service_descriptors
//   0x84  stream entries {u32 entry length; sub-items {u16 tag; u32 length; data}}, where sub-item
//         0x70 is {stream type; spare; u16 PID} and other sub-items are skipped
// The page keeps each program as a record of the 470-byte program layout the program tree shows,
// followed by one spare byte.

namespace orvik::panels {

inline constexpr int kD89PrgRecordSize = 471;
inline constexpr int kD89MaxStreams = 32;
inline constexpr int kD89MaxNameChars = 32;
inline constexpr int kD89MaxProviderChars = 255;
inline constexpr int kD89MaxChannelPrograms = 128;

struct TD89Stream
{
    std::uint8_t type = 0;
    std::uint16_t pid = 0;
    friend bool operator==(const TD89Stream &, const TD89Stream &) = default;
};

struct TD89PrgRecord
{
    std::uint32_t channel = 0; // 1..12
    std::uint32_t index = 0;   // position in the channel's list on the device
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::vector<TD89Stream> streams; // at most kD89MaxStreams
    QByteArray serviceName;          // at most kD89MaxNameChars bytes
    std::uint8_t layerMask = 0;
    std::uint8_t output = 0;
    std::uint32_t programNumber = 0;
    std::uint8_t serviceType = 0;
    QByteArray providerName; // at most kD89MaxProviderChars bytes

    friend bool operator==(const TD89PrgRecord &, const TD89PrgRecord &) = default;

    // The 471-byte record: channel u32, index u32, PMT PID, PCR PID, stream count, 32 types,
    // 32 PIDs, name (33, zero-terminated), layer mask, output, spare, program number u32, ECM
    // count and 32 ECM PIDs (none), service type, provider (256, zero-terminated), spare.
    QByteArray ToBytes() const;
    // The record of those bytes (the inverse of ToBytes); nothing when fewer than 471 bytes.
    static std::optional<TD89PrgRecord> FromBytes(QByteArrayView bytes);
};

// Parses a program block into the record (zeroed first). Reads nothing past the block or the
// length it announces, and keeps at most 32 streams, 32 name and 255 provider characters; items
// of other tags are stepped over by their length. False when the block is cut short (the record
// then holds what was read before the cut).
bool ReadD89PrgTlv(QByteArrayView block, TD89PrgRecord &record);

// The program block of a record: items 0x81, 0x83 (one service_descriptor) and 0x84 (one entry per
// stream). Nothing when the names do not fit one service_descriptor.
std::optional<QByteArray> WriteD89PrgTlv(const TD89PrgRecord &record);

} // namespace orvik::panels
