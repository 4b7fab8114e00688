#pragma once

#include <cstdint>

namespace orvik {

// The encoders' hue byte, sign and magnitude: 0..127 stand for themselves, 129..255 for
// 128 - byte (129 is -1, 255 is -127). The hue ranges over -127..127.
inline constexpr int kHueByteMinimum = -127;
inline constexpr int kHueByteMaximum = 127;

// The hue limited to -127..127 first.
std::uint8_t EncodeHueByte(int hue);
// A stored 128, which no hue makes, reads as 127.
int DecodeHueByte(std::uint8_t stored);

} // namespace orvik
