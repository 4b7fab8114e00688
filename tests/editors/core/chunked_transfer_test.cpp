/*
 * Checks chunked reads and writes whose opening request comes from the caller. A read learns the
 * transfer id and the total from the first reply, then asks for chunks by index until the end
 * reply. A write sends whichever chunk the device's reply names, as long as the index fits the
 * sequence. The scripted devices record the requests, and the tests compare these and the gathered
 * data with fixed bytes.
 */
#include "editors/core/chunked_transfer.h"
#include "support/fake_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace orvik::test {
namespace {

std::span<const std::uint8_t> ChunkedSpan(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

QByteArray ChunkedBe16(int v)
{
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v));
}

const QByteArray kChunkedId("\x11\x22\x33\x44", 4);

// The caller's first request goes out as given; the rest is the shared transport.
TEST(ReadChunkedReply, SendsTheCallersRequestAndGathersTheBody)
{
    FakeDevice dev;
    const QByteArray request("\x47\x80\x0E", 3);
    // The type byte and the id are followed by the total in four bytes, high byte first, here 7.
    // The explicit length is needed because the literal would otherwise end at its first zero.
    dev.reply(request, QByteArray(1, '\x00') + kChunkedId + QByteArray("\0\0\0\x07", 4));
    dev.reply(ChunkedBe16(0) + kChunkedId, QByteArray(1, '\x01') + kChunkedId + "abcd");
    dev.reply(ChunkedBe16(1) + kChunkedId, QByteArray(1, '\x01') + kChunkedId + "efgXYZ"); // surplus dropped
    // The ten bytes of the two chunks already exceed the total of 7, but the transfer is closed
    // only by this reply to index 2.
    dev.reply(ChunkedBe16(2) + kChunkedId, QByteArray("\x02"));
    TData data;
    EXPECT_EQ(ReadChunkedReply(dev.ip(), dev.port(), ChunkedSpan(request), data, 500), 7);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(data.Data()), data.Size()), QByteArray("abcdefg"));
    EXPECT_EQ(dev.requests().front(), request);
}

// A transfer that ends before its announced bytes came (or announces far more than comes) fills
// nothing: what the caller held stays.
TEST(ReadChunkedReply, AnIncompleteBodyLeavesTheCallersDataAlone)
{
    const QByteArray request("\x47\x80\x0E", 3);
    // Totals of 7 and 16711680 bytes, of which only four arrive before the end reply.
    for (const QByteArray &total : {QByteArray("\0\0\0\x07", 4), QByteArray("\0\xff\0\0", 4)}) {
        FakeDevice dev;
        dev.reply(request, QByteArray(1, '\x00') + kChunkedId + total);
        dev.reply(ChunkedBe16(0) + kChunkedId, QByteArray(1, '\x01') + kChunkedId + "abcd");
        dev.reply(ChunkedBe16(1) + kChunkedId, QByteArray("\x02"));
        TData data;
        data.SetSize(2);
        data.Data()[0] = 'k';
        data.Data()[1] = 'p';
        // Starts as true so that the check below proves the call cleared it.
        bool complete = true;
        EXPECT_EQ(ReadChunkedReply(dev.ip(), dev.port(), ChunkedSpan(request), data, 500, &complete), 0);
        EXPECT_FALSE(complete);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(data.Data()), data.Size()), QByteArray("kp"));
    }
}

// A write device: answers the start with `first`, and the n-th chunk with next(n) (-1: silence).
struct ChunkedWriteDevice {
    FakeDevice dev;
    int first = 0;
    std::function<int(int)> next = [](int n) { return n; };
    std::mutex mutex;
    int chunks = 0;

    ChunkedWriteDevice()
    {
        // One handler sees all requests and sorts them by their first bytes; the end datagram gets
        // no answer.
        dev.onPrefix(QByteArray(), [this](const QByteArray &req) {
            std::lock_guard lock(mutex);
            if (req.startsWith("\x47\x80\x0F"))
                return std::vector<FakeDatagram>{{ChunkedBe16(first) + kChunkedId}};
            if (req.startsWith('\x01')) {
                // Counting starts at 1, so the default next(n) asks for the chunk after the one
                // just received.
                const int n = next(++chunks);
                if (n >= 0)
                    return std::vector<FakeDatagram>{{ChunkedBe16(n) + kChunkedId}};
            }
            return std::vector<FakeDatagram>{};
        });
    }
    std::vector<int> ChunkLengths()
    {
        // Waits for the end datagram, one request at a time. If none comes within the wait, the
        // lengths gathered so far are returned.
        for (size_t n = 1; dev.waitForRequests(n, 2000); ++n)
            if (dev.lastRequest().startsWith('\x02'))
                break;
        std::vector<int> lengths;
        for (const QByteArray &r : dev.requests())
            if (r.startsWith('\x01'))
                lengths.push_back(int(r.size()) - 5);
        return lengths;
    }
};

TEST(SendChunkedData, FollowsTheIndexesTheDeviceAsksFor)
{
    struct Case { const char *name; int first; std::function<int(int)> next; bool result; std::vector<int> lengths; };
    // The 2064 bytes make chunks 0 to 3, the last of 264 bytes. In order, the fourth chunk is
    // answered with index 4, which ends the write as a success. The same index as the first answer
    // fails with nothing sent, and a jump from 0 to 3 fails although chunk 3 exists.
    const Case cases[] = {
        {"in order", 0, [](int n) { return n; }, true, {600, 600, 600, 264}},
        {"out of sequence after the first chunk", 0, [](int) { return 3; }, false, {600}},
        {"an index beyond the data", 4, [](int n) { return n; }, false, {}},
    };
    const QByteArray header("\x47\x80\x0F", 3);
    const QByteArray body(2064, 'p');
    for (const Case &c : cases) {
        ChunkedWriteDevice d;
        d.first = c.first;
        d.next = c.next;
        EXPECT_EQ(SendChunkedData(d.dev.ip(), d.dev.port(), ChunkedSpan(header), ChunkedSpan(body), 300), c.result)
            << c.name;
        // Has to come before the two checks below, because it waits until the end datagram is in
        // the request list.
        EXPECT_EQ(d.ChunkLengths(), c.lengths) << c.name;
        // The caller's header goes first, then 02 58 for chunks of 600 and 00 00 08 10 for the
        // 2064 bytes of the body.
        EXPECT_EQ(d.dev.requests().front(), header + QByteArray("\x02\x58\0\0\x08\x10", 6)) << c.name;
        EXPECT_EQ(d.dev.lastRequest(), QByteArray(1, '\x02') + kChunkedId) << c.name;
    }
}

} // namespace
} // namespace orvik::test
