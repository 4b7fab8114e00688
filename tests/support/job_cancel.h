#pragma once

// Presses a button that starts a device job and presses the job's Cancel as the operator does, once
// its progress form is up: what the unit had received by then, to check that nothing more went. With a
// caption, only the job of that caption is cancelled (a press that runs several jobs).

#include "support/fake_device.h"
#include "toolbox/widgets/device_job.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cstddef>
#include <functional>

namespace orvik::test {

struct JobCancelled
{
    bool formUp = false;          // the job's progress form came up
    std::size_t sentAtCancel = 0; // the unit's requests when Cancel was pressed
};

inline JobCancelled PressAndCancelTheJob(const FakeDevice &device, const std::function<void()> &press,
                                         const QString &caption = {})
{
    JobCancelled seen;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (seen.formUp || !view.form->isVisible() || (!caption.isEmpty() && view.caption != caption))
            return;
        seen.formUp = true;
        seen.sentAtCancel = device.requests().size();
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    press();
    InstallDeviceJobWatcher(previous);
    return seen;
}

} // namespace orvik::test
