/*
 * Compares the process-wide device list g_DevInfos, and the registration table behind it, with
 * expectations written by hand. The tests that read g_DevInfos call RegisterPanelsOnce first, so
 * they can run alone or in any order. They go through the list by position or by type and build
 * real panels from the stored factories, which shows that a row and its factory belong together.
 * The subtype test reads PanelRegistrations() directly and needs no filled list.
 */
#include "panels/panel_registry.h"

#include "panels/base/t_dev_infos.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvik {
namespace {

// The registry as a session finds it: filled once per process.
void RegisterPanelsOnce()
{
    // The list outlives a single test: the first one to run fills it, and later ones find a count
    // above 0 and leave it alone.
    if (g_DevInfos.Count() == 0)
        RegisterAllDevicePanels();
}

struct Expected {
    int type;
    // Compared with the objectName of the panel that the row's factory makes. It need not match
    // the type: 0x9A makes "TfmD99".
    const char *panelClass;
    bool lazy;
};

// The registration order, written out independently of the registry table.
const std::vector<Expected> kExpected{
    {0x63, "TfmAtsc_t_modulatorFrame", false}, {0x62, "TfmSDI_Encoder", false}, {0x65, "TfmD64Allocator", true},
    {0x66, "TfmD66Encoder", false}, {0x67, "TfmD67", false}, {0x68, "TfmD68", false}, {0x69, "TfmD69", false},
    {0x70, "TfmD70", false}, {0x71, "TfmD71", false}, {0x72, "TfmD72", false}, {0x51, "TfmD51", true},
    {0x73, "TfmD73", false}, {0x75, "TfmD75", false}, {0x76, "TfmD76", false}, {0x77, "TfmD77", false},
    {0x79, "TfmD79", false}, {0x85, "TfmD85", false}, {0x86, "TfmD86", false}, {0x83, "TfmD83", false},
    {0x78, "TfmD78", false}, {0x87, "TfmD87", false}, {0x88, "TfmD88", false}, {0x89, "TfmD89", true},
    {0x90, "TfmD90", false}, {0x92, "TfmD92", false}, {0x91, "TfmD91", true}, {0x93, "TfmD93", true},
    {0x94, "TfmD94", true}, {0xA0, "TfmDA0", false}, {0x4A, "TfmD4A", true}, {0x4B, "TfmD4B", true},
    {0x4C, "TfmD4C", true}, {0x4E, "TfmD4E", true}, {0x4D, "TfmD4D", true}, {0xA2, "TfmDA2", true},
    {0x4F, "TfmD4F", true}, {0x9A, "TfmD99", true}, {0x5B, "TfmD5B", true}, {0x9B, "TfmD9B", true},
    {0x9C, "TfmD9C", true}, {0x80, "TfmD80", true},
};

TEST(PanelRegistryTest, EveryRegistrationIsInTheRegistryInTheTablesOrder)
{
    RegisterPanelsOnce();
    // Must stop the test on a mismatch, because the loop indexes kExpected by the list's own count
    // and a longer list would read past its end.
    ASSERT_EQ(g_DevInfos.Count(), int(kExpected.size()));
    for (int i = 0; i < g_DevInfos.Count(); ++i) {
        SCOPED_TRACE(i);
        const TDevInfo *info = g_DevInfos.At(i);
        const Expected &want = kExpected[std::size_t(i)];
        EXPECT_EQ(info->type, want.type);
        // Subtypes get no entries of their own here; they stay in the rows that the last test
        // reads.
        EXPECT_EQ(info->subtype, 0);
        EXPECT_EQ(info->lazy, want.lazy);
        EXPECT_FALSE(info->displayName.isEmpty());
        ASSERT_NE(info->factory, nullptr);
        // Each factory makes the panel of its own row, named after its class.
        std::unique_ptr<TfmDev> panel(info->factory(nullptr));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), QLatin1String(want.panelClass));
        // Catches a row that was given another panel's factory.
        EXPECT_EQ(panel->GetDeviceType(), want.type);
    }
}

TEST(PanelRegistryTest, DisplayNamesThatTheTablesFix)
{
    RegisterPanelsOnce();
    EXPECT_EQ(g_DevInfos.FindByType(0x86)->displayName, QStringLiteral("IPQAM"));
    EXPECT_EQ(g_DevInfos.FindByType(0x70)->displayName, QStringLiteral("ScramblerV2"));
    EXPECT_EQ(g_DevInfos.FindByType(0x78)->displayName, QString::fromUtf8("高清H264解码器"));
    // Shared names are checked against each other: 0x9B and 0x80 must follow 0x9A, while 0x4A and
    // 0x4F must follow 0x91.
    EXPECT_EQ(g_DevInfos.FindByType(0x9B)->displayName, g_DevInfos.FindByType(0x9A)->displayName);
    EXPECT_EQ(g_DevInfos.FindByType(0x80)->displayName, g_DevInfos.FindByType(0x9A)->displayName);
    EXPECT_EQ(g_DevInfos.FindByType(0x4A)->displayName, g_DevInfos.FindByType(0x91)->displayName);
    EXPECT_EQ(g_DevInfos.FindByType(0x4F)->displayName, g_DevInfos.FindByType(0x91)->displayName);
    EXPECT_EQ(g_DevInfos.FindByType(0x99), nullptr);  // the 4-in-1 SD encoder registers 0x9A
    EXPECT_EQ(g_DevInfos.FindByType(0x66)->displayName, QStringLiteral("H.264 Encoder 4In1"));
    EXPECT_EQ(g_DevInfos.FindByType(0x87)->displayName, QStringLiteral("OV-E87"));
    EXPECT_EQ(g_DevInfos.FindByType(0x71)->displayName, QStringLiteral("H.264 Encoder 4In1 (SPTS)"));
    EXPECT_EQ(g_DevInfos.FindByType(0x73)->displayName, QStringLiteral("New 4in1 Encoder(SPTS)"));
    EXPECT_EQ(g_DevInfos.FindByType(0x77)->displayName, QStringLiteral("OV-HD77 High Definition Encoder"));
}

// The four-channel H.264 and SPTS encoders and the two-output HD encoder are built panels, made at
// start-up.
TEST(PanelRegistryTest, TheFourChannelEncodersAreBuilt)
{
    RegisterPanelsOnce();
    for (int type : {0x66, 0x87, 0x71, 0x73, 0x77}) {
        // The trace prints the type in decimal, so a failure for 0x66 is reported under 102.
        SCOPED_TRACE(type);
        const TDevInfo *info = g_DevInfos.FindByType(type);
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->lazy);
        // Made without a parent, so the unique_ptr alone owns the panel and deletes it before the
        // next type's turn.
        std::unique_ptr<TfmDev> panel(info->factory(nullptr));
        EXPECT_EQ(panel->GetDeviceType(), type);
    }
}

TEST(PanelRegistryTest, SubtypesAreDeclaredWithTheirRegistration)
{
    std::vector<std::pair<int, int>> subtypes;
    for (const TPanelRegistration &row : PanelRegistrations())
        for (const TSubtypeRegistration &sub : row.subtypes)
            subtypes.emplace_back(row.type, sub.subtype);
    // Vector equality also fixes order and count: a subtype added, dropped or moved in the table
    // fails here until this list follows.
    EXPECT_EQ(subtypes, (std::vector<std::pair<int, int>>{
                            {0x4A, 0x2000}, {0x4F, 0x4000}, {0x4F, 0x8000}, {0x4F, 0xE000}, {0x4F, 9}}));
}

} // namespace
} // namespace orvik
