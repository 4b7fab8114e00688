/*
 * Checks two kinds of worker thread. CAThread calls a function on its own thread again and again,
 * with a sleep in between, until Terminate(); TExecuteThread holds a thread whose job runs on the
 * GUI thread instead. That job needs either an event loop or the holder's destructor to serve it,
 * and both ways are tested.
 */
#include "shell/monitor/ca_thread.h"
#include "shell/monitor/wrap_thread.h"

#include <QtCore/QThread>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace orvik {
namespace {

TEST(CAThread, CallsUntilTerminatedThenFinishesItsSleep)
{
    std::atomic<int> calls{0};
    // A plain pointer is enough, as it is read only after wait() has seen the thread end.
    QThread *caller = nullptr;
    CAThread thread(true, [&] { caller = QThread::currentThread(); ++calls; }, nullptr, false, 50);
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.load() >= 2; }, 5000));
    thread.Terminate();
    const int atRequest = calls.load();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_LE(calls.load(), atRequest + 1); // a call under way finishes; none starts after the sleep
    EXPECT_EQ(caller, &thread);
}

TEST(CAThread, WithoutMethodOnlySleepsAndDeletesItself)
{
    auto *thread = new CAThread(false, {}, nullptr, true, 20);
    // QPointer turns null when the object is destroyed, so the deletion can be seen without
    // touching the raw pointer, which must not be used after Terminate().
    QPointer<CAThread> watch(thread);
    thread->Terminate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
}

TEST(WrapThread, RunsTheJobOnTheGuiThreadOnce)
{
    QObject gui;
    // Not atomic: the job changes it on this same thread.
    int runs = 0;
    QThread *ranOn = nullptr;
    {
        TExecuteThread holder(&gui);
        holder.Thread()->SetMethod([&] { ++runs; ranOn = QThread::currentThread(); });
        holder.Thread()->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000)); // a modal loop serves it
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranOn, gui.thread());
}

TEST(WrapThread, HolderServesAJobNoLoopRan)
{
    QObject gui;
    int runs = 0;
    {
        TExecuteThread holder(&gui);
        holder.Thread()->SetMethod([&] { ++runs; });
        holder.Thread()->start();
    } // destroyed at once: no deadlock, the job still runs on this thread
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace orvik
