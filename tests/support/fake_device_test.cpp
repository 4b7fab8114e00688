#include "support/fake_device.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

} // namespace
} // namespace orvik::test
