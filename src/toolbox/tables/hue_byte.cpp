/*
 * Converts a signed hue to its one-byte form and back: -5 is stored as 133, and 133 reads as -5.
 */
#include "toolbox/tables/hue_byte.h"

#include <algorithm>

namespace orvik {

std::uint8_t EncodeHueByte(int hue)
{
    hue = std::clamp(hue, kHueByteMinimum, kHueByteMaximum);
    return static_cast<std::uint8_t>(hue >= 0 ? hue : 128 - hue);
}

int DecodeHueByte(std::uint8_t stored)
{
    if (stored >= 129)
        return 128 - int(stored);
    return std::min(int(stored), kHueByteMaximum);
}

} // namespace orvik
