/*
 * Presses a copy's writers after its reads of one unit were cut short, and reports the writes a
 * whole read would not have sent. A guard cancels a job through the watcher it installs, while its
 * hook on the unit holds answers back until the watcher's next tick; both work on one state under
 * a mutex. The pass first fills the copy from another unit, so that values left over from it can
 * show in the writes.
 */
#include "support/walk_operator.h"

#include "toolbox/widgets/device_job.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>

namespace orvik::test {

namespace {

// The longest the unit holds an answer for the next tick: a little more than the form's tick, so
// that a read outside any job (no tick comes) is only slowed by it.
constexpr auto kHoldForATick = std::chrono::milliseconds(60);

} // namespace

// Shared by the guard and both callbacks, so it lives as long as any of them.
struct CancelEachJobAfterItsFirstStep::State {
    std::mutex mutex;
    std::condition_variable ticked;
    quint64 ticks = 0;
    bool over = false;
    int cancelled = 0;
    int seen = 0;
    // Only compared by address, never read through.
    const TDeviceJobState *last = nullptr;
    DeviceJobWatcher previous;
};

CancelEachJobAfterItsFirstStep::CancelEachJobAfterItsFirstStep(WalkDevice &unit)
    : m_unit(unit)
    , m_state(std::make_shared<State>())
{
    m_state->previous = InstallDeviceJobWatcher([state = m_state](const TDeviceJobView &view) {
        {
            const std::lock_guard lock(state->mutex);
            if (view.state && view.state != state->last) {
                state->last = view.state;
                ++state->seen;
            }
            // At done 0 the view is only a tick; from 1 on the job is cancelled and counted. Once
            // its state reads cancelled, later views are ticks again.
            if (view.state && !view.state->Cancelled() && view.done >= 1) {
                ++state->cancelled;
                view.cancel();
                // The answer held now is left to its bound: the job's wait ends with the Cancel.
                return;
            }
            ++state->ticks;
        }
        state->ticked.notify_all();
    });
    m_unit.HoldAnswers([state = m_state](const QByteArray &) {
        std::unique_lock lock(state->mutex);
        // If ticks is 5 here, the answer goes out when it reaches 6, on `over`, or after 60 ms.
        // Waiting gives up the mutex, so the watcher can count meanwhile.
        const quint64 at = state->ticks;
        state->ticked.wait_for(lock, kHoldForATick, [&] { return state->over || state->ticks != at; });
    });
}

CancelEachJobAfterItsFirstStep::~CancelEachJobAfterItsFirstStep()
{
    {
        const std::lock_guard lock(m_state->mutex);
        // Set under the mutex, so an answer about to wait cannot miss it and sit out its bound.
        m_state->over = true;
    }
    m_state->ticked.notify_all();
    m_unit.HoldAnswers({});
    InstallDeviceJobWatcher(std::move(m_state->previous));
}

int CancelEachJobAfterItsFirstStep::Cancelled() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

int CancelEachJobAfterItsFirstStep::Seen() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->seen;
}

CancelPass WritesAfterReadsCancelled(const WalkCopy &copy, WalkDevice &a, WalkDevice &b, WalkDevice &away,
                                     const std::vector<TReadRequest> &reads, WholeReadWrites whole)
{
    CancelPass pass;
    QElapsedTimer clock;
    clock.start();
    a.AnswerEverything();
    copy.bind(a);
    a.ReadRounds(copy.pressReads);
    b.device().clearRequests();
    b.AnswerEverything();
    {
        CancelEachJobAfterItsFirstStep cancel(b);
        copy.bind(b);
        copy.pressReads();
        pass.cancelled = cancel.Cancelled();
    }
    const std::vector<QByteArray> whileReading = b.device().requests();
    if (pass.cancelled > 0)
        copy.writeAndSave();
    away.BeSilent();
    copy.bind(away);
    // Taken after the change of unit, so whatever leaving `b` sends it is judged too.
    const std::vector<QByteArray> sent = b.device().requests();
    std::vector<QByteArray> beyond;
    // With 12 datagrams during the reads and 15 in all, only the last 3 are looked at.
    for (const QByteArray &datagram : WritesOnly(
             std::vector<QByteArray>(sent.begin() + std::ptrdiff_t(std::min(whileReading.size(), sent.size())), sent.end()),
             reads))
        if (!whole.Holds(datagram))
            beyond.push_back(datagram);
    if (!beyond.empty()) {
        // A second whole read: what two whole reads disagree on (a clock, a counter) tells nothing.
        const std::vector<QByteArray> again = WritesAfterAWholeReadOfB(copy, a, b, away, reads);
        std::vector<QByteArray> disagree;
        std::set_symmetric_difference(whole.sent.begin(), whole.sent.end(), again.begin(), again.end(),
                                      std::back_inserter(disagree));
        // `whole` was passed by value, so this widening ends with the call.
        for (const QByteArray &datagram : disagree)
            whole.unstable.insert({datagram.left(3), datagram.size()});
    }
    for (const QByteArray &datagram : beyond)
        if (!whole.Holds(datagram))
            pass.found += "B's reads cancelled after their first step: sent B " + datagram.toHex(' ').toStdString()
                          + ", which it does not send B read whole\n";
    pass.ms = clock.elapsed();
    return pass;
}

} // namespace orvik::test
