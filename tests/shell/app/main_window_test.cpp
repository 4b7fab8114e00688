/*
 * Drives the main window through its public members and checks what a user or a panel gets from
 * it: the panels and tabs present after start-up, what the tree selection reports, and how
 * closing, report rows and undo buttons behave. The fixture supplies m_window and the helpers that
 * find panels and add tree nodes. Tests also read g_DevInfos, the panel table, and g_CloseList,
 * the panels told to save on closing; these are globals, so a test that adds an entry must take it
 * out again. Small TfmDev subclasses act as panels where a call is counted or a state is set.
 */
#include "main_window_fixture.h"
#include "panels/panel_registry.h"
#include "shell/app/panel_table.h"
#include "toolbox/transport/selection.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "shell/app/start_up.h"
#include "panels/base/t_dev_infos.h"
#include "shell/app/t_form1.h"
#include "panels/base/tfm_dev.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/image_list.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace orvik {
namespace {

using MainWindowTest = test::MainWindowFixture;

TEST_F(MainWindowTest, NonLazyPanelsAreMadeIdleOnHiddenTabsInRegistrationOrder)
{
    EXPECT_TRUE(m_window->FormCreateCompleted());
    // Starting at -1 lets the first panel sit at index 0. It also catches a sheet that is not on
    // the page control, because indexOf then returns -1, which is never greater than lastIndex.
    int lastIndex = -1;
    for (int i = 0; i < g_DevInfos.Count(); ++i) {
        const TDevInfo *info = g_DevInfos.At(i);
        SCOPED_TRACE(info->type);
        TfmDev *panel = FindPanel(info->type);
        if (info->lazy) {
            EXPECT_FALSE(info->created);
            EXPECT_EQ(panel, nullptr);
            // A lazy entry has no panel yet, so the checks below, which dereference it, must be
            // skipped; lastIndex stays as it was and the order is compared between non-lazy panels
            // only.
            continue;
        }
        EXPECT_TRUE(info->created);
        ASSERT_NE(panel, nullptr);
        QWidget *sheet = sheetOf(panel);
        ASSERT_NE(sheet, nullptr);
        const int index = m_window->PageControl1->indexOf(sheet);
        EXPECT_GT(index, lastIndex);
        lastIndex = index;
        EXPECT_EQ(m_window->PageControl1->tabText(index), info->displayName);
        EXPECT_FALSE(tabVisible(sheet));
        EXPECT_EQ(panel->GetDeviceIp(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(panel->GetDevicePort(), 0);
        EXPECT_FALSE(panel->IsActive());
        // Every panel keeps the panels' image list and its trees draw from it.
        EXPECT_EQ(panel->ImageList(), &m_window->ImageList2);
        EXPECT_EQ(TImageList::Of(panel), &m_window->ImageList2);
    }
    // The built-in pages on the page control find it too.
    EXPECT_EQ(TImageList::Of(m_window->tabFreqPoint), &m_window->ImageList2);
    EXPECT_FALSE(m_window->ImageList2.icon(TImageList::kRouted).isNull());
    EXPECT_FALSE(m_window->ImageList1.icon(TImageList::kOnline).isNull());
}

TEST_F(MainWindowTest, OnlyTheFrequencyPointPageShowsItsTab)
{
    QTabWidget *pages = m_window->PageControl1;
    EXPECT_EQ(pages->currentWidget(), m_window->tabFreqPoint);
    // Comparing two booleans catches both mistakes at once: a hidden frequency point tab and a
    // visible tab of another page.
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->isTabVisible(i), pages->widget(i) == m_window->tabFreqPoint) << i;
}

TEST_F(MainWindowTest, FindPanelFindsTheBuiltInPanelsByTheirKeys)
{
    const struct {
        int key;
        const char *panelClass;
    } cases[] = {
        {10, "TfmAnalogModulator"}, {14, "TfmTsOverIp"}, {18, "TfmDvb_t_euro"}, {19, "TfmDvb_t_china"},
        {20, "TfmSFN_AdapterFrame"}, {21, "TfmIp_Encoder"}, {0x57, "TfmNew4In1Encoder"},
        {23, "TfmDs3QamModulator"}, {89, "TfmIpDecoder"}, {96, "TfmMul12In2Out"}, {97, "TfmHigh_definition_encoder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Every panel, built or pending, carries its class name as its object name.
        TfmDev *panel = FindPanel(c.key);
        // Ends the test here on a missing key, since the next line dereferences the panel; the
        // trace above names the key that failed.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->objectName(), QLatin1String(c.panelClass));
    }
    // The keys differ from the types that enable them; 16 and 17 are held outside the table.
    EXPECT_EQ(FindPanel(83), nullptr);
    EXPECT_EQ(FindPanel(84), nullptr);
    EXPECT_EQ(FindPanel(85), nullptr);
    EXPECT_EQ(FindPanel(16), nullptr);
    EXPECT_EQ(FindPanel(17), nullptr);
    // These two panels are reached through window members because FindPanel returns null for 16
    // and 17, although those numbers appear in their sheet names.
    ASSERT_NE(m_window->FE1AdapterPanel, nullptr);
    ASSERT_NE(m_window->FTransMuxPanel, nullptr);
    EXPECT_EQ(m_window->FE1AdapterSheet->objectName(), QStringLiteral("Tab17"));
    EXPECT_EQ(m_window->FTransMuxSheet->objectName(), QStringLiteral("Tab16"));
    EXPECT_EQ(sheetOf(FindPanel(0x57))->objectName(), QStringLiteral("TabDev57"));
    // The number in a sheet name is no lookup key: key 18 sits on Tab83, while FindPanel(83) above
    // is null.
    EXPECT_EQ(sheetOf(FindPanel(18))->objectName(), QStringLiteral("Tab83"));
    // The analog modulator is the one panel in the close list, bound to this window.
    ASSERT_EQ(g_CloseList.size(), 1);
    EXPECT_EQ(g_CloseList[0], FindPanel(10));
    EXPECT_EQ(FindPanel(10)->MainInterface(), m_window.get());
}

TEST_F(MainWindowTest, RegistryValuesAreCreatedWithTheirDefaults)
{
    // Opens the same user-scope INI store the window writes to. A value that was never written
    // reads as 0 through toInt, so the 10000 checks also prove that the keys exist.
    QSettings key(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quarn"), QStringLiteral("orvik"));
    for (const char *name : {"g_2outmux_timeout", "g_2outtextmux_timeout", "g_ScramblerParseTimeout",
                             "g_4outmux_timeout", "g_TransMux_Timeout"})
        EXPECT_EQ(key.value(QLatin1String(name)).toInt(), 10000) << name;
    EXPECT_FALSE(key.value(QStringLiteral("IsRegistrySave")).toBool());
    // The store and the edit field differ by a factor of 1000: 10000 in the settings is shown as
    // 10.
    EXPECT_EQ(m_window->edtOut2MuxTimeout->text(), QStringLiteral("10"));
    EXPECT_EQ(m_window->edtScramblerParseTimeout->text(), QStringLiteral("10"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Orvik"));
}

TEST_F(MainWindowTest, SelectedNodeAccessors)
{
    // With nothing selected the accessors do not share one "none" value: the port and the type key
    // give -1, the type gives 0 and the address is empty.
    EXPECT_EQ(m_window->SelectedPort(), -1);
    EXPECT_EQ(m_window->SelectedType(), 0);
    EXPECT_EQ(m_window->SelectedTypeKey(), -1);
    EXPECT_TRUE(m_window->SelectedIp().isEmpty());

    auto record = [](int type, const char *name, const char *ip, int port) {
        TDevNodeRecord r;
        r.type = std::uint8_t(type);
        // Copies at most size - 1 characters, so the last byte of the array keeps whatever the
        // record was initialised with and a long text cannot overwrite it.
        std::strncpy(r.name.data(), name, r.name.size() - 1);
        std::strncpy(r.ipText.data(), ip, r.ipText.size() - 1);
        r.port = port;
        return r;
    };
    DevTreeNode hall{record(100, "Hall", "", 0), kImageFreqPoint, {}};
    // The child has to be added before the tree is built from hall below. Roof gets none, so the
    // tree offers two frequency points and one device.
    hall.children.push_back(DevTreeNode{record(0x4A, "QAM 1", "10.0.0.5", 2010), kImageOffline, {}});
    DevTreeNode roof{record(100, "Roof", "", 0), kImageFreqPoint, {}};
    FillDeviceTree(m_window->TreeView1, DevTree{hall, roof}, &m_window->ImageList1);
    EXPECT_EQ(m_window->SelectedTypeKey(), -1);  // a tree, but nothing selected

    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(0));
    // A frequency point answers with this fixed text, not an address, so a caller must look at the
    // type, 100 here, before using the result as one.
    EXPECT_EQ(m_window->SelectedIp(), QStringLiteral("d"));
    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(1));
    EXPECT_EQ(m_window->SelectedIp(), QStringLiteral("d"));  // every frequency point reads the same
    EXPECT_EQ(m_window->SelectedType(), 100);

    m_window->TreeView1->setCurrentItem(m_window->TreeView1->topLevelItem(0)->child(0));
    EXPECT_EQ(m_window->SelectedIp(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(m_window->SelectedPort(), 2010);
    EXPECT_EQ(m_window->SelectedType(), 0x4A);
    EXPECT_EQ(m_window->SelectedTypeKey(), 0x4A);
    // The toolbox asks the same through its seam; the panel of the selected type is not made yet.
    EXPECT_EQ(SelectedIp(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(SelectedPort(), 2010);
    EXPECT_EQ(SelectedPanel(), nullptr);
}

// Counts the calls to SaveOnClose, so the test can tell a panel saved once from one skipped or
// saved twice.
class CloseProbe : public TfmDev {
public:
    int saves = 0;
    void SaveOnClose() override { ++saves; }
};

TEST_F(MainWindowTest, ExitRunsTheCloseSequence)
{
    CloseProbe probe;
    g_CloseList.append(&probe);
    int closedSignals = 0;
    QObject::connect(m_window.get(), &TForm1::closed, m_window.get(), [&] { ++closedSignals; });
    // The window is shown and the timer started first, so that finding both off after the click
    // proves the close sequence changed them.
    m_window->show();
    m_window->Timer2->start();
    m_window->SpeedButton5->click();
    EXPECT_EQ(probe.saves, 1);
    EXPECT_EQ(closedSignals, 1);
    EXPECT_FALSE(m_window->Timer2->isActive());
    EXPECT_FALSE(m_window->isVisible());
    // The probe lives on the stack and is gone before the fixture tears the window down, so the
    // global list must not keep its address. The checks above are EXPECTs, which let the test
    // reach this line even when one fails.
    g_CloseList.removeAll(&probe);
}

TEST_F(MainWindowTest, ReportListKeepsAtMost101Rows)
{
    // Of 150 rows 101 stay, so 49 are dropped. The newest, dev 149, is at the last index, 100,
    // which shows that rows are added at the end.
    for (int i = 0; i < 150; ++i)
        m_window->AppendReport(47, QStringLiteral("dev %1").arg(i), 0x4A, 0, QStringLiteral("Online"));
    EXPECT_EQ(m_window->ListView2->topLevelItemCount(), 101);
    EXPECT_EQ(m_window->ListView2->topLevelItem(100)->text(1), QStringLiteral("dev 149"));
    // The text goes unchanged into the second row of ListView3, so a serial port name is accepted
    // as well as an IP address.
    m_window->SetInfoBoxIp(QStringLiteral("COM1:3"));
    EXPECT_EQ(m_window->ListView3->topLevelItem(1)->text(1), QStringLiteral("COM1:3"));
}

// A failed exchange is one row naming the unit as the tree names it, its address, the page and the
// action; at the window's first size the whole message can be read in the list, and the list
// brings the new row into view.
TEST_F(MainWindowTest, AFailureRowNamesTheUnitAndIsReadWholeWhereItAppears)
{
    m_window->resize(1366, 768);
    m_window->show();
    // 0x78 is 120 in decimal, the number in the "dev 120" that opens the expected message.
    addDevice(addFreqPoint(QStringLiteral("Channel 21")), 0x78, QStringLiteral("10.0.0.7"), 5000);
    // Forty earlier rows push the failure row far down, so it is seen only if the list scrolls;
    // they stay below the 101-row limit, so none is dropped.
    for (int i = 0; i < 40; ++i)
        m_window->AppendReport(47, QStringLiteral("dev %1").arg(i), 0x4A, 0, QStringLiteral("Online"));
    // The text already begins with the action, "Set: ", and the report passes "Set" as well; the
    // expected message holds the word only once.
    const QString what = QStringLiteral("Set: the device did not answer the BISS settings");
    ReportExchangeFailure({QStringLiteral("10.0.0.7"), 5000, QStringLiteral("Parameters"), QStringLiteral("Set"),
                           ExchangeFailureKind::NoReply, what});
    QTreeWidget *list = m_window->ListView2;
    QTreeWidgetItem *row = list->topLevelItem(list->topLevelItemCount() - 1);
    const QString message = QStringLiteral("dev 120 10.0.0.7:5000, Parameters, Set: the device did not answer the BISS "
                                           "settings");
    EXPECT_EQ(row->text(1), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(row->text(3), message);
    EXPECT_EQ(row->toolTip(3), message);
    EXPECT_EQ(row->toolTip(0), message);
    EXPECT_GE(list->columnWidth(3), list->fontMetrics().horizontalAdvance(message));
    // Qt delays item layout and scrolling until events are handled, so the row's rectangle is
    // measured only after this call.
    QCoreApplication::processEvents();
    // visualItemRect spans the row's columns, so the row has to fit the viewport in width as well
    // as in height.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(row)));
    // The captions stay as they are.
    EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("ErrorInformations"));
}

// A panel's own row is named as the unit's node is: a QAM card of one subtype is not named after
// its family. A unit the tree does not hold keeps the type the panel gave.
TEST_F(MainWindowTest, APanelsRowCarriesItsNodesTypeAndSubtype)
{
    // The subtype 0x4000 is stored only in this node. The calls below pass just the type 0x4F, so
    // a name with the subtype must come from finding the node.
    addDevice(addFreqPoint(QStringLiteral("Channel 21")), 0x4F, QStringLiteral("10.0.0.8"), 5001, kImageOffline, 0x4000);
    m_window->AppendUnitReport(0, QStringLiteral("10.0.0.8"), 5001, 0x4F, QStringLiteral("scrambler page: no reply"));
    // Only the port differs from the call before, which shows that a unit is matched by address
    // and port together.
    m_window->AppendUnitReport(0, QStringLiteral("10.0.0.8"), 5002, 0x4F, QStringLiteral("scrambler page: no reply"));
    QTreeWidget *list = m_window->ListView2;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), GetDevTypeName(0x4F, 0x4000));
    // Without this check the line above would prove nothing if both subtypes had the same name.
    EXPECT_NE(list->topLevelItem(0)->text(0), GetDevTypeName(0x4F, 0));
    EXPECT_EQ(list->topLevelItem(1)->text(0), GetDevTypeName(0x4F, 0));
}

// One flag drives both answers, with redo the opposite of undo, so flipping it must change both
// buttons.
class UndoPanel : public TfmDev {
public:
    bool undo = false;
    bool CanUndo() override { return undo; }
    bool CanRedo() override { return !undo; }
};

TEST_F(MainWindowTest, NotifyFollowsThePanelsUndoState)
{
    UndoPanel panel;
    panel.undo = true;
    m_window->Notify(&panel, TMainInterface::kNotifySnapshot, 0);
    EXPECT_TRUE(m_window->btnUndo->isEnabled());
    EXPECT_FALSE(m_window->btnRedo->isEnabled());
    // Changing the flag alone moves no button; the window asks the panel again only when a
    // notification with an undo code arrives.
    panel.undo = false;
    m_window->Notify(&panel, 42, 0);  // not an undo code: nothing
    EXPECT_TRUE(m_window->btnUndo->isEnabled());
    m_window->Notify(&panel, TMainInterface::kNotifyUndone, 0);
    EXPECT_FALSE(m_window->btnUndo->isEnabled());
    EXPECT_TRUE(m_window->btnRedo->isEnabled());
}

} // namespace
} // namespace orvik
