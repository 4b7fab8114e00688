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

// The whole-list reads take a list only when the count and every record came whole: a count reply of
// only the echo, or a record shorter than its layout, is a short reply and gives nothing, never an
// empty list or a record padded with zeros. The per-record and scrambler-page functions refuse the
// same replies.
TEST(QamMuxBlocks, ListReadsFailOnAnEchoOnlyCountOrAShortRecord)
{
    FakeDevice device;
    const TMuxExchange x = MuxExchangeOf(0x91);
    const QByteArray count("\x47\x91\x13\x02\x03", 5);
    const QByteArray inCount("\x47\x91\x16\x02\x04", 5);
    const auto record = [](quint32 number) {
        return (muxWords({0, 0, (1u << 16) | number, 0x100, 0x101})).leftJustified(TMuxPrgRecord::kSize, '\0');
    };
    struct Case {
        const char *name;
        QByteArray countPayload; // empty: the reply is the echo alone
        int secondRecordSize;
        int listed; // -1: no list
    };
    const Case cases[] = {
        {"whole", QByteArray(1, '\x02'), TMuxPrgRecord::kSize, 2},
        {"empty list", QByteArray(1, '\x00'), TMuxPrgRecord::kSize, 0},
        {"echo-only count", QByteArray(), TMuxPrgRecord::kSize, -1},
        {"short record", QByteArray(1, '\x02'), TMuxPrgRecord::kSize - 1, -1},
        {"record of the echo alone", QByteArray(1, '\x02'), 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        for (const QByteArray &head : {count, inCount}) {
            device.echoWith(head, c.countPayload);
            const QByteArray recordHead = head.left(2) + char(head[2] + 1) + head.mid(3);
            device.echoWith(recordHead + '\x01', record(41));
            device.echoWith(recordHead + '\x02', record(42).left(c.secondRecordSize));
        }
        const auto out = MuxReadOutPrgList(x, device.ip(), device.port(), 2, 3);
        const auto in = MuxReadInPrgList(x, device.ip(), device.port(), 2, 4);
        ASSERT_EQ(out.has_value(), c.listed >= 0);
        ASSERT_EQ(in.has_value(), c.listed >= 0);
        if (c.listed < 0)
            continue;
        ASSERT_EQ(int(out->size()), c.listed);
        ASSERT_EQ(int(in->size()), c.listed);
        if (c.listed == 2) {
            EXPECT_EQ((*out)[1].programNumber, 42u);
        }
    }

    // The count and record functions of the scrambler pages refuse the same replies.
    device.clearScript();
    device.echoWith(count, QByteArray());
    device.echoWith(QByteArray("\x47\x91\x14\x02\x03\x01", 6), record(41).left(100));
    EXPECT_EQ(D91GetOutPrgCount(device.ip(), device.port(), 2, 3), std::nullopt);
    EXPECT_EQ(MuxGetOutPrgCount(x, device.ip(), device.port(), 2, 3), 0);
    std::array<std::uint8_t, TMuxPrgRecord::kSize> host{};
    host.fill(0xAA);
    EXPECT_FALSE(D91GetOutPrgInfo(device.ip(), device.port(), host, 2, 3, 0));
    EXPECT_EQ(host[0], 0xAA);
    TMuxPrgRecord untouched;
    untouched.programNumber = 99;
    EXPECT_FALSE(MuxGetOutPrgRecord(x, device.ip(), device.port(), 2, 3, 0, untouched));
    EXPECT_EQ(untouched.programNumber, 99u);
}

} // namespace
