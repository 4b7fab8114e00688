#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// The DS3 QAM modulator with multiplexer: tree type 23, wire type 0x58. Its QAM block is 16 bytes
// little-endian, read with 'G' 0x58 0x03 and written with 'G' 0x58 0x04 (3000 ms each):
//   0 RF frequency (10 kHz), 4 symbol rate (ksymbol/s), 8 spectrum inversion, 9 RF attenuation
//   (0.1 dB), 10 constellation, 11 J.83 annex, 12 IF setting, 13 input lock flags (read only: bit 0
//   ASI1, 1 ASI2, 2 QPSK, 3 ASI3), 14 DS3 protocol, 15 kept as read.

namespace orvik::panels {

inline constexpr int kDs3TreeType = 23;
inline constexpr int kDs3WireType = 0x58;
inline constexpr int kDs3QamBlockSize = 16;
inline constexpr int kDs3LockFlagsOffset = 13;
inline constexpr int kDs3Channels = 2;

extern const TBlockLayout kDs3QamLayout;

TBlockRequests Ds3QamRequests();

} // namespace orvik::panels
