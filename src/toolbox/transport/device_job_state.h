#pragma once

#include <QtCore/QThreadPool>

#include <atomic>
#include <mutex>

namespace orvik {

// What a long device job (a file load or save, a multi-datagram read, a Select with its long wait)
// shares with the window that follows it. The job runs on a worker thread that hands CancelFlag()
// to its exchanges (SetThreadExchangeCancel): once the operator cancels, the wait under way ends at
// once and nothing more is sent. The job tells how far it has come with Step; the window reads it.
// A job that runs without a window gets no state (nullptr) and simply runs.
class TDeviceJobState {
public:
    // A Cancel after Commit is too late: the job ends as done.
    void Cancel()
    {
        const std::lock_guard guard(m_commitLock);
        if (!m_committed)
            m_cancelled = true;
    }
    bool Cancelled() const { return m_cancelled.load(); }
    // The work calls it just before a side effect of its own that a Cancel must not follow (it
    // replaces a file): false once cancelled, and the work then leaves it undone; true otherwise,
    // and from then on the job is no longer cancelled, so its result is the caller's.
    bool Commit()
    {
        const std::lock_guard guard(m_commitLock);
        if (m_cancelled)
            return false;
        m_committed = true;
        return true;
    }
    const std::atomic<bool> *CancelFlag() const { return &m_cancelled; }

    // `done` of `total` steps (datagrams, records, channels); a total of 0 means "unknown".
    void Step(int done, int total)
    {
        m_total = total;
        m_done = done;
    }
    int Done() const { return m_done.load(); }
    int Total() const { return m_total.load(); }

private:
    std::mutex m_commitLock;
    bool m_committed = false;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_done{0};
    std::atomic<int> m_total{0};
};

// Steps a job that may have no state.
inline void StepJob(TDeviceJobState *job, int done, int total)
{
    if (job)
        job->Step(done, total);
}

// The job the calling thread works for (the runner sets it on its worker); nullptr elsewhere.
inline TDeviceJobState *&ThreadDeviceJob()
{
    static thread_local TDeviceJobState *job = nullptr;
    return job;
}

// Before a side effect the work owns (a file it replaces): true when it may go ahead, that is on a
// thread without a job or when the thread's job took the Commit.
inline bool CommitThreadDeviceJob()
{
    TDeviceJobState *job = ThreadDeviceJob();
    return !job || job->Commit();
}

// Steps the calling thread's job, when it has one: a helper deep inside the work (a numbered-chunk
// transfer) reports its steps without being handed the job.
inline void StepThreadJob(int done, int total)
{
    StepJob(ThreadDeviceJob(), done, total);
}

// The threads that wait on devices (jobs, polls, background reads). Not Qt's global pool: the
// window's painting hands parts of a fill to that pool and waits for them, so a device wait holding
// one of its threads (it has one per processor) froze the window for the whole time-out. Kept to
// the end of the process; StopDeviceWork empties it before the application goes.
inline QThreadPool &DeviceWorkPool()
{
    static QThreadPool *const pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(16);
        return created;
    }();
    return *pool;
}

// Set by StopDeviceWork and kept set: the pool's polls hand it to their exchanges
// (SetThreadExchangeCancel), so a receive under way ends at once and nothing more is sent, and a
// worker that outlives the exit's bound hands nothing to the application being destroyed.
inline std::atomic<bool> &DeviceWorkStopping()
{
    static std::atomic<bool> stopping{false};
    return stopping;
}

// At exit, before the application object goes: ends the pool's work under way (a job's runner has
// cancelled its job already; a poll's wait ends at once and its result is dropped) and waits for
// it, `boundMs` at most. True when nothing is left running. The stop stays in force afterwards.
inline bool StopDeviceWork(int boundMs)
{
    DeviceWorkStopping() = true;
    return DeviceWorkPool().waitForDone(boundMs);
}

// Tests that stopped the device work take it up again for the tests after them.
inline void ResumeDeviceWorkForTests()
{
    DeviceWorkPool().waitForDone();
    DeviceWorkStopping() = false;
}

} // namespace orvik
