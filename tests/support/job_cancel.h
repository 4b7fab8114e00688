#pragma once

// Presses a button that starts a device job and presses the job's Cancel as the operator does, once
// its progress form is up: what the unit had received by then, to check that nothing more went. With a
// caption, only the job of that caption is cancelled (a press that runs several jobs).

#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "toolbox/widgets/device_job.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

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

// PressAndCancelTheJob of a job that only reads: its progress form came up, nothing more reached the
// unit after the Cancel (waited for a moment) and the Cancel was told once, as one that changed
// nothing, and nothing else was told. What the unit had received when Cancel was pressed.
inline std::size_t ExpectReadJobCancelled(const FakeDevice &device, const std::function<void()> &press,
                                          const QString &caption = {})
{
    ExchangeFailureRecorder told;
    const JobCancelled cancel = PressAndCancelTheJob(device, press, caption);
    EXPECT_TRUE(cancel.formUp) << "no progress form";
    EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    EXPECT_EQ(told.rows.size(), 1u) << "the Cancel is told once, and nothing else";
    for (const TExchangeFailure &row : told.rows) {
        EXPECT_EQ(row.kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(row.detail, QStringLiteral("cancelled; nothing was changed"));
    }
    return cancel.sentAtCancel;
}

} // namespace orvik::test
