#include "panels/base/job_progress_seam.h"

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
    return shower ? shower(anchor, jobId, ip, port) : -1;
}

} // namespace orvik
