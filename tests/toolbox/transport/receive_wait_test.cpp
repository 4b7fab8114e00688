#include "support/fake_device.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/receive_wait.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace orvik::test {
namespace {

const QByteArray kRequest = QByteArray::fromHex("475503");

ConstBytes RequestBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

int Ask(const FakeDevice &device, int timeoutMs)
{
    std::array<std::uint8_t, 64> reply{};
    return SendRequestEx(device.ip(), device.port(), RequestBytes(kRequest), reply, timeoutMs);
}

// Hooks that count their calls on the thread that installed them, for the life of the test.
struct CountingHooks
{
    CountingHooks()
    {
        SetReceiveWaitHooks({[this] { ++begins; },
                             [this] {
                                 ++pumps;
                                 busyInPump = busyInPump && ReceiveWaitBusy();
                                 if (inPump)
                                     inPump();
                             },
                             [this] { ++ends; }});
    }
    ~CountingHooks() { SetReceiveWaitHooks({}); }

    int begins = 0;
    int pumps = 0;
    int ends = 0;
    bool busyInPump = true;
    std::function<void()> inPump;
};

// The hooked thread runs its hooks between slices of a wait (a wait inside them blocks); other
// threads wait as before.
TEST(ReceiveWait, AHookedThreadRunsItsHooksBetweenSlicesAndOnlyThere)
{
    FakeDevice device;
    device.replyLate(kRequest, kRequest + QByteArray(4, '\x01'), 150);
    CountingHooks hooks;
    int nestedPumps = -1;
    int nestedReply = 0;
    hooks.inPump = [&] {
        if (nestedPumps >= 0)
            return;
        const int before = hooks.pumps;
        nestedReply = Ask(device, 100);
        nestedPumps = hooks.pumps - before;
    };
    EXPECT_EQ(Ask(device, 2000), 7);
    EXPECT_EQ(hooks.begins, 1);
    EXPECT_EQ(hooks.ends, 1);
    // How many slices fit in the wait depends on how busy the machine is; one is enough to show it.
    EXPECT_GE(hooks.pumps, 1);
    EXPECT_TRUE(hooks.busyInPump);
    EXPECT_FALSE(ReceiveWaitBusy());
    EXPECT_EQ(nestedPumps, 0);
    EXPECT_EQ(nestedReply, -1); // the device answers late: the nested wait ran out before

    device.clearScript();
    device.replyLate(kRequest, kRequest, 100);
    hooks.begins = hooks.pumps = 0;
    int workerReply = 0;
    std::thread worker([&] { workerReply = Ask(device, 2000); });
    worker.join();
    EXPECT_EQ(workerReply, 3);
    EXPECT_EQ(hooks.pumps, 0);
}

// A device that answers every request at once never leaves a slice idle: once the thread has gone
// kReceiveWaitBusyMs without its events, a reply runs the hooks all the same.
TEST(ReceiveWait, RepliesThatComeAtOnceStillLetTheHooksRun)
{
    FakeDevice device;
    device.reply(kRequest, kRequest + QByteArray(4, '\x01'));
    CountingHooks hooks;
    NoteThreadEventsRan();
    QElapsedTimer clock;
    clock.start();
    int replies = 0;
    while (clock.elapsed() < 4 * kReceiveWaitBusyMs || replies < 2)
        replies += Ask(device, 2000) == 7 ? 1 : 0;
    EXPECT_GE(hooks.pumps, 1);
    EXPECT_EQ(hooks.begins, hooks.ends);
}

TEST(ReceiveWait, APauseOnTheHookedThreadRunsTheHooks)
{
    CountingHooks hooks;
    PauseThread(60);
    EXPECT_GE(hooks.pumps, 1);
    EXPECT_EQ(hooks.ends, 1);
}

} // namespace
} // namespace orvik::test
