/*
 * Checks a list of key and pointer pairs that accepts equal keys: Add appends and returns the new
 * index, and a search by key stops at the earliest match.
 */
#include "toolbox/texts/map_long_to_ptr.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(MapLongToPtrTest, DuplicateKeysAddPairsAndSearchesFindTheFirst)
{
    int first = 1;
    int second = 2;
    TMapLongToPtr map;
    EXPECT_EQ(map.Add(0x0A000001, &first), 0);
    EXPECT_EQ(map.Add(-5, nullptr), 1);
    EXPECT_EQ(map.Add(0x0A000001, &second), 2);
    EXPECT_EQ(map.Count(), 3);
    EXPECT_EQ(map.IndexOf(0x0A000001), 0);

    void *value = nullptr;
    ASSERT_TRUE(map.Find(0x0A000001, value));
    EXPECT_EQ(value, &first);
}

TEST(MapLongToPtrTest, AbsentKeyLeavesTheOutValueAlone)
{
    int sentinel = 0;
    TMapLongToPtr map;
    map.Add(1, nullptr);
    // A start value other than null shows that a failed search does not clear it either.
    void *value = &sentinel;
    EXPECT_FALSE(map.Find(2, value));
    EXPECT_EQ(value, &sentinel);
    EXPECT_EQ(map.IndexOf(2), -1);
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.IndexOf(1), -1);
}

} // namespace
} // namespace orvik
