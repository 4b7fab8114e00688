/*
 * Checks the upload and download of a configuration image against scripted devices, and the file
 * functions built on them. In an upload the device's replies name the block to send next; in a
 * download the client asks for blocks by index until the end reply comes. The two device structs
 * script these exchanges on a FakeDevice, and the tests compare its recorded requests with the
 * expected bytes. Upload checks wait for the end datagram first, because the request list is
 * complete only then.
 */
#include "editors/core/backup_transfer.h"
#include "support/fake_device.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace orvik::test {
namespace {

// The blocks start with different bytes (0, 105 and 210 for the first three), so a swapped or
// repeated block shows when the image is compared.
QByteArray Image(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = static_cast<char>(i * 7 + i / 600);
    return image;
}

// The span only borrows the bytes. A temporary array passed inline lives until the end of the full
// expression, which covers the call it is used in.
std::span<const std::uint8_t> Span(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

// High byte first, and only the low 16 bits are kept: 600 becomes 02 58.
QByteArray Be16(int v)
{
    return QByteArray(1, static_cast<char>(v >> 8)) + QByteArray(1, static_cast<char>(v));
}

const QByteArray kId("\xA1\xB2\xC3\xD4", 4);

// A device that takes an image: it answers the opening and each data datagram with the block it
// wants next, which `nextBlock` chooses from the data datagrams seen so far (-1: no answer).
struct UploadDevice {
    FakeDevice dev;
    int firstBlock = 0;
    std::function<int(int dataCount)> nextBlock = [](int dataCount) { return dataCount; };
    // The handler holds it while it counts and picks a block. Tests set firstBlock and nextBlock
    // without it, so they must do so before the transfer starts.
    std::mutex mutex;
    int dataCount = 0;

    UploadDevice()
    {
        // The empty prefix brings all requests here, and their first bytes tell the opening, the
        // data and the end apart.
        dev.onPrefix(QByteArray(), [this](const QByteArray &req) {
            std::lock_guard lock(mutex);
            if (req.startsWith("\x47\xB1"))
                return std::vector<FakeDatagram>{{Be16(firstBlock) + kId + "xx"}};
            if (req.startsWith('\x01')) {
                // The count is raised first, so the first data datagram passes 1 and the default
                // asks for block 1 next.
                const int block = nextBlock(++dataCount);
                if (block >= 0)
                    return std::vector<FakeDatagram>{{Be16(block) + kId}};
            }
            return std::vector<FakeDatagram>{};
        });
    }
    // The data datagrams sent, after the end datagram arrived.
    std::vector<QByteArray> DataSent()
    {
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value; after a
        // failure the datagrams seen so far are still returned.
        EXPECT_TRUE(WaitForEnd());
        std::vector<QByteArray> data;
        for (const QByteArray &r : dev.requests())
            if (r.startsWith('\x01'))
                data.push_back(r);
        return data;
    }
    bool WaitForEnd()
    {
        // Each further request starts a new wait, so a long upload does not run out of time; only
        // a pause of kAnsweredWaitMs without a request gives false.
        for (size_t n = 1; dev.waitForRequests(n, kAnsweredWaitMs); ++n)
            if (dev.lastRequest().startsWith('\x02'))
                return true;
        return false;
    }
};

TEST(UploadConfig, SendsEveryBlockOnceInOrder)
{
    struct Case { int size; std::vector<int> lengths; };
    // The sizes sit around the block length: 601 leaves a last block of one byte, and 0 sends no
    // data at all, just the opening and the end.
    for (const Case &c : {Case{0, {}}, Case{600, {600}}, Case{601, {600, 1}}, Case{1500, {600, 600, 300}}}) {
        UploadDevice d;
        const QByteArray image = Image(c.size);
        EXPECT_TRUE(UploadConfig(d.dev.ip(), d.dev.port(), Span(image), kAnsweredWaitMs)) << c.size;
        const auto data = d.DataSent();
        // After the two leading bytes come 02 58, which is 600, and the image size in four bytes:
        // 1500 ends in 05 DC.
        EXPECT_EQ(d.dev.requests().front(), QByteArray("\x47\xB1\x02\x58", 4) + Be16(0) + Be16(c.size)) << c.size;
        EXPECT_EQ(d.dev.lastRequest(), QByteArray(1, '\x02') + kId) << c.size;
        // Must stop the test on a mismatch, since the loop below indexes c.lengths by the
        // datagrams received.
        ASSERT_EQ(data.size(), c.lengths.size()) << c.size;
        QByteArray received;
        for (size_t i = 0; i < data.size(); ++i) {
            // One type byte and four id bytes precede the block, so the last datagram of 1500
            // bytes is 305 long.
            EXPECT_EQ(data[i].size(), 5 + c.lengths[i]);
            EXPECT_EQ(data[i].mid(1, 4), kId);
            received += data[i].mid(5);
        }
        EXPECT_EQ(received, image) << c.size;
    }
}

TEST(UploadConfig, ABlockAskedForAgainGoesOutWithItsOwnLength)
{
    UploadDevice d;
    // The counts 1 to 4 ask for blocks 0, 1, 2 and 3. Block 3 lies past the 1500 bytes and ends
    // the upload after four datagrams.
    d.nextBlock = [](int dataCount) { return dataCount == 1 ? 0 : dataCount - 1; }; // block 0 twice
    const QByteArray image = Image(1500);
    EXPECT_TRUE(UploadConfig(d.dev.ip(), d.dev.port(), Span(image), kAnsweredWaitMs));
    const auto data = d.DataSent();
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0], data[1]);
    EXPECT_EQ(data[1].mid(5) + data[2].mid(5) + data[3].mid(5), image); // nothing skipped
}

TEST(UploadConfig, EndsEarlyOnAnUnexpectedReply)
{
    struct Case { const char *name; int firstBlock; std::function<int(int)> next; int dataSent; bool result; };
    // 1800 bytes make blocks 0 to 2. In the last row the third datagram gets no answer, yet the
    // result is true because all the bytes have gone out; the same silence after block 0 is a
    // failure.
    const Case cases[] = {
        {"starts at block 2: bytes 1200.. go first, blocks 0 and 1 never", 2, [](int n) { return 2 + n; }, 1, false},
        {"a block two ahead", 0, [](int) { return 2; }, 1, false},
        {"silence after a middle block", 0, [](int) { return -1; }, 1, false},
        {"silence after the last block", 0, [](int n) { return n < 3 ? n : -1; }, 3, true},
    };
    for (const Case &c : cases) {
        UploadDevice d;
        d.firstBlock = c.firstBlock;
        d.nextBlock = c.next;
        const QByteArray image = Image(1800);
        EXPECT_EQ(UploadConfig(d.dev.ip(), d.dev.port(), Span(image), 300), c.result) << c.name;
        const auto data = d.DataSent();
        EXPECT_EQ(static_cast<int>(data.size()), c.dataSent) << c.name;
        EXPECT_EQ(data.front().mid(5), image.mid(c.firstBlock * 600, 600)) << c.name;
    }

    UploadDevice other;
    // The constructor's handler answers any request with the right id, so it has to go before the
    // replies below are scripted.
    other.dev.clearScript();
    other.dev.onPrefix(QByteArray("\x47\xB1", 2), [](const QByteArray &) {
        return std::vector<FakeDatagram>{{Be16(0) + kId}};
    });
    other.dev.onPrefix(QByteArray(1, '\x01'), [](const QByteArray &) {
        return std::vector<FakeDatagram>{{Be16(1) + QByteArray("\0\0\0\0", 4)}}; // another transfer id
    });
    EXPECT_FALSE(UploadConfig(other.dev.ip(), other.dev.port(), Span(Image(1800)), 300));
    EXPECT_EQ(other.DataSent().size(), 1u);
}

TEST(UploadConfig, NoOpeningReplyStillSendsTheEnd)
{
    FakeDevice dev;
    EXPECT_FALSE(UploadConfig(dev.ip(), dev.port(), Span(Image(100)), 200));
    ASSERT_TRUE(dev.waitForRequests(2));
    // With no opening reply there is no id to repeat, and four zero bytes stand in its place.
    EXPECT_EQ(dev.lastRequest(), QByteArray("\x02\0\0\0\0", 5));
    EXPECT_FALSE(UploadConfig(dev.ip(), dev.port(), Span(QByteArray(static_cast<int>(kMaxConfigImage) + 1, 'x')), 200));
    EXPECT_EQ(dev.requestCount(), 2u); // refused before anything went out
}

// A device that hands out an image: `announce` in the opening reply, then `chunks` one per block
// request, then the end reply.
struct DownloadDevice {
    FakeDevice dev;
    DownloadDevice(quint32 announce, std::vector<QByteArray> chunks)
    {
        const QByteArray size = Be16(static_cast<int>(announce >> 16)) + Be16(static_cast<int>(announce & 0xFFFF));
        dev.reply(QByteArray("\x47\xB0\0\0", 4), QByteArray(1, '\x00') + kId + size);
        // The extra round scripts the end reply for the index after the last chunk; with no
        // chunks, the request for block 0 gets it.
        for (size_t i = 0; i <= chunks.size(); ++i) {
            const QByteArray answer = i < chunks.size() ? QByteArray(1, '\x01') + kId + chunks[i] : QByteArray("\x02");
            dev.reply(Be16(static_cast<int>(i)) + kId, answer);
        }
    }
};

TEST(DownloadConfig, CollectsBlocksUntilTheEndReply)
{
    const QByteArray image = Image(1500);
    // The empty second chunk must not end the transfer, and the seven bytes past the announced
    // 1500 must be cut off.
    DownloadDevice d(1500, {image.left(600), QByteArray(), image.mid(600, 600), image.mid(1200) + "surplus"});
    TData data;
    bool complete = false;
    EXPECT_EQ(DownloadConfig(d.dev.ip(), d.dev.port(), data, kAnsweredWaitMs, &complete), 1500);
    EXPECT_TRUE(complete);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(data.Data()), data.Size()), image);
    ASSERT_TRUE(d.dev.waitForRequests(6));
    // Request 0 is the opening and 1 to 5 ask for blocks 0 to 4; index 4 is the one answered with
    // the end.
    EXPECT_EQ(d.dev.requests()[5], Be16(4) + kId);
}

TEST(DownloadConfig, FailuresReturnZero)
{
    {   // the end reply before every announced byte came: nothing is handed over
        DownloadDevice d(1000, {Image(600)});
        TData data;
        // A size of 3 and a true flag are set beforehand, so the checks show that the call leaves
        // the data alone but clears the flag.
        data.SetSize(3);
        bool complete = true;
        EXPECT_EQ(DownloadConfig(d.dev.ip(), d.dev.port(), data, kAnsweredWaitMs, &complete), 0);
        EXPECT_FALSE(complete);
        EXPECT_EQ(data.Size(), 3);
    }
    {   // a data reply of another transfer
        DownloadDevice d(10, {});
        // The body has the announced ten bytes, so only its id is wrong.
        d.dev.reply(Be16(0) + kId, QByteArray("\x01\0\0\0\0", 5) + "0123456789");
        TData data;
        EXPECT_EQ(DownloadConfig(d.dev.ip(), d.dev.port(), data, kAnsweredWaitMs), 0);
    }
    for (const quint32 announce : {kMaxConfigImage + 1, 0xFFFFFFFFu}) { // too large to hold
        DownloadDevice d(announce, {});
        TData data;
        data.SetSize(3);
        EXPECT_EQ(DownloadConfig(d.dev.ip(), d.dev.port(), data, kAnsweredWaitMs), 0);
        EXPECT_EQ(data.Size(), 3);
        // The announced size alone is enough to refuse: no block request follows the opening.
        EXPECT_EQ(d.dev.requestCount(), 1u);
    }
    {   // an empty image is complete, but its size is 0
        DownloadDevice d(0, {});
        TData data;
        bool complete = false;
        // The result 0 looks the same as a failure; only the flag tells an empty image apart.
        EXPECT_EQ(DownloadConfig(d.dev.ip(), d.dev.port(), data, kAnsweredWaitMs, &complete), 0);
        EXPECT_TRUE(complete);
    }
}

class BackupFiles : public ::testing::Test {
protected:
    QString dir = testRoot() + QStringLiteral("/backup");
    QString file = dir + QStringLiteral("/dev.cfg");
    void SetUp() override
    {
        // Files left by an earlier test or run would upset the directory listing checked below.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void Write(const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read()
    {
        QFile f(file);
        // The marker keeps a missing file from comparing equal to an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(BackupFiles, BackupAndRestoreRoundTrip)
{
    const QByteArray image = Image(1300);
    DownloadDevice source(1300, {image.left(600), image.mid(600, 600), image.mid(1200)});
    Write("previous backup");
    EXPECT_EQ(BackupConfigFile(file, source.dev.ip(), source.dev.port()), 1300);
    EXPECT_EQ(Read(), image);

    UploadDevice target;
    EXPECT_TRUE(UploadConfigFromFile(file, target.dev.ip(), target.dev.port()));
    QByteArray received;
    for (const QByteArray &d : target.DataSent())
        received += d.mid(5);
    EXPECT_EQ(received, image);

    FakeDevice idle;
    EXPECT_FALSE(RestoreConfigFile(dir + QStringLiteral("/missing.cfg"), idle.ip(), idle.port()));
    // The file is read before anything is sent, so a missing one never reaches the device.
    EXPECT_EQ(idle.requestCount(), 0u);
}

TEST_F(BackupFiles, AFailedDownloadKeepsThePreviousFile)
{
    DownloadDevice cut(1000, {Image(600)}); // ends before all bytes came
    Write("previous backup");
    EXPECT_EQ(BackupConfigFile(file, cut.dev.ip(), cut.dev.port()), 0);
    EXPECT_EQ(Read(), QByteArray("previous backup"));
    EXPECT_FALSE(DownloadConfigToFile(file, cut.dev.ip(), cut.dev.port()));
    EXPECT_EQ(Read(), QByteArray("previous backup"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("dev.cfg")}); // no temporary left

    DownloadDevice empty(0, {});
    EXPECT_EQ(BackupConfigFile(file, empty.dev.ip(), empty.dev.port()), 0);
    EXPECT_EQ(Read(), QByteArray("previous backup"));
    // For an empty image the two functions differ: BackupConfigFile returns 0 and keeps the old
    // file, while this one succeeds and leaves an empty file.
    EXPECT_TRUE(DownloadConfigToFile(file, empty.dev.ip(), empty.dev.port()));
    EXPECT_EQ(Read(), QByteArray());
}

} // namespace
} // namespace orvik::test
