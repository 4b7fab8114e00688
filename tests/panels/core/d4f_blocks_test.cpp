/*
 * Checks how a 36-byte status record decides what the D4F panel shows. D4FVariantWords takes the
 * relevant words from the record, D4FVariantOf turns them into a group, subgroup and model, and
 * D4FVisibilityOf maps those three numbers to tabs and flags. The first test covers the two
 * decoding steps, and the second passes variants straight to the visibility table.
 */
#include "panels/core/d4f_blocks.h"

#include <gtest/gtest.h>

#include <array>

using namespace orvik::panels;

namespace {

// A status record with word 3 and words 13 to 15 set (each low byte first).
std::array<std::uint8_t, 36> d4fRecord(std::uint16_t word3, std::uint16_t w13 = 0, std::uint16_t w14 = 0,
                                       std::uint16_t w15 = 0)
{
    std::array<std::uint8_t, 36> r{};
    // Word n occupies bytes 2n and 2n + 1, so word 13 starts at byte 26, right after the two
    // filler bytes set below.
    auto put = [&](int n, std::uint16_t v) {
        r[std::size_t(2 * n)] = std::uint8_t(v);
        r[std::size_t(2 * n + 1)] = std::uint8_t(v >> 8);
    };
    put(3, word3);
    put(13, w13);
    put(14, w14);
    put(15, w15);
    r[24] = 0x55; // operating fields do not take part
    r[25] = 0x66;
    return r;
}

// Word 3 decides only while words 13 to 15 are all zero.
TEST(D4FVariant, FromWordThreeOrFromWordsThirteenToFifteen)
{
    // Word 3 packs three fields: the group in its top three bits, the subgroup from bit 9 and the
    // model in the low nine bits. 0x8000 is thus group 4. When words 13 to 15 are not all zero
    // they hold the three numbers directly, so 0x8000 with word 13 at 7 gives group 7.
    const struct {
        std::array<std::uint8_t, 36> record;
        TD4FVariant variant;
    } cases[] = {
        {d4fRecord(0x8000), {4, 0, 0}},
        {d4fRecord(0xE000 | 1u << 9 | 0x1FF), {7, 1, 0x1FF}},
        {d4fRecord(0x8000, 7), {7, 0, 0}},
        {d4fRecord(0x8000, 0, 1), {0, 1, 0}},
        {d4fRecord(0, 0, 0, 5), {0, 0, 5}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(D4FVariantOf(D4FVariantWords(c.record)), c.variant);
}

TEST(D4FVariant, VisibilityTable)
{
    const TD4FVisibility defaults;
    EXPECT_EQ(D4FVisibilityOf({5, 0, 0}), defaults);
    EXPECT_EQ(D4FVisibilityOf({0, 0, 4}), defaults);

    // Models 3 and 5 each change one flag of the defaults. Comparing whole structs proves that
    // nothing else moved.
    TD4FVisibility model3 = defaults;
    model3.tabCh = false;
    EXPECT_EQ(D4FVisibilityOf({0, 0, 3}), model3);
    TD4FVisibility model5 = defaults;
    model5.antiJitter = true;
    EXPECT_EQ(D4FVisibilityOf({0, 0, 5}), model5);

    const TD4FVisibility g4 = D4FVisibilityOf({4, 0, 0});
    EXPECT_EQ(g4.outTabs, 4);
    EXPECT_FALSE(g4.tabCh);
    EXPECT_TRUE(g4.tabOut3);
    EXPECT_TRUE(g4.muxTvct);
    EXPECT_FALSE(g4.muxScramblerTab || g4.psiEdit || g4.dataShare || g4.muxTransparentIp || g4.muxSdt
                 || g4.muxNitInsert || g4.muxNitTab);
    EXPECT_TRUE(g4.shareEmm && g4.filterInputCaInfo && g4.muxIpScrambled);
    TD4FVisibility g9 = D4FVisibilityOf({9, 0, 0});
    EXPECT_EQ(g9.outTabs, 8);
    // Groups 4 and 9 differ in the number of output tabs alone. Levelling that field lets one
    // comparison cover all the others.
    g9.outTabs = 4;
    EXPECT_EQ(g9, g4);

    const TD4FVisibility g2 = D4FVisibilityOf({2, 0, 0});
    EXPECT_EQ(g2.outTabs, 0);
    EXPECT_FALSE(g2.muxScramblerTab || g2.shareEmm || g2.filterInputCaInfo || g2.muxIpScrambled
                 || g2.muxTransparentIp);
    EXPECT_TRUE(g2.muxOutputStream2 && g2.tabCh && g2.dataShare);

    const struct {
        unsigned group;
        int tabs;
        bool tabCh, dvbt, tarv;
    } outputs[] = {{6, 32, true, false, false}, {7, 2, false, true, false}, {8, 4, false, false, true}};
    for (const auto &o : outputs) {
        const TD4FVisibility v = D4FVisibilityOf({o.group, 0, 0});
        EXPECT_EQ(v.outTabs, o.tabs) << o.group;
        EXPECT_EQ(v.tabCh, o.tabCh) << o.group;
        EXPECT_EQ(v.tabDvbt, o.dvbt) << o.group;
        EXPECT_EQ(v.tabDvbtTarv, o.tarv) << o.group;
    }

    // Subgroup 1: the BAT group and flag, and no NIT tab, whatever the group's row says.
    for (unsigned group : {0u, 2u, 4u, 6u}) {
        const TD4FVisibility v = D4FVisibilityOf({group, 1, 0});
        EXPECT_TRUE(v.bat && v.muxIsBatChannel) << group;
        EXPECT_FALSE(v.muxNitTab) << group;
    }
    // Subgroup 2 leaves bat off, so being nonzero is not enough.
    EXPECT_FALSE(D4FVisibilityOf({0, 2, 0}).bat);
}

} // namespace
