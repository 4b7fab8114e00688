/*
 * Lets several pages share one timer: each timeout asks for the selected node's type and runs the
 * tick that Serve stored for it, or nothing if there is none. The timer belongs to the caller and
 * must outlive this object's use of it.
 */
#include "pages/core/mux_shared_state.h"

#include <QtCore/QTimer>

#include <utility>

namespace orvik::pages {

TMuxSharedState::TMuxSharedState(QTimer &timer, std::function<int()> selectedType, QObject *parent)
    : QObject(parent), Timer(timer), m_selectedType(std::move(selectedType))
{
    connect(&Timer, &QTimer::timeout, this, &TMuxSharedState::tick);
}

void TMuxSharedState::Serve(int type, QObject *owner, std::function<void()> tick)
{
    m_ticks[type] = std::move(tick);
    connect(owner, &QObject::destroyed, this, [this, type] { m_ticks.erase(type); });
}

void TMuxSharedState::StartMonitor()
{
    MonitorMaxRate = 0;
    Timer.start();
}

void TMuxSharedState::StopMonitor()
{
    Timer.stop();
}

bool TMuxSharedState::MonitorRunning() const
{
    return Timer.isActive();
}

int TMuxSharedState::SelectedType() const
{
    return m_selectedType ? m_selectedType() : -1;
}

int TMuxSharedState::NextNitVersion()
{
    // Raised before it is returned, so the first version is 1, and 31 is followed by 0 to stay
    // within the NIT's five bits.
    NitVersionCounter = (NitVersionCounter + 1) % 32;
    return NitVersionCounter;
}

void TMuxSharedState::tick()
{
    const auto found = m_ticks.find(SelectedType());
    if (found != m_ticks.end() && found->second)
        found->second();
}

} // namespace orvik::pages
