#pragma once

// A read that asks a unit channel after channel, each exchange waiting for its answer, runs as a
// device job (the widget layer's runner): every channel is a step of the job's progress form, and a
// Cancel ends the read before the next channel's datagram. Core only: the job is the calling
// thread's (ThreadDeviceJob); on a thread without one the read simply runs.

#include "toolbox/transport/device_job_state.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvik::pages {

// Before the read of channel `channel` (1..`count`): the calling thread's job moves to that step.
// False once the job was cancelled: that channel is not asked, nor any after it.
inline bool StepChannelRead(int channel, int count)
{
    TDeviceJobState *job = ThreadDeviceJob();
    if (job && job->Cancelled())
        return false;
    StepJob(job, channel - 1, count);
    return true;
}

// Reads channels 1..`count` in turn, a step each (`read(channel)` holds only copies), whatever the
// one before gave; stops at a Cancel. The reads in channel order: entry c - 1 is channel c's; a
// cancelled read is shorter (its result is never taken).
template <class Read>
std::vector<Read> ReadChannelSteps(int count, auto &&read)
{
    std::vector<Read> reads;
    reads.reserve(std::size_t(count > 0 ? count : 0));
    for (int channel = 1; channel <= count && StepChannelRead(channel, count); ++channel)
        reads.push_back(read(channel));
    return reads;
}

} // namespace orvik::pages
