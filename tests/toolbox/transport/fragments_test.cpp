/*
 * Checks how blocks are cut into numbered fragments for sending, and how fragmented replies are
 * put together again. Sent fragments carry header, 0x01, index from 1, count and data.
 * RequestMultiDatagram and its variants place received data by that index, so arrival order is
 * free, whereas the parts ReadMultiPart5 reads have no index and are joined as they arrive. In
 * both directions a block is taken whole or refused, and the tests check what a refusal leaves on
 * the wire or in the buffer.
 */
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/fragments.h"
#include "toolbox/transport/multi_datagram.h"
#include "toolbox/transport/udp_socket.h"
#include "transport_test_util.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// A fragment of a reply to the 5-byte request 'G' 0x78 0x20 0x01 0x00: the first 4 request bytes,
// 4 bytes of the device's own, 0x01, index, count, data.
QByteArray Frag(int index, int count, int dataLength, char fill, QByteArray head = Q({0x47, 0x78, 0x20, 0x01}))
{
    // The data begin at byte 11. An assembled reply keeps only the first 8 bytes, once, followed
    // by the data of the fragments in index order.
    return head + Q({0xD0, 0xD1, 0xD2, 0xD3, 0x01, index, count}) + QByteArray(dataLength, fill);
}

// Members are initialised in the order they are declared, so the device must stand before the
// selection that takes its ip and port.
class Fragments : public ::testing::Test {
protected:
    FakeDevice dev;
    FakeSelection sel{dev.ip(), dev.port()};
    QByteArray request = Q({0x47, 0x78, 0x20, 0x01, 0x00});
};

TEST_F(Fragments, SendCutsTheBlockIntoNumberedChunks)
{
    CUdpSocket s;
    s.Open(dev.ip(), dev.port());
    const ByteVec header = Bytes({0x47, 0x70, 0x31});
    ByteVec data(2500);
    // The values repeat every 256 bytes, which does not divide 1000. The chunks therefore start
    // with different values, 0, 232 and 208, and a swapped or shifted chunk shows up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    EXPECT_GT(s.SendFragmented(header, data, kFragmentChunk), 0);
    // Sending does not wait for an answer, so the test has to wait until the device has logged the
    // datagrams before it reads them.
    ASSERT_TRUE(dev.waitForRequests(3));
    const auto sent = dev.requests();
    const int sizes[] = {1000, 1000, 500};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[static_cast<size_t>(i)].left(6), Q({0x47, 0x70, 0x31, 0x01, i + 1, 3})) << i;
        EXPECT_EQ(sent[static_cast<size_t>(i)].mid(6), Q(std::span(data).subspan(static_cast<size_t>(i) * 1000, static_cast<size_t>(sizes[i])))) << i;
    }

    dev.clearRequests();
    // An empty block gives 0 and one of 256 chunks gives -1. The single request counted further
    // down shows that neither put anything on the wire.
    EXPECT_EQ(s.SendFragmented(header, {}, kFragmentChunk), 0);
    EXPECT_EQ(s.SendFragmented(header, ByteVec(256 * 1000), kFragmentChunk), -1); // count byte cannot say 256
    EXPECT_GT(s.SendFragmented(header, ByteVec(1000, 7), kFragmentChunk), 0);
    ASSERT_TRUE(dev.waitForRequests(1));
    EXPECT_EQ(dev.requestCount(), 1u);
    EXPECT_EQ(dev.lastRequest().left(6), Q({0x47, 0x70, 0x31, 0x01, 1, 1}));
}

TEST_F(Fragments, SendToAnAddressRefusesEmptyOrOversizedDataBeforeSending)
{
    const QByteArray header = Q({0x47, 0x53, 0x0C});
    // The last two arguments are the largest block allowed, 2048, and the chunk size, 1000. Three
    // calls are refused, for no data, one byte too many and port 0; 1500 bytes then make the only
    // two datagrams, with 1000 and 500 bytes.
    EXPECT_FALSE(SendFragmentsTo(dev.ip(), dev.port(), header, QByteArray(), 2048, 1000));
    EXPECT_FALSE(SendFragmentsTo(dev.ip(), dev.port(), header, QByteArray(2049, 'n'), 2048, 1000));
    EXPECT_FALSE(SendFragmentsTo(dev.ip(), 0, header, QByteArray(10, 'n'), 2048, 1000));
    EXPECT_TRUE(SendFragmentsTo(dev.ip(), dev.port(), header, QByteArray(1500, 'n'), 2048, 1000));
    ASSERT_TRUE(dev.waitForRequests(2));
    EXPECT_EQ(dev.requestCount(), 2u);
    EXPECT_EQ(dev.requests()[0].left(6), Q({0x47, 0x53, 0x0C, 0x01, 1, 2}));
    EXPECT_EQ(dev.requests()[1].size(), 6 + 500);
}

TEST_F(Fragments, ReceiveAssemblesFragmentsInAnyOrder)
{
    // The second fragment is sent first. Its 300 bytes still belong at 8 + (2 - 1) * 1000 = 1008,
    // and the length follows from the last index: 8 + 1000 + 300.
    dev.replyMany(request, {Frag(2, 2, 300, 'b'), Frag(1, 2, 1000, 'a')});
    ByteVec out(4096, 0xEE);
    const int length = RequestMultiDatagram3(dev.ip(), 0x78, 0x20, 0x01, out, kAnsweredWaitMs);
    ASSERT_EQ(length, 8 + 1300);
    EXPECT_EQ(dev.lastRequest(), request);
    EXPECT_EQ(Q(std::span(out).first(8)), Q({0x47, 0x78, 0x20, 0x01, 0xD0, 0xD1, 0xD2, 0xD3}));
    EXPECT_EQ(Q(std::span(out).subspan(8, 1300)), QByteArray(1000, 'a') + QByteArray(300, 'b'));
    // The byte behind the assembled reply keeps its filling, so nothing is written past the
    // returned length.
    EXPECT_EQ(out[8 + 1300], 0xEE);
}

TEST_F(Fragments, EveryFragmentMustArriveOnceCountedAndFromThisTransfer)
{
    // A length of 0 marks a transfer that must fail. In the duplicate case the first copy holds
    // 'x' and the second 'a', and the expected 'a' shows that the later copy wins.
    struct Case { const char *name; std::vector<FakeDatagram> reply; int length; };
    const std::vector<Case> cases = {
        {"a duplicate is stored again but counts once",
         {{Frag(1, 2, 1000, 'x')}, {Frag(1, 2, 1000, 'a')}, {Frag(2, 2, 10, 'b')}}, 8 + 1010},
        {"a stranger's fragment is ignored",
         {{Frag(1, 2, 1000, 'a')}, {Frag(2, 2, 10, 'z'), 0, QStringLiteral("127.0.0.2")}, {Frag(2, 2, 10, 'b')}}, 8 + 1010},
        {"a repeated fragment does not stand in for a missing one", {{Frag(1, 2, 1000, 'a')}, {Frag(1, 2, 1000, 'a')}}, 0},
        {"a fragment of another request ends the transfer",
         {{Frag(1, 2, 1000, 'a')}, {Frag(2, 2, 10, 'b', Q({0x47, 0x78, 0x21, 0x01}))}}, 0},
        {"count 0", {{Frag(1, 0, 10, 'a')}}, 0},
        {"count above 127", {{Frag(1, 0x80, 10, 'a')}}, 0},
        {"index outside the count", {{Frag(3, 2, 10, 'a')}}, 0},
        {"data longer than the chunk", {{Frag(1, 1, 1001, 'a')}}, 0},
    };
    for (const Case &c : cases) {
        dev.clearScript();
        const auto reply = c.reply;
        dev.onPrefix(request, [reply](const QByteArray &) { return reply; });
        // On failure the whole buffer must keep this filling, even when a good first fragment had
        // already arrived.
        ByteVec out(4096, 0xEE);
        const int length = RequestMultiDatagram3(dev.ip(), 0x78, 0x20, 0x01, out, c.length ? kAnsweredWaitMs : 300);
        EXPECT_EQ(length, c.length) << c.name;
        if (c.length)
            EXPECT_EQ(Q(std::span(out).subspan(8, 1010)), QByteArray(1000, 'a') + QByteArray(10, 'b')) << c.name;
        else
            EXPECT_EQ(out, ByteVec(4096, 0xEE)) << c.name;
    }
}

TEST_F(Fragments, RequestVariantsAndCapacity)
{
    // The caller's 4-byte request: fragments are compared on its first 3 bytes only.
    const QByteArray head = Q({0x47, 0x4A, 0x30, 0x99});
    dev.replyMany(Q({0x47, 0x4A, 0x30, 0x05}), {Frag(1, 1, 20, 'c', head)});
    ByteVec out(64, 0);
    EXPECT_EQ(RequestMultiDatagram(dev.ip(), dev.port(), Bytes({0x47, 0x4A, 0x30, 0x05}), out, kAnsweredWaitMs), 28);
    // The reply needs 8 + 20 = 28 bytes, and a buffer of 27 fails without being touched.
    ByteVec small(27, 0);
    EXPECT_EQ(RequestMultiDatagram(dev.ip(), dev.port(), Bytes({0x47, 0x4A, 0x30, 0x05}), small, 300), 0);
    EXPECT_EQ(small, ByteVec(27, 0));

    dev.replyMany(Q({0x47, 0x4A, 0x31, 0x02, 0x01}), {Frag(1, 1, 5, 'd', Q({0x47, 0x4A, 0x31, 0x02}))});
    // The last two command arguments go out in reverse: 0x01, 0x02 here is 02 01 on the wire, as
    // the scripted prefix requires. The length is 8 + 5.
    EXPECT_EQ(RequestMultiDatagram4(dev.ip(), 0x4A, 0x31, 0x01, 0x02, out, kAnsweredWaitMs), 13);
}

TEST_F(Fragments, ReadMultiPart5)
{
    // Byte 7 is 0, so the reply is a single datagram and comes back as received, all 14 bytes.
    const QByteArray single = Q({0x47, 0x78, 0x40, 0, 0, 0xAA, 0xBB, 0x00, 3, 0, 0, 1, 9, 9});
    dev.reply(Q({0x47, 0x78, 0x40}), single);
    ByteVec buf(4096, 0xEE);
    EXPECT_EQ(ReadMultiPart5(dev.ip(), 0x78, 0x40, 0, 0, buf, kAnsweredWaitMs), single.size());
    EXPECT_EQ(Q(std::span(buf).first(static_cast<size_t>(single.size()))), single);

    // Byte 7 is 1 and byte 11 announces two parts. Each part has 12 bytes before its data; the
    // result keeps the first 9 of part one, then 1000 + 400 data bytes.
    const QByteArray part1 = Q({0x47, 0x78, 0x41, 0, 0, 0xAA, 0xBB, 0x01, 5, 0, 0, 2}) + QByteArray(1000, 'p');
    const QByteArray part2 = Q({0x47, 0x78, 0x41, 0, 0, 0xAA, 0xBB, 0x01, 5, 0, 0, 2}) + QByteArray(400, 'q');
    dev.replyMany(Q({0x47, 0x78, 0x41}), {part1, part2});
    buf.assign(4096, 0xEE);
    // The assembled length: the reply ends where the last part's data end.
    EXPECT_EQ(ReadMultiPart5(dev.ip(), 0x78, 0x41, 0, 0, buf, kAnsweredWaitMs), 9 + 1400);
    EXPECT_EQ(Q(std::span(buf).first(9)), part1.left(9));
    EXPECT_EQ(Q(std::span(buf).subspan(9, 1400)), QByteArray(1000, 'p') + QByteArray(400, 'q'));

    ByteVec tooSmall(1500, 0);
    // Room is demanded for full parts, 9 + 2 * 1000, so 1500 bytes are refused although the 1409
    // that come would fit.
    EXPECT_EQ(ReadMultiPart5(dev.ip(), 0x78, 0x41, 0, 0, tooSmall, 300), -1); // two parts need 2009 bytes
}

TEST_F(Fragments, ReadMultiPart5TakesOnlyPartsOfItsOwnRequest)
{
    // The stranger differs in byte 2 alone. Of the five datagrams only the second and the last
    // have both the right head and the right sender, and they alone fill the two announced parts.
    const QByteArray head = Q({0x47, 0x78, 0x24, 1, 1, 0xAA, 0xBB, 0x01, 5, 0, 0, 2});
    const QByteArray stranger = Q({0x47, 0x78, 0x23, 1, 1, 0xAA, 0xBB, 0x01, 5, 0, 0, 2}) + QByteArray(1000, 'x');
    dev.onPrefix(Q({0x47, 0x78, 0x24}), [&](const QByteArray &) {
        return std::vector<FakeDatagram>{{stranger},
                                         {head + QByteArray(1000, 'p')},
                                         {head + QByteArray(1000, 'z'), 0, QStringLiteral("127.0.0.2")},
                                         {stranger},
                                         {head + QByteArray(400, 'q')}};
    });
    ByteVec buf(4096, 0xEE);
    EXPECT_EQ(ReadMultiPart5(dev.ip(), dev.port(), 0x78, 0x24, 1, 1, buf, kAnsweredWaitMs), 9 + 1400);
    EXPECT_EQ(Q(std::span(buf).subspan(9, 1400)), QByteArray(1000, 'p') + QByteArray(400, 'q'));

    // Only strangers: the read fails and the buffer keeps the request.
    dev.clearScript();
    dev.reply(Q({0x47, 0x78, 0x24}), stranger);
    buf.assign(16, 0xEE);
    EXPECT_EQ(ReadMultiPart5(dev.ip(), dev.port(), 0x78, 0x24, 2, 1, buf, 300), -1);
    EXPECT_EQ(Q(std::span(buf).first(5)), Q({0x47, 0x78, 0x24, 2, 1}));
}

} // namespace
} // namespace orvik::test
