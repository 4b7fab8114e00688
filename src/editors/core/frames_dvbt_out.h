#pragma once

#include "editors/core/frames_choice_table.h"
#include "toolbox/tables/gain_levels.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QStringView>

#include <array>
#include <cstdint>
#include <optional>

// The DVB-T output settings block of a 0x4F card: one 68-byte block per output pair, seventeen
// 32-bit words in little-endian order (the device keeps them so; no byte-order conversion).

namespace orvik::frames {

inline constexpr std::uint8_t kDvbtOutType = 0x4F;
inline constexpr std::uint8_t kDvbtOutReadCommand = 0x42;
inline constexpr std::uint8_t kDvbtOutWriteCommand = 0x43;

// Bytes 5-8 of both requests of the block. The marker names what follows the header: the length of
// the settings block (68) as a 32-bit little-endian word, the order of the block's own words.
inline constexpr std::array<std::uint8_t, 4> kDvbtOutBlockMarker{0x44, 0x00, 0x00, 0x00};

// The pair's settings block: 68 bytes, seventeen 32-bit little-endian words. Each pair of words
// holds the first output, then the second. A write starts from all 0xFF bytes; the three gain codes
// (56, 60, 64) are not rows: the frame snaps its gain edits to the gain tables below.
inline constexpr int kDvbtOutBlockSize = 68;
inline constexpr std::array<int, 2> kDvbtOutGainOffsets{56, 60};
inline constexpr int kDvbtOutCommonGainOffset = 64;
const TBlockLayout &DvbtOutLayout();

inline constexpr qsizetype kDvbtOutHeaderSize = 9;

// 0x47 0x4F 0x42 card pair marker.
QByteArray BuildDvbtOutReadRequest(std::uint8_t card, std::uint8_t pair);
// The pair's read request and write header (0x47 0x4F 0x43 card pair marker), 500 ms each.
TBlockRequests DvbtOutRequests(std::uint8_t card, std::uint8_t pair);

// One status entry of an output (big-endian words: frequency kHz, overflow flag, rate kbit/s).
struct TDvbtOutStatus {
    std::uint32_t frequencyKhz = 0;
    bool overflow = false;
    std::uint32_t rateKbps = 0;
    bool operator==(const TDvbtOutStatus &) const = default;
};
inline constexpr qsizetype kDvbtOutStatusEntrySize = 16;
// Two entries, one per output of the shown pair; nothing when fewer than 32 bytes came.
std::optional<std::array<TDvbtOutStatus, 2>> DecodeDvbtOutStatus(QByteArrayView wire);

// ---- Gain tables ------------------------------------------------------------------------------------

// The level tables and their snap rule are the toolbox's (toolbox/tables/gain_levels.h).
using orvik::GainRow;
using orvik::GainRowForCode;
using orvik::GainTable;
using orvik::SnapGainText;
inline GainTable DvbtOutputGainTable() { return ChannelGainTable(); }   // -2.0 .. +2.0, codes 0 .. 40
inline GainTable DvbtCommonGainTable() { return AllChannelGainTable(); } // +6.0 .. -16.0, codes 0 .. 44

TextValueTable DvbtOutGuardIntervals();
TextValueTable DvbtOutConstellations();
TextValueTable DvbtOutCodeRates();
TextValueTable DvbtOutBandwidths();
TextValueTable DvbtOutTransmissionModes();
FrameChoices DvbtOutPairs(); // "OUT01" 1, "OUT02" 2

} // namespace orvik::frames
