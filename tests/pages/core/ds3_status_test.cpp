/*
 * Checks how raw DS3 counts become kbit/s and display texts, and how an 11-byte status reply is
 * decoded.
 */
#include "pages/core/ds3_status.h"

#include <gtest/gtest.h>

#include <array>

namespace orvik::pages {
namespace {

TEST(Ds3Rates, CountsBecomeRateTexts)
{
    struct Case { std::uint16_t count; std::int64_t kbits; const char *text; };
    // The text is in thousands of kbits, without trailing zeros or a leading one: 47000 gives "47"
    // and 142 gives ".142". Zero is the exception and gives "0.0".
    for (const Case c : {Case{10000, 14342, "14.342"}, Case{0, 0, "0.0"}, Case{100, 142, ".142"}, Case{1, 0, "0.0"},
                         Case{0x8000, 47000, "47"}, Case{0xFFFF, 93998, "93.998"}}) {
        EXPECT_EQ(Ds3RateKbits(c.count), c.kbits) << c.count;
        EXPECT_EQ(Ds3RateText(Ds3RateKbits(c.count)), QLatin1String(c.text)) << c.count;
    }
}

TEST(Ds3Rates, StatusReplyIsReadFieldByField)
{
    // Counts lie low byte first: 0x10, 0x27 is 0x2710, or 10000, and 0x00, 0x80 is 0x8000.
    const std::array<std::uint8_t, 11> reply{0x47, 0x41, 0x01, 3, 9, 1, 2, 0x10, 0x27, 0x00, 0x80};
    const Ds3Status status = DecodeDs3Status(reply.data());
    EXPECT_EQ(status, (Ds3Status{3, 9, true, false, 10000, 0x8000}));
}

} // namespace
} // namespace orvik::pages
