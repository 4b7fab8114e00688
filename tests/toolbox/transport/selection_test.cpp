/*
 * Checks that the selection getters answer from the installed provider and fall back to fixed
 * values, an empty address, port -1 and type 0, when none is installed.
 */
#include "support/fake_selection.h"
#include "toolbox/transport/selection.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

TEST(Selection, NothingSelectedWithoutProvider)
{
    InstallSelectionProvider(nullptr);
    EXPECT_TRUE(SelectedIp().isEmpty());
    EXPECT_EQ(SelectedPort(), -1);
    EXPECT_EQ(SelectedType(), 0);
    EXPECT_EQ(SelectedSubtype(), 0);
    EXPECT_EQ(SelectedTypeKey(), -1);
}

TEST(Selection, AsksTheInstalledProvider)
{
    {
        FakeSelection sel(QStringLiteral("10.0.0.7"), 2007, 0x4A, 0x2000);
        EXPECT_EQ(SelectedIp(), QStringLiteral("10.0.0.7"));
        EXPECT_EQ(SelectedPort(), 2007);
        EXPECT_EQ(SelectedType(), 0x4A);
        EXPECT_EQ(SelectedSubtype(), 0x2000);
        EXPECT_EQ(SelectedTypeKey(), 0x4A);
    }
    // The fake went out of scope above, which takes its provider away again.
    EXPECT_EQ(SelectedPort(), -1);
}

} // namespace
} // namespace orvik::test
