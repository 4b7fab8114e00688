#include "toolbox/tables/hue_byte.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(HueByte, SignAndMagnitudeBothWays)
{
    struct Case { int hue; std::uint8_t stored; };
    for (const Case c : {Case{0, 0x00}, Case{1, 0x01}, Case{127, 0x7F}, Case{-1, 0x81}, Case{-5, 0x85},
                         Case{-127, 0xFF}}) {
        EXPECT_EQ(EncodeHueByte(c.hue), c.stored) << c.hue;
        EXPECT_EQ(DecodeHueByte(c.stored), c.hue) << int(c.stored);
    }
    // 0x80 is minus zero in the device's eyes: it reads as the top of the range.
    EXPECT_EQ(DecodeHueByte(0x80), 127);
    // The range ends at -127 and 127: nothing past them wraps (-128 would be written as 0).
    EXPECT_EQ(EncodeHueByte(-128), 0xFF);
    EXPECT_EQ(EncodeHueByte(200), 0x7F);
}

} // namespace
} // namespace orvik
