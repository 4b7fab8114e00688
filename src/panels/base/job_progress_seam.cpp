#include "panels/base/job_progress_seam.h"

#include "toolbox/transport/receive_wait.h"

namespace orvik {

namespace {

JobProgressShower &jobProgressShower()
{
    static JobProgressShower shower;
    return shower;
}

} // namespace

void SetJobProgressShower(JobProgressShower shower)
{
    jobProgressShower() = std::move(shower);
}

int ShowJobProgress(QWidget *anchor, std::uint32_t jobId, const QString &ip, int port)
{
    const JobProgressShower &shower = jobProgressShower();
    if (!shower)
        return -1;
    // The device's job is followed like a job of the console: the window's timers skip their ticks
    // and the presence monitor's hand-over waits until the dialog has ended.
    const TThreadWaitHold hold;
    return shower(anchor, jobId, ip, port);
}

} // namespace orvik
