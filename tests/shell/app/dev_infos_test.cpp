/*
 * Checks two lookups: device records found by type, and the global panel table found by key. Both
 * tests add duplicates and expect the first one back; the second also fills the table to its
 * limit.
 */
#include "shell/app/panel_table.h"
#include "panels/base/t_dev_infos.h"
#include "panels/base/tfm_dev.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

TfmDev *makeNothing(QWidget *) { return nullptr; }

TEST(TDevInfosTest, FindByTypeReturnsTheFirstRecordAndIgnoresTheSubtype)
{
    TDevInfos infos;
    EXPECT_EQ(infos.Add(0x4F, 0, QStringLiteral("first"), &makeNothing, true), 0);
    EXPECT_EQ(infos.Add(0x4F, 0, QStringLiteral("second"), &makeNothing, false), 1);
    // Both records were added with subtype 0, so asking for 9 succeeds only if the type alone
    // decides.
    ASSERT_NE(infos.FindByType(0x4F, 9), nullptr);
    EXPECT_EQ(infos.FindByType(0x4F, 9)->displayName, QStringLiteral("first"));
    EXPECT_FALSE(infos.FindByType(0x4F)->created);
    EXPECT_TRUE(infos.FindByType(0x4F)->lazy);
    EXPECT_EQ(infos.FindByType(0x50), nullptr);
}

TEST(PanelTableTest, FindsTheFirstEntryByKeyAndTakesNoMoreThan128)
{
    ClearPanelTable();
    TfmDev a;
    TfmDev b;
    AddPanelEntry(&a, 18);
    AddPanelEntry(&b, 18);
    EXPECT_EQ(FindPanel(18), &a);
    EXPECT_EQ(FindPanel(83), nullptr);
    for (int i = g_PanelCount; i < kPanelTableSize; ++i)
        AddPanelEntry(&a, 1);
    EXPECT_EQ(g_PanelCount, kPanelTableSize);
    AddPanelEntry(&b, 200);  // full: nothing added
    EXPECT_EQ(g_PanelCount, kPanelTableSize);
    EXPECT_EQ(FindPanel(200), nullptr);
    // The table is global, while its entries point at a and b, which die with this test.
    ClearPanelTable();
}

} // namespace
} // namespace orvik
