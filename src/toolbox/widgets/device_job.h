#pragma once

#include "toolbox/transport/device_job_state.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QProgressBar;
class QPushButton;
class QWidget;

namespace orvik {

// The window's view of a running device job, handed to the job watcher on every tick of the
// progress form: the form (shown once the job has run a moment), its Cancel button, and how far the
// job has come.
struct TDeviceJobView
{
    QString caption;
    int done = 0;
    int total = 0;
    QDialog *form = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *cancelButton = nullptr;
    TDeviceJobState *state = nullptr;
    // What Cancel does: the job stops before its next datagram and its result is dropped.
    void cancel() const;
};

// Tests follow a job through this seam (and may cancel it from here); the console has none.
using DeviceJobWatcher = std::function<void(const TDeviceJobView &view)>;
// Installs a watcher and returns the one it replaces.
DeviceJobWatcher InstallDeviceJobWatcher(DeviceJobWatcher watcher);

// Runs `work` on a worker thread and waits for it while the window stays alive: the progress form
// ticks (shown after a short moment, with the caption, a bar of the job's steps and Cancel), user
// input to every other window is swallowed and the cursor is busy. `work` gets the job's state and
// must hold only copies (never the panel): it runs on with nothing sent after a Cancel.
// True when `work` ended; false when the operator cancelled or `owner` went away meanwhile (the
// caller then returns at once and changes nothing).
bool RunDeviceJobOnWorker(QWidget *owner, const QString &caption, const std::shared_ptr<TDeviceJobState> &state,
                          std::function<void()> work);

// The same with the work's result, handed back on the GUI thread; nothing when cancelled.
template <class Result>
std::optional<Result> RunDeviceJob(QWidget *owner, const QString &caption,
                                   std::function<Result(TDeviceJobState &job)> work)
{
    auto state = std::make_shared<TDeviceJobState>();
    auto result = std::make_shared<std::optional<Result>>();
    if (!RunDeviceJobOnWorker(owner, caption, state,
                              [state, result, work = std::move(work)] { *result = work(*state); }))
        return std::nullopt;
    return std::move(*result);
}

// True while a device job's wait runs (a second job started meanwhile is refused).
bool DeviceJobRunning();

} // namespace orvik
