#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

// The COFDM modulator (device type 0x51): one 40-byte parameter block, numbers little-endian, read
// with 'G' 0x51 0x03 and written with 'G' 0x51 0x04 + block; bytes 13, 14, 18, 19, 26 and 27 are
// not shown and go back as last read.

namespace orvik::panels {

inline constexpr int kD51DeviceType = 0x51;
inline constexpr int kD51BlockSize = 40;

// Running state (MFN 0, SFN 1), the DVB-T choices, IF attenuation (one byte of 0.1 dB, so at most
// 25.5 dB), flags, TS input port, predistortion, reference clock, the SFN offset (signed, 0.1 us,
// typed in ms), the BD receive address (hexadecimal), RF and IF frequency (Hz, typed in MHz) and
// RF attenuation (0.1 dB, 0 to 16 dB).
extern const TBlockLayout kD51Layout;

// Read 1000 ms; write 3000 ms with the header echoed. The panel reads again after a write itself.
TBlockRequests D51Requests();

// The running states as the block codes them.
inline constexpr int kD51Mfn = 0;
inline constexpr int kD51Sfn = 1;
// The reference clock an SFN runs on ("Outer").
inline constexpr int kD51OuterClock = 1;

// The hidden input selector beside the block (not carried): its one row "SPI".
TextValueTable D51InputChoices();

// The NIT datagrams: 'G' 0x51 0x0C, then the packets in 1000-byte fragments.
QByteArray D51NitHeader();
inline constexpr int kD51NitChunk = 1000;
inline constexpr int kD51NitBufferSize = 65536;

} // namespace orvik::panels
