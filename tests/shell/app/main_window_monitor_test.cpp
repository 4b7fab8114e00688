/*
 * Checks the presence monitor's work on a main window and the report list it writes to. The first
 * tests call TTreeMonitorHost directly, without showing the window, and look at the panel, frame
 * or tree node it touched. The report tests feed AppendReport and the popup actions, then compare
 * the list with the log in the temporary folder. The last group shows the window, which brings the
 * monitor up, and waits in an event loop for its passes, since results arrive while the test runs.
 * There the start options must be set before the window is built, and the fake device's replies
 * before it is shown.
 */
#include "main_window_fixture.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"

#include "panels/base/dev_mange.h"
#include "panels/base/tfm_dev.h"
#include "shell/app/panel_table.h"
#include "shell/app/t_form1_monitor_host.h"
#include "shell/core/report_log.h"
#include "shell/monitor/dev_warring_mange.h"
#include "shell/tree/tree_edit_commands.h"
#include "shell/monitor/monitor_replies.h"
#include "support/fake_device.h"
#include "support/fake_serial_modulator.h"
#include "shell/dialogs/about_box6.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <functional>
#include <vector>

namespace orvik {
namespace {

using test::FakeDevice;

using test::Bytes;
using test::StatusReply;

// Opens the log afresh on each call, so it sees what has been written so far. A log that cannot be
// opened gives an empty array, which makes a later contains() check fail instead of stopping the
// test.
QByteArray logFileBytes(const QString &folder)
{
    QFile log(TLogFile::PathIn(folder));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Adds nothing to the fixture: TEST_F takes the suite's name from the class, so a type of its own
// groups these tests.
class ReportListTest : public test::MainWindowFixture {};

class MonitorHostTest : public test::MainWindowFixture {};

// The monitor's probe of an analog modulator node goes through the panel's serial port.
TEST_F(MonitorHostTest, AnalogModulatorIsProbedOnItsSerialPort)
{
    test::FakeSerialModulator fake;
    ASSERT_TRUE(fake.isOpen());
    // COM1 has to lead to the fake before the first probe, or the request would not reach it.
    SetSerialPortPath(QStringLiteral("COM1"), fake.slavePath());
    TTreeMonitorHost host(*m_window);
    // No reply has been set up yet: an unanswered probe must give false, not an empty optional.
    // Its request is still recorded, so the answered probe below is the second, at index 1.
    EXPECT_EQ(host.ProbeAnalogModulator(QStringLiteral("3"), 0), std::optional<bool>(false));
    fake.reply(0x04, test::FakeSerialModulator::DataReply(3, 0x04, QByteArray(10, '\x01')));
    EXPECT_EQ(host.ProbeAnalogModulator(QStringLiteral("3"), 0), std::optional<bool>(true));
    ASSERT_EQ(fake.requestCount(), 2u);
    // The 03 is the "3" passed to the probe, and the 04 is the code the reply was set up for.
    EXPECT_EQ(fake.requests()[1].bytes.toHex(' '), QByteArray("10 01 03 00 04 10 03 f1 c3"));
    // What the monitor then hands to the GUI thread marks the panel online.
    host.SetTargetPanelOnline(10, true);
    ASSERT_NE(FindPanel(10), nullptr);
    EXPECT_TRUE(FindPanel(10)->IsOnline());
}

// The monitor passes over every QPSK node; the frame's flag follows only the one it is bound to.
TEST_F(MonitorHostTest, QpskFrameFollowsOnlyItsOwnDevice)
{
    TTreeMonitorHost host(*m_window);
    TfmQpsk *frame = m_window->fmQpsk;
    ASSERT_NE(frame, nullptr);
    frame->SetDeviceIp(QStringLiteral("10.0.0.4"));
    host.FrameOnline(4, QStringLiteral("10.0.0.4"), 4, true);
    EXPECT_TRUE(frame->Online());
    // The flag was switched on first, so that a false wrongly taken from another node would show.
    // Here the address differs; in the next call the address is the frame's own but 13 stands in
    // place of 4.
    host.FrameOnline(4, QStringLiteral("10.0.0.5"), 4, false);
    EXPECT_TRUE(frame->Online());
    host.FrameOnline(13, QStringLiteral("10.0.0.4"), 13, false);
    EXPECT_TRUE(frame->Online());
    host.FrameOnline(4, QStringLiteral("10.0.0.4"), 4, false);
    EXPECT_FALSE(frame->Online());
}

// A panel may build its trees afresh when it becomes active: the monitor's activation waits while a
// dialog that a press opened is open, and comes once it has closed.
TEST_F(MonitorHostTest, ActivationWaitsForAnOpenDialogToClose)
{
    select(addDevice(addFreqPoint(QStringLiteral("north")), 0x62, QStringLiteral("10.0.0.9"), 100));
    TfmDev *panel = SelectedPanel();
    ASSERT_NE(panel, nullptr);
    // Selecting the node may already have activated the panel. Starting from inactive means that
    // an active panel later on is the host's doing.
    panel->SetActive(false);
    TTreeMonitorHost host(*m_window);
    QDialog dialog(m_window.get());
    // Starts as true, so the check after the dialog passes only on what the timer's handler read.
    bool activeUnderDialog = true;
    // exec() blocks until the dialog closes, so the call to the host is made from a timer that
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        host.ActivateSelectedPanel();
        // Gives an activation that was merely queued its chance to run while the dialog is still
        // open; without this the reading below would prove little.
        QCoreApplication::processEvents();
        activeUnderDialog = panel->IsActive();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_FALSE(activeUnderDialog);
    EXPECT_FALSE(panel->IsActive()) << "not before the press's handler has gone on";
    // The wait runs the event loop, which the postponed activation needs in order to arrive.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->IsActive(); }, test::kConditionWaitMs));
    // Without a dialog it comes at once.
    panel->SetActive(false);
    host.ActivateSelectedPanel();
    EXPECT_TRUE(panel->IsActive());
}

// The monitor reaches nodes by their index in pre-order; after every change of the tree's shape the
// node count and the node at each index are those of a fresh walk of the tree.
TEST_F(MonitorHostTest, NodesByIndexFollowEveryChangeOfTheTree)
{
    QTreeWidget *tree = m_window->TreeView1;
    TDevTreeItem *north = addFreqPoint(QStringLiteral("north"));
    TDevTreeItem *south = addFreqPoint(QStringLiteral("south"));
    addDevice(north, 0x4A, QStringLiteral("10.0.0.1"), 100);
    addDevice(north, 0x4A, QStringLiteral("10.0.0.2"), 100);
    addDevice(south, 0x4A, QStringLiteral("10.0.0.3"), 100);
    // One host lives through all the edits, so whatever it remembers of the tree has to keep up
    // with each of them.
    TTreeMonitorHost host(*m_window);

    // The steps build on one another, so their order matters. As built, the indexes are north 0,
    // its devices 1 and 2, south 3, its device 4; adding a device to north then moves south to 4.
    // Deleting a point and clearing the tree destroy nodes, so steps after those must not use the
    // captured north or south.
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"as built", [] {}},
        {"device added", [&] { addDevice(north, 0x4A, QStringLiteral("10.0.0.4"), 100); }},
        {"device deleted", [&] { delete north->child(0); }},
        {"device moved to another point", [&] { south->insertChild(0, north->takeChild(0)); }},
        {"point with devices inserted first",
         [&] {
             // Made by hand because addFreqPoint appends at the end. Inserting at the front shifts
             // the nodes behind it: north goes from index 0 to 1, and to 3 once both devices are
             // in.
             TDevNodeRecord record;
             record.type = TDevNodeRecord::kFreqPointType;
             auto *east = new TDevTreeItem(record, kImageFreqPoint);
             tree->insertTopLevelItem(0, east);
             addDevice(east, 0x62, QStringLiteral("10.0.1.1"), 100);
             addDevice(east, 0x62, QStringLiteral("10.0.1.2"), 100);
         }},
        {"device's image changed", [&] { host.SetNodeImage(1, kImageOnline); }},
        {"sorted", [&] { tree->sortItems(0, Qt::DescendingOrder); }},
        {"point deleted with its devices", [&] { delete tree->takeTopLevelItem(1); }},
        {"cleared", [&] { tree->clear(); }},
        {"filled again", [&] { addDevice(addFreqPoint(QStringLiteral("west")), 0x4A, QStringLiteral("10.0.2.1"), 100); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        std::vector<QTreeWidgetItem *> walked;
        // The iterator visits a parent before its children, which makes it an independent
        // reference for the host's numbering.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            walked.push_back(*it);
        ASSERT_EQ(host.NodeCount(), static_cast<int>(walked.size()));
        for (size_t i = 0; i < walked.size(); ++i) {
            // Compared by address, because devices of one type share a name: each 0x4A device is
            // called "dev 74".
            EXPECT_EQ(host.ItemAt(static_cast<int>(i)), walked[i]);
            const std::optional<MonitorNode> node = host.ReadNode(static_cast<int>(i));
            ASSERT_TRUE(node);
            EXPECT_EQ(node->ip, NodeRecord(walked[i])->ipString());
        }
        // One past the end must give nothing. After "cleared" the walk is empty, so the loop above
        // is skipped and this asks for index 0 of an empty tree.
        EXPECT_EQ(host.ItemAt(static_cast<int>(walked.size())), nullptr);
        EXPECT_FALSE(host.ReadNode(static_cast<int>(walked.size())));
        EXPECT_FALSE(host.ReadNode(-1));
    }
    EXPECT_EQ(static_cast<TDevTreeItem *>(host.ItemAt(0))->Image(), kImageFreqPoint);
}

TEST_F(ReportListTest, ListKeepsAHundredAndOneRowsAndEveryReportReachesTheLogFile)
{
    const QString logPath = TLogFile::PathIn(m_folder.path());
    for (int i = 0; i < 102; ++i)
        m_window->AppendReport(0, QStringLiteral("10.0.0.%1").arg(i), 0x4A, 0x2000, QStringLiteral("m%1").arg(i));
    QTreeWidget *list = m_window->ListView2;
    ASSERT_EQ(list->topLevelItemCount(), TReportList::kMaxRows);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("10.0.0.1"));
    const QString name = GetDevTypeName(0x4A, 0x2000);
    const QTreeWidgetItem *last = list->topLevelItem(100);
    EXPECT_EQ(last->text(0), name);
    EXPECT_EQ(last->text(2), name);
    EXPECT_EQ(last->text(3), QStringLiteral("m101"));

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_EQ(lines.size(), 103); // 102 lines and what follows the last line end
    // The log drops nothing, so the last report is at index 101 here although it is row 100 in the
    // list. Lines end in CR LF, and splitting at LF leaves the CR on each.
    EXPECT_TRUE(lines[101].startsWith("10.0.0.101\t" + name.toUtf8() + "\tm101\t" + last->text(4).toUtf8()));
    EXPECT_TRUE(lines[101].endsWith('\r'));
}

TEST_F(ReportListTest, PopupDeletesTheSelectedOrLastRowAndClears)
{
    m_window->N29Click(); // nothing to delete
    for (int i = 0; i < 3; ++i)
        m_window->AppendReport(0, QStringLiteral("src%1").arg(i), 0x62, 0, QStringLiteral("m"));
    QTreeWidget *list = m_window->ListView2;
    // With no row selected the last one goes, leaving src0 and src1. With row 0 made current, the
    // next trigger removes src0 and src1 remains.
    m_window->N29->trigger();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("src1"));
    list->setCurrentItem(list->topLevelItem(0));
    m_window->N29->trigger();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("src1"));
    m_window->N36->trigger();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(ReportListTest, ClickOnTheLampTogglesTheAlarmSound)
{
    EXPECT_TRUE(m_window->AlarmSoundOn());
    QTest::mouseClick(m_window->StatusPanels[3], Qt::LeftButton);
    EXPECT_FALSE(m_window->AlarmSoundOn());
    // The neighbouring panel must not toggle. The sound is off at this point, so a wrong toggle
    // would turn it on.
    QTest::mouseClick(m_window->StatusPanels[2], Qt::LeftButton);
    EXPECT_FALSE(m_window->AlarmSoundOn());
    QTest::mouseClick(m_window->StatusPanels[3], Qt::LeftButton);
    EXPECT_TRUE(m_window->AlarmSoundOn());
}

// The main window with its presence monitor running over a real tree.
class WindowMonitorTest : public test::MainWindowFixture {
protected:
    // The options are saved and replaced before the base class builds the window. The device list
    // and alarm history are not part of the window, so they are emptied here and again in TearDown
    // to keep one test's alarms from affecting the next.
    void SetUp() override
    {
        m_saved = MonitorStartOptions();
        MonitorStartOptions() = TMonitorStartOptions{true, MonitorTimings{1, 20, 30, 30}};
        GetDevMange()->Clear();
        ClearAlarmHistory();
        MainWindowFixture::SetUp();
        m_window->SetAlarmSound(false);
        m_point = addFreqPoint(QStringLiteral("north"));
    }
    // The window is destroyed before the options and device state are reset, so they do not change
    // under its monitor. A test may already have reset the window; doing so again is harmless.
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        MonitorStartOptions() = m_saved;
        GetDevMange()->Clear();
        ClearAlarmHistory();
    }
    int rowsWithMessage(const QString &message) const
    {
        int n = 0;
        for (int i = 0; i < m_window->ListView2->topLevelItemCount(); ++i)
            n += m_window->ListView2->topLevelItem(i)->text(3) == message ? 1 : 0;
        return n;
    }
    // Returns false on timeout. The count runs from the monitor's start, so a caller that wants
    // new passes adds to the present count. The window must have been shown, or there is no
    // monitor to ask.
    bool waitForPasses(int passes)
    {
        return QTest::qWaitFor([&] { return m_window->Monitor()->PassesDone() >= passes; }, test::kConditionWaitMs);
    }

    TMonitorStartOptions m_saved;
    FakeDevice m_device;
    // Owned by the window's tree, so it is not to be used once the window is gone.
    TDevTreeItem *m_point = nullptr;
};

TEST_F(WindowMonitorTest, DeviceGoesOnlineInTheTreeAndAlarmsRepeatOnlyAfterRefreshReport)
{
    m_device.reply(Bytes({0x47, 0x0F}), StatusReply(0x62));
    // The last two bytes are the alarm code, low byte first: AB 01 is reported as 0x01AB.
    m_device.reply(Bytes({0x47, 0x95}), Bytes({0x47, 0x95, 0x41, 0x01, 0xAB, 0x01}));
    TDevTreeItem *node = addDevice(m_point, 0x62, m_device.ip(), m_device.port());
    m_window->show();
    ASSERT_NE(m_window->Monitor(), nullptr);
    // Two passes, so that the device and its alarm have been met again; one row for each shows
    // that the repeat added none.
    ASSERT_TRUE(waitForPasses(2));

    EXPECT_EQ(node->Image(), kImageOnline);
    EXPECT_EQ(m_point->Image(), kImageFreqPoint);
    EXPECT_EQ(rowsWithMessage(Text(TextId::Online)), 1);
    const QString alarm = QStringLiteral("Unknown Error Code:0x01AB");
    EXPECT_EQ(rowsWithMessage(alarm), 1);
    EXPECT_TRUE(logFileBytes(m_folder.path()).contains(alarm.toUtf8()));

    m_window->N37->trigger(); // Refresh Report
    const int seen = m_window->Monitor()->PassesDone();
    // The pass under way at the click may have begun before it. With 2 passes seen, the third may
    // be such a one, but the fourth starts after the refresh.
    ASSERT_TRUE(waitForPasses(seen + 2));
    EXPECT_EQ(rowsWithMessage(alarm), 2);
    EXPECT_EQ(rowsWithMessage(Text(TextId::Online)), 1);
    m_window->close();
    EXPECT_EQ(m_window->Monitor(), nullptr);
}

TEST_F(WindowMonitorTest, ClosingWhileTheMonitorWaitsForADeviceEndsCleanly)
{
    m_device.silence(Bytes({0x47}));
    addDevice(m_point, 0x62, m_device.ip(), m_device.port());
    m_window->show();
    // Once the request has arrived and stays unanswered, the monitor is held waiting for the
    // reply, which is the moment the window has to be closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_device.requestCount() >= 1; }, test::kConditionWaitMs));
    ASSERT_TRUE(m_window->Monitor()->Busy());
    m_window->close();
    EXPECT_EQ(m_window->Monitor(), nullptr);
    m_window.reset();
}

TEST_F(WindowMonitorTest, DeleteWaitsForTheMonitorAndTheNodeIsGone)
{
    m_device.reply(Bytes({0x47, 0x0F}), StatusReply(0x62));
    TDevTreeItem *node = addDevice(m_point, 0x62, m_device.ip(), m_device.port());
    // Stays behind when the first device is deleted: the child count goes from 2 to 1, and the
    // monitor still has a device to visit.
    addDevice(m_point, 0x62, QStringLiteral("127.0.0.1"), 9);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return node->Image() == kImageOnline; }, test::kConditionWaitMs));
    m_window->TreeView1->setCurrentItem(node);
    // Set before the click, so that the question the deletion asks is answered with OK.
    m_messages.setAnswer(QMessageBox::Ok);
    m_window->TreeEditCommands()->SpeedButton2Click();
    EXPECT_EQ(m_point->childCount(), 1);
    // Two more passes over the changed tree show that the monitor carries on after the deletion.
    // The node pointer is not used from here on.
    const int seen = m_window->Monitor()->PassesDone();
    ASSERT_TRUE(waitForPasses(seen + 2));
    m_window->close();
}

} // namespace
} // namespace orvik
