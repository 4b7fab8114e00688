#pragma once

// Waiting for a device on the window's thread. The widget layer installs hooks for the thread that
// runs the window; a receive (or a pause) on that thread then waits in short slices and runs the
// hooks between them, so the window keeps painting, moving and resizing while the device is silent.
// Every other thread waits as before. This file needs no widget header: the hooks are plain functions.

#include <functional>
#include <string>

namespace orvik {

// The longest a wait on the hooked thread sleeps before the hooks run again.
inline constexpr int kReceiveWaitSliceMs = 5;
// The longest the hooked thread goes without its events while replies keep coming at once (a device
// that answers every request at once, with garbage or not, never leaves a slice idle).
inline constexpr int kReceiveWaitBusyMs = 40;

struct TReceiveWaitHooks
{
    std::function<void()> begin; // a wait has found nothing at once and starts to slice
    std::function<void()> pump;  // between two slices
    std::function<void()> end;   // that wait is over
};

// Installs the hooks for the calling thread (empty hooks take them away). Only the calling thread's
// waits use them.
void SetReceiveWaitHooks(TReceiveWaitHooks hooks);

// True while a wait of the calling thread runs its hooks. Work that would start another exchange on
// that thread (a timer's tick) must not run then: the datagrams would leave out of their order.
bool ReceiveWaitBusy();

// Long device work of another thread that the calling thread follows to its end (a device job and
// its progress form): while a hold lives the thread counts as waiting (ReceiveWaitBusy), so its
// timers and the presence monitor's hand-over keep out of the job's exchanges, as during a receive.
class TThreadWaitHold
{
public:
    TThreadWaitHold();
    ~TThreadWaitHold();
    TThreadWaitHold(const TThreadWaitHold &) = delete;
    TThreadWaitHold &operator=(const TThreadWaitHold &) = delete;
};

// Called by the widget layer each time the thread's event loop runs its events: the time a busy run
// of waits goes without them counts from the first wait after that.
void NoteThreadEventsRan();

// Long work of the hooked thread that does not wait (building a large panel) ends with this: the hooks
// run once, as between two slices of a wait, so the work and what follows it (the panel's first
// paint, its first reads) are two stalls of the window, not one. Inside a wait that runs the hooks
// already it does nothing.
void RunWaitHooksNow();

// Waits `ms` milliseconds: on a hooked thread with the hooks running, elsewhere asleep.
void PauseThread(int ms);

// Test seam: what the window's thread (the thread whose waits run the hooks) waits for. While an
// observer is installed, every receive and pause of that thread tells it, before it begins, the time
// it asks for (a receive its whole time-out, whatever cap cuts it short) and what it waits for; the
// waits of device jobs and polls run on other threads and are not told. With `cutPausesToMs` above 0
// the pauses of that thread last at most that long meanwhile (a test that counts what was asked need
// not wait it out). The console installs none: its waits are as before.
struct TWindowThreadWait
{
    int askedMs = 0;
    std::string what; // "receive from <address> after <the thread's last datagram, hex>", "pause"
};
using WindowThreadWaitObserver = std::function<void(const TWindowThreadWait &wait)>;
void SetWindowThreadWaitObserverForTesting(WindowThreadWaitObserver observer, int cutPausesToMs = 0);
// Whether the calling thread is the window's and an observer listens (the receive names its wait
// only then).
bool WindowThreadWaitObserved();
// Tells the observer of a wait of the calling thread (nothing when WindowThreadWaitObserved is false).
void NoteWindowThreadWait(int askedMs, std::string what);

// One wait of the calling thread, as a receive runs it: while it lives and runs hooks, the thread
// counts as busy. A wait inside another one that runs the hooks does not run them again (it blocks).
class TWaitSlicer
{
public:
    TWaitSlicer();
    ~TWaitSlicer();
    TWaitSlicer(const TWaitSlicer &) = delete;
    TWaitSlicer &operator=(const TWaitSlicer &) = delete;

    // Whether this wait runs the hooks between slices.
    bool pumping() const { return m_pumping; }
    // The next sleep: what is left, cut to one slice when pumping.
    long slice(long leftMs) const;
    // A slice passed with nothing to take: the hooks run (the first time also `begin`).
    void idle();
    // A datagram came: the hooks run only when the thread's events have not run for
    // kReceiveWaitBusyMs, counted from the first wait since they last ran.
    void busy();

private:
    bool m_pumping = false;
    bool m_begun = false;
};

} // namespace orvik
