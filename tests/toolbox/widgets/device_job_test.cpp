/*
 * Tests device work that runs on a worker while the GUI thread keeps its window alive.
 * RunDeviceJob returns to its caller only when the job has ended; meanwhile the installed watcher
 * is called on the GUI thread, and from there the tests cancel, change or delete the owner, or try
 * a second job. FakeDevice delays or withholds replies so that the job is still waiting when the
 * watcher acts, and ReportedRows catches the failure rows. The watcher and the reporter are shared
 * by the whole process, so each must be put back. The last two tests cover background polls that
 * are stopped at exit.
 */
#include "toolbox/widgets/device_job.h"

#include "support/fake_device.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

namespace orvik {
namespace {

using test::FakeDevice;

// Sends `count` two-byte requests to the device, each waiting for its reply (the first one
// `firstTimeoutMs`); the replies that came.
int exchangeMany(const QString &ip, int port, int count, int timeoutMs, TDeviceJobState &job, int firstTimeoutMs = 0)
{
    int answered = 0;
    for (int k = 0; k < count; ++k) {
        job.Step(k, count);
        CUdpSocket socket;
        socket.Open(ip, port);
        // A short first wait lets a test reach a long one quickly: with 100 and 60000 the second
        // request is already waiting after about a tenth of a second.
        socket.SetRecvTimeout(k == 0 && firstTimeoutMs > 0 ? firstTimeoutMs : timeoutMs);
        // The second byte is the index, so a script can single out one request by its two-byte
        // prefix, for instance J followed by 2 for the third.
        socket.Send(std::array<std::uint8_t, 2>{'J', std::uint8_t(k)});
        std::array<std::uint8_t, 16> reply{};
        // A receive that brings nothing is not counted but does not end the loop either, so the
        // result can be lower than count.
        if (socket.Recv(reply) > 0)
            ++answered;
    }
    return answered;
}

class DeviceJob : public ::testing::Test {
protected:
    // The watchers capture locals of the test body by reference; one left installed would be
    // called with dangling references by the next test's job.
    void TearDown() override { InstallDeviceJobWatcher({}); }
    FakeDevice device;
    QPushButton owner;
};

TEST_F(DeviceJob, HandsBackTheResultAndKeepsTheWindowTicking)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    int ticks = 0;
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        ++ticks;
        EXPECT_EQ(view.caption, QStringLiteral("Counting"));
    });
    // The address and port are copied out first so that the worker's lambda holds plain values and
    // does not reach into the fixture from another thread.
    const QString ip = device.ip();
    const int port = device.port();
    // Only the third request is slow. Its 400 ms stay well inside the 2000 ms timeout, so it still
    // counts towards the 3 while giving the watcher time for several ticks.
    device.replyLate(QByteArray("J\x02", 2), QByteArray("late"), 400);
    const std::optional<int> answered = RunDeviceJob<int>(
        &owner, QStringLiteral("Counting"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 3, 2000, job); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, 3);
    EXPECT_GT(ticks, 2) << "the GUI thread ran its timers while the job waited";
    EXPECT_FALSE(DeviceJobRunning());
}

TEST_F(DeviceJob, CancelStopsBeforeTheNextDatagramAndDropsTheResult)
{
    // With no reply at all, the first request runs into its 100 ms timeout and the second would
    // hold the worker for 60 seconds.
    device.silence(QByteArray("J"));
    QPushButton other;
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();
    bool formShown = false;
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        // The second request waits a minute: cancel it once the form is up.
        if (device.requests().size() < 2 || !view.form->isVisible())
            return;
        formShown = true;
        // Input to any other window is swallowed; the form's own Cancel is taken.
        QTest::mouseClick(&other, Qt::LeftButton);
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    const QString ip = device.ip();
    const int port = device.port();
    QElapsedTimer took;
    took.start();
    const std::optional<int> answered = RunDeviceJob<int>(
        &owner, QStringLiteral("Counting"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 10, 60000, job, 100); });
    EXPECT_FALSE(answered);
    // The bound lies far below the second request's 60-second timeout, so it can only be met if
    // the Cancel breaks into a receive that is already waiting.
    EXPECT_LT(took.elapsed(), 5000) << "the wait under way ended at once";
    EXPECT_TRUE(formShown) << "a job of a moment shows the form";
    EXPECT_EQ(otherClicks, 0);
    // Allows another 300 ms for a third datagram to turn up, since a count taken at once could
    // miss one still on its way.
    EXPECT_FALSE(device.waitForRequests(3, 300)) << "nothing more was sent after the Cancel";
    EXPECT_EQ(device.requests().size(), 2u);
}

TEST_F(DeviceJob, AJobWhileAnotherWaitsIsRefused)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    const QString ip = device.ip();
    const int port = device.port();
    // Starts with a value so that finding it empty at the end proves the inner call ran and was
    // refused; an empty start would pass even if the watcher had never been called.
    std::optional<int> inner = 7;
    bool tried = false;
    InstallDeviceJobWatcher([&](const TDeviceJobView &) {
        // The flag is set before the inner call, so later ticks, or a tick arriving during that
        // call, do not try again.
        if (std::exchange(tried, true))
            return;
        inner = RunDeviceJob<int>(&owner, QStringLiteral("Inner"), [](TDeviceJobState &) { return 1; });
    });
    // The length is given explicitly because the prefix contains a zero byte, which would
    // otherwise end the string after J. The delay keeps the outer job waiting while the inner one
    // is tried.
    device.replyLate(QByteArray("J\x00", 2), QByteArray("late"), 300);
    const std::optional<int> outer = RunDeviceJob<int>(
        &owner, QStringLiteral("Outer"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 1, 2000, job); });
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
}

// The rows the window's report list would get.
struct ReportedRows {
    // Stands in for the process-wide reporter during its lifetime and hands the former one back in
    // the destructor. The lambda captures this, so an instance must stay where it was built and
    // must not be copied.
    ReportedRows()
    {
        previous = SetExchangeFailureReporter([this](const TExchangeFailure &failure) { rows.push_back(failure); });
    }
    ~ReportedRows() { SetExchangeFailureReporter(std::move(previous)); }
    std::vector<TExchangeFailure> rows;
    ExchangeFailureReporter previous;
};

TEST_F(DeviceJob, AFailedWriteOfAJobIsToldOnceNamingUnitPageAndAction)
{
    device.silence(QByteArray("W"));
    ReportedRows reported;
    QTabWidget tabs;
    auto *page = new QWidget;
    // The ampersand only marks the shortcut letter; the reported action is expected without it, as
    // Set. The page name is likewise taken from the tab's title.
    auto *set = new QPushButton(QStringLiteral("&Set"), page);
    tabs.addTab(page, QStringLiteral("Output"));
    tabs.show();
    const QString ip = device.ip();
    const int port = device.port();
    std::optional<int> sent;
    QObject::connect(set, &QPushButton::clicked, set, [&] {
        sent = RunDeviceJob<int>(set, QStringLiteral("Writing"), [ip, port](TDeviceJobState &) {
            int replies = 0;
            for (std::uint8_t k = 0; k < 2; ++k) {
                std::array<std::uint8_t, 8> buffer{'W', k};
                // Neither write gets an answer within its 100 ms, so each adds 0 to replies.
                replies += SendRequest(ip, port, MutableBytes(buffer.data(), buffer.size()), 2, 100) > 0 ? 1 : 0;
            }
            return replies;
        });
    });
    // A real press: the application's delivery opens the operator's action around it.
    QTest::mouseClick(set, Qt::LeftButton);
    // Failed exchanges do not make the job itself fail: it still hands back a result, here 0,
    // which is different from an empty one.
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, 0);
    ASSERT_EQ(reported.rows.size(), 1u) << "two failed writes to one unit are one row";
    const TExchangeFailure &row = reported.rows.front();
    EXPECT_EQ(row.ip, ip);
    EXPECT_EQ(row.port, port);
    EXPECT_EQ(row.page, QStringLiteral("Output"));
    EXPECT_EQ(row.action, QStringLiteral("Set"));
    EXPECT_EQ(row.kind, ExchangeFailureKind::NoReply);
}

// A panel bound to one unit at a time.
class BoundPanel : public QWidget, public TShowsUnit {
public:
    // The runner uses this to tell whether a result still belongs to what the panel shows; the
    // tests change unit during a job to make the two differ.
    TShownUnit ShownUnit() const override { return unit; }
    TShownUnit unit;
};

TEST_F(DeviceJob, AResultIsDroppedWhenItsOwnerShowsAnotherUnitByThen)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    ReportedRows reported;
    BoundPanel panel;
    panel.unit = TShownUnit{device.ip(), device.port(), 1};
    // The job's owner is the button, not the panel, so the runner has to find the panel's shown
    // unit by way of the button's parents.
    auto *button = new QPushButton(&panel);
    const QString ip = device.ip();
    const int port = device.port();
    // The second reply comes 300 ms late, which leaves time for the watcher to switch the panel
    // before the job ends.
    device.replyLate(QByteArray("J\x01", 2), QByteArray("late"), 300);
    InstallDeviceJobWatcher([&](const TDeviceJobView &) { panel.unit = TShownUnit{QStringLiteral("10.0.0.9"), port, 2}; });
    const std::optional<int> answered = RunDeviceJob<int>(
        button, QStringLiteral("Reading"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 2, 2000, job); });
    EXPECT_FALSE(answered) << "the result came from the unit the panel showed before";
    ASSERT_EQ(reported.rows.size(), 1u);
    EXPECT_EQ(reported.rows.front().ip, ip) << "told for the unit the job read";
    EXPECT_EQ(reported.rows.front().kind, ExchangeFailureKind::NotApplied);
    // No button was pressed and no TJobWrites was passed, so the row takes the job's caption as
    // its action.
    EXPECT_EQ(reported.rows.front().action, QStringLiteral("Reading"));
}

// The runner returns only once its worker has stopped: nothing of a cancelled job happens
// afterwards, and a file the work replaces after the Cancel stays as it was (the work's Commit is
// refused). A Commit taken before the Cancel makes the job done: its result is the caller's.
TEST_F(DeviceJob, ACancelledJobEndsWithItsWorkerAndLeavesWhatItWouldHaveChanged)
{
    for (const bool commitFirst : {false, true}) {
        SCOPED_TRACE(commitFirst ? "committed before the Cancel" : "cancelled before the Commit");
        ReportedRows reported;
        // The flags are shared with the worker's lambda rather than borrowed from this loop, so
        // they would stay valid even if the runner wrongly returned while the worker was running.
        auto workEnded = std::make_shared<std::atomic<bool>>(false);
        auto committed = std::make_shared<std::atomic<bool>>(false);
        auto clicked = std::make_shared<std::atomic<bool>>(false);
        InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            // In the commit-first round the click is held back until the worker has its Commit,
            // which fixes the order of the two. The clicked flag limits it to one press.
            if (view.form->isVisible() && (!commitFirst || committed->load()) && !clicked->load()) {
                QTest::mouseClick(view.cancelButton, Qt::LeftButton);
                *clicked = true;
            }
        });
        const TDeviceJobResult<int> result = RunDeviceJob<int>(
            &owner, QStringLiteral("Saving"), [workEnded, committed, clicked, commitFirst](TDeviceJobState &) {
                if (commitFirst)
                    *committed = CommitThreadDeviceJob();
                // The work watches only the test's own flag, not the job's state, so a Cancel
                // cannot cut it short and the runner has to wait for it.
                while (!clicked->load())
                    QThread::msleep(2);
                // The file the work has ready goes out only when the job takes the Commit.
                QThread::msleep(200);
                // The commit-first round does not ask again; the answer it got before the Cancel
                // stands. The other round asks only now and must be refused, giving 0.
                const bool wrote = commitFirst ? committed->load() : CommitThreadDeviceJob();
                *workEnded = true;
                return wrote ? 1 : 0;
            });
        // Removed inside the loop because the lambda refers to this round's locals, which are gone
        // before TearDown runs.
        InstallDeviceJobWatcher({});
        EXPECT_TRUE(workEnded->load()) << "the runner returned while its worker ran on";
        if (commitFirst) {
            EXPECT_EQ(result.ending, TDeviceJobEnding::Done);
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, 1);
            EXPECT_TRUE(reported.rows.empty());
        } else {
            EXPECT_EQ(result.ending, TDeviceJobEnding::Cancelled);
            EXPECT_FALSE(result);
            ASSERT_EQ(reported.rows.size(), 1u);
            EXPECT_EQ(reported.rows.front().detail, QStringLiteral("cancelled; nothing was changed"));
        }
    }
}

// Each way a job can end without its result is told once, as one row of its own kind naming the
// unit, the page and the action, and the caller learns which it was.
TEST_F(DeviceJob, EachEndingIsToldOnceInOneForm)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    const QString ip = device.ip();
    const int port = device.port();
    const TShownUnit shown{ip, port, 1};
    struct Case {
        const char *name;
        TDeviceJobEnding ending;
        ExchangeFailureKind kind;
        const char *detail;
    };
    const Case cases[] = {
        {"cancelled", TDeviceJobEnding::Cancelled, ExchangeFailureKind::Cancelled, "cancelled; the unit may hold part of the table"},
        {"refused", TDeviceJobEnding::Refused, ExchangeFailureKind::NotSent, "not begun: another job was running"},
        {"not applied", TDeviceJobEnding::NotApplied, ExchangeFailureKind::NotApplied,
         "ended after another unit was shown: nothing applied"},
        {"owner gone", TDeviceJobEnding::OwnerGone, ExchangeFailureKind::NotApplied,
         "ended after its page had gone: nothing applied"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReportedRows reported;
        QTabWidget tabs;
        auto *panel = new BoundPanel;
        panel->unit = shown;
        tabs.addTab(panel, QStringLiteral("Output"));
        // Becomes null by itself when the panel is deleted, which the watcher checks before
        // touching it on later ticks.
        QPointer<BoundPanel> alive(panel);
        // The last two strings return in the report: Set as the action of each row, and the other
        // as the end of the text for a cancelled job.
        const TJobWrites writes{ip, port, QStringLiteral("Set"), QStringLiteral("part of the table")};
        std::optional<TDeviceJobEnding> inner;
        InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            // Acts only when the unit has received a request, so each ending is set off in a job
            // whose work has really begun.
            if (!alive || device.requests().empty())
                return;
            switch (c.ending) {
            case TDeviceJobEnding::Cancelled:
                view.cancel();
                break;
            case TDeviceJobEnding::Refused:
                // The watcher is called repeatedly, but only one refusal may happen, as exactly
                // one row is expected afterwards.
                if (!inner)
                    inner = RunDeviceJob<int>(alive, QStringLiteral("Reading"), writes, [](TDeviceJobState &) { return 1; })
                                .ending;
                break;
            case TDeviceJobEnding::NotApplied:
                alive->unit = TShownUnit{QStringLiteral("10.0.0.9"), port, 2};
                break;
            default:
                // The table has no Done case, so the default branch stands for OwnerGone: the
                // owner is deleted while the runner is still working for it.
                delete alive.data();
                break;
            }
        });
        // Requests left from the previous round would let the watcher act before this round's job
        // had sent anything.
        device.clearRequests();
        device.replyLate(QByteArray("J\x01", 2), QByteArray("late"), 400);
        const TDeviceJobResult<int> result = RunDeviceJob<int>(
            panel, QStringLiteral("Writing"), writes, [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 2, 2000, job); });
        InstallDeviceJobWatcher({});
        // In the refused case the outer job finishes normally and the inner one is under test. If
        // the inner one was never tried, Done is put in its place and the comparison fails.
        const TDeviceJobEnding ending = c.ending == TDeviceJobEnding::Refused ? inner.value_or(TDeviceJobEnding::Done)
                                                                                : result.ending;
        EXPECT_EQ(ending, c.ending);
        // True for Refused because result belongs to the outer job, which is unharmed by the
        // attempt.
        EXPECT_EQ(bool(result), c.ending == TDeviceJobEnding::Refused);
        ASSERT_EQ(reported.rows.size(), 1u);
        const TExchangeFailure &row = reported.rows.front();
        EXPECT_EQ(row.ip, ip);
        EXPECT_EQ(row.port, port);
        EXPECT_EQ(row.page, QStringLiteral("Output"));
        EXPECT_EQ(row.action, QStringLiteral("Set"));
        EXPECT_EQ(row.kind, c.kind);
        EXPECT_EQ(row.detail, QLatin1String(c.detail));
        // Does nothing when the panel is already gone. Otherwise the panel leaves its parent as it
        // is destroyed, so the tab widget does not delete it a second time.
        delete alive.data();
    }
}

// A write in turn as a job: the steps that went are kept as the unit's (their `went` runs, in order,
// on this thread) when the job is Done, when a step failed and when the operator cancelled after
// them; a step that did not go keeps nothing. A job that ended after its panel went to another
// unit, or went away, keeps nothing: what it kept was the unit's shown before.
TEST_F(DeviceJob, TheStepsThatWentAreKeptHoweverAWriteInTurnEnds)
{
    const QString ip = device.ip();
    const int port = device.port();
    const struct {
        const char *name;
        TDeviceJobEnding ending; // the job's, set off at the second step (W1)
        bool secondAnswers;
        int secondTimeoutMs;
        // The indexes of the steps whose went callback must have run, in that order.
        std::vector<int> kept;
    } cases[] = {
        {"done", TDeviceJobEnding::Done, true, 2000, {0, 1, 2}},
        {"the second step not echoed", TDeviceJobEnding::Done, false, 100, {0}},
        {"cancelled while the second waits", TDeviceJobEnding::Cancelled, false, 60000, {0}},
        {"another unit shown meanwhile", TDeviceJobEnding::NotApplied, true, 2000, {}},
        {"the panel gone meanwhile", TDeviceJobEnding::OwnerGone, true, 2000, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a silence or delay set for the second step in one round would still apply
        // in the next.
        device.clearScript();
        device.clearRequests();
        device.reply(QByteArray("W"), QByteArray("ok"));
        // The two-byte prefix singles out the second step; the first and third are still answered
        // by the general rule for W.
        if (c.secondAnswers)
            device.replyLate(QByteArray("W\x01", 2), QByteArray("ok"), 300);
        else
            device.silence(QByteArray("W\x01", 2));
        ReportedRows reported;
        auto *panel = new BoundPanel;
        panel->unit = TShownUnit{ip, port, 1};
        const QPointer<BoundPanel> alive(panel);
        InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            // Once the unit holds the second datagram.
            if (!alive || device.requests().size() < 2)
                return;
            // The click needs a form that is on screen, so the cancel waits for a later tick if it
            // is not yet visible.
            if (c.ending == TDeviceJobEnding::Cancelled && view.form->isVisible())
                QTest::mouseClick(view.cancelButton, Qt::LeftButton);
            else if (c.ending == TDeviceJobEnding::NotApplied)
                alive->unit = TShownUnit{QStringLiteral("10.0.0.9"), port, 2};
            else if (c.ending == TDeviceJobEnding::OwnerGone)
                delete alive.data();
        });
        std::vector<int> kept;
        TWriteSteps steps;
        // Each step pairs an exchange, true when a reply came, with the callback that records it.
        // Only step 1 takes the case's timeout. Step 2 would be answered if it were sent, so a
        // kept list of just 0 shows that the sequence stops at the failed step.
        for (std::uint8_t k = 0; k < 3; ++k)
            steps.push_back({QStringLiteral("W%1").arg(k),
                             [ip, port, k, timeoutMs = k == 1 ? c.secondTimeoutMs : 2000] {
                                 std::array<std::uint8_t, 8> buffer{'W', k};
                                 return SendRequest(ip, port, MutableBytes(buffer.data(), buffer.size()), 2, timeoutMs) > 0;
                             },
                             [&kept, k] { kept.push_back(k); }});
        const TDeviceJobResult<TWritesInTurn> result = RunWritesInTurnJob(
            panel, QStringLiteral("Writing"), {ip, port, QStringLiteral("Set"), QStringLiteral("part of the table")}, steps);
        InstallDeviceJobWatcher({});
        // A step without a reply still ends as Done; the ending describes the job, not the success
        // of its writes.
        EXPECT_EQ(result.ending, c.ending);
        EXPECT_EQ(kept, c.kept);
        delete alive.data();
    }
}

TEST_F(DeviceJob, TheWindowsTimersWaitWhileAJobRuns)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    QTimer panelTimer;
    int panelTicks = 0;
    QObject::connect(&panelTimer, &QTimer::timeout, [&] { ++panelTicks; });
    panelTimer.start(5);
    // The timer has to be seen ticking first, otherwise its silence during the job would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelTicks > 0; }, 5000));
    int formTicks = 0;
    int panelTicksInJob = -1;
    InstallDeviceJobWatcher([&](const TDeviceJobView &) {
        // The base is read at the first tick inside the job, so panel ticks from before that
        // moment do not count against it.
        if (++formTicks == 1)
            panelTicksInJob = panelTicks;
        else
            EXPECT_EQ(panelTicks, panelTicksInJob) << "a panel's timer ticked during the job";
    });
    const QString ip = device.ip();
    const int port = device.port();
    device.replyLate(QByteArray("J\x01", 2), QByteArray("late"), 400);
    ASSERT_TRUE(RunDeviceJob<int>(
        &owner, QStringLiteral("Counting"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 2, 2000, job); }));
    EXPECT_GT(formTicks, 2) << "the form's own tick goes on";
    EXPECT_TRUE(QTest::qWaitFor([&] { return panelTicks > panelTicksInJob; }, 5000)) << "and the timer after it";
}

TEST(DeviceWork, ExitEndsAPollInFlightAndAppliesNothing)
{
    FakeDevice silent;
    silent.silence(QByteArray("P"));
    QObject owner;
    auto busy = std::make_shared<bool>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    bool applied = false;
    const QString ip = silent.ip();
    const int port = silent.port();
    ASSERT_TRUE(PollOffGuiThread<int>(
        &owner, busy,
        [ip, port, ended] {
            // A receive that would wait a minute.
            std::array<std::uint8_t, 8> buffer{'P'};
            const int got = SendRequest(ip, port, MutableBytes(buffer.data(), buffer.size()), 1, 60000);
            *ended = true;
            return got;
        },
        [&](const int &) { applied = true; }));
    // Makes sure the poll is already waiting for its reply; a stop before the send would test a
    // different path.
    ASSERT_TRUE(silent.waitForRequests(1));
    // The limit of 20 seconds is shorter than the poll's 60-second wait, so success means the
    // receive was interrupted and did not run out.
    EXPECT_TRUE(StopDeviceWork(20000)) << "the poll's wait was not ended";
    EXPECT_TRUE(ended->load());
    // A result queued for the GUI thread would be delivered here, so applied is worth checking
    // only after this call.
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
    // The stop holds for the whole process until it is lifted, and later tests need device work to
    // run again.
    ResumeDeviceWorkForTests();
}

// A worker that outlives the exit's bound still hands nothing to the application afterwards: the
// stop stays in force once the exit began.
TEST(DeviceWork, AWorkerThatOutlivesTheExitsBoundAppliesNothing)
{
    QObject owner;
    auto busy = std::make_shared<bool>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    bool applied = false;
    ASSERT_TRUE(PollOffGuiThread<int>(
        &owner, busy,
        [release, ended] {
            // Work that does not look at the stop (a file, a computation).
            while (!release->load())
                QThread::msleep(2);
            return 1;
        },
        [&](const int &) { applied = true; }));
    // The worker cannot finish before release is set below, so the 20 ms limit is certain to pass.
    EXPECT_FALSE(StopDeviceWork(20)) << "the worker is still busy after the bound";
    EXPECT_TRUE(DeviceWorkStopping().load());
    *release = true;
    // The worker must be completely finished before events are processed, or a result it posted
    // late could slip past the check.
    DeviceWorkPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
    ResumeDeviceWorkForTests();
}

} // namespace
} // namespace orvik
