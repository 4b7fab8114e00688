#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QDateTime>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The cable QAM modulator (device type 0x5B): a 56-byte parameter and status block (numbers
// little-endian) read with 'G' 0x5B 0x03 and written with 0x04; the date and time (8 bytes, 0x26 /
// 0x27); the table-insert mode (one byte, 0x0D / 0x0E).
//
// The rows declare the plain fields. The panel handles the constellation (byte 13, whose list the
// standard chooses), the DVB-C input (40..48, its sub-frame) and the status fields (lamps at 3 and
// 5, rates at 28, 32, 36, signal at 49 and 50), which only the status poll shows.

namespace orvik::panels {

inline constexpr int kD5BDeviceType = 0x5B;
inline constexpr int kD5BBlockSize = 56;
inline constexpr int kD5BStandardOffset = 12;
inline constexpr int kD5BConstellationOffset = 13;
inline constexpr int kD5BTsLockOffset = 3;
inline constexpr int kD5BOverflowOffset = 5;
inline constexpr int kD5BBitRateOffset = 28;
inline constexpr int kD5BMaxOutRateOffset = 32;
inline constexpr int kD5BCurrentRateOffset = 36;
inline constexpr int kD5BDvbcFrequencyOffset = 40;
inline constexpr int kD5BDvbcSymbolRateOffset = 44;
inline constexpr int kD5BDvbcConstellationOffset = 48;
inline constexpr int kD5BStrengthOffset = 49;
inline constexpr int kD5BQualityOffset = 50;

extern const TBlockLayout kD5BParamLayout;
extern const TextValueTable kD5BConstellationsA;  // J.83A: 16 to 256 QAM
extern const TextValueTable kD5BConstellationsBC; // J.83B and J.83C: 64 and 256 QAM

// 1000 ms read with the request echoed; 3000 ms write with the header echoed; no read after a write.
TBlockRequests D5BRequests();

// A rate of the status block (bytes per second) in Mbit/s, shortest exact text.
QString D5BRateText(std::uint32_t bytesPerSecond);

// Date and time: second, minute, hour, day, (unused), month, year - 2000, (unused).
struct D5BDateTimeBlock
{
    static constexpr int kSize = 8;
    std::array<std::uint8_t, kSize> bytes{};

    // Nothing for an impossible date or time.
    std::optional<QDateTime> toDateTime() const;
    // Nothing for a year the one-byte field does not carry (2000 to 2255).
    static std::optional<D5BDateTimeBlock> fromDateTime(const QDateTime &when);
};

} // namespace orvik::panels
