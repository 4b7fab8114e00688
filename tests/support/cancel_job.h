#pragma once

// A test's operator at a device job's progress form.

#include "support/fake_device.h"
#include "toolbox/widgets/device_job.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include <cstddef>

namespace orvik::test {

// While it lives, presses Cancel on a device job's progress form as soon as the form shows, as the
// operator does, and notes how many datagrams `device` had been sent by then.
class CancelJobOnceFormShows
{
public:
    explicit CancelJobOnceFormShows(const FakeDevice &device)
        : m_previous(InstallDeviceJobWatcher([this, &device](const TDeviceJobView &view) {
              if (formUp || !view.form->isVisible())
                  return;
              formUp = true;
              sentAtCancel = device.requests().size();
              QTest::mouseClick(view.cancelButton, Qt::LeftButton);
          }))
    {
    }
    ~CancelJobOnceFormShows() { InstallDeviceJobWatcher(std::move(m_previous)); }
    CancelJobOnceFormShows(const CancelJobOnceFormShows &) = delete;
    CancelJobOnceFormShows &operator=(const CancelJobOnceFormShows &) = delete;

    bool formUp = false;
    std::size_t sentAtCancel = 0;

private:
    DeviceJobWatcher m_previous;
};

} // namespace orvik::test
