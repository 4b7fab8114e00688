#pragma once

// What the walk does as an operator does besides pressing: it cancels a read under way. A reading job
// (a Get of several blocks, a table read in steps) cancelled after its first step keeps what went
// before the Cancel as the unit's, and takes no table it did not finish: what the writers then send
// the unit is what they send it after a whole read of it, or less, never other bytes.

#include "support/panel_walk.h"

#include <QtCore/QByteArray>

#include <memory>
#include <string>
#include <vector>

namespace orvik::test {

// While one lives, every device job is cancelled at the first tick of its progress form at which it
// has done a step (of however many), as the operator's Cancel: the job stops before its next datagram.
// `unit` holds each answer until the next tick (at most a moment: a read outside any job is only
// slowed), so that a job of several datagrams is still under way when the tick after its first step
// comes, however fast the unit answers.
class CancelEachJobAfterItsFirstStep
{
public:
    explicit CancelEachJobAfterItsFirstStep(WalkDevice &unit);
    ~CancelEachJobAfterItsFirstStep();
    CancelEachJobAfterItsFirstStep(const CancelEachJobAfterItsFirstStep &) = delete;
    CancelEachJobAfterItsFirstStep &operator=(const CancelEachJobAfterItsFirstStep &) = delete;

    // The jobs cancelled so far, and those seen at a tick at all (cancelled or not yet at a step).
    int Cancelled() const;
    int Seen() const;

private:
    struct State;
    WalkDevice &m_unit;
    std::shared_ptr<State> m_state;
};

// The cancel pass on `copy`: bound to A (answering everything) and read whole, then bound to B
// (answering everything) with each reading job of the binding and of the reads cancelled after its
// first step, its writers pressed and its configuration saved, then gone to `away`. Each write B got
// that `whole` (what the copy sends B read whole, DifferencesOfACopyAndOfItsOwnRead) does not hold is
// a finding, one a line: a value kept of A for a read the Cancel cut short, or a table taken in part.
// Where one is found, a second whole read of B tells the datagrams that differ between whole reads (a
// clock) apart. A copy whose reads ran no job has no pass (`cancelled` 0, writers not pressed).
struct CancelPass {
    std::string found;
    int cancelled = 0; // reading jobs cancelled
    long long ms = 0;
};
CancelPass WritesAfterReadsCancelled(const WalkCopy &copy, WalkDevice &a, WalkDevice &b, WalkDevice &away,
                                     const std::vector<TReadRequest> &reads, WholeReadWrites whole);

} // namespace orvik::test
