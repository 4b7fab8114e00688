#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace orvik {

// Panels follow a job the device runs (a parse) in the shell's job-progress dialog without
// knowing the shell: the shell hands over how the dialog is shown, tests hand over their own.
// `anchor` is the button that started the job (the dialog is placed below it). The shower returns
// how the dialog ended (the dialog's modal result).
using JobProgressShower =
    std::function<int(QWidget *anchor, std::uint32_t jobId, const QString &ip, int port)>;

void SetJobProgressShower(JobProgressShower shower);
// -1 when no shower is set. While the dialog shows, the window's thread counts as waiting
// (TThreadWaitHold): the dialog's own widgets and timer must be marked kLiveWhileWaiting.
int ShowJobProgress(QWidget *anchor, std::uint32_t jobId, const QString &ip, int port);

} // namespace orvik
