#include "shell/app/toolbar_commands.h"

#include "main_window_fixture.h"
#include "shell/app/panel_table.h"
#include "panels/base/tfm_dev.h"
#include "panels/d3/d3_qam_modulator_frame.h"
#include "panels/core/ds3_modulator_blocks.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "shell/core/device_tree.h"
#include "support/fake_device.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/window_wait.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

namespace orvik {
namespace {

using test::FakeDevice;
using test::FakeDatagram;

QByteArray ToolbarBytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

QByteArray Be16(int v)
{
    return ToolbarBytes({(v >> 8) & 0xFF, v & 0xFF});
}

const QByteArray kTransferId = ToolbarBytes({0xA1, 0xB2, 0xC3, 0xD4});

// A panel that records the operations the commands call, and the address it was bound to then.
class ToolbarProbePanel : public TfmDev {
public:
    using TfmDev::TfmDev;
    QStringList calls;
    QStringList *events = nullptr; // when set, the calls also go to this shared log
    bool transfersSucceed = true;
    void record(const QString &call)
    {
        calls << call + QLatin1Char(' ') + FDevIp + QLatin1Char(':') + QString::number(FDevPort);
        if (events)
            *events << calls.last();
    }
    void FactorySetting() override { record(QStringLiteral("FactorySetting")); }
    bool SaveDevCfg(const QString &file) override
    {
        record(QStringLiteral("SaveDevCfg ") + QFileInfo(file).fileName());
        return transfersSucceed;
    }
    bool LoadDevCfg(const QString &file) override
    {
        record(QStringLiteral("LoadDevCfg ") + QFileInfo(file).fileName());
        if (tellsOwnStop) {
            // A panel that stops its load and tells why itself.
            ReportExchangeFailure({FDevIp, FDevPort, QString(), QStringLiteral("Local Load"), ExchangeFailureKind::NotSent,
                                   QStringLiteral("the file is not this unit's")});
            NoteLoadEndTold();
            return false;
        }
        return baseLoad ? TfmDev::LoadDevCfg(file) : transfersSucceed;
    }
    bool tellsOwnStop = false;
    // With baseLoad the panel's own Local Load runs: the upload, then the wait for the unit's
    // restart, which ends once `cameBack` says so.
    bool baseLoad = false;
    std::function<bool()> cameBack;
    DeviceProbe IdentityProbe() const override
    {
        if (!cameBack)
            return TfmDev::IdentityProbe();
        return [back = cameBack](const QString &, int) { return back(); };
    }
    void Undo() override { record(QStringLiteral("Undo")); }
    void Redo() override { record(QStringLiteral("Redo")); }
};

// A type that no panel of the console uses; the probe panel is entered under it.
constexpr int kProbeType = 0x3C;

class ToolbarCommandsTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_commands = m_window->findChild<TToolbarCommands *>();
        ASSERT_NE(m_commands, nullptr);
        m_commands->SetPause([this](int ms) {
            m_pauses.push_back(ms);
            m_events << QStringLiteral("pause %1").arg(ms);
        });
        m_commands->SetFileChooser([this](QFileDialog &dialog) {
            m_dialogs << &dialog;
            return m_chosenFile;
        });
        m_freqPoint = addFreqPoint(QStringLiteral("Channel 21"));
    }

    // Adds a device node of the type (at the fake device unless told otherwise) and makes it the
    // selected node; the commands act on the selection whatever the dispatch showed.
    void selectDevice(int type) { selectDevice(type, m_device.ip(), m_device.port()); }
    void selectDevice(int type, const QString &ip, int port)
    {
        m_window->TreeView1->setCurrentItem(addDevice(m_freqPoint, type, ip, port));
    }
    // The report rows, each as "source: action: what" (the message's part after the unit, its
    // address and the page).
    QStringList reports(const QString &source) const
    {
        QStringList rows;
        for (int i = 0; i < m_window->ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = m_window->ListView2->topLevelItem(i);
            const QString message = row->text(3);
            const QString text = message.mid(message.lastIndexOf(QLatin1String(", ")) + 2);
            rows << (row->text(1) == source ? source : QStringLiteral("?")) + QStringLiteral(": ") + text;
        }
        return rows;
    }
    // Waits until nothing more arrives at the device, then returns what did.
    std::vector<QByteArray> settledRequests(size_t atLeast)
    {
        m_device.waitForRequests(atLeast, test::kAnsweredWaitMs);
        QTest::qWait(50);
        return m_device.requests();
    }

    FakeDevice m_device;
    TToolbarCommands *m_commands = nullptr;
    QTreeWidgetItem *m_freqPoint = nullptr;
    std::vector<int> m_pauses;
    QStringList m_events; // pauses and probe-panel calls, in order
    QList<QFileDialog *> m_dialogs;
    QString m_chosenFile;
};

TEST_F(ToolbarCommandsTest, WithNoNodeSelectedOnlyRemoteLoadSpeaks)
{
    for (QToolButton *button : {m_window->SpeedButton3, m_window->SpeedButton4, m_window->SpeedButton8,
                                m_window->SpeedButton7, m_window->btnSaveDevCfg, m_window->btnLoadDevCfg})
        button->click();
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("Please Choose Equipment")});
    EXPECT_TRUE(m_dialogs.isEmpty());
    EXPECT_TRUE(m_pauses.empty());
}

TEST_F(ToolbarCommandsTest, RemoteLoadRefreshesOnlyAfterAProperReply)
{
    const struct {
        const char *what;
        std::function<void(FakeDevice &)> script;
        bool followUp;
    } cases[] = {
        {"echo", [](FakeDevice &d) { d.reply(ToolbarBytes({0x47, 0x0A}), ToolbarBytes({0x47, 0x0A})); }, true},
        {"silence", [](FakeDevice &) {}, false},
        {"longer than its echo: the unit's answer", [](FakeDevice &d) { d.reply(ToolbarBytes({0x47, 0x0A}), ToolbarBytes({0x47, 0x0A, 0x00})); }, true},
        {"another command's echo", [](FakeDevice &d) { d.reply(ToolbarBytes({0x47, 0x0A}), ToolbarBytes({0x47, 0x0B})); }, false},
        {"from another address",
         [](FakeDevice &d) { d.replyFrom(ToolbarBytes({0x47, 0x0A}), ToolbarBytes({0x47, 0x0A}), QStringLiteral("127.0.0.2")); },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_device.clearScript();
        m_device.clearRequests();
        m_pauses.clear();
        c.script(m_device);
        selectDevice(5);
        m_window->Timer1->start();
        m_window->SpeedButton3->click();
        // The DS3 poll stops whatever the device does; its refresh waits for a proper reply and
        // then reads the status (unanswered here, so the poll stays off).
        EXPECT_FALSE(m_window->Timer1->isActive());
        std::vector<QByteArray> expected{ToolbarBytes({0x47, 0x0A})};
        if (c.followUp)
            expected.push_back(ToolbarBytes({0x47, 0x41, 0x01}));
        EXPECT_EQ(m_device.requests(), expected);
        EXPECT_EQ(m_pauses, c.followUp ? std::vector<int>{500} : std::vector<int>{});
    }
    // The menu item does the same; another type leaves the DS3 poll alone.
    m_device.clearRequests();
    selectDevice(0x86);
    m_window->Timer1->start();
    m_window->findChild<QAction *>(QStringLiteral("N2"))->trigger();
    EXPECT_TRUE(m_window->Timer1->isActive());
    EXPECT_EQ(m_device.requests(), std::vector<QByteArray>{ToolbarBytes({0x47, 0x0A})});
}

TEST_F(ToolbarCommandsTest, RemoteSaveSkipsTheKindsWithoutDeviceMemory)
{
    const struct {
        int type;
        bool sends;
    } cases[] = {{1, false}, {7, false}, {9, false}, {10, false}, {15, false}, {100, false},
                 {2, true},  {11, true}, {16, true}, {0x86, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        m_device.clearRequests();
        m_pauses.clear();
        selectDevice(c.type);
        m_window->SpeedButton4->click();
        const std::vector<QByteArray> sent = settledRequests(c.sends ? 1 : 0);
        EXPECT_EQ(sent, c.sends ? std::vector<QByteArray>{ToolbarBytes({0x47, 0x09})} : std::vector<QByteArray>{});
        EXPECT_EQ(m_pauses, c.sends ? std::vector<int>{1000} : std::vector<int>{});
        EXPECT_TRUE(m_window->SpeedButton4->isEnabled());
    }
    // Both menu items are Remote Save.
    m_device.clearRequests();
    m_window->findChild<QAction *>(QStringLiteral("N3"))->trigger();
    m_window->findChild<QAction *>(QStringLiteral("N4"))->trigger();
    EXPECT_EQ(settledRequests(2).size(), 2u);
    // Remote Save itself is not a failure (the silent unit's reads on selection may be told).
    for (const QString &row : reports(m_device.ip()))
        EXPECT_FALSE(row.contains(QLatin1String("Remote Save"))) << row.toStdString();
}

TEST_F(ToolbarCommandsTest, FactorySettingSendsOnceAfterConfirmation)
{
    m_device.reply(ToolbarBytes({0x47, 0x0B}), ToolbarBytes({0x47, 0x0B}));
    ASSERT_NE(FindPanel(0x86), nullptr);
    const struct {
        int type;
        QMessageBox::StandardButton answer;
        int requests;
        std::vector<int> pauses;
    } cases[] = {
        {11, QMessageBox::Cancel, 0, {}},
        {11, QMessageBox::Ok, 1, {5000}},
        {13, QMessageBox::Ok, 1, {5000}}, // the two-output multiplexer's own step: main_window_pages_test
        {16, QMessageBox::Ok, 1, {5000}},
        {100, QMessageBox::Ok, 0, {}},
        {0x86, QMessageBox::Ok, 1, {5000}}, // a registered panel: the shell's request, then the panel
        {0x4A, QMessageBox::Ok, 1, {5000}}, // registered, but its panel is made on first selection
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        m_device.clearRequests();
        m_messages.clear();
        m_pauses.clear();
        m_messages.setAnswer(c.answer);
        selectDevice(c.type);
        m_window->SpeedButton8->click();
        ASSERT_EQ(m_messages.count(), 1);
        // The question names the unit it goes to in its title; its words stay.
        const QString unit =
            c.type == 100 ? QString() : QStringLiteral(" - dev %1 %2:%3").arg(c.type).arg(m_device.ip()).arg(m_device.port());
        EXPECT_EQ(m_messages.requests()[0].caption, QStringLiteral("Factory Setting") + unit);
        EXPECT_EQ(m_messages.lastText(), QStringLiteral("Are you sure?"));
        EXPECT_EQ(settledRequests(size_t(c.requests)),
                  std::vector<QByteArray>(size_t(c.requests), ToolbarBytes({0x47, 0x0B})));
        EXPECT_EQ(m_pauses, c.pauses);
    }
    // The registered panel was bound to the node it acted on.
    EXPECT_EQ(FindPanel(0x86)->GetDeviceIp(), m_device.ip());
    EXPECT_EQ(FindPanel(0x86)->GetDevicePort(), m_device.port());
    EXPECT_EQ(m_window->ListView2->topLevelItemCount(), 0);
}

TEST_F(ToolbarCommandsTest, FactorySettingTellsThePanelAfterTheRequestAndThePause)
{
    auto *panel = new ToolbarProbePanel(m_window->PageControl1);
    panel->events = &m_events;
    AddPanelEntry(panel, kProbeType);
    selectDevice(kProbeType);
    m_window->SpeedButton8->click();
    EXPECT_EQ(settledRequests(1), std::vector<QByteArray>{Bytes({0x47, 0x0B})});
    const QString bound = m_device.ip() + QLatin1Char(':') + QString::number(m_device.port());
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("pause 5000"),
                                     QStringLiteral("FactorySetting ") + bound}));

    // The base panel of a registered kind adds no request of its own.
    m_device.clearRequests();
    m_events.clear();
    selectDevice(0x86);
    m_window->SpeedButton8->click();
    EXPECT_EQ(settledRequests(1), std::vector<QByteArray>{Bytes({0x47, 0x0B})});

    // A request that cannot go out tells the panel nothing.
    m_events.clear();
    selectDevice(kProbeType, QStringLiteral("10.0.0.300"), 2007);
    m_window->SpeedButton8->click();
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_EQ(reports(QStringLiteral("10.0.0.300")), QStringList{QStringLiteral("10.0.0.300: Factory Setting: not sent")});
}

TEST_F(ToolbarCommandsTest, RestartReportsAMissingReply)
{
    selectDevice(0x86);
    m_messages.setAnswer(QMessageBox::Cancel);
    m_window->SpeedButton7->click();
    EXPECT_EQ(m_messages.requests().last().caption,
              QStringLiteral("Restart - dev %1 %2:%3").arg(0x86).arg(m_device.ip()).arg(m_device.port()));
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Are you sure?"));
    EXPECT_EQ(settledRequests(0).size(), 0u);

    m_messages.setAnswer(QMessageBox::Ok);
    m_device.replyOnce(ToolbarBytes({0x47, 0x15}), ToolbarBytes({0x47, 0x15}));
    m_window->SpeedButton7->click();
    EXPECT_EQ(m_device.requests(), std::vector<QByteArray>{ToolbarBytes({0x47, 0x15})});
    EXPECT_EQ(m_window->ListView2->topLevelItemCount(), 0);

    m_window->SpeedButton7->click(); // no reply this time
    EXPECT_EQ(m_device.requestCount(), 2u);
    EXPECT_EQ(reports(m_device.ip()), QStringList{m_device.ip() + QStringLiteral(": Restart: no reply")});

    // Nothing of the reply is used: one that begins with the echo is the unit's answer, however
    // long; one that does not is told as what it is.
    m_window->ListView2->clear();
    m_device.replyOnce(ToolbarBytes({0x47, 0x15}), ToolbarBytes({0x47, 0x15, 0x00, 0x01, 0x02}));
    m_window->SpeedButton7->click();
    EXPECT_EQ(m_device.requestCount(), 3u);
    EXPECT_EQ(m_window->ListView2->topLevelItemCount(), 0);
    m_device.replyOnce(ToolbarBytes({0x47, 0x15}), ToolbarBytes({0x47, 0x16}));
    m_window->SpeedButton7->click();
    EXPECT_EQ(reports(m_device.ip()), QStringList{m_device.ip() + QStringLiteral(": Restart: not echoed")});
}

TEST_F(ToolbarCommandsTest, RequestsThatCannotGoOutAreReported)
{
    selectDevice(11, QStringLiteral("10.0.0.300"), 2007);
    m_window->SpeedButton4->click();
    m_window->SpeedButton8->click();
    EXPECT_EQ(reports(QStringLiteral("10.0.0.300")),
              (QStringList{QStringLiteral("10.0.0.300: Remote Save: not sent"),
                           QStringLiteral("10.0.0.300: Factory Setting: not sent")}));
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_TRUE(m_window->SpeedButton4->isEnabled());
}

// A device that hands out a configuration image through the backup transfer.
void ServeImage(FakeDevice &device, const QByteArray &image)
{
    device.reply(ToolbarBytes({0x47, 0xB0, 0, 0}), ToolbarBytes({0}) + kTransferId + Be16(0) + Be16(int(image.size())));
    device.reply(Be16(0) + kTransferId, ToolbarBytes({0x01}) + kTransferId + image);
    device.reply(Be16(1) + kTransferId, ToolbarBytes({0x02}));
}

// A device that takes an image: it asks for block 0, then for the block after each one received.
void TakeImage(FakeDevice &device)
{
    device.onPrefix(QByteArray(), [](const QByteArray &request) {
        if (request.startsWith(ToolbarBytes({0x47, 0xB1})))
            return std::vector<FakeDatagram>{{Be16(0) + kTransferId}};
        if (request.startsWith('\x01'))
            return std::vector<FakeDatagram>{{Be16(1) + kTransferId}};
        return std::vector<FakeDatagram>{};
    });
}

TEST_F(ToolbarCommandsTest, LocalSaveAndLoadOfTheFourOutputMultiplexerUseTheBackupTransfer)
{
    const QByteArray image("configuration image");
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("mux.bin"));
    selectDevice(11);

    // Cancelled dialog: nothing goes out.
    m_window->btnSaveDevCfg->click();
    ASSERT_EQ(m_dialogs.size(), 1);
    QFileDialog *save = m_dialogs.last();
    EXPECT_EQ(save->objectName(), QStringLiteral("SaveDialog1"));
    EXPECT_EQ(save->windowTitle(), QStringLiteral("SaveFile"));
    EXPECT_EQ(save->nameFilters(), QStringList{QStringLiteral("bin (*.bin)")});
    EXPECT_EQ(save->labelText(QFileDialog::Accept), QStringLiteral("Save"));
    EXPECT_EQ(save->directory().absolutePath(), QDir::currentPath());
    EXPECT_EQ(settledRequests(0).size(), 0u);

    ServeImage(m_device, image);
    m_chosenFile = file;
    m_window->btnSaveDevCfg->click();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), image);
    EXPECT_EQ(m_device.requests().front(), ToolbarBytes({0x47, 0xB0, 0, 0}));

    m_device.clearScript();
    m_device.clearRequests();
    TakeImage(m_device);
    m_window->btnLoadDevCfg->click();
    QFileDialog *open = m_dialogs.last();
    EXPECT_EQ(open->objectName(), QStringLiteral("OpenDialog1"));
    EXPECT_EQ(open->windowTitle(), QStringLiteral("OpenFile"));
    EXPECT_EQ(open->labelText(QFileDialog::Accept), QStringLiteral("Open"));
    EXPECT_EQ(open->labelText(QFileDialog::Reject), QStringLiteral("Cancel"));
    EXPECT_EQ(settledRequests(3),
              (std::vector<QByteArray>{ToolbarBytes({0x47, 0xB1, 0x02, 0x58, 0, 0}) + Be16(int(image.size())),
                                       ToolbarBytes({0x01}) + kTransferId + image, ToolbarBytes({0x02}) + kTransferId}));
    EXPECT_EQ(m_window->ListView2->topLevelItemCount(), 1) << "its end is told once";
}

TEST_F(ToolbarCommandsTest, FailedLocalSaveKeepsTheFileAndIsReported)
{
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("kept.bin"));
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    m_chosenFile = file;
    selectDevice(12);
    m_device.reply(ToolbarBytes({0x47, 0xB0}), ToolbarBytes({0x47})); // no usable opening reply
    m_window->btnSaveDevCfg->click();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("missing.bin"));
    m_window->btnLoadDevCfg->click();
    EXPECT_EQ(reports(m_device.ip()),
              (QStringList{m_device.ip()
                               + QStringLiteral(": Local Save: failed: the unit did not send its whole configuration; "
                                                "the file was not changed"),
                           m_device.ip() + QStringLiteral(": Local Load: failed")}));

    // A whole image that cannot be written says so.
    m_window->ListView2->clear();
    m_device.clearScript();
    ServeImage(m_device, QByteArray("configuration image"));
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("no such folder/kept.bin"));
    m_window->btnSaveDevCfg->click();
    const QStringList rows = reports(m_device.ip());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.front().startsWith(m_device.ip() + QStringLiteral(": Local Save: failed: the file could not be written (")))
        << rows.front().toStdString();
}

TEST_F(ToolbarCommandsTest, FailedPanelTransfersAreReportedAndLoadDoesNotWait)
{
    // A panel's own transfer that fails.
    auto *panel = new ToolbarProbePanel(m_window->PageControl1);
    panel->transfersSucceed = false;
    AddPanelEntry(panel, kProbeType);
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("panel.bin"));
    selectDevice(kProbeType);
    m_window->btnSaveDevCfg->click();
    m_window->btnLoadDevCfg->click();
    EXPECT_EQ(panel->calls.size(), 2);
    EXPECT_EQ(reports(m_device.ip()), (QStringList{m_device.ip() + QStringLiteral(": Local Save: failed"),
                                                   m_device.ip() + QStringLiteral(": Local Load: failed")}));

    // The base transfer of a registered kind: a device that hands out nothing, and a file that is
    // not there. Local Load then neither waits for the device nor asks for its status.
    m_device.clearRequests();
    m_device.reply(Bytes({0x47, 0xB0}), Bytes({0x47}));
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("missing.bin"));
    selectDevice(0x86);
    m_window->btnSaveDevCfg->click();
    EXPECT_FALSE(QFileInfo::exists(m_chosenFile));
    m_window->btnLoadDevCfg->click();
    for (const QByteArray &request : settledRequests(1))
        EXPECT_TRUE(request.startsWith(Bytes({0x47, 0xB0}))) << request.toHex().toStdString();
    EXPECT_EQ(reports(m_device.ip()).mid(2),
              (QStringList{m_device.ip()
                               + QStringLiteral(": Local Save: failed: the unit did not send its whole configuration; "
                                                "the file was not changed"),
                           m_device.ip() + QStringLiteral(": Local Load: failed")}));
}

// A Local Load is one row with the icon of what happened: a file taken whole (also when the operator
// cancelled the wait for the unit's restart) is listed as done; a panel that told its own stop has
// that one row, with no "failed" row after it.
TEST_F(ToolbarCommandsTest, ALocalLoadIsOneRowWithTheIconOfWhatHappened)
{
    const QString restart = QStringLiteral("Wait for loading... \rAfter Please get config again.");
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("whole.bin"));
    {
        QFile file(m_chosenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("configuration image");
    }
    const QIcon done = m_window->ImageList1.icon(kImageOnline);
    const QIcon failed = m_window->ImageList1.icon(kImageOffline);
    auto *panel = new ToolbarProbePanel(m_window->PageControl1);
    AddPanelEntry(panel, kProbeType);
    const struct {
        const char *name;
        int type;
        bool baseLoad;
        bool tellsOwnStop;
        QString row;
        bool whole;
    } cases[] = {
        {"the backup transfer", 11, false, false,
         QStringLiteral("Local Load: ") + QDir::toNativeSeparators(m_chosenFile) + QStringLiteral(" loaded whole"), true},
        {"a panel's load, its restart wait cancelled", kProbeType, true, false,
         QStringLiteral("Local Load: ") + QDir::toNativeSeparators(m_chosenFile)
             + QStringLiteral(" loaded whole; the unit's restart was not waited for"),
         true},
        {"a panel that told its own stop", kProbeType, false, true,
         QStringLiteral("Local Load: the file is not this unit's"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_window->ListView2->clear();
        m_device.clearScript();
        TakeImage(m_device);
        panel->baseLoad = c.baseLoad;
        panel->tellsOwnStop = c.tellsOwnStop;
        panel->cameBack = [] { return false; };
        selectDevice(c.type);
        const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            if (view.caption == restart)
                view.cancel();
        });
        m_window->btnLoadDevCfg->click();
        InstallDeviceJobWatcher(previous);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->ListView2->topLevelItemCount() > 0; }, test::kConditionWaitMs));
        QTest::qWait(50);
        ASSERT_EQ(m_window->ListView2->topLevelItemCount(), 1) << reports(m_device.ip()).join(u'|').toStdString();
        EXPECT_EQ(reports(m_device.ip()), QStringList{m_device.ip() + QStringLiteral(": ") + c.row});
        const QIcon shown = m_window->ListView2->topLevelItem(0)->icon(0);
        EXPECT_EQ(shown.cacheKey(), (c.whole ? done : failed).cacheKey());
    }
}

// The backup transfer's jobs show their blocks on the progress form's bar, both ways, and a Cancel
// ends them there: a unit that falls silent after its first block holds nothing up.
TEST_F(ToolbarCommandsTest, ConfigurationTransfersReportTheirBlocksAsSteps)
{
    const QByteArray image(3 * 600 - 100, 'c'); // three blocks
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("steps.bin"));
    m_chosenFile = file;
    selectDevice(11);
    std::set<std::pair<int, int>> steps;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        steps.insert({view.done, view.total});
        if (view.done >= 1)
            view.cancel();
    });

    // Save: the unit hands out its first block, then says nothing more.
    m_device.reply(ToolbarBytes({0x47, 0xB0, 0, 0}), ToolbarBytes({0}) + kTransferId + Be16(0) + Be16(int(image.size())));
    m_device.replyOnce(Be16(0) + kTransferId, ToolbarBytes({0x01}) + kTransferId + image.left(600));
    m_window->btnSaveDevCfg->click();
    EXPECT_TRUE(steps.count({1, 3})) << steps.size();
    EXPECT_FALSE(QFileInfo::exists(file));

    // Load: the unit takes the first block, asks for the second, then says nothing more.
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(image);
    }
    steps.clear();
    m_device.clearScript();
    m_device.replyOnce(ToolbarBytes({0x47, 0xB1}), Be16(0) + kTransferId);
    m_device.replyOnce(ToolbarBytes({0x01}), Be16(1) + kTransferId);
    m_window->btnLoadDevCfg->click();
    InstallDeviceJobWatcher(previous);
    EXPECT_TRUE(steps.count({1, 3}) || steps.count({2, 3})) << steps.size();
    const QStringList rows = reports(m_device.ip());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Local Save: cancelled"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Local Load: cancelled"))) << rows[1].toStdString();
}

// A transfer the operator cancels is told as cancelled, with what the file or the unit may now hold:
// a registered panel's transfer, and the backup transfer of the four-output and teletext
// multiplexers, each followed in the progress form.
TEST_F(ToolbarCommandsTest, ACancelledLocalSaveOrLoadIsToldAsCancelled)
{
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("kept.bin"));
    {
        QFile existing(file);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    m_chosenFile = file;
    QStringList captions;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        captions << view.caption;
        view.cancel();
    });
    // The unit stays silent, so each job runs until Cancel.
    for (const int type : {0x86, 11, 12}) {
        SCOPED_TRACE(type);
        captions.clear();
        m_window->ListView2->clear();
        selectDevice(type);
        m_window->btnSaveDevCfg->click();
        m_window->btnLoadDevCfg->click();
        captions.removeDuplicates();
        EXPECT_EQ(captions, (QStringList{QStringLiteral("Reading the configuration"), QStringLiteral("Sending the configuration file")}));
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old"));
        EXPECT_EQ(reports(m_device.ip()),
                  (QStringList{m_device.ip() + QStringLiteral(": Local Save: cancelled; the file was not changed"),
                               m_device.ip() + QStringLiteral(": Local Load: cancelled; the unit may hold part of the file")}));
    }
    InstallDeviceJobWatcher(previous);
}

// The DS3 modulator's load cancelled while its pass-through tables go out: the output records went,
// so the Local Load's row says the unit may hold part of the file, naming the unit, its address and
// the page; nothing more is sent and nothing is told as failed.
TEST_F(ToolbarCommandsTest, ADs3LoadCancelledDuringItsPassThroughTablesIsToldAsACancel)
{
    m_window->MakePendingPanels();
    panels::TDs3SettingsFile settings;
    settings.qamBlock = QByteArray::fromHex("28b90000 db1a0000 00 19 02 00 00 05 02 ab"); // 474 MHz, 64 QAM
    TPrgInfo &record = settings.outputs[0].prg[0];
    record.channel = 1;
    record.routing = 1;
    settings.outputs[0].count = 1;
    settings.passRecords = {QByteArray::fromHex("01000200"), QByteArray()};
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("ds3.cfg"));
    {
        QFile file(m_chosenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(panels::EncodeDs3SettingsFile(settings));
    }
    // The unit answers the load's reads and takes its QAM block, selection table and output record;
    // it leaves the first pass-through table unanswered.
    m_device.echoWith(ToolbarBytes({0x47, 0x58, 0x03}), settings.qamBlock);
    for (const int command : {0x02, 0x04})
        m_device.reply(ToolbarBytes({0x47, 0x58, command}), ToolbarBytes({0x47, 0x58, command}));
    for (const int command : {0x07, 0x09})
        m_device.onPrefix(ToolbarBytes({0x47, 0x58, command}), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{request.left(4) + QByteArray::fromHex("000000 00 010101")}; // no programs
        });
    m_device.onPrefix(ToolbarBytes({0x47, 0x58, 0x08}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{request};
    });
    const QByteArray passTable = ToolbarBytes({0x47, 0x58, 0x12});
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        for (const QByteArray &request : m_device.requests())
            if (request.startsWith(passTable))
                view.cancel();
    });
    select(addDevice(m_freqPoint, panels::kDs3TreeType, m_device.ip(), m_device.port()));
    m_window->ListView2->clear();
    m_window->btnLoadDevCfg->click();
    InstallDeviceJobWatcher(previous);
    EXPECT_FALSE(m_device.waitForRequests(m_device.requestCount() + 1, 300)) << "sent after the Cancel";
    std::vector<QByteArray> tables;
    for (const QByteArray &request : m_device.requests())
        if (request.startsWith(passTable))
            tables.push_back(request);
    EXPECT_EQ(tables, std::vector<QByteArray>{ToolbarBytes({0x47, 0x58, 0x12, 0x01, 0x01, 0x01, 0x00, 0x02, 0x00})});
    QStringList loads;
    for (int i = 0; i < m_window->ListView2->topLevelItemCount(); ++i) {
        const QString row = m_window->ListView2->topLevelItem(i)->text(3);
        EXPECT_FALSE(row.contains(QStringLiteral("failed"))) << row.toStdString();
        if (row.contains(QStringLiteral("Local Load")))
            loads << row;
    }
    ASSERT_EQ(loads.size(), 1) << loads.join(u'\n').toStdString();
    EXPECT_EQ(loads[0], QStringLiteral("dev %1 %2:%3, DS3 QAM Modulator, Local Load: cancelled; the unit may hold part of "
                                       "the file")
                            .arg(panels::kDs3TreeType)
                            .arg(m_device.ip())
                            .arg(m_device.port()));
}

// The operator's Exit while the window waits for a unit is carried out once the wait is over.
TEST_F(ToolbarCommandsTest, AnExitDuringAWaitClosesTheWindowOnceTheWaitEnds)
{
    m_window->show();
    selectDevice(11);
    m_device.replyLate(ToolbarBytes({0x47, 0x0A}), ToolbarBytes({0x47, 0x0A}), 300);
    QTimer exit;
    exit.setProperty(kLiveWhileWaiting, true);
    exit.setInterval(5);
    bool closedInTheWait = true;
    QObject::connect(&exit, &QTimer::timeout, [&] {
        if (m_device.requestCount() == 0)
            return;
        exit.stop();
        m_window->SpeedButton5Click();
        closedInTheWait = !m_window->isVisible();
    });
    exit.start();
    m_window->SpeedButton3->click();
    EXPECT_FALSE(exit.isActive()) << "the Exit came during the wait";
    EXPECT_FALSE(closedInTheWait) << "the closing steps never run under the wait";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, test::kConditionWaitMs));
}

// The same during a job: the job runs to its end, then the window closes.
TEST_F(ToolbarCommandsTest, AnExitDuringAJobClosesTheWindowOnceTheJobEnds)
{
    m_window->show();
    const QByteArray image("configuration image");
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("late.bin"));
    selectDevice(11);
    ServeImage(m_device, image);
    m_device.replyLate(ToolbarBytes({0x47, 0xB0, 0, 0}),
                       ToolbarBytes({0}) + kTransferId + Be16(0) + Be16(int(image.size())), 300);
    bool asked = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &) {
        if (!asked) {
            asked = true;
            m_window->SpeedButton5Click();
        }
    });
    m_window->btnSaveDevCfg->click();
    InstallDeviceJobWatcher(previous);
    EXPECT_TRUE(asked);
    QFile saved(m_chosenFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), image);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, test::kConditionWaitMs));
}

// Local Load through the real open dialog with the file's name typed: the name completer's list is
// up when the dialog closes. A click on the progress form's Cancel, delivered to the form's window
// as the platform delivers it, is taken at once and stops the restore: no end datagram goes out
// and the wait for the unit's next request ends.
TEST_F(ToolbarCommandsTest, ATypedNameThenACancelClickOnTheProgressFormStopsTheRestore)
{
    m_window->show();
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("restore.bin"));
    {
        QFile image(file);
        ASSERT_TRUE(image.open(QIODevice::WriteOnly));
        image.write(QByteArray(1500, 'c'));
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_folder.path());
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    selectDevice(11);
    // The unit takes the first block, then never asks for the next one.
    auto blocks = std::make_shared<std::atomic<int>>(0);
    m_device.onPrefix(QByteArray(), [blocks](const QByteArray &request) {
        if (request.startsWith(ToolbarBytes({0x47, 0xB1})))
            return std::vector<FakeDatagram>{{Be16(0) + kTransferId}};
        if (request.startsWith('\x01') && blocks->fetch_add(1) == 0)
            return std::vector<FakeDatagram>{{Be16(1) + kTransferId}};
        return std::vector<FakeDatagram>{};
    });
    m_commands->SetFileChooser(TToolbarCommands::ShowFileDialog);
    bool listUp = false;
    QTimer typing;
    typing.setInterval(20);
    QObject::connect(&typing, &QTimer::timeout, [&] {
        QFileDialog *dialog = m_commands->OpenDialog1();
        if (!dialog->isVisible())
            return;
        typing.stop();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("restore.bin"));
        // The list comes once the folder has been read.
        QCompleter *completer = name->completer();
        ASSERT_NE(completer, nullptr);
        listUp = QTest::qWaitFor(
                     [&] {
                         completer->complete();
                         return completer->popup()->isVisible();
                     },
                     10000)
                 && QApplication::activePopupWidget() == completer->popup();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    typing.start();
    int clicks = 0;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        // A click taken cancels the job; the form may still tick while the worker stops. Only a
        // click that was lost leaves the job running and brings another.
        if (blocks->load() < 2 || !view.form->isVisible() || clicks >= 3 || (view.state && view.state->Cancelled()))
            return;
        ++clicks;
        const QPoint at = view.cancelButton->mapTo(view.form, view.cancelButton->rect().center());
        QTest::mouseClick(view.form->windowHandle(), Qt::LeftButton, {}, at);
    });
    m_window->btnLoadDevCfg->click();
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(listUp) << "the completer's list was up when the dialog closed";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(clicks, 1) << "the first click on Cancel was taken";
    EXPECT_FALSE(m_device.waitForRequests(m_device.requestCount() + 1, 300)) << "sent after the Cancel";
    for (const QByteArray &request : m_device.requests())
        EXPECT_FALSE(request.startsWith('\x02')) << "the end datagram went out";
    EXPECT_EQ(reports(m_device.ip()),
              QStringList{m_device.ip() + QStringLiteral(": Local Load: cancelled; the unit may hold part of the file")});
}

// The operator's close while a job runs: the platform hands it to the progress form, which blocks
// every other window. The job runs to its end (the file is saved whole), then the window closes.
TEST_F(ToolbarCommandsTest, ACloseDuringAJobClosesTheWindowOnceTheJobIsOver)
{
    m_window->show();
    const QByteArray image("configuration image");
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("closing.bin"));
    selectDevice(11);
    ServeImage(m_device, image);
    m_device.replyLate(ToolbarBytes({0x47, 0xB0, 0, 0}),
                       ToolbarBytes({0}) + kTransferId + Be16(0) + Be16(int(image.size())), 1000);
    QString said;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (!said.isEmpty() || !view.form->isVisible())
            return;
        QCloseEvent close;
        QApplication::sendEvent(view.form->windowHandle(), &close);
        said = view.form->findChild<QLabel *>()->text();
        EXPECT_TRUE(view.form->isVisible()) << "the form stays while the job runs";
    });
    m_window->btnSaveDevCfg->click();
    InstallDeviceJobWatcher(previous);
    EXPECT_TRUE(said.contains(QStringLiteral("closes once this is over"))) << said.toStdString();
    QFile saved(m_chosenFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), image);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, test::kConditionWaitMs));
}

// The window manager's close of the main window while a job's progress form is up, delivered as
// the platform delivers it: the form blocks the window, so Qt makes no close event of it. The job
// runs to its end (the unit holds back its answer until the close was delivered), then the window
// closes. The cases: Local Save and Local Load of the backup transfer, and a panel's wait for its
// unit's restart after a Local Load.
struct TCloseDuringJobCase
{
    const char *name;
    bool save;
    bool restoreWait;
};

void PrintTo(const TCloseDuringJobCase &c, std::ostream *os)
{
    *os << c.name;
}

class ToolbarCloseDuringJobTest : public ToolbarCommandsTest, public testing::WithParamInterface<TCloseDuringJobCase>
{
};

TEST_P(ToolbarCloseDuringJobTest, ThePlatformsCloseOfTheWindowIsCarriedOutOnceTheJobIsOver)
{
    const TCloseDuringJobCase c = GetParam();
    const QString restart = QStringLiteral("Wait for loading... \rAfter Please get config again.");
    const QByteArray image("configuration image");
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    auto delivered = std::make_shared<std::atomic<bool>>(false);
    // The unit's first answer waits for the close (bounded: a lost close fails below, not here).
    auto afterTheClose = [delivered] {
        QElapsedTimer waited;
        waited.start();
        while (!delivered->load() && waited.elapsed() < 10000)
            QThread::msleep(5);
    };
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("closing.bin"));
    if (!c.save) {
        QFile file(m_chosenFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
    }
    ToolbarProbePanel *panel = nullptr;
    if (c.restoreWait) {
        panel = new ToolbarProbePanel(m_window->PageControl1);
        panel->baseLoad = true;
        panel->cameBack = [delivered] { return delivered->load(); };
        AddPanelEntry(panel, kProbeType);
        selectDevice(kProbeType);
        TakeImage(m_device);
    } else {
        selectDevice(11);
        if (c.save) {
            ServeImage(m_device, image);
            m_device.onPrefix(ToolbarBytes({0x47, 0xB0, 0, 0}), [afterTheClose, size = int(image.size())](const QByteArray &) {
                afterTheClose();
                return std::vector<FakeDatagram>{{ToolbarBytes({0}) + kTransferId + Be16(0) + Be16(size)}};
            });
        } else {
            TakeImage(m_device);
            m_device.onPrefix(ToolbarBytes({0x47, 0xB1}), [afterTheClose](const QByteArray &) {
                afterTheClose();
                return std::vector<FakeDatagram>{{Be16(0) + kTransferId}};
            });
        }
    }
    QString said;
    bool upWhenDelivered = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (delivered->load() || !view.form->isVisible() || (c.restoreWait && view.caption != restart))
            return;
        QWindowSystemInterface::handleCloseEvent(m_window->windowHandle());
        QCoreApplication::processEvents();
        said = view.form->findChild<QLabel *>()->text();
        upWhenDelivered = m_window->isVisible();
        delivered->store(true);
    });
    (c.save ? m_window->btnSaveDevCfg : m_window->btnLoadDevCfg)->click();
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(delivered->load()) << "the close was delivered while the form was up";
    EXPECT_TRUE(upWhenDelivered) << "the window stays while the job runs";
    EXPECT_TRUE(said.contains(QStringLiteral("closes once this is over"))) << said.toStdString();
    if (c.save) {
        QFile saved(m_chosenFile);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), image);
    } else {
        EXPECT_TRUE(m_device.waitForRequests(3, test::kAnsweredWaitMs));
        const std::vector<QByteArray> sent = m_device.requests();
        EXPECT_NE(std::find(sent.begin(), sent.end(), ToolbarBytes({0x01}) + kTransferId + image), sent.end())
            << "the file went whole";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, test::kConditionWaitMs));
}

INSTANTIATE_TEST_SUITE_P(Jobs, ToolbarCloseDuringJobTest,
                         testing::Values(TCloseDuringJobCase{"LocalSave", true, false},
                                         TCloseDuringJobCase{"LocalLoad", false, false},
                                         TCloseDuringJobCase{"RestoreWait", false, true}),
                         [](const testing::TestParamInfo<TCloseDuringJobCase> &info) { return std::string(info.param.name); });

// A Local Save name typed without an extension gets the one the open dialog lists.
TEST_F(ToolbarCommandsTest, LocalSaveAddsTheExtensionToANameWithoutOne)
{
    const QByteArray image("configuration image");
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("typed"));
    selectDevice(11);
    ServeImage(m_device, image);
    m_window->btnSaveDevCfg->click();
    EXPECT_EQ(m_commands->SaveDialog1()->defaultSuffix(), QStringLiteral("bin"));
    EXPECT_FALSE(QFileInfo::exists(m_chosenFile));
    QFile saved(m_chosenFile + QStringLiteral(".bin"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), image);
}

// Local Load through the real open dialog with a name typed without ".bin": the dialog takes the
// listed file of that name, the file goes to the unit, and the end is told once, naming the unit,
// its address and the file.
TEST_F(ToolbarCommandsTest, LocalLoadTakesANameTypedWithoutTheExtensionAndTellsItsEnd)
{
    const QByteArray image("configuration image");
    const QString file = QDir(m_folder.path()).filePath(QStringLiteral("restore.bin"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(image);
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_folder.path());
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    selectDevice(11);
    TakeImage(m_device);
    m_commands->SetFileChooser(TToolbarCommands::ShowFileDialog);
    // Types the name, then presses Enter until the dialog closes (a first Enter may only close the
    // name completer's list); a box the dialog raises is recorded, closed, and ends the dialog, as
    // does a dialog that still holds the name after many presses.
    QStringList boxes;
    QTimer operatorHand;
    operatorHand.setInterval(20);
    bool typed = false;
    int presses = 0;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        QFileDialog *dialog = m_commands->OpenDialog1();
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->reject();
            dialog->reject();
            return;
        }
        if (!dialog->isVisible())
            return;
        if (presses >= 50) {
            boxes << QStringLiteral("the dialog kept the typed name");
            dialog->reject();
            return;
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        if (!std::exchange(typed, true))
            QTest::keyClicks(name, QStringLiteral("restore"));
        ++presses;
        QTest::keyClick(name, Qt::Key_Return);
    });
    operatorHand.start();
    m_window->btnLoadDevCfg->click();
    operatorHand.stop();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(settledRequests(3),
              (std::vector<QByteArray>{ToolbarBytes({0x47, 0xB1, 0x02, 0x58, 0, 0}) + Be16(int(image.size())),
                                       ToolbarBytes({0x01}) + kTransferId + image, ToolbarBytes({0x02}) + kTransferId}));
    ASSERT_EQ(m_window->ListView2->topLevelItemCount(), 1);
    const QString told = m_window->ListView2->topLevelItem(0)->text(3);
    const QString unit = m_device.ip() + QLatin1Char(':') + QString::number(m_device.port());
    EXPECT_TRUE(told.contains(unit)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Local Load: ") + QDir::toNativeSeparators(file))) << told.toStdString();
    EXPECT_EQ(m_messages.count(), 0) << m_messages.texts().join(u'\n').toStdString();
}

// The console's own files in its data folder are neither listed by Local Load nor taken when
// typed: none goes to a unit as its configuration, and Local Save never replaces one.
TEST_F(ToolbarCommandsTest, TheFileDialogsOfferNoFileOfTheConsolesOwn)
{
    const QDir folder(m_folder.path());
    for (const char *name : {"Info.bin", "Info1.bin", "InfoTree03.bin", "InfoTree.bin", "unit.bin"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    selectDevice(11);
    TakeImage(m_device);
    QStringList listed;
    m_commands->SetFileChooser([&](QFileDialog &dialog) {
        dialog.show();
        auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
        EXPECT_NE(view, nullptr);
        if (view)
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    listed.clear();
                    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                        listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
                    return listed.contains(QStringLiteral("unit.bin"));
                },
                test::kConditionWaitMs));
        dialog.hide();
        return folder.filePath(QStringLiteral("Info.bin"));
    });
    m_window->btnLoadDevCfg->click();
    EXPECT_EQ(listed, QStringList{QStringLiteral("unit.bin")});
    m_window->btnSaveDevCfg->click();
    EXPECT_EQ(settledRequests(0).size(), 0u) << "nothing went to the unit";
    EXPECT_EQ(m_messages.count(), 2) << m_messages.texts().join(u'\n').toStdString();
    QFile settings(folder.filePath(QStringLiteral("Info.bin")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), QByteArray("kept"));
}

TEST_F(ToolbarCommandsTest, PanelsTakeLocalSaveLoadUndoAndRedo)
{
    auto *panel = new ToolbarProbePanel(m_window->PageControl1);
    AddPanelEntry(panel, kProbeType);
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("panel.bin"));
    selectDevice(kProbeType, QStringLiteral("10.1.2.3"), 4000);
    m_window->btnUndo->setEnabled(true);
    m_window->btnRedo->setEnabled(true);

    m_window->btnSaveDevCfg->click();
    m_window->btnLoadDevCfg->click();
    m_window->btnUndo->click();
    m_window->btnRedo->click();
    EXPECT_EQ(panel->calls, (QStringList{QStringLiteral("SaveDevCfg panel.bin 10.1.2.3:4000"),
                                         QStringLiteral("LoadDevCfg panel.bin 10.1.2.3:4000"),
                                         QStringLiteral("Undo 10.1.2.3:4000"), QStringLiteral("Redo 10.1.2.3:4000")}));

    // A cancelled dialog leaves the panel alone; kinds whose page files this console lacks ask nothing.
    panel->calls.clear();
    m_chosenFile.clear();
    m_window->btnSaveDevCfg->click();
    EXPECT_TRUE(panel->calls.isEmpty());
    const qsizetype asked = m_dialogs.size();
    selectDevice(5); // the DS3 adapter page keeps no file
    m_window->btnSaveDevCfg->click();
    m_window->btnLoadDevCfg->click();
    EXPECT_EQ(m_dialogs.size(), asked);
}

TEST_F(ToolbarCommandsTest, QamFrameKeepsItsSettingsFileAndRereadsAfterFactorySetting)
{
    // The block the QAM modulator reports: 474 MHz, 6.875 Msym/s.
    const QByteArray block = QByteArray::fromHex("474403 28b90000 db1a0000 00 01 01 00 19 02 00 05 01 00 01");
    m_device.reply(QByteArray("GD\x03", 3), block);
    selectDevice(3);
    m_window->fmQam->SetDeviceIp(m_device.ip());
    m_window->fmQam->BitBtn34Click();
    m_chosenFile = QDir(m_folder.path()).filePath(QStringLiteral("qam.bin"));
    m_device.clearRequests();

    m_window->btnSaveDevCfg->click();
    QFile saved(m_chosenFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray::fromHex("034d4151474404") + block.mid(3));
    EXPECT_EQ(m_device.requestCount(), 0u);

    m_window->btnLoadDevCfg->click();
    const auto loaded = settledRequests(2);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], QByteArray("GD\x04", 3) + block.mid(3));
    EXPECT_EQ(loaded[1], QByteArray("GD\x03", 3));

    m_device.clearRequests();
    m_window->SpeedButton8->click();
    EXPECT_EQ(settledRequests(2), (std::vector<QByteArray>{ToolbarBytes({0x47, 0x0B}), QByteArray("GD\x03", 3)}));
    EXPECT_EQ(m_pauses, std::vector<int>{5000});
}

TEST_F(ToolbarCommandsTest, QpskFactorySettingIsTheFramesOwnResetWithoutAPause)
{
    selectDevice(4);
    m_window->fmQpsk->FactoryResetWaitMs = 50;
    m_window->SpeedButton8->click();
    EXPECT_TRUE(m_pauses.empty());
    ASSERT_TRUE(m_device.waitForRequests(1, test::kAnsweredWaitMs));
    EXPECT_EQ(m_device.requests()[0], ToolbarBytes({0x47, 0x0B}));
    // The reread comes from the frame's timer, so the window keeps serving events meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_device.requestCount() >= 2; }, test::kAnsweredWaitMs));
    EXPECT_EQ(m_device.requests()[1], QByteArray("GI\x03", 3));
    EXPECT_EQ(m_device.requestCount(), 2u);
}

} // namespace
} // namespace orvik
