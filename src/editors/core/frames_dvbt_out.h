#pragma once

#include "editors/core/frames_choice_table.h"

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

struct TDvbtOutBlock {
    std::uint32_t bandwidth = 0;                      //  0
    std::uint32_t dacDsc = 0;                         //  4
    std::uint32_t dacSnc = 0;                         //  8
    std::uint32_t dacLat = 0;                         // 12
    std::array<std::uint32_t, 2> guardInterval{};     // 16, 20
    std::array<std::uint32_t, 2> constellation{};     // 24, 28
    std::array<std::uint32_t, 2> codeRate{};          // 32, 36
    std::array<std::uint32_t, 2> frequencyKhz{};      // 40, 44
    std::array<std::uint32_t, 2> outputOn{};          // 48, 52: 1 on, 0 off
    std::array<std::uint32_t, 2> gainCode{};          // 56, 60: per-output gain table
    std::uint32_t commonGainCode = 0;                 // 64: common gain table

    static constexpr qsizetype kSize = 68;
    // A block of all 0xFF bytes: what a write starts from before the controls are read into it.
    static TDvbtOutBlock allOnes();
    static std::optional<TDvbtOutBlock> decode(QByteArrayView wire);
    QByteArray encode() const;
    bool operator==(const TDvbtOutBlock &) const = default;
};

inline constexpr qsizetype kDvbtOutHeaderSize = 9;

// 0x47 0x4F 0x42 card pair marker.
QByteArray BuildDvbtOutReadRequest(std::uint8_t card, std::uint8_t pair);
// 0x47 0x4F 0x43 card pair marker, then the block.
QByteArray BuildDvbtOutWriteRequest(std::uint8_t card, std::uint8_t pair, const TDvbtOutBlock &block);
// The block of a read reply: only a reply that echoes the whole request and carries the whole block.
std::optional<TDvbtOutBlock> DecodeDvbtOutReadReply(QByteArrayView reply, QByteArrayView request);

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

// A gain row: value in tenths of a dB and the device code.
struct GainRow {
    int tenths = 0;
    std::uint32_t code = 0;
    bool operator==(const GainRow &) const = default;
};
// Sorted by value ascending.
using GainTable = std::vector<GainRow>;

GainTable DvbtOutputGainTable(); // -2.0 .. +2.0 in 0.1 steps, codes 0 .. 40
GainTable DvbtCommonGainTable(); // +6.0 .. -16.0 in 0.5 steps, codes 0 .. 44

// The row of the table whose code equals `code`.
std::optional<GainRow> GainRowForCode(const GainTable &table, std::uint32_t code);
// The first row, in ascending value, whose value is not below the typed number; the last row when
// the number is above all rows. Raises ConversionError for a text that is not a number.
GainRow SnapGainText(const GainTable &table, QStringView text);

FrameChoices DvbtOutGuardIntervals();
FrameChoices DvbtOutConstellations();
FrameChoices DvbtOutCodeRates();
FrameChoices DvbtOutBandwidths();
FrameChoices DvbtOutTransmissionModes();
FrameChoices DvbtOutPairs(); // "OUT01" 1, "OUT02" 2

} // namespace orvik::frames
