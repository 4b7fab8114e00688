/*
 * Checks conversions between device words and what the panel shows: layer codes, output power,
 * rates and the layer records inside the parameter block. Each test uses fixed values, with
 * replies that are too short or wrongly headed.
 */
#include "panels/core/d83_blocks.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

TEST(D83Blocks, LayerCodesAndCheckBoxesAgree)
{
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        const auto on = D83LayersOfCode(code);
        EXPECT_EQ(D83LayerCode(on[0], on[1], on[2]), code);
    }
    // A code above 7 clears all three layers; it is not masked, which would turn 9 into 1.
    EXPECT_EQ(D83LayersOfCode(9), (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(D83LayerCode(true, false, true), 5);
}

TEST(D83Blocks, OutputPowerAndRatesReadTheirWords)
{
    // The top bit turns the power control on and the rest is the value, 0x64 being 100.
    EXPECT_EQ(D83OutputPowerText(0x8064), QStringLiteral("100"));
    EXPECT_EQ(D83OutputPowerText(0x0064), QStringLiteral("Disable PowerControl"));

    QByteArray reply("\x47\x83\x21", 3);
    reply += QByteArray(16, '\0');
    // Four 32-bit words follow the 3-byte header, at 3, 7, 11 and 15. Megabits are cut, not
    // rounded: 19999999 gives 19.
    qToLittleEndian<quint32>(19999999, reply.data() + 3);
    qToLittleEndian<quint32>(3000000, reply.data() + 15);
    const TD83Rates rates = D83RatesFromReply(reply);
    EXPECT_TRUE(rates.ok);
    EXPECT_EQ(rates.mbps, (std::array<std::uint32_t, 4>{19, 0, 0, 3}));
    EXPECT_FALSE(D83RatesFromReply(reply.left(18)).ok);
    EXPECT_FALSE(D83RatesFromReply(QByteArray("\x47\x83\x15", 3) + QByteArray(16, '\0')).ok);
}

TEST(D83Blocks, EachLayerRecordLiesAtItsOwnOffsetWithItsOwnSegments)
{
    const TBlockLayout &c = D83LayerInBlock(2);
    ASSERT_EQ(c.rows.size(), kD83LayerLayout.rows.size());
    EXPECT_EQ(c.size, kD83ParamSize);
    // Layer 2's record starts at 52, and this row lies 4 bytes into it.
    EXPECT_EQ(c.rows[4].offset, 52 + 4);
    EXPECT_EQ(c.rows[4].choices.size(), 12u); // "0" .. "11"
    EXPECT_EQ(D83LayerInBlock(0).rows[4].choices.size(), 13u); // "1" .. "13"
    EXPECT_STREQ(c.rows[1].control, D83LayerControl(2, D83LayerColumn::Interleave));
}
