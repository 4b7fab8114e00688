#pragma once

// A test's operator at a device job's progress form: presses its Cancel as the operator does, once
// the form is up, and notes what the unit had received by then, to check that nothing more went.
// With a caption, only the job of that caption is cancelled (a press that runs several jobs).

#include "support/fake_device.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QString>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cstddef>
#include <functional>
#include <utility>

namespace orvik::test {

// While it lives, presses Cancel on a device job's progress form as soon as the form shows (the
// first job of `caption`, or the first job at all) and notes how many datagrams `device` had been
// sent by then and the job's caption. `atCancel` runs just before the press.
class CancelJobOnceFormShows
{
public:
    explicit CancelJobOnceFormShows(const FakeDevice &device, QString onlyCaption = {},
                                    std::function<void()> atCancel = {})
        : m_previous(InstallDeviceJobWatcher(
              [this, &device, only = std::move(onlyCaption), atCancel = std::move(atCancel)](const TDeviceJobView &view) {
                  if (formUp || !view.form || !view.form->isVisible() || (!only.isEmpty() && view.caption != only))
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
                                         const QString &caption = {})
{
    CancelJobOnceFormShows cancel(device, caption);
    press();
    return {cancel.formUp, cancel.sentAtCancel};
}

} // namespace orvik::test
