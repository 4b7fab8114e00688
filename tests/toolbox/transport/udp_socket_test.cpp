/*
 * Tests the UDP socket wrapper on its own: opening and closing, receive timeouts, filtering by
 * sender and cancelling a wait from another thread. Timeouts are read back from the socket rather
 * than measured. The receive tests use a fake device as the peer, and the cancel test adds a
 * worker thread that shares atomic variables with the test thread.
 */
#include "support/fake_device.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/udp_socket.h"
#include "transport_test_util.h"

#include <sys/socket.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

TEST(CUdpSocket, OpenSetsHalfSecondTimeoutAndFragmentationAllowed)
{
    CUdpSocket s;
    EXPECT_EQ(s.Open(QStringLiteral("127.0.0.1"), 2007), 0);
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.RecvTimeout(), 500);
    int pmtu = -1;
    socklen_t len = sizeof pmtu;
    ASSERT_EQ(::getsockopt(s.Handle(), IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, &len), 0);
    EXPECT_EQ(pmtu, IP_PMTUDISC_DONT);
}

TEST(CUdpSocket, RecvTimeoutIsClamped)
{
    struct Case { int asked; int set; };
    // A value that is zero, negative or above 600000 ms becomes 60000 rather than the nearest
    // limit, so 600001 gives one minute, while 600000 is kept.
    for (const Case c : {Case{0, 60000}, Case{-1, 60000}, Case{600001, 60000}, Case{600000, 600000}, Case{1500, 1500}}) {
        CUdpSocket s;
        s.Open(QStringLiteral("127.0.0.1"), 2007);
        EXPECT_EQ(s.SetRecvTimeout(c.asked), 0);
        EXPECT_EQ(s.RecvTimeout(), c.set) << c.asked;
    }
}

TEST(CUdpSocket, RawSocketTimeoutIsSetAsGiven)
{
    CUdpSocket s;
    s.Open(QStringLiteral("127.0.0.1"), 2007);
    // 700000 is above the limit SetRecvTimeout applies, so keeping it shows that this function
    // does no such clamping.
    for (int ms : {1500, 700000}) {
        EXPECT_EQ(SetSocketRecvTimeout(s.Handle(), ms), 0);
        EXPECT_EQ(SocketRecvTimeout(s.Handle()), ms);
    }
}

TEST(CUdpSocket, CloseTwiceIsHarmless)
{
    CUdpSocket s;
    s.Open(QStringLiteral("127.0.0.1"), 2007);
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(s.Close(), -1);
    EXPECT_FALSE(s.IsOpen());
}

TEST(CUdpSocket, RefusesBadAddressOrPort)
{
    for (const auto &[ip, port] : {std::pair{QStringLiteral("not an ip"), 2007}, std::pair{QStringLiteral(""), 2007},
                                   std::pair{QStringLiteral("127.0.0.1"), -1}, std::pair{QStringLiteral("127.0.0.1"), 65536}}) {
        CUdpSocket s;
        EXPECT_EQ(s.Open(ip, port), -1) << ip.toStdString() << ":" << port;
        EXPECT_FALSE(s.IsOpen());
        const ByteVec data = Bytes({0x47});
        EXPECT_EQ(s.Send(data), -1);
    }
}

TEST(CUdpSocket, RecvTakesOnlyThePeersDatagramAndRefusesOverlongOnes)
{
    FakeDevice dev;
    // The stranger's eight bytes would fit the buffer, so only the sender's address can rule them
    // out; the real answer follows later.
    dev.onPrefix(QByteArray("A"), [](const QByteArray &) {
        return std::vector<FakeDatagram>{{QByteArray("stranger"), 0, QStringLiteral("127.0.0.2")},
                                         {QByteArray("device"), 30}};
    });
    dev.reply(QByteArray("B"), QByteArray(9, 'x'));
    CUdpSocket s;
    s.Open(dev.ip(), dev.port());
    s.SetRecvTimeout(3000);
    s.Send(Bytes({'A'}));
    ByteVec buf(8, 0);
    ASSERT_EQ(s.Recv(buf), 6);
    EXPECT_EQ(Q(std::span(buf).first(6)), QByteArray("device"));

    // Nine bytes into an eight-byte buffer: refused, and the buffer is not touched.
    std::fill(buf.begin(), buf.end(), 0x55);
    s.Send(Bytes({'B'}));
    EXPECT_EQ(s.Recv(buf), -1);
    EXPECT_EQ(buf, ByteVec(8, 0x55));
}

TEST(CUdpSocket, ACancelledThreadStopsWaitingAndSendsNothingMoreButOthersDo)
{
    FakeDevice dev;
    dev.silence(QByteArray("Q"));
    std::atomic<bool> cancel{false};
    // Starts at 1 so that -1 can only come from Recv.
    std::atomic<int> result{1};
    std::atomic<int> sentAfter{0};
    std::atomic<bool> waiting{false};
    std::thread worker([&] {
        SetThreadExchangeCancel(&cancel);
        CUdpSocket s;
        s.Open(dev.ip(), dev.port());
        s.SetRecvTimeout(600000);
        s.Send(Bytes({'Q'}));
        ByteVec buf(8, 0);
        waiting = true;
        result = s.Recv(buf);
        sentAfter = s.Send(Bytes({'Q'}));
        // Added to the -1 from Send, so a total of -1 means the fragment call returned 0.
        sentAfter = sentAfter + SendFragmentsTo(dev.ip(), dev.port(), QByteArray("F"), QByteArray("data"), 100, 10);
        // The flag is a local of the test, so the thread drops its pointer before ending.
        SetThreadExchangeCancel(nullptr);
    });
    // Waits until the request has arrived and the worker is at its receive, so the cancel cannot
    // stop the first send.
    while (!waiting || dev.requestCount() == 0)
        std::this_thread::yield();
    cancel = true;
    worker.join(); // would hang for ten minutes without the cancel
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(sentAfter.load(), -1); // neither a plain send nor the chunks left
    EXPECT_FALSE(dev.waitForRequests(2, 200));

    // The flag belongs to that thread: a receive here still gets its reply.
    dev.reply(QByteArray("R"), QByteArray("ok"));
    CUdpSocket s;
    s.Open(dev.ip(), dev.port());
    s.SetRecvTimeout(3000);
    s.Send(Bytes({'R'}));
    ByteVec buf(8, 0);
    EXPECT_EQ(s.Recv(buf), 2);
}

} // namespace
} // namespace orvik::test
