#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// The ATSC-T modulator with linear DPD (device type 0x94): a 24-byte parameter block (numbers
// little-endian) read with 'G' 0x94 0x03 and written with 0x04, an 8-byte status ('G' 0x94 0x05:
// input bit rate in kbit/s, then the lock flags of ASI1, ASI2, SMPTE1, SMPTE2) and an input parse
// job ('G' 0x94 0x01 0x00, the job id in reply bytes 4..7).

namespace orvik::panels {

inline constexpr int kD94DeviceType = 0x94;
inline constexpr int kD94BlockSize = 24;
inline constexpr int kD94StatusSize = 8;
inline constexpr int kD94SpecInvertOffset = 4;

extern const TBlockLayout kD94ParamLayout;

// 1000 ms read with the request echoed; 3000 ms write with the header echoed; no read after a write.
TBlockRequests D94Requests();

} // namespace orvik::panels
