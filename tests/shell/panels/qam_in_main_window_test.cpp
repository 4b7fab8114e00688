// The IP QAM multiplexer's source rows where the operator uses them: the 0x86 panel selected in the
// main window, in its sheet's scroll area, clicked as the platform delivers the click. "Parse" parses
// the source of the row whose box the operator picked in last, whatever the click did to the focus.

#include "panels/qam/qam_mul_page.h"
#include "support/fake_device.h"
#include "support/panel_in_main_window.h"
#include "panels/base/tfm_dev.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::FakeDatagram;

TEST(QamMulSourcesInMainWindow, ParseGoesToTheSourceOfTheBoxPickedLast)
{
    MessageBoxRecorder boxes;
    test::FakeDevice device;
    // Every request is echoed; the binding of the output channel reads sources 3, 4 and 5.
    device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
    device.onPrefix(QByteArray::fromHex("478609"), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r + QByteArray::fromHex("030405")}};
    });
    test::PanelInMainWindow console;
    TfmDev *panel = console.SelectUnit(0x86, device.ip(), device.port());
    ASSERT_NE(panel, nullptr);
    auto *page = panel->findChild<TfmQamMul *>();
    ASSERT_NE(page, nullptr);
    console.Click(page->btnRefreashInput); // the rows and their boxes
    ASSERT_EQ(page->cbChSel[1]->currentText(), QStringLiteral("CH04"));

    // The operator goes into the box of row 2 and leaves its popup without a choice.
    console.Click(page->cbChSel[1]);
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    device.clearRequests();
    console.Click(page->btnParse);
    ASSERT_GE(device.requestCount(), 1u);
    EXPECT_EQ(device.requests().front().left(3), QByteArray::fromHex("478615"));
    EXPECT_EQ(device.requests().front().right(1), QByteArray::fromHex("04"));

    // The tree picked after it: Parse has no row.
    console.Pick(page->TreeView1, page->TreeView1->topLevelItem(2));
    device.clearRequests();
    console.Click(page->btnParse);
    EXPECT_EQ(device.requestCount(), 0u);
}

} // namespace
} // namespace orvik
