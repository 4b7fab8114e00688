#pragma once

#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <functional>
#include <memory>

namespace orvik {

// A device read that never blocks the window: `read` runs on a worker thread with only what was
// copied into it, `apply` runs with its result on the GUI thread, and is dropped when `owner` is
// gone by then, or when the panel or page it lives on shows another unit, was left or bound anew
// meanwhile (ShownUnitOf): the result is no longer its unit's. One read at a time per busy flag; false
// when this one was skipped. At exit (StopDeviceWork) the read's wait ends at once and `apply` is not
// called.
template <class Result>
bool PollOffGuiThread(QObject *owner, const std::shared_ptr<bool> &busy, std::function<Result()> read,
                      std::function<void(const Result &)> apply)
{
    if (*busy)
        return false;
    *busy = true;
    QPointer<QObject> self(owner);
    const std::optional<TShownUnit> unit = ShownUnitOfObject(owner);
    DeviceWorkPool().start([self, unit, busy, read = std::move(read), apply = std::move(apply)] {
        SetThreadExchangeCancel(&DeviceWorkStopping());
        Result result = read();
        SetThreadExchangeCancel(nullptr);
        QCoreApplication *app = QCoreApplication::instance();
        if (!app || DeviceWorkStopping())
            return;
        QMetaObject::invokeMethod(
            app,
            [self, unit, busy, apply, result] {
                *busy = false;
                if (self && ShownUnitOfObject(self) == unit)
                    apply(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace orvik
