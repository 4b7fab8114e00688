#include "shell/monitor/monitor_probe.h"

#include "support/fake_device.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

// The E1 adapter is alive only when its status reply echoes the request and carries a byte more.
TEST(MonitorProbeTest, TheE1ProbeWantsAnEchoedReplyOfAtLeastFourBytes)
{
    test::FakeDevice device;
    const QByteArray request = QByteArray::fromHex("475004");
    const struct {
        QByteArray reply;
        bool alive;
    } cases[] = {
        {QByteArray::fromHex("475004"), false},
        {QByteArray::fromHex("47500400"), true},
        {QByteArray::fromHex("4750040101000000"), true},
        {QByteArray::fromHex("47500500"), false},
    };
    for (const auto &c : cases) {
        device.clearScript();
        device.reply(request, c.reply);
        EXPECT_EQ(ProbeE1Adapter(device.ip(), device.port()), c.alive) << c.reply.toHex().toStdString();
        EXPECT_EQ(device.lastRequest(), request);
    }
}

} // namespace
} // namespace orvik
