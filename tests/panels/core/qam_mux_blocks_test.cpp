#include "panels/core/qam_mux_blocks.h"
#include "support/fake_device.h"

#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;

namespace {

QByteArray muxWords(std::initializer_list<quint32> words)
{
    QByteArray out;
    for (quint32 w : words) {
        char b[4];
        qToBigEndian(w, b);
        out.append(b, 4);
    }
    return out;
}

// The map never reads past its room or past the bytes that came.
TEST(QamMuxBlocks, OutputMapIsBoundedByItsRoomAndTheBytesReceived)
{
    struct Case {
        QByteArray payload;
        int count;
        QString joined;
    };
    QByteArray full = muxWords({300});
    for (quint32 i = 1; i <= 300; ++i)
        full += muxWords({i});
    const Case cases[] = {
        {muxWords({2, 5, 7}), 2, QStringLiteral("5,7")},
        {muxWords({3, 5, 7}), 2, QStringLiteral("5,7")}, // the third number never came
        {full, 256, QString()},
        {QByteArray("\x00\x00", 2), 0, QString()},
    };
    for (const Case &c : cases) {
        const TPrgOutMap map = DecodePrgOutMap(
            std::span(reinterpret_cast<const std::uint8_t *>(c.payload.constData()), size_t(c.payload.size())));
        EXPECT_EQ(map.count, c.count);
        if (!c.joined.isEmpty()) {
            EXPECT_EQ(map.joined(), c.joined);
        }
    }
}

// The scrambler pages get the output record in host order; a failed read leaves their buffer alone.
TEST(QamMuxBlocks, OutputProgramInfoHandsTheRecordInHostOrder)
{
    FakeDevice device;
    QByteArray record = muxWords({1, 0, (1u << 16) | 42, 0x100, 0x101});
    record = record.leftJustified(84, '\0') + muxWords({1, 0x200, 2});
    record = record.leftJustified(TMuxPrgRecord::kSize, '\0');
    const QByteArray count("\x47\x91\x13\x02\x03", 5);
    const QByteArray info("\x47\x91\x14\x02\x03\x01", 6);
    device.echoWith(count, QByteArray(1, '\x01'));
    device.echoWith(info, record);
    EXPECT_EQ(D91GetOutPrgCount(device.ip(), device.port(), 2, 3), std::optional<int>(1));
    std::array<std::uint8_t, TMuxPrgRecord::kSize> host{};
    EXPECT_TRUE(D91GetOutPrgInfo(device.ip(), device.port(), host, 2, 3, 0));
    quint16 number = 0;
    quint32 pid = 0;
    std::memcpy(&number, host.data() + 10, 2);
    std::memcpy(&pid, host.data() + 88, 4);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(pid, 0x200u);
    EXPECT_EQ(device.lastRequest(), info);

    host.fill(0xAA);
    device.clearScript();
    device.silence(QByteArray("\x47", 1));
    EXPECT_FALSE(D4DGetOutPrgInfo(device.ip(), device.port(), host, 1, 1, 0));
    EXPECT_EQ(host[0], 0xAA);
    EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x4D\x14\x01\x01\x01", 6));
    EXPECT_EQ(D4DGetOutPrgCount(device.ip(), device.port(), 1, 1), std::nullopt);
}

} // namespace
