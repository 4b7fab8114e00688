/*
 * Exercises the base class of the device panels through small subclasses that record what the base
 * calls. One group drives the timer tick against the shared online list and checks which hooks run
 * when a device appears or goes; another covers binding, parking and activation. The last group
 * talks to a fake device: short commands first, then a configuration upload followed by the wait
 * for the restarted device. The online list and the job watcher are global, so tests must put both
 * back when they end.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/tfm_dev.h"
#include "support/fake_device.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace orvik {
namespace {

// A panel that records the base's calls into it.
class ProbePanel : public TfmDev {
public:
    // The type is half of the key under which the base looks up the panel in the online list, so
    // tests must add the device with the same number.
    explicit ProbePanel(int type) { FDevType = type; }
    QStringList calls;
    int addressChanges = 0;
    void PollStatus() override { calls << QStringLiteral("PollStatus"); }
    void WentOnline() override { calls << QStringLiteral("WentOnline"); }
    void WentOffline() override { calls << QStringLiteral("WentOffline"); }
    void AddressChanged(bool) override { ++addressChanges; }
    bool timerRunning() const { return Timer1->isActive(); }
    // Runs one tick directly, so a test can step through the list's changes without waiting for
    // the timer.
    void tick() { Timer1Timer(); }
};

// A panel that takes over the timer tick completely.
class OwnTimerPanel : public ProbePanel {
public:
    using ProbePanel::ProbePanel;
    int ownTicks = 0;

protected:
    // Does not call the base handler, so the online check, the poll and both edge hooks drop out
    // together.
    void Timer1Timer() override { ++ownTicks; }
};

const QString kIp = QStringLiteral("10.0.0.5");

class TfmDevTest : public ::testing::Test {
protected:
    // The list is one object for the whole process; an entry left by another test would make a
    // panel look online here.
    void SetUp() override { GetDevMange()->Clear(); }
    void TearDown() override { GetDevMange()->Clear(); }
};

TEST_F(TfmDevTest, TimerFollowsTheOnlineListWhileActive)
{
    ProbePanel panel(0x4A);
    panel.SetDevice(kIp, 2007);
    // Binding a device does not start the timer; only activation does.
    EXPECT_FALSE(panel.timerRunning());
    panel.SetActive(true);
    ASSERT_TRUE(panel.timerRunning());

    // Added only after the timer runs, so the change from offline to online has to be found by a
    // tick.
    GetDevMange()->Add(kIp, 0x4A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.calls.size() >= 3; }, 5000));
    // First online tick: PollStatus, then WentOnline; later ticks only PollStatus.
    EXPECT_EQ(panel.calls.mid(0, 3),
              (QStringList{QStringLiteral("PollStatus"), QStringLiteral("WentOnline"), QStringLiteral("PollStatus")}));
    EXPECT_TRUE(panel.IsOnline());
    EXPECT_TRUE(panel.IsDeviceOnline());

    GetDevMange()->Remove(kIp, 0x4A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.calls.contains(QStringLiteral("WentOffline")); }, 5000));
    // The count is taken after the offline edge, so any later hook, a poll included, would make
    // the list longer.
    const qsizetype afterOffline = panel.calls.size();
    QTest::qWait(2200);  // two more ticks with the device gone
    EXPECT_EQ(panel.calls.size(), afterOffline);
    EXPECT_EQ(panel.calls.count(QStringLiteral("WentOffline")), 1);
    EXPECT_EQ(panel.calls.last(), QStringLiteral("WentOffline"));
    EXPECT_FALSE(panel.IsOnline());
}

TEST_F(TfmDevTest, TicksOfTheBaseFollowTheListEdges)
{
    ProbePanel panel(0x90);
    panel.SetDevice(kIp, 2007);
    panel.tick();
    EXPECT_TRUE(panel.calls.isEmpty());
    GetDevMange()->Add(kIp, 0x90);
    GetDevMange()->Add(kIp, 0x91);  // the same address with another type is another device
    panel.tick();
    panel.tick();
    GetDevMange()->Remove(kIp, 0x90);
    panel.tick();
    panel.tick();
    // Tick one polls and reports online, tick two only polls, tick three reports offline without
    // polling, and tick four does nothing. The entry with type 0x91 stays listed throughout and
    // must not keep the panel online.
    EXPECT_EQ(panel.calls, (QStringList{QStringLiteral("PollStatus"), QStringLiteral("WentOnline"),
                                        QStringLiteral("PollStatus"), QStringLiteral("WentOffline")}));
}

TEST_F(TfmDevTest, InactivePanelKeepsItsLastStateAndReportsTheEdgeOnReactivation)
{
    ProbePanel panel(0x86);
    panel.SetDevice(kIp, 2007);
    GetDevMange()->Add(kIp, 0x86);
    panel.tick();
    ASSERT_TRUE(panel.IsOnline());
    panel.SetActive(true);
    panel.SetActive(false);
    EXPECT_FALSE(panel.timerRunning());
    GetDevMange()->Remove(kIp, 0x86);
    EXPECT_TRUE(panel.IsOnline());  // nothing seen while inactive
    // Drops the calls of the first tick, so what follows can only come from the reactivated panel.
    panel.calls.clear();
    panel.SetActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.calls.isEmpty(); }, 5000));
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("WentOffline")});
}

TEST_F(TfmDevTest, ReplacedTimerHandlerGetsNothingFromTheBase)
{
    OwnTimerPanel panel(0x88);
    panel.SetDevice(kIp, 2007);
    GetDevMange()->Add(kIp, 0x88);
    panel.SetActive(true);
    // Two ticks with the device listed are enough for the base handler to have polled and reported
    // the edge, had it run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.ownTicks >= 2; }, 5000));
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_FALSE(panel.IsOnline());
}

TEST_F(TfmDevTest, SetOnlineWritesTheFlagSoTheTimerSeesNoEdge)
{
    ProbePanel panel(0x10);
    panel.SetDevice(kIp, 2007);
    // The flag already says online when the tick compares it with the list, so the tick polls but
    // does not call WentOnline.
    panel.SetOnline(true);
    GetDevMange()->Add(kIp, 0x10);
    panel.tick();
    EXPECT_EQ(panel.calls, QStringList{QStringLiteral("PollStatus")});
}

TEST_F(TfmDevTest, SetDeviceReportsOnlyRealChanges)
{
    ProbePanel panel(0x4A);
    panel.SetDevice(kIp, 2007);
    EXPECT_EQ(panel.addressChanges, 1);
    panel.SetDevice(kIp, 2007);
    EXPECT_EQ(panel.addressChanges, 1);
    panel.SetDevice(kIp, 2008);  // the port alone
    EXPECT_EQ(panel.addressChanges, 2);
    EXPECT_EQ(panel.GetDevicePort(), 2008);
    // The text has 17 characters; cutting the last two, ".1", leaves the 15 of a longest dotted
    // IPv4 address.
    panel.SetDevice(QStringLiteral("192.168.100.200.1"), 2008);  // kept to 15 characters
    EXPECT_EQ(panel.GetDeviceIp(), QStringLiteral("192.168.100.200"));
}

// The shell parks a new panel on "127.0.0.1" port 0 before any node of its kind is selected. Parked,
// the panel is bound to no node: a unit of its kind listed online on that address is not its device.
TEST_F(TfmDevTest, AParkedPanelIsNotOnlineAndItsTicksPollNothing)
{
    ProbePanel panel(0x4F);
    // Address and type both match the parked panel, so a lookup in the list alone would call it
    // online; the binding has to be checked as well.
    GetDevMange()->Add(QStringLiteral("127.0.0.1"), 0x4F);
    EXPECT_FALSE(panel.IsBound());
    TfmDev::Park(&panel);
    EXPECT_FALSE(panel.IsBound());
    EXPECT_EQ(panel.GetDeviceIp(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(panel.GetDevicePort(), 0);
    EXPECT_FALSE(panel.IsDeviceOnline());
    panel.SetActive(true);
    panel.tick();
    EXPECT_TRUE(panel.calls.isEmpty());
    EXPECT_TRUE(panel.ReadStateLabel()->isHidden());

    // Bound to a node on that address: now it is online and polls.
    panel.SetDevice(QStringLiteral("127.0.0.1"), 4000);
    EXPECT_TRUE(panel.IsBound());
    EXPECT_TRUE(panel.IsDeviceOnline());
    panel.tick();
    EXPECT_EQ(panel.calls, (QStringList{QStringLiteral("PollStatus"), QStringLiteral("WentOnline")}));

    // Parked again (a panel is parked only when made, but the state follows the call).
    TfmDev::Park(&panel);
    EXPECT_FALSE(panel.IsBound());
    EXPECT_FALSE(panel.IsDeviceOnline());
}

TEST_F(TfmDevTest, SetActiveTwiceChangesNothing)
{
    ProbePanel panel(0x4A);
    panel.SetActive(true);
    EXPECT_TRUE(panel.IsActive());
    // The second call must neither toggle the state nor stop the timer.
    panel.SetActive(true);
    EXPECT_TRUE(panel.timerRunning());
    panel.SetActive(false);
    EXPECT_FALSE(panel.timerRunning());
}

TEST_F(TfmDevTest, BaseDefaults)
{
    ProbePanel panel(0x4A);
    EXPECT_FALSE(panel.CanUndo());
    EXPECT_FALSE(panel.CanRedo());
    EXPECT_FALSE(panel.Reserved4());
    EXPECT_FALSE(panel.Reserved5());
    EXPECT_EQ(panel.MainInterface(), nullptr);
    EXPECT_FALSE(panel.IsActive());
    EXPECT_FALSE(panel.IsOnline());
}

// Takes ints so that values above 0x7F need no cast at the call, and appends one by one so that
// zero bytes are kept.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST_F(TfmDevTest, DeviceCommandsSendTheirTwoBytesToTheBoundDevice)
{
    test::FakeDevice device;
    ProbePanel panel(0x4A);
    panel.SetDevice(device.ip(), device.port());
    // Each reply pairs a request with its answer. In the version answer the third byte is the
    // hardware version, 5, and the fourth the software version, 7.
    device.reply(bytes({0x47, 0x97}), bytes({0x47, 0x97, 0x05, 0x07}));
    device.reply(bytes({0x47, 0x15}), bytes({0x47, 0x15}));
    device.reply(bytes({0x47, 0x09}), bytes({0x47, 0x09, 0x00}));

    int hardware = -1;
    int software = -1;
    EXPECT_EQ(panel.GetVersion(hardware, software), 5);
    EXPECT_EQ(hardware, 5);
    EXPECT_EQ(software, 7);
    // The results 2 and 3 match the lengths of the scripted answers, 47 15 and 47 09 00.
    EXPECT_EQ(panel.Restart(), 2);
    EXPECT_EQ(panel.SaveToFlash(), 3);
    // The shell sends the factory-setting request itself; the base panel adds none.
    panel.FactorySetting();
    // Waits 300 ms for a fourth request that must not come; without the wait a late datagram could
    // slip past the comparison below.
    EXPECT_FALSE(device.waitForRequests(4, 300));
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{bytes({0x47, 0x97}), bytes({0x47, 0x15}),
                                                          bytes({0x47, 0x09})}));
}

TEST_F(TfmDevTest, VersionReplyTooShortToHoldBothBytesIsNoAnswer)
{
    test::FakeDevice device;
    ProbePanel panel(0x4A);
    panel.SetDevice(device.ip(), device.port());
    device.reply(bytes({0x47, 0x97}), bytes({0x47, 0x97, 0x05}));
    int hardware = -1;
    int software = -1;
    EXPECT_EQ(panel.GetVersion(hardware, software), -1);
    // Both outputs are set to 0 even though the call fails, so a caller cannot rely on its earlier
    // values and has to test the result.
    EXPECT_EQ(hardware, 0);
    EXPECT_EQ(software, 0);
}

// A panel whose restarted device answers as its type at the probe `answersAt` (0: never); the
// probes count themselves.
class RestartPanel : public ProbePanel {
public:
    RestartPanel() : ProbePanel(0x4A) {}
    // Shared, so that copies of the probe and the test read one counter, and atomic, so that the
    // probe may count on another thread.
    std::shared_ptr<std::atomic<int>> probes = std::make_shared<std::atomic<int>>(0);
    int answersAt = 0;
    void shortenLoadWait(int ms) { FLoadWaitMs = ms; }
    // The lambda copies answersAt when the probe is made, so the value must be set before
    // LoadDevCfg is called. It holds the counter itself rather than the panel.
    DeviceProbe IdentityProbe() const override
    {
        // Counting comes before comparing, so the first probe is number 1 and an answersAt of 0
        // never matches. Only the probe with exactly that number says yes.
        return [probes = probes, at = answersAt](const QString &, int) { return ++*probes == at; };
    }
};

// Takes an upload of one block: the opening and the data datagram are answered with the block the
// device wants next.
void AcceptUpload(test::FakeDevice &device)
{
    // The length is given because the bytes are not text; both answers carry this same id.
    const QByteArray id("\xA1\xB2\xC3\xD4", 4);
    // The empty prefix leaves it to the handler to tell the requests apart by their first bytes.
    device.onPrefix(QByteArray(), [id](const QByteArray &request) {
        // The answer to the opening starts with 0 0, asking for block 0; the answer to the data
        // starts with 0 1, asking for block 1. As the file fits in one block, that second answer
        // completes the upload.
        if (request.startsWith("\x47\xB1"))
            return std::vector<test::FakeDatagram>{{bytes({0, 0}) + id + "xx"}};
        if (request.startsWith('\x01'))
            return std::vector<test::FakeDatagram>{{bytes({0, 1}) + id}};
        // Other requests get no answer, as from a silent device.
        return std::vector<test::FakeDatagram>{};
    });
}

TEST_F(TfmDevTest, LoadDevCfgUploadsAndWaitsForTheRestartAsJobs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.cfg"));
    {
        // The inner scope closes the file, which writes out its buffer before the upload reads it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(100, 'c'));
    }
    QStringList captions;
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        // A job reports more than once under the same caption; keeping only the changes leaves the
        // sequence of jobs.
        if (captions.isEmpty() || captions.last() != view.caption)
            captions << view.caption;
    });
    // The watcher refers to locals of this test, so it has to go even when a failed ASSERT returns
    // early.
    auto unwatch = qScopeGuard([] { InstallDeviceJobWatcher({}); });
    // Compared with the caption as a whole, so the carriage return and the spacing must match the
    // panel's text exactly.
    const QString restart = QStringLiteral("Wait for loading... \rAfter Please get config again.");

    {   // The device comes back at the third question, asked by the panel's own probe.
        test::FakeDevice device;
        AcceptUpload(device);
        RestartPanel panel;
        panel.answersAt = 3;
        panel.SetDevice(device.ip(), device.port());
        EXPECT_TRUE(panel.LoadDevCfg(file));
        ASSERT_FALSE(device.requests().empty());
        EXPECT_TRUE(device.requests().front().startsWith(bytes({0x47, 0xB1}))) << "the upload comes first";
        ASSERT_FALSE(captions.isEmpty());
        EXPECT_EQ(captions.last(), restart);
        // Exactly three: the wait stops asking at the first yes.
        EXPECT_EQ(panel.probes->load(), 3);
    }
    {   // An upload to a silent device, cancelled: no restart to wait for.
        captions.clear();
        test::FakeDevice device;
        RestartPanel panel;
        panel.SetDevice(device.ip(), device.port());
        // Replaces the recording watcher and cancels at the first report, while the upload still
        // waits for the silent device. The restart wait must not begin, hence no probe below.
        InstallDeviceJobWatcher([](const TDeviceJobView &view) { view.cancel(); });
        EXPECT_FALSE(panel.LoadDevCfg(file));
        EXPECT_EQ(panel.probes->load(), 0);
    }
    {   // A Cancel ends the wait for a device that never comes back: no question follows.
        captions.clear();
        test::FakeDevice device;
        AcceptUpload(device);
        RestartPanel panel;
        panel.SetDevice(device.ip(), device.port());
        InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            // Cancelling only under the restart caption, and after two probes, lets the upload
            // finish first. That is why LoadDevCfg still returns true.
            if (view.caption == restart && panel.probes->load() >= 2)
                view.cancel();
        });
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(panel.LoadDevCfg(file)) << "the file went whole";
        EXPECT_LT(took.elapsed(), 30000);
        const int asked = panel.probes->load();
        // Keeps the event loop running, so a probe still scheduled after the cancel would be
        // counted.
        QTest::qWait(600);
        EXPECT_EQ(panel.probes->load(), asked);
    }
}

TEST_F(TfmDevTest, LoadDevCfgTellsADeviceThatDoesNotComeBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("device.cfg"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(100, 'c'));
    }
    // Collects the message boxes, so the test can count them and read their text.
    MessageBoxRecorder boxes;
    // With 2 the device answers the second probe and no box may appear; with 0 the wait runs out
    // and exactly one box must.
    for (const int answersAt : {2, 0}) {
        SCOPED_TRACE(answersAt);
        boxes.clear();
        test::FakeDevice device;
        AcceptUpload(device);
        RestartPanel panel;
        panel.answersAt = answersAt; // 0: never
        // Cuts the wait to one second, so the device that never answers does not hold up the test.
        panel.shortenLoadWait(1000);
        panel.SetDevice(device.ip(), device.port());
        // True in both rounds: the result speaks for the upload, while a missing restart is told
        // only by the box.
        EXPECT_TRUE(panel.LoadDevCfg(file)) << "the file went whole";
        if (answersAt != 0) {
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        ASSERT_EQ(boxes.count(), 1) << "a device that stays away is told";
        EXPECT_TRUE(boxes.lastText().contains(device.ip())) << boxes.lastText().toStdString();
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("did not answer"))) << boxes.lastText().toStdString();
    }
}

} // namespace
} // namespace orvik
