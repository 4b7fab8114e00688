#include "toolbox/transport/receive_wait.h"

#include <poll.h>

#include <chrono>
#include <utility>

namespace orvik {

namespace {

thread_local TReceiveWaitHooks t_hooks;
thread_local bool t_pumping = false;

} // namespace

void SetReceiveWaitHooks(TReceiveWaitHooks hooks)
{
    t_hooks = std::move(hooks);
}

bool ReceiveWaitBusy()
{
    return t_pumping;
}

TWaitSlicer::TWaitSlicer()
    : m_pumping(!t_pumping && bool(t_hooks.pump))
{
    if (m_pumping)
        t_pumping = true;
}

TWaitSlicer::~TWaitSlicer()
{
    if (!m_pumping)
        return;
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
}

void PauseThread(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    TWaitSlicer slicer;
    for (;;) {
        const long left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        const long step = slicer.slice(left);
        ::poll(nullptr, 0, static_cast<int>(step));
        if (step < left)
            slicer.idle();
    }
}

} // namespace orvik
