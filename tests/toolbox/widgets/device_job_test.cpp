#include "toolbox/widgets/device_job.h"

#include "support/fake_device.h"
#include "toolbox/transport/udp_socket.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace orvik {
namespace {

using test::FakeDevice;

// Sends `count` two-byte requests to the device, each waiting for its reply (the first one
// `firstTimeoutMs`); the replies that came.
int exchangeMany(const QString &ip, int port, int count, int timeoutMs, TDeviceJobState &job, int firstTimeoutMs = 0)
{
    int answered = 0;
    for (int k = 0; k < count; ++k) {
        job.Step(k, count);
        CUdpSocket socket;
        socket.Open(ip, port);
        socket.SetRecvTimeout(k == 0 && firstTimeoutMs > 0 ? firstTimeoutMs : timeoutMs);
        socket.Send(std::array<std::uint8_t, 2>{'J', std::uint8_t(k)});
        std::array<std::uint8_t, 16> reply{};
        if (socket.Recv(reply) > 0)
            ++answered;
    }
    return answered;
}

class DeviceJob : public ::testing::Test {
protected:
    void TearDown() override { InstallDeviceJobWatcher({}); }
    FakeDevice device;
    QPushButton owner;
};

TEST_F(DeviceJob, HandsBackTheResultAndKeepsTheWindowTicking)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    int ticks = 0;
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        ++ticks;
        EXPECT_EQ(view.caption, QStringLiteral("Counting"));
    });
    const QString ip = device.ip();
    const int port = device.port();
    device.replyLate(QByteArray("J\x02", 2), QByteArray("late"), 400);
    const std::optional<int> answered = RunDeviceJob<int>(
        &owner, QStringLiteral("Counting"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 3, 2000, job); });
    ASSERT_TRUE(answered);
    EXPECT_EQ(*answered, 3);
    EXPECT_GT(ticks, 2) << "the GUI thread ran its timers while the job waited";
    EXPECT_FALSE(DeviceJobRunning());
}

TEST_F(DeviceJob, CancelStopsBeforeTheNextDatagramAndDropsTheResult)
{
    device.silence(QByteArray("J"));
    QPushButton other;
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });
    other.show();
    bool formShown = false;
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        // The second request waits a minute: cancel it once the form is up.
        if (device.requests().size() < 2 || !view.form->isVisible())
            return;
        formShown = true;
        // Input to any other window is swallowed; the form's own Cancel is taken.
        QTest::mouseClick(&other, Qt::LeftButton);
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    const QString ip = device.ip();
    const int port = device.port();
    QElapsedTimer took;
    took.start();
    const std::optional<int> answered = RunDeviceJob<int>(
        &owner, QStringLiteral("Counting"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 10, 60000, job, 100); });
    EXPECT_FALSE(answered);
    EXPECT_LT(took.elapsed(), 5000) << "the wait under way ended at once";
    EXPECT_TRUE(formShown) << "a job of a moment shows the form";
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(device.waitForRequests(3, 300)) << "nothing more was sent after the Cancel";
    EXPECT_EQ(device.requests().size(), 2u);
}

TEST_F(DeviceJob, AJobWhileAnotherWaitsIsRefused)
{
    device.reply(QByteArray("J"), QByteArray("ok"));
    const QString ip = device.ip();
    const int port = device.port();
    std::optional<int> inner = 7;
    bool tried = false;
    InstallDeviceJobWatcher([&](const TDeviceJobView &) {
        if (std::exchange(tried, true))
            return;
        inner = RunDeviceJob<int>(&owner, QStringLiteral("Inner"), [](TDeviceJobState &) { return 1; });
    });
    device.replyLate(QByteArray("J\x00", 2), QByteArray("late"), 300);
    const std::optional<int> outer = RunDeviceJob<int>(
        &owner, QStringLiteral("Outer"), [ip, port](TDeviceJobState &job) { return exchangeMany(ip, port, 1, 2000, job); });
    EXPECT_TRUE(outer);
    EXPECT_FALSE(inner);
}

} // namespace
} // namespace orvik
