#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <cstdint>

// The QPSK/QAM transmux (wire type 0x52): a satellite tuner input (or, on the QAM-input variant
// 102, a cable tuner input) and three ASI inputs, selected into four outputs and a QAM output. Its
// settings block is 32 bytes little-endian, read with 'G' 0x52 0x03 and written with 'G' 0x52 0x04
// (3000 ms each). The two variants read the first bytes differently; each has its own layout over
// the same block.

namespace orvik::panels {

inline constexpr int kD10DeviceType = 0x52;
inline constexpr int kD10BlockSize = 32;
inline constexpr int kD10LockFlagsOffset = 28; // bit 0 ASI1, 1 ASI2, 2 QPSK, 3 ASI3 (read only)
inline constexpr unsigned kD10QamInputVariant = 102;

//   0  satellite frequency (MHz)       | input QAM mode (16..256 QAM = 0..4)
//   4  LNB frequency (MHz)             | input frequency (10 kHz)
//   8  tuner symbol rate (ksymbol/s)   | input symbol rate (ksymbol/s)
//   12 output frequency (10 kHz), 16 output symbol rate (ksymbol/s), 20 NIT insertion, 21 frequency
//   reversal, 22 RF attenuation (0.1 dB), 23 output QAM mode, 24 J.83 annex, 25 IF setting,
//   26 LNB polarisation, 27 22 kHz tone, 28 input lock flags,
//   29 unused                          | pass-through source (mux, ASI1, ASI2, Tuner, ASI3)
// Bytes no row covers go back as last read (zeros before any read).
extern const TBlockLayout kD10SatelliteLayout;
extern const TBlockLayout kD10QamInputLayout;

// 'G' 0x52 0x03 / 0x04, the write's header echoed.
TBlockRequests D10Requests();

} // namespace orvik::panels
