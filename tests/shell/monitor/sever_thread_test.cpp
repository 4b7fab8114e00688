/*
 * Runs the monitor thread against scripted devices and checks what reaches the tree and the
 * window. A test scripts replies, adds nodes to the host, lets the thread finish some passes, then
 * reads images, reports and the requests received. The monitor's tree reads and reports are handed
 * to the test's own thread, so they arrive only while that thread serves events, as qWaitFor does.
 * A few tests call the decoding, probing and ping argument functions directly, with no thread at
 * all.
 */
#include "shell/monitor/sever_thread.h"

#include "monitor_test_host.h"
#include "panels/base/dev_mange.h"
#include "shell/monitor/dev_warring_mange.h"
#include "shell/monitor/monitor_probe.h"
#include "shell/monitor/monitor_replies.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/device_job.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace orvik {
namespace {

using test::FakeDevice;
using test::FakeMonitorHost;

using test::Bytes;
using test::StatusReply;

// Threads are made as locals of a test body and keep using the host, online list and alarm table,
// so these are fixture members, which outlive them.
class SeverThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // The clock reads `now` at each call, so a test moves the alarm table's time by assigning
        // to that member.
        alarms.SetClock([this] { return now; });
    }

    // A monitor over the host with short waits; pings are recorded, not run.
    std::unique_ptr<TSeverThread> makeThread()
    {
        // One object fills both arguments, being a QObject as well as a MonitorHost.
        auto thread = std::make_unique<TSeverThread>(&host, &host);
        thread->SetTimings(MonitorTimings{1, 20, 30, 30});
        thread->SetOnlineList(&online);
        thread->SetAlarmTable(&alarms);
        thread->SetPingStarter([this](const QString &ip) { pinged.append(ip); });
        return thread;
    }

    // Runs passes until `passes` more are done.
    void runPasses(TSeverThread &thread, int passes)
    {
        // The target counts from the passes already done, so this also works on a thread that is
        // still running from an earlier call.
        const int target = thread.PassesDone() + passes;
        if (!thread.isRunning())
            thread.start();
        // The wait has to process events: a plain blocking wait would hold up the monitor's
        // hand-overs to this thread, and no pass with nodes to read could finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return thread.PassesDone() >= target; }, 20000));
    }

    FakeMonitorHost host;
    TDevMange online;
    TDevWarringMange alarms;
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(8, 0), Qt::UTC);
    QStringList pinged;
};

// Two passes with the device answering must give one report, and two without an answer one more:
// the monitor reports changes of state, not states.
TEST_F(SeverThreadTest, NewerKindGoesOnlineOnceThenOfflineOnce)
{
    FakeDevice device;
    device.reply(Bytes({0x47, 0x0F}), StatusReply(0x4A));
    host.addNode(100, QStringLiteral("d"), 0);
    host.addNode(0x4A, device.ip(), device.port(), 0x2000);
    auto thread = makeThread();
    runPasses(*thread, 2);
    EXPECT_EQ(host.images[0], kImageFreqPoint);
    EXPECT_EQ(host.images[1], kImageOnline);
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].message, QStringLiteral("Online"));
    EXPECT_EQ(host.reports[0].type, 0x4A);
    EXPECT_EQ(host.reports[0].subtype, 0x2000);
    EXPECT_EQ(host.activations, 1);
    EXPECT_TRUE(online.Contains(device.ip(), 0x4A));
    EXPECT_EQ(device.requests().front(), Bytes({0x47, 0x0F}));

    device.clearScript();
    device.silence(Bytes({0x47}));
    device.clearRequests();
    // Two passes, because the first may have had its answer before the script changed; the second
    // starts after the change and must find the device silent.
    runPasses(*thread, 2);
    thread->StopAndWait();
    EXPECT_EQ(host.images[1], kImageOffline);
    ASSERT_EQ(host.reports.size(), 2u);
    EXPECT_EQ(host.reports[1].message, QStringLiteral("Offline"));
    EXPECT_FALSE(online.Contains(device.ip(), 0x4A));
}

TEST_F(SeverThreadTest, AStateChangeSeenDuringADeviceJobReachesTheWindowOnlyAfterIt)
{
    FakeDevice device;
    device.reply(Bytes({0x47, 0x0F}), StatusReply(0x4A));
    host.addNode(0x4A, device.ip(), device.port(), 0x2000);
    auto thread = makeThread();
    QWidget panel;
    std::atomic<bool> reportedInJob{false};
    size_t reportsInJob = 0;
    int activationsInJob = 0;
    // Each call overwrites the two counts, so after the job they hold what the watcher saw last
    // while the job was on.
    InstallDeviceJobWatcher([&](const TDeviceJobView &) {
        reportsInJob = host.reports.size();
        activationsInJob = host.activations;
        if (reportsInJob > 0)
            reportedInJob = true;
    });
    // The job holds the window for a while (or ends as soon as the monitor's work got through). The
    // window's thread runs no event before the job begins, so the monitor's hand-overs (its reads
    // of the tree, its reports) can only come inside the job or after it.
    thread->start();
    // Lasts at most 150 x 10 ms = 1.5 s, time enough for a hand-over to slip in; a report seen by
    // the watcher ends it early.
    const std::optional<bool> done = RunDeviceJob<bool>(&panel, QStringLiteral("Loading"), [&](TDeviceJobState &) {
        for (int k = 0; k < 150 && !reportedInJob; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    });
    // The watcher refers to locals of this test, so it is replaced before the ASSERT below, which
    // may leave the function.
    InstallDeviceJobWatcher({});
    ASSERT_TRUE(done);
    EXPECT_TRUE(*done);
    EXPECT_EQ(reportsInJob, 0u) << "the monitor's hand-over ran inside the job";
    EXPECT_EQ(activationsInJob, 0) << "the selected panel was activated inside the job";
    // Once the job is over the monitor's work goes through.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !host.reports.empty(); }, 10000));
    thread->StopAndWait();
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_EQ(host.reports[0].message, QStringLiteral("Online"));
    EXPECT_EQ(host.activations, 1);
}

// A node counts as alive when the normalised word equals its stored type. For type 14, 0x4900
// holds 73 (0x49) in its high byte, and 73 itself also stands for 14, so both match. For 0x4A the
// swapped word 0x4A00 is not accepted.
TEST_F(SeverThreadTest, TypeWordNormalisation)
{
    struct Case { int type; std::uint16_t word; bool alive; };
    const Case cases[] = {
        {14, 0x4900, true}, {14, 73, true}, {14, 14, true}, {20, 85, true}, {21, 86, true},
        {18, 83, true}, {19, 84, true}, {0x90, 0x9000, true}, {0x4A, 0x4A00, false}, {0x4A, 0x4B, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NormaliseTypeWord(c.type, c.word) == c.type, c.alive) << c.type << " " << c.word;
}

// Each old type has its own request and its own test of the answer. All nodes are checked in a
// single pass, each against a device of its own, so the request lists do not mix.
TEST_F(SeverThreadTest, OldKindsAnswerTheirHeartbeats)
{
    struct Case { int type; QByteArray request; QByteArray answer; bool alive; };
    const std::vector<Case> cases = {
        {3, Bytes({0x47, 0x44, 0x03}), Bytes({0x47, 0x44, 0x03, 1}), true},
        {4, Bytes({0x47, 0x35}), Bytes({0x47, 0x35}), true},
        {5, Bytes({0x47, 0x41, 0x01}), Bytes({0x47, 0x41, 0x01}), true},
        {6, Bytes({0x47, 0x42, 0x06}), Bytes({0x47, 0x42}), true},
        {8, Bytes({0x47, 0x40, 0x07}), Bytes({0x47, 0x40, 0x07}), true},
        {9, Bytes({0x01}), Bytes({0x01, 0x02}), true},
        {11, Bytes({0x47, 0x10}), Bytes({0xFF, 0xFF, 0x00}), false},    // 0xFF 0xFF is no answer
        {12, Bytes({0x47, 0x43, 0x10}), Bytes({0x47, 0x43, 0x10}), false}, // shorter than 6 bytes
        {13, Bytes({0x47, 0x48, 0x10}), Bytes({0x47, 0x48, 0x10}), true},
    };
    // Owns the devices until the end of the test: they must answer during the pass and give up
    // their request lists after it.
    std::vector<std::unique_ptr<FakeDevice>> devices;
    for (const Case &c : cases) {
        devices.push_back(std::make_unique<FakeDevice>());
        FakeDevice &device = *devices.back();
        device.reply(c.request, c.answer);
        device.reply(Bytes({0x47, 0x43, 0x01}), Bytes({0x47, 0x43, 0x01})); // type 12 stays 12
        host.addNode(c.type, device.ip(), device.port());
    }
    auto thread = makeThread();
    runPasses(*thread, 1);
    thread->StopAndWait();
    // Rows, nodes and devices were added in the same order, so one index serves all three. The
    // request is expected for the offline rows too: they were asked, but their answers do not
    // count.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(host.images[i], cases[i].alive ? kImageOnline : kImageOffline) << "type " << cases[i].type;
        const auto requests = devices[i]->requests();
        EXPECT_NE(std::find(requests.begin(), requests.end(), cases[i].request), requests.end())
            << "type " << cases[i].type;
    }
    EXPECT_EQ(pinged, QStringList{devices[7]->ip()}); // type 12 pings first
    // Frames of types 4 and 13 follow their devices.
    EXPECT_NE(std::find(host.frameCalls.begin(), host.frameCalls.end(), std::make_pair(4, true)),
              host.frameCalls.end());
}

TEST_F(SeverThreadTest, OldestEncoderIsAskedOnTheFixedPortNotItsNodesPort)
{
    FakeDevice encoder;    // answers on the fixed port
    FakeDevice nodesPort;  // the port the node names: nothing may go there
    encoder.reply(Bytes({0x05}), Bytes({0x05, 0x01}));
    // Family 0x41, one code, low byte first: 0x07 0x00 is 7, which is why the last report must
    // carry AlarmMessage(7).
    encoder.reply(Bytes({0x47, 0x95}), Bytes({0x47, 0x95, 0x41, 0x01, 0x07, 0x00}));
    encoder.reply(Bytes({0x47, 0x0F}), StatusReply(1));
    // With equal addresses the port alone tells the two devices apart, so a request at the wrong
    // one can only mean that the node's port was used.
    ASSERT_EQ(encoder.ip(), nodesPort.ip());
    host.addNode(1, encoder.ip(), nodesPort.port());
    auto thread = makeThread();
    thread->SetFixedPort(encoder.port());
    runPasses(*thread, 1);
    thread->StopAndWait();
    EXPECT_EQ(host.images[0], kImageOnline);
    const auto requests = encoder.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0], Bytes({0x05}));
    EXPECT_EQ(requests[1], Bytes({0x47, 0x95}));
    EXPECT_EQ(nodesPort.requestCount(), 0u);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back().message, AlarmMessage(7));
}

TEST_F(SeverThreadTest, TeletextNodeIsLeftAloneWhileItsPageReads)
{
    FakeDevice device;
    host.addNode(12, device.ip(), device.port());
    host.teletextAllowed = false;
    auto thread = makeThread();
    runPasses(*thread, 1);
    thread->StopAndWait();
    EXPECT_EQ(pinged.size(), 1); // the ping still runs
    // Other requests may still arrive; only the type 12 heartbeat must be absent.
    for (const QByteArray &request : device.requests())
        EXPECT_NE(request, Bytes({0x47, 0x43, 0x10}));
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(SeverThreadTest, AlarmsAreReportedOnceWithin300Seconds)
{
    FakeDevice device;
    // 0x2345 & 0xE000 = 0x2000, the subtype expected below. The node is added with subtype 0, so
    // that value has to come from this reply.
    device.reply(Bytes({0x47, 0x0F}), StatusReply(0x4A, 0x2345));
    // Family 'F', three codes claimed: 4, 0x01AB, then 0 ends the list.
    device.reply(Bytes({0x47, 0x95}), Bytes({0x47, 0x95, 0x46, 0x03, 0x04, 0x00, 0xAB, 0x01, 0x00, 0x00}));
    host.addNode(0x4A, device.ip(), device.port());
    auto thread = makeThread();
    // Image 9 marks the alarm rows and leaves the Online report out of the count.
    auto alarmRows = [&] {
        return std::count_if(host.reports.begin(), host.reports.end(),
                             [](const auto &r) { return r.image == 9; });
    };
    runPasses(*thread, 1);
    ASSERT_EQ(alarmRows(), 2);
    // The Online report and two alarm rows make three, so the second code is at index 2. Its bytes
    // 0xAB 0x01 read low byte first as 0x01AB.
    EXPECT_EQ(host.reports[2].message, QStringLiteral("Unknown Error Code:0x01AB"));
    EXPECT_EQ(host.reports[2].type, 0x46);
    EXPECT_EQ(host.reports[2].subtype, 0x2000); // top three bits of the hardware variant

    runPasses(*thread, 2);
    EXPECT_EQ(alarmRows(), 2); // repeats suppressed

    thread->RequestStop();
    thread->StopAndWait();
    now = now.addSecs(300);
    // A new thread with the same alarm table: what was reported before is remembered in the table,
    // so a restart of the monitor does not repeat it.
    auto second = makeThread();
    runPasses(*second, 1);
    EXPECT_EQ(alarmRows(), 2); // exactly 300 s: still recent
    second->StopAndWait();
    // Now 301 s after the rows were reported but 1 s after the second monitor met the same codes:
    // a suppressed repeat must not start the 300 s again.
    now = now.addSecs(1);
    auto third = makeThread();
    runPasses(*third, 1);
    EXPECT_EQ(alarmRows(), 4);
    alarms.Clear(); // Refresh Report
    // The clock has not moved, so the two further rows come from the cleared table alone.
    runPasses(*third, 1);
    third->StopAndWait();
    EXPECT_EQ(alarmRows(), 6);
}

// Only families with lamps, frames or buttons to change have their reply and codes handed to the
// GUI thread; every family's new codes are still reported.
TEST_F(SeverThreadTest, AlarmRepliesReachTheWindowOnlyForFamiliesItShows)
{
    // FakeMonitorHost leaves these two calls to the defaults of MonitorHost; here they are
    // recorded to show which families get through.
    struct RecordingHost : FakeMonitorHost {
        std::vector<int> replies;                // family of each reply handed over
        std::vector<std::pair<int, int>> codes;  // (family, code) of each code handed over
        void AlarmsArrived(std::uint8_t source, const QString &, const QByteArray &) override
        {
            replies.push_back(source);
        }
        void AlarmCodeSeen(std::uint8_t source, const QString &, std::uint16_t code) override
        {
            codes.emplace_back(source, code);
        }
    } recording;
    FakeDevice encoder; // 4-in-1 encoder family: code 4 (CH1), then 0 ends the list
    encoder.reply(Bytes({0x47, 0x0F}), StatusReply(0x4A));
    encoder.reply(Bytes({0x47, 0x95}), Bytes({0x47, 0x95, 0x46, 0x02, 0x04, 0x00, 0x00, 0x00}));
    FakeDevice other; // family 'A': one code, nothing to show but its report
    other.reply(Bytes({0x47, 0x0F}), StatusReply(0x4A));
    other.reply(Bytes({0x47, 0x95}), Bytes({0x47, 0x95, 0x41, 0x01, 0xAB, 0x01}));
    recording.addNode(100, QString(), 0); // node 0 is never probed
    recording.addNode(0x4A, encoder.ip(), encoder.port());
    recording.addNode(0x4A, other.ip(), other.port());

    // Built by hand because makeThread ties its thread to the fixture's host. Declared after
    // `recording`, it is destroyed first.
    TSeverThread thread(&recording, &recording);
    thread.SetTimings(MonitorTimings{1, 20, 30, 30});
    thread.SetOnlineList(&online);
    thread.SetAlarmTable(&alarms);
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.PassesDone() >= 1; }, 20000));
    thread.StopAndWait();

    EXPECT_EQ(recording.replies, std::vector<int>{0x46});
    // The closing 0 is handed over as a code as well, although it adds no report. Family 0x41
    // appears in neither list.
    EXPECT_EQ(recording.codes, (std::vector<std::pair<int, int>>{{0x46, 4}, {0x46, 0}}));
    const auto unknown = std::count_if(recording.reports.begin(), recording.reports.end(), [](const auto &r) {
        return r.type == 0x41 && r.message == QStringLiteral("Unknown Error Code:0x01AB");
    });
    EXPECT_EQ(unknown, 1);
}

TEST_F(SeverThreadTest, AlarmReplyFromElsewhereOrGarbledIsIgnored)
{
    // The first reply stops before its count byte; the second is complete but has 0x96 where 0x95
    // belongs.
    EXPECT_FALSE(DecodeAlarmReply(Bytes({0x47, 0x95, 0x46})));
    EXPECT_FALSE(DecodeAlarmReply(Bytes({0x47, 0x96, 0x46, 0x01, 0x04, 0x00})));
    QByteArray many = Bytes({0x47, 0x95, 0x40, 200});
    // Codes 1 to 8, none of them 0, since a 0 would end the list early. Four header bytes and 8 x
    // 2 make the 20 bytes.
    for (int i = 0; i < 8; ++i)
        many += Bytes({i + 1, 0});
    const auto decoded = DecodeAlarmReply(many);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codes.size(), 8u); // count 200 in 20 bytes: eight codes

    FakeDevice device;
    // The reply itself is well formed, so the sender's address is the only ground for refusing it.
    device.replyFrom(Bytes({0x47, 0x95}), Bytes({0x47, 0x95, 0x46, 0x01, 0x04, 0x00}), QStringLiteral("127.0.0.2"));
    EXPECT_FALSE(QueryAlarms(device.ip(), device.port()));
}

TEST_F(SeverThreadTest, InvalidAddressIsOfflineWithoutPingOrSend)
{
    // Names and anything trailing an address give no arguments at all, while blanks around a
    // numeric address are trimmed.
    EXPECT_FALSE(PingArguments(QStringLiteral("1.2.3.4; rm -rf /")));
    EXPECT_FALSE(PingArguments(QStringLiteral("host.example")));
    EXPECT_EQ(PingArguments(QStringLiteral(" 10.0.0.5 ")),
              (QStringList{QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"),
                           QStringLiteral("10.0.0.5")}));
    // 300 is above 255, so this is no IPv4 address. The node starts offline and stays so, which is
    // no change and gives no report.
    host.addNode(2, QStringLiteral("10.0.0.300"), 5000);
    auto thread = makeThread();
    runPasses(*thread, 1);
    thread->StopAndWait();
    EXPECT_EQ(host.images[0], kImageOffline);
    EXPECT_TRUE(host.reports.empty());
}

TEST_F(SeverThreadTest, ProbeRefinesStoredTypes)
{
    // Each device has an address of its own: a probe takes any reply from its device's address, so
    // a late echo from one device must not reach the probe of the next on a busy machine.
    FakeDevice teletext;
    teletext.reply(Bytes({0x47, 0x43, 0x01}), Bytes({0x47, 0x43, 0x01, 0x00}));
    EXPECT_EQ(ProbeDeviceType(teletext.ip(), teletext.port(), 2), 12);
    FakeDevice dvbt(QStringLiteral("127.0.0.3"));
    dvbt.reply(Bytes({0x47, 0x53, 0x03}), Bytes({0x47, 0x53, 0x03}));
    EXPECT_EQ(ProbeDeviceType(dvbt.ip(), dvbt.port(), 18), 18);
    // A stored 83 is kept as it is by the probe; the panel lookup is what maps it to 18.
    EXPECT_EQ(ProbeDeviceType(dvbt.ip(), dvbt.port(), 83), 83);
    EXPECT_EQ(PanelKeyForType(83), 18);
    FakeDevice other(QStringLiteral("127.0.0.4"));
    // The same request, but the echo lacks its third byte, and that alone turns a stored 18 into
    // 81.
    other.reply(Bytes({0x47, 0x53, 0x03}), Bytes({0x47, 0x53}));
    EXPECT_EQ(ProbeDeviceType(other.ip(), other.port(), 18), 81);
    // Nothing is scripted here: without an answer the probe returns the stored type.
    FakeDevice silent(QStringLiteral("127.0.0.5"));
    EXPECT_EQ(ProbeDeviceType(silent.ip(), silent.port(), 12), 12);
}

TEST_F(SeverThreadTest, StopMidExchangeEndsCleanly)
{
    FakeDevice device;
    // The late answer leaves a gap between request and reply, and the stop below is meant to fall
    // into it.
    device.replyLate(Bytes({0x47, 0x0F}), StatusReply(0x4A), 250);
    // Held by pointer so that the test can destroy the host while the thread object still exists.
    auto owned = std::make_unique<FakeMonitorHost>();
    owned->addNode(0x4A, device.ip(), device.port());
    auto thread = std::make_unique<TSeverThread>(owned.get(), owned.get());
    thread->SetOnlineList(&online);
    thread->SetAlarmTable(&alarms);
    thread->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.requestCount() >= 1; }, 5000)); // serves the hand-overs
    thread->StopAndWait();
    EXPECT_FALSE(thread->isRunning());
    owned.reset(); // the host goes; the thread touches nothing of it any more
    thread.reset();
}

} // namespace
} // namespace orvik
