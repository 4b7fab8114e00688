// The NIT frame's list buttons where the operator uses them: the frame of a 0x79 panel selected in
// the main window, in its sheet's scroll area, each button clicked as the platform delivers the
// click. Delete and Clear act on the list the operator picked in last (the buttons refuse the focus,
// which the click gives to the sheet's scroll area).

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "panels/d79/d79_ip_multiplexer_panel.h"
#include "panels/d79/d79_ip_mux_device.h"
#include "support/panel_in_main_window.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(NitListsInMainWindow, DeleteAndClearActOnTheListPickedLast)
{
    MessageBoxRecorder boxes;
    test::IpMuxDevice device{0x79};
    test::PanelInMainWindow console;
    auto *panel = console.Select<TfmD79>(0x79, device.dev.ip(), device.dev.port());
    ASSERT_NE(panel, nullptr);
    TfmNIT &nit = *panel->fmNIT1;
    console.Click(nit.cbReplaceNitTable); // the lists and their buttons take input while it is checked
    ASSERT_TRUE(nit.lvCable->isEnabled());
    ASSERT_TRUE(nit.lvSatellite->isEnabled());
    for (const char *ts : {"0x1", "0x2"}) {
        nit.lvCable->appendRow({QLatin1String(ts), QStringLiteral("0x1"), QStringLiteral("474"), QStringLiteral("6.875"), 2});
        nit.lvSatellite->appendRow({QLatin1String(ts), QStringLiteral("0x1"), QStringLiteral("11.725"), QStringLiteral("27.5"), 1});
    }

    // Nothing picked: Delete and Clear leave both lists.
    console.Click(nit.btnDel);
    console.Click(nit.btnClear);
    EXPECT_EQ(nit.lvCable->topLevelItemCount(), 2);
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 2);

    // A cable row picked: Delete removes it, from the cable list only.
    console.Pick(nit.lvCable, nit.lvCable->topLevelItem(0));
    console.Click(nit.btnDel);
    ASSERT_EQ(nit.lvCable->topLevelItemCount(), 1);
    EXPECT_EQ(nit.lvCable->topLevelItem(0)->text(0), QStringLiteral("0x2"));
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 2);

    // The satellite list picked after it: Clear empties that one.
    console.Pick(nit.lvSatellite, nit.lvSatellite->topLevelItem(1));
    console.Click(nit.btnClear);
    EXPECT_EQ(nit.lvSatellite->topLevelItemCount(), 0);
    EXPECT_EQ(nit.lvCable->topLevelItemCount(), 1);
}

} // namespace
} // namespace orvik
