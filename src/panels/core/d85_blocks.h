#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <cstdint>

// The satellite transmux (device type 0x85): two DVB-S tuners and two ASI inputs feed four channels
// onto one QAM output. Its settings block is 48 bytes little-endian, read with 'G' 0x85 0x03 and
// written with 'G' 0x85 0x04 (3000 ms each); a Set builds the block from the controls alone.

namespace orvik::panels {

inline constexpr int kD85DeviceType = 0x85;
inline constexpr int kD85BlockSize = 48;
inline constexpr int kD85LockFlagsOffset = 46; // bits 0..3 = channels 1..4 locked (read only)

//   0 / 16  tuner 1 / 2: satellite and LNB frequency (MHz), symbol rate (ksymbol/s),
//           polarisation (0 = 13 V vertical, 1 = 18 V horizontal), 22 kHz tone
//   32 QAM frequency (10 kHz), 36 QAM symbol rate (ksymbol/s), 40 NIT insertion, 41 frequency
//   reversal, 42 RF attenuation (0.1 dB), 43 QAM mode, 44 J.83 annex, 45 IF setting
extern const TBlockLayout kD85Layout;

// 'G' 0x85 0x03 / 0x04.
TBlockRequests D85Requests();

// The tuner rule: the LNB and satellite frequencies (MHz) must lie 950 to 2150 MHz apart, either way.
bool D85FrequencyDifferenceOk(std::int64_t satelliteMHz, std::int64_t lnbMHz);

} // namespace orvik::panels
