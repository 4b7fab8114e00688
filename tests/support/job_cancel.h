#pragma once

// A test's operator at a device job's progress form: presses its Cancel as the operator does, once
// the form is up, and notes what the unit had received by then, to check that nothing more went.
// With a caption, only the job of that caption is cancelled (a press that runs several jobs).

#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace orvik::test {

// While it lives, presses Cancel on a device job's progress form as soon as the form shows (the
// first job of `caption`, or the first job at all) and notes how many datagrams `device` had been
// sent by then and the job's caption. With `ready`, the press waits for a tick of the form at which
// it holds (the unit holds its answer to the datagram the test waits at), so a slow machine cannot
// press before the job got there. `atCancel` runs just before the press.
class CancelJobOnceFormShows
{
public:
    explicit CancelJobOnceFormShows(const FakeDevice &device, QString onlyCaption = {},
                                    std::function<void()> atCancel = {}, std::function<bool()> ready = {})
        : m_previous(InstallDeviceJobWatcher(
              [this, &device, only = std::move(onlyCaption), atCancel = std::move(atCancel),
               ready = std::move(ready)](const TDeviceJobView &view) {
                  if (formUp || !view.form || !view.form->isVisible() || (!only.isEmpty() && view.caption != only))
                      return;
                  if (ready && !ready())
                      return;
                  formUp = true;
                  caption = view.caption;
                  sentAtCancel = device.requests().size();
                  if (atCancel)
                      atCancel();
                  QTest::mouseClick(view.cancelButton, Qt::LeftButton);
              }))
    {
    }
    ~CancelJobOnceFormShows() { InstallDeviceJobWatcher(std::move(m_previous)); }
    CancelJobOnceFormShows(const CancelJobOnceFormShows &) = delete;
    CancelJobOnceFormShows &operator=(const CancelJobOnceFormShows &) = delete;

    bool formUp = false;          // the job's progress form came up
    QString caption;              // the caption of the job cancelled
    std::size_t sentAtCancel = 0; // the unit's requests when Cancel was pressed

private:
    DeviceJobWatcher m_previous;
};

struct JobCancelled
{
    bool formUp = false;          // the job's progress form came up
    std::size_t sentAtCancel = 0; // the unit's requests when Cancel was pressed
};

// Runs `press` (the click that starts the job) with Cancel pressed once the job's form shows.
inline JobCancelled PressAndCancelTheJob(const FakeDevice &device, const std::function<void()> &press,
                                         const QString &caption = {}, std::function<bool()> ready = {})
{
    CancelJobOnceFormShows cancel(device, caption, {}, std::move(ready));
    press();
    return {cancel.formUp, cancel.sentAtCancel};
}

// What every cancelled job shows: its progress form came up, nothing more reached the unit after the
// Cancel (waited for a moment), and the Cancel was told once, as `detail`, naming the unit's address
// and port, and nothing else was told (`told`, the reports made meanwhile).
inline void ExpectCancelToldOnce(const JobCancelled &seen, const FakeDevice &device,
                                 const std::vector<TExchangeFailure> &told, const QString &detail)
{
    EXPECT_TRUE(seen.formUp) << "no progress form";
    EXPECT_FALSE(device.waitForRequests(seen.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    EXPECT_EQ(told.size(), 1u) << "the Cancel is told once, and nothing else";
    for (const TExchangeFailure &row : told) {
        EXPECT_EQ(row.kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(row.detail, detail);
        EXPECT_EQ(row.ip, device.ip());
        EXPECT_EQ(row.port, int(device.port()));
    }
}

// What a Cancel of a job that only reads is told.
inline QString ReadJobCancelText()
{
    return QStringLiteral("cancelled; nothing was changed");
}

// PressAndCancelTheJob of a job that only reads, with ExpectCancelToldOnce's checks, told as one
// that changed nothing. What the unit had received when Cancel was pressed.
inline std::size_t ExpectReadJobCancelled(const FakeDevice &device, const std::function<void()> &press,
                                          const QString &caption = {}, std::function<bool()> ready = {})
{
    ExchangeFailureRecorder told;
    const JobCancelled cancel = PressAndCancelTheJob(device, press, caption, std::move(ready));
    ExpectCancelToldOnce(cancel, device, told.rows, ReadJobCancelText());
    return cancel.sentAtCancel;
}

} // namespace orvik::test
