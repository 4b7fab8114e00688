/*
 * Runs a job through the installed runner, or directly in the caller when there is none, so the
 * job still gets done. Runner and closer are replaced as a pair.
 */
#include "panels/base/modal_job_seam.h"

#include <utility>

namespace orvik {

namespace {

struct ModalJobSeam
{
    ModalJobRunner runner;
    std::function<void()> closer;
};

ModalJobSeam &modalJobSeam()
{
    static ModalJobSeam seam;
    return seam;
}

} // namespace

void SetModalJobRunner(ModalJobRunner runner, std::function<void()> closer)
{
    modalJobSeam().runner = std::move(runner);
    modalJobSeam().closer = std::move(closer);
}

void RunModalJob(const ModalJobForm &form, const std::function<void()> &job)
{
    if (modalJobSeam().runner)
        modalJobSeam().runner(form, job);
    else
        job();
}

void CloseModalJobForm()
{
    // Without a closer this does nothing.
    if (modalJobSeam().closer)
        modalJobSeam().closer();
}

} // namespace orvik
