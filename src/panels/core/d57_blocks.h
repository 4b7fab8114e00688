#pragma once

#include "toolbox/transport/block_layout.h"

#include <cstdint>

// The 100-byte channel record of the 4-in-1 encoder of type 0x57 (numbers little-endian; a 4-byte
// choice with nothing chosen is -1):
//   0 channel bit rate in kbit/s; 4 video PID, 8 audio PID, 12 PMT PID, 16 PCR PID (4 bytes each);
//   20 audio bit rate in kbit/s, 24 audio sampling frequency in Hz, 28 video field mode;
//   32 video multiplexing availability (1 or 0); 36 resolution, 40 audio layer, 44 audio ES mode;
//   48 mux (1 or 0); 52 bit-rate control (0 CBR, anything else VBR);
//   53 brightness, 54 contrast, 55 saturation (unsigned bytes); 56 hue (sign and magnitude);
//   57 provider name and 78 program name, 21 bytes each, NUL-padded (no NUL when 21 long);
//   99 audio gain (signed byte).
// The bit-rate control, the hue and the names are the frame's own rules; the rest is declared.
// The channel's aspect ratio is a byte of its own outside the record (0xFF when none is chosen).

namespace orvik::panels {

inline constexpr int kD57RecordSize = 100;
inline constexpr int kD57BitrateModeAt = 52;
inline constexpr int kD57HueAt = 56;
inline constexpr int kD57ProviderNameAt = 57;
inline constexpr int kD57ProgramNameAt = 78;
inline constexpr std::uint8_t kD57NoAspect = 0xFF;

extern const TBlockLayout kD57ChannelLayout;

TextValueTable D57AspectRatios(); // "4:3" 0, "16:9" 1

// The hue byte: sign and magnitude, a hue h >= 0 stored as h, h < 0 as 128 - h (-1 is 0x81). The
// frame's hue runs from -127 to 127, which the byte holds without loss; a hue past that range is
// limited to it first. A stored byte of 129 or more reads back as 128 - byte, any other as itself
// (so 128 reads as 128, past the bar's top, and the bar shows 127).

} // namespace orvik::panels
