#include "support/fake_device.h"

#include "toolbox/transport/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <span>
#include <thread>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// A plain client socket that talks to the fake device and reports the sender of each reply.
struct Client {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ~Client() { ::close(fd); }
    void send(const FakeDevice &dev, const QByteArray &bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(dev.port());
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ::sendto(fd, bytes.constData(), static_cast<size_t>(bytes.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    QByteArray recv(QString *from = nullptr)
    {
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[2048];
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&peer), &len);
        if (from) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
            *from = QString::fromLatin1(text);
        }
        return n < 0 ? QByteArray() : QByteArray(buf, static_cast<qsizetype>(n));
    }
};

TEST(FakeDevice, RecordsRequestsAndAnswersByNewestMatchingRule)
{
    FakeDevice dev;
    dev.reply(QByteArray("G"), QByteArray("old"));
    dev.reply(QByteArray("G\x0f", 2), QByteArray("status"));
    dev.replyFrom(QByteArray("GX"), QByteArray("stranger"), QStringLiteral("127.0.0.2"));
    Client c;
    c.send(dev, QByteArray("G\x0f", 2));
    EXPECT_EQ(c.recv(), QByteArray("status"));
    c.send(dev, QByteArray("Ga"));
    EXPECT_EQ(c.recv(), QByteArray("old"));
    QString from;
    c.send(dev, QByteArray("GX"));
    EXPECT_EQ(c.recv(&from), QByteArray("stranger"));
    EXPECT_EQ(from, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(dev.waitForRequests(3));
    EXPECT_EQ(dev.requests().at(1), QByteArray("Ga"));
}

// A receive that runs out of time waits on while the fake is still answering (its thread ran late),
// but not for a request the fake leaves unanswered or a reply scripted to come late.
TEST(FakeDevice, ALateAnswerStillCountsUnlessScriptedLateOrSilent)
{
    FakeDevice dev;
    dev.onPrefix(QByteArray("Gb"), [](const QByteArray &request) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // a fake thread the machine runs late
        return std::vector<FakeDatagram>{{request + "!"}};
    });
    dev.replyLate(QByteArray("Gl"), QByteArray("Gl!"), 300);
    dev.silence(QByteArray("Gs"));
    struct Case {
        const char *request;
        int length; // the reply's length, -1 for none
    };
    for (const Case c : {Case{"Gb", 3}, Case{"Gl", -1}, Case{"Gs", -1}}) {
        SCOPED_TRACE(c.request);
        CUdpSocket socket;
        ASSERT_GE(socket.Open(dev.ip(), dev.port()), 0);
        socket.SetRecvTimeout(20);
        const QByteArray request(c.request);
        ASSERT_EQ(socket.Send(std::span(reinterpret_cast<const std::uint8_t *>(request.constData()), 2)), 2);
        std::array<std::uint8_t, 16> reply{};
        EXPECT_EQ(socket.Recv(reply), c.length);
    }

    // Without the check (as outside the tests) the same slow answer is a time-out.
    SetAnswerOnItsWayCheck(nullptr);
    CUdpSocket socket;
    ASSERT_GE(socket.Open(dev.ip(), dev.port()), 0);
    socket.SetRecvTimeout(20);
    ASSERT_EQ(socket.Send(std::span(reinterpret_cast<const std::uint8_t *>("Gb"), 2)), 2);
    std::array<std::uint8_t, 16> reply{};
    EXPECT_EQ(socket.Recv(reply), -1);
    FakeDevice restore; // a new fake installs the check again
}

} // namespace
} // namespace orvik::test
