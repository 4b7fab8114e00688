/*
 * Checks that ShowCaList replaces the rows of a two-column tree with one row per entry, each
 * number padded to four hexadecimal digits, and returns the list's own count.
 */
#include "toolbox/psi/prg_info.h"
#include "toolbox/widgets/ca_list_view.h"

#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(ShowCaList, OneRowPerEntryInHexadecimal)
{
    QTreeWidget view;
    view.setColumnCount(2);
    // This row must be gone afterwards: two top-level items, not three, show the old contents were
    // dropped.
    new QTreeWidgetItem(&view, {QStringLiteral("old")});
    TCaList list;
    list.count = 2;
    list.emmPid[0] = 0x1FFE;
    list.caSystemId[0] = 0x4AE1;
    list.emmPid[1] = 0x20;
    list.caSystemId[1] = 0xB;

    EXPECT_EQ(ShowCaList(list, &view), 2);
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0)->text(0), QStringLiteral("1FFE"));
    EXPECT_EQ(view.topLevelItem(0)->text(1), QStringLiteral("4AE1"));
    EXPECT_EQ(view.topLevelItem(1)->text(0), QStringLiteral("0020"));
    EXPECT_EQ(view.topLevelItem(1)->text(1), QStringLiteral("000B"));
}

TEST(ShowCaList, CountAboveTheCapacityShowsSixtyFour)
{
    QTreeWidget view;
    TCaList list;
    list.count = 200;
    // The return value is the stored count, not the number of rows shown.
    EXPECT_EQ(ShowCaList(list, &view), 200);
    EXPECT_EQ(view.topLevelItemCount(), 64);
}

} // namespace
