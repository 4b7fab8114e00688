#pragma once

#include <QtCore/QPoint>

#include <functional>

namespace orvik {

// Long panel jobs (a refresh, a program parse) run inside the modal loop of the shell's shared
// progress form: a worker thread hands the job to the GUI thread while the form is up. Panels do
// this without knowing the shell: the shell hands over the runner and the form's closer, tests
// hand over their own. Without a runner the job simply runs.
struct ModalJobForm
{
    QPoint at;          // the form's top-left corner on the screen
    int steps = 0;      // the bar's maximum
    int width = 0;      // pixels
    int timeoutMs = 0;  // the form closes itself after this
};

using ModalJobRunner = std::function<void(const ModalJobForm &form, const std::function<void()> &job)>;

void SetModalJobRunner(ModalJobRunner runner, std::function<void()> closer);
void RunModalJob(const ModalJobForm &form, const std::function<void()> &job);
// Closes the progress form (the job calls it when it ends); nothing without a closer.
void CloseModalJobForm();

} // namespace orvik
