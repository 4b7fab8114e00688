#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

#include <cstdint>
#include <span>

// The DTMB modulator (panel-table key 19 = 0x13, family letter 'T'): its parameter block and the
// recommended parameter sets.

namespace orvik::panels {

inline constexpr int kDtmbStatusType = 0x54; // 'T'
inline constexpr int kDtmbParamSize = 23;

// The 23-byte parameter block, kept in the panel: 'G' 'T' 0x03 reads it, 'G' 'T' 0x04 + block
// writes it. Byte 0 is not shown and goes back as last read.
extern const TBlockLayout kDtmbParamLayout;
TBlockRequests DtmbParamRequests();

// A recommended parameter set: modulation mode (byte 2), time interleaving (byte 3), guard
// interval (byte 4) and carrier mode (byte 5, in the FFT list's coding: 0 "1", 1 "3780").
struct TDtmbPreset {
    const char *name;
    std::uint8_t modulationMode;
    std::uint8_t timeInterleave;
    std::uint8_t guardInterval;
    std::uint8_t carrierMode;
};

// The sets in list order; the list starts on the first.
std::span<const TDtmbPreset> DtmbPresets();
// The list rows of the sets (value = index in DtmbPresets).
TextValueTable DtmbPresetChoices();
// Writes the named set into a parameter block; false (block unchanged) for an unknown name or a
// block of another size.
bool ApplyDtmbPreset(QByteArray &block, QStringView name);

} // namespace orvik::panels
