#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArrayView>

// The ATSC-T modulator (device type 0x63): its whole configuration is one 9-byte block (numbers
// unsigned little-endian), read with 'G' 0x63 0x01 and written with 'G' 0x63 0x02, and kept in a
// settings file of 13 bytes: the characters "ENC5" and the block exactly as on the wire.

namespace orvik::panels {

inline constexpr int kD63DeviceType = 0x63;
inline constexpr int kD63BlockSize = 9;

// TS input and reference clock lists, RF frequency in Hz (110 to 870 MHz), RF attenuation in 0.1 dB
// (0 to 16 dB), spectrum inversion and modulation on/off.
extern const TBlockLayout kD63Layout;

// The magic word that begins the settings file (0x35434E45 little-endian).
inline constexpr QByteArrayView kD63FileMagic{"ENC5", 4};

// Read 1000 ms; write 3000 ms with the header echoed; no read after a write.
TBlockRequests D63Requests();

} // namespace orvik::panels
