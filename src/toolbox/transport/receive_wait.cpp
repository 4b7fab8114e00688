/*
 * Splits the waits of a hooked thread into short sleeps and runs its hooks between them. The
 * hooks, the pumping flag, the hold count and the busy start are per thread, while the test
 * observer and its pause cap are shared by all threads. A TWaitSlicer claims the flag when built,
 * runs the hooks through idle() or busy(), and gives the flag back when destroyed.
 */
#include "toolbox/transport/receive_wait.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace orvik {

namespace {

using Clock = std::chrono::steady_clock;

thread_local TReceiveWaitHooks t_hooks;
thread_local bool t_pumping = false;
thread_local int t_held = 0; // TThreadWaitHold
// When the first wait since the thread's events last ran began; unset while none has.
thread_local std::optional<Clock::time_point> t_busySince;

WindowThreadWaitObserver g_waitObserver;
int g_cutPausesToMs = 0;

} // namespace

void SetReceiveWaitHooks(TReceiveWaitHooks hooks)
{
    t_hooks = std::move(hooks);
}

void NoteThreadEventsRan()
{
    t_busySince.reset();
}

bool ReceiveWaitBusy()
{
    return t_pumping || t_held > 0;
}

TThreadWaitHold::TThreadWaitHold()
{
    ++t_held;
}

TThreadWaitHold::~TThreadWaitHold()
{
    --t_held;
}

// A slicer built while another one pumps gets m_pumping false, so it neither runs hooks nor clears
// the outer one's flag.
TWaitSlicer::TWaitSlicer()
    : m_pumping(!t_pumping && bool(t_hooks.pump))
{
    if (!m_pumping)
        return;
    t_pumping = true;
    // Kept when already set, so a run of short waits adds up to the busy limit instead of
    // restarting the count each time.
    if (!t_busySince)
        t_busySince = Clock::now();
}

TWaitSlicer::~TWaitSlicer()
{
    if (!m_pumping)
        return;
    // Pairs with begin: a wait that never reached idle() runs neither. The flag drops only
    // afterwards, so ReceiveWaitBusy() still holds during end.
    if (m_begun && t_hooks.end)
        t_hooks.end();
    t_pumping = false;
}

long TWaitSlicer::slice(long leftMs) const
{
    return m_pumping && leftMs > kReceiveWaitSliceMs ? kReceiveWaitSliceMs : leftMs;
}

void TWaitSlicer::idle()
{
    if (!m_pumping)
        return;
    if (!m_begun) {
        m_begun = true;
        if (t_hooks.begin)
            t_hooks.begin();
    }
    if (t_hooks.pump)
        t_hooks.pump();
    // Taken after the pump, so the time the hooks themselves took does not count as busy.
    t_busySince = Clock::now();
}

void TWaitSlicer::busy()
{
    if (m_pumping && t_busySince && Clock::now() - *t_busySince >= std::chrono::milliseconds(kReceiveWaitBusyMs))
        idle();
}

void RunWaitHooksNow()
{
    TWaitSlicer slicer;
    slicer.idle();
}

void SetWindowThreadWaitObserverForTesting(WindowThreadWaitObserver observer, int cutPausesToMs)
{
    g_waitObserver = std::move(observer);
    g_cutPausesToMs = g_waitObserver && cutPausesToMs > 0 ? cutPausesToMs : 0;
}

bool WindowThreadWaitObserved()
{
    return bool(t_hooks.pump) && bool(g_waitObserver);
}

void NoteWindowThreadWait(int askedMs, std::string what)
{
    if (WindowThreadWaitObserved())
        g_waitObserver(TWindowThreadWait{askedMs, std::move(what)});
}

void PauseThread(int ms)
{
    if (WindowThreadWaitObserved() && ms > 0) {
        NoteWindowThreadWait(ms, "pause");
        if (g_cutPausesToMs > 0)
            ms = std::min(ms, g_cutPausesToMs);
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    TWaitSlicer slicer;
    for (;;) {
        // Rounded up, so a remainder of 0.3 ms sleeps 1 ms rather than ending the pause early.
        const long left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        const long step = slicer.slice(left);
        ::poll(nullptr, 0, static_cast<int>(step));
        // Equal only on the last sleep: 12 ms goes as about 5, 5 and 2, with hooks after the first
        // two.
        if (step < left)
            slicer.idle();
    }
}

} // namespace orvik
