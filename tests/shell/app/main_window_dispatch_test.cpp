#include "main_window_fixture.h"

#include "shell/app/panel_table.h"
#include "panels/base/t_dev_infos.h"
#include "panels/base/tfm_dev.h"
#include "editors/nit/tfm_nit_tree.h"
#include "panels/d0e/d0e_ts_over_ip_panel.h"
#include "panels/d11/d11_e1_adapter_panel.h"
#include "panels/d3/d3_qam_modulator_frame.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "panels/d51/d51_cofdm_modulator_panel.h"
#include "panels/d65/d65_asi_distributor_panel.h"
#include "shell/monitor/monitor_probe.h"
#include "panels/base/dev_mange.h"
#include "support/fake_device.h"
#include "support/panel_walk.h"
#include "toolbox/texts/device_types.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace orvik {
namespace {

using test::FakeDevice;

class SelectionDispatchTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_point = addFreqPoint(QStringLiteral("north"));
    }
    int countRequests(const QByteArray &prefix) const
    {
        int n = 0;
        for (const QByteArray &request : m_device.requests())
            n += request.startsWith(prefix) ? 1 : 0;
        return n;
    }

    FakeDevice m_device;
    TDevTreeItem *m_point = nullptr;
};

TEST_F(SelectionDispatchTest, ProbedTeletextMultiplexerOpensItsPageOnceAndARepeatClickChangesNothing)
{
    m_device.reply(QByteArray("\x47\x43\x01", 3), QByteArray("\x47\x43\x01\x00", 4));
    TDevTreeItem *node = addDevice(m_point, 2, m_device.ip(), m_device.port());
    select(node);

    EXPECT_EQ(countRequests(QByteArray("\x47\x43\x01", 3)), 2); // stored type, then refined type
    EXPECT_TRUE(tabVisible(page("tabTeletextMux")));
    EXPECT_FALSE(tabVisible(page("tabMux2Out")));
    EXPECT_EQ(visibleTabCount(), 1);
    EXPECT_EQ(info(0), DevClassName(12, 0));
    EXPECT_EQ(info(1), m_device.ip());
    EXPECT_FALSE(m_window->BitBtn1->isVisible());
    EXPECT_TRUE(m_window->SpeedButton7->isEnabled());

    // The second click probes to learn the type, finds the same node and stops there.
    m_window->SpeedButton7->setEnabled(false);
    select(node);
    EXPECT_EQ(countRequests(QByteArray("\x47\x43\x01", 3)), 3);
    EXPECT_FALSE(m_window->SpeedButton7->isEnabled());
}

TEST_F(SelectionDispatchTest, QamAndQpskNodesBindTheirFrames)
{
    // A QAM node is read at once, online or not, and its frame polls while its tab shows.
    TDevTreeItem *qam = addDevice(m_point, 3, m_device.ip(), m_device.port());
    select(qam);
    EXPECT_TRUE(tabVisible(page("tabQam")));
    EXPECT_EQ(countRequests(QByteArray("GD\x03", 3)), 1);
    EXPECT_EQ(m_window->fmQam->DeviceIp(), m_device.ip());
    EXPECT_EQ(m_window->fmQam->fmNitTree1->deviceIp(), m_device.ip());
    EXPECT_TRUE(m_window->fmQam->PollRunning());

    // A QPSK node binds its frame and tells it whether the node is online.
    TDevTreeItem *online = addDevice(m_point, 4, QStringLiteral("127.0.0.9"), m_device.port(), kImageOnline);
    TDevTreeItem *offline = addDevice(m_point, 4, QStringLiteral("127.0.0.8"), m_device.port(), kImageOffline);
    select(online);
    EXPECT_FALSE(m_window->fmQam->PollRunning());
    EXPECT_TRUE(tabVisible(page("tabQpsk")));
    EXPECT_EQ(m_window->fmQpsk->DeviceIp(), QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(m_window->fmQpsk->Online());
    select(offline);
    EXPECT_EQ(m_window->fmQpsk->DeviceIp(), QStringLiteral("127.0.0.8"));
    EXPECT_FALSE(m_window->fmQpsk->Online());
}

TEST_F(SelectionDispatchTest, ProbeOfTheDvbtFamilyRefinesTheType)
{
    struct Case {
        const char *name;
        int stored;
        QByteArray reply; // empty: silent device
        int expected;
    };
    const QByteArray probe("\x47\x53\x03", 3);
    const Case cases[] = {
        {"echo keeps 18", 18, probe, 18},
        {"echo turns 81 into 83", 81, probe, 83},
        {"another reply gives 81", 18, QByteArray("\x01\x02\x03", 3), 81},
        {"silence keeps the stored type", 83, QByteArray(), 83},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_device.clearScript();
        if (c.reply.isEmpty())
            m_device.silence(probe);
        else
            m_device.reply(probe, c.reply);
        EXPECT_EQ(ProbeDeviceType(m_device.ip(), m_device.port(), c.stored), c.expected);
    }
    m_device.clearRequests();
    EXPECT_EQ(ProbeDeviceType(m_device.ip(), m_device.port(), 0x62), 0x62);
    EXPECT_EQ(m_device.requestCount(), 0u);
}

TEST_F(SelectionDispatchTest, RegisteredPanelsAreMadeOnFirstSelectionBoundAndSwappedForTheNext)
{
    TDevInfo *lazy = g_DevInfos.FindByType(0x4B);
    ASSERT_NE(lazy, nullptr);
    ASSERT_TRUE(lazy->lazy);
    ASSERT_FALSE(lazy->created);
    TDevTreeItem *first = addDevice(m_point, 0x4B, m_device.ip(), m_device.port());
    TDevTreeItem *second = addDevice(m_point, 0x62, QStringLiteral("127.0.0.1"), 4000);

    select(first);
    TfmDev *lazyPanel = FindPanel(0x4B);
    ASSERT_NE(lazyPanel, nullptr);
    EXPECT_TRUE(lazy->created);
    EXPECT_TRUE(tabVisible(sheetOf(lazyPanel)));
    EXPECT_EQ(m_window->PageControl1->currentWidget(), sheetOf(lazyPanel));
    EXPECT_TRUE(lazyPanel->IsActive());
    EXPECT_EQ(m_window->CurrentPanel(), lazyPanel);
    EXPECT_EQ(lazyPanel->GetDeviceIp(), m_device.ip());
    EXPECT_EQ(lazyPanel->GetDevicePort(), m_device.port());
    EXPECT_EQ(m_window->PageControl1->tabText(m_window->PageControl1->indexOf(sheetOf(lazyPanel))),
              DevClassName(0x4B, 0));
    EXPECT_EQ(m_device.requestCount(), 0u); // offline: no version query, and no probe for this type

    select(second);
    TfmDev *startUpPanel = FindPanel(0x62);
    ASSERT_NE(startUpPanel, nullptr);
    EXPECT_FALSE(lazyPanel->IsActive());
    EXPECT_TRUE(startUpPanel->IsActive());
    EXPECT_FALSE(tabVisible(sheetOf(lazyPanel)));
    EXPECT_EQ(m_window->CurrentPanel(), startUpPanel);
}

// The COFDM modulator, ASI distributor, TS-over-IP and E1 adapter nodes show their real panels.
TEST_F(SelectionDispatchTest, FirstGenerationAdapterNodesShowTheirRealPanels)
{
    const struct {
        int type;
        bool (*isReal)(TfmDev *);
    } cases[] = {
        {0x51, [](TfmDev *p) { return dynamic_cast<TfmD51 *>(p) != nullptr; }},
        {0x65, [](TfmDev *p) { return dynamic_cast<TfmD64Allocator *>(p) != nullptr; }},
        {14, [](TfmDev *p) { return dynamic_cast<TfmTsOverIp *>(p) != nullptr; }},
        {17, [](TfmDev *p) { return dynamic_cast<TfmE1Adapter *>(p) != nullptr; }},
    };
    int port = 4100;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        select(addDevice(m_point, c.type, QStringLiteral("127.0.0.1"), ++port));
        TfmDev *panel = c.type == 17 ? m_window->FE1AdapterPanel : FindPanel(c.type);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(c.isReal(panel));
        EXPECT_TRUE(panel->IsActive());
        EXPECT_EQ(panel->GetDevicePort(), port);
        EXPECT_TRUE(tabVisible(sheetOf(panel)));
    }
}

TEST_F(SelectionDispatchTest, SheetsAreNamedByTheirTypeByte)
{
    // Start-up panels, and a panel made on first selection.
    EXPECT_EQ(FindPanel(0x9B), nullptr);
    select(addDevice(m_point, 0x9A, QStringLiteral("127.0.0.1"), 4000));
    select(addDevice(m_point, 0x9B, QStringLiteral("127.0.0.1"), 4001));
    const struct {
        int type;
        const char *sheet;
    } cases[] = {{0x63, "TabDev63"}, {0x86, "TabDev86"}, {0xA0, "TabDevA0"}, {0x9A, "TabDev9A"}, {0x9B, "TabDev9B"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sheet);
        TfmDev *panel = FindPanel(c.type);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(sheetOf(panel)->objectName(), QLatin1String(c.sheet));
    }
}

// Restores the enabled-type lists of the program's resources when it goes.
struct EnabledListsRestorer {
    ~EnabledListsRestorer() { DeviceTypes::instance().enabledLists().loadFromResources(); }
};

TEST_F(SelectionDispatchTest, ADisabledTypeStillGetsItsPanelForAHardwareSubtype)
{
    EnabledListsRestorer restore;
    DeviceTypes::instance().enabledLists().setTypeList(QByteArray("\x4A\xFF", 2)); // 0x4F is not enabled
    TDevInfo *info = g_DevInfos.FindByType(0x4F);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->lazy);

    // Subtype 0 of a disabled type makes nothing, and does not spoil a later subtype's node.
    select(addDevice(m_point, 0x4F, QStringLiteral("127.0.0.1"), 4000));
    EXPECT_EQ(FindPanel(0x4F), nullptr);
    select(addDevice(m_point, 0x4F, QStringLiteral("127.0.0.2"), 4000, kImageOffline, 0x4000));
    TfmDev *panel = FindPanel(0x4F);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(info->created);
    EXPECT_TRUE(panel->IsActive());
    EXPECT_EQ(panel->GetDeviceIp(), QStringLiteral("127.0.0.2"));
}

TEST_F(SelectionDispatchTest, FrequencyPointShowsItsPageAndTheAddCommands)
{
    TDevTreeItem *node = addDevice(m_point, 0x62, m_device.ip(), m_device.port());
    select(node);
    m_window->SpeedButton6->setEnabled(false); // as a page of the oldest kinds leaves it
    select(m_point);
    EXPECT_TRUE(tabVisible(m_window->tabFreqPoint));
    EXPECT_EQ(visibleTabCount(), 1);
    EXPECT_FALSE(m_window->SpeedButton3->isEnabled());
    EXPECT_FALSE(m_window->SpeedButton4->isEnabled());
    EXPECT_FALSE(m_window->btnSaveDevCfg->isEnabled());
    EXPECT_TRUE(m_window->SpeedButton1->isEnabled());
    EXPECT_TRUE(m_window->SpeedButton6->isEnabled());
    EXPECT_TRUE(info(1).isEmpty());
    EXPECT_EQ(info(0), Text(TextId::FreqPoint));
    EXPECT_EQ(m_window->CurrentPanel(), nullptr);
    EXPECT_FALSE(FindPanel(0x62)->IsActive());
}

TEST_F(SelectionDispatchTest, VersionOfAnOnlineDeviceFillsOnlyWhatTheReplyCarries)
{
    TDevTreeItem *node = addDevice(m_point, 0x62, m_device.ip(), m_device.port(), kImageOnline);
    m_device.reply(QByteArray("\x47\x97", 2), QByteArray("\x47\x97\x1A\x02\x15\x40\xE2\x01\x00", 9));
    select(node);
    EXPECT_EQ(info(3), QStringLiteral("1.A"));
    EXPECT_EQ(info(4), QStringLiteral("2.15"));
    EXPECT_EQ(m_window->StatusPanels[4]->text(), QStringLiteral("  VersionDate  123456"));

    // A reply that stops after the hardware byte shows no software version left over from before.
    m_device.clearScript();
    m_device.reply(QByteArray("\x47\x97", 2), QByteArray("\x47\x97\x2B", 3));
    m_window->ForgetLastSelection();
    select(node);
    EXPECT_EQ(info(3), QStringLiteral("2.B"));
    EXPECT_TRUE(info(4).isEmpty());

    // A reply that does not echo the request is no version at all.
    m_device.clearScript();
    m_device.reply(QByteArray("\x47\x97", 2), QByteArray("\x47\x98\x3C\x04\x20", 5));
    m_window->ForgetLastSelection();
    select(node);
    EXPECT_TRUE(info(3).isEmpty());
    EXPECT_TRUE(info(4).isEmpty());
}

// An unreachable unit holds the window for one read's time-out and one more read, not for every read
// of the selection: once two reads in a row went unanswered, the panel's further reads are not sent,
// and the unit gets one report row that says so (not a row per read or per teller).
TEST_F(SelectionDispatchTest, AnUnreachableUnitIsAskedNothingAfterItsFirstSilentRead)
{
    GetDevMange()->Clear();
    GetDevMange()->Add(m_device.ip(), 0x4F);
    TDevTreeItem *node = addDevice(m_point, 0x4F, m_device.ip(), m_device.port(), kImageOnline, 0x4000);
    select(node);
    ASSERT_NE(m_window->CurrentPanel(), nullptr);
    EXPECT_EQ(m_window->CurrentPanel()->GetDevicePort(), m_device.port());
    if (auto *timer = m_window->CurrentPanel()->findChild<QTimer *>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly))
        timer->stop();
    QString pending;
    EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << pending.toStdString();
    // After the first silent read one more left; the panel's activation reads (some thirty of them)
    // were held back.
    std::vector<std::string> sent;
    for (const QByteArray &request : m_device.requests())
        sent.push_back(request.toHex(' ').toStdString());
    EXPECT_EQ(sent, (std::vector<std::string>{"47 97", "47 4f 33"}));

    const QString unit = QStringLiteral("%1:%2").arg(m_device.ip()).arg(m_device.port());
    QStringList rows;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        rows.clear();
        for (int i = 0; i < m_window->ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = m_window->ListView2->topLevelItem(i);
            for (int c = 0; c < row->columnCount(); ++c)
                if (row->text(c).contains(unit))
                    rows << row->text(c);
        }
        return !rows.isEmpty();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows.size(), 1) << rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(rows.front().contains(QStringLiteral("not sent"))) << rows.front().toStdString();
    // The row names the unit's own kind, not the family name several types share.
    EXPECT_TRUE(rows.front().contains(GetDevTypeName(0x4F, 0x4000))) << rows.front().toStdString();
    EXPECT_FALSE(rows.front().contains(GetDevTypeName(0x91, 0))) << rows.front().toStdString();
    GetDevMange()->Clear();
}

// The rows of a selection's failed reads name the unit's type as the report list's type column does,
// also on the first selection, while the panel's sheet is being made.
TEST_F(SelectionDispatchTest, TheFirstSelectionsRowsNameTheTypeAsTheTypeColumnDoes)
{
    GetDevMange()->Clear();
    GetDevMange()->Add(m_device.ip(), 0x78);
    m_device.reply(QByteArray("\x47\x78", 2), QByteArray("\x47\x78", 2)); // every read comes back short
    TDevTreeItem *node = addDevice(m_point, 0x78, m_device.ip(), m_device.port(), kImageOnline);
    select(node);
    if (auto *timer = m_window->CurrentPanel()->findChild<QTimer *>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly))
        timer->stop();
    QString pending;
    EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << pending.toStdString();
    QCoreApplication::processEvents();

    const QString unit = QStringLiteral("%1:%2").arg(m_device.ip()).arg(m_device.port());
    const QString type = GetDevTypeName(0x78, 0);
    ASSERT_EQ(type, QStringLiteral("HD H.264 Decoder"));
    int rows = 0;
    for (int i = 0; i < m_window->ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_window->ListView2->topLevelItem(i);
        if (!row->text(3).contains(unit))
            continue;
        ++rows;
        EXPECT_EQ(row->text(0), type);
        EXPECT_TRUE(row->text(3).contains(QStringLiteral(", ") + type + QStringLiteral(", ")))
            << row->text(3).toStdString();
        EXPECT_FALSE(row->text(3).contains(g_DevInfos.FindByType(0x78)->displayName)) << row->text(3).toStdString();
    }
    EXPECT_GT(rows, 0);
    GetDevMange()->Clear();
}

} // namespace
} // namespace orvik
