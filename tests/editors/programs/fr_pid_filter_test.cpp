/*
 * Drives a TfrPidFilter frame against a scripted fake device. A press on the get button sends the
 * read request, an echo followed by a block fills the check list, and a press on the write button
 * sends the table back with the check marks folded into it. The fixture owns the frame and the
 * message recorder, and the tests compare request bytes, list lines and the block that BuildTable
 * produces. A reply has to be scripted before the press that uses it.
 */
#include "editors/programs/fr_pid_filter.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

class PidFilterTest : public ProgramsDeviceTest
{
protected:
    PidFilterTest()
    {
        // With no channel, the block follows directly after the four request bytes. A channel
        // value adds a fifth byte in front of it, as the two-frame test shows.
        frame.bindExchange({'H', std::nullopt}, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
    }

    // Joins text and check state, so that one comparison covers both: a checked SDT row becomes
    // "SDT [x]".
    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < frame.cklbPidFilter->count(); ++i) {
            const QListWidgetItem *line = frame.cklbPidFilter->item(i);
            out << line->text() + (line->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
        }
        return out;
    }

    TfrPidFilter frame;
    MessageBoxRecorder boxes;
};

const QByteArray kPidFilterGet = Bytes({0x47, 'H', 0x11, 0x00});
// The count comes first (2, then a zero byte), then three bytes per entry: flags, PID high byte,
// PID low byte. Bit 7 of the flags is the check mark, so 80 00 11 is PID 0x0011 checked and 00 01
// 00 is PID 0x0100 unchecked.
const QByteArray kBlock = Bytes({2, 0, 0x80, 0x00, 0x11, 0x00, 0x01, 0x00});

TEST_F(PidFilterTest, RefreshShowsTheBlockAndSettingWritesTheCheckMarksBack)
{
    device.echoWith(kPidFilterGet, kBlock);
    device.echoWith(Bytes({0x47, 'H', 0x11, 0x01}), {});
    QSignalSpy refreshed(&frame, &TfrPidFilter::refreshed);
    Press(frame.btnGetPidFilterTable);
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_TRUE(refreshed[0][0].toBool());
    EXPECT_EQ(device.lastRequest(), kPidFilterGet);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("SDT [x]"), QStringLiteral("PMT:0x0100")}));

    frame.cklbPidFilter->item(0)->setCheckState(Qt::Unchecked);
    Press(frame.btnWritePidFilterTable);
    QByteArray expected = Bytes({0x47, 'H', 0x11, 0x01, 2, 0, 0x00, 0x00, 0x11, 0x00, 0x01, 0x00});
    // The request is zero-filled to 1024 bytes with its header counted in: here 4 header bytes, 8
    // block bytes and 1012 zeros.
    expected.append(QByteArray(1024 - expected.size(), '\0'));
    EXPECT_EQ(device.lastRequest().toHex(' '), expected.toHex(' '));
}

// Setting writes back only a table refreshed from the same unit and request: never refreshed, after a
// failed refresh only, or refreshed under another request, it sends nothing and says why.
TEST_F(PidFilterTest, SettingSendsOnlyATableRefreshedFromTheSameUnitAndRequest)
{
    device.reply(kPidFilterGet, Bytes({0x47, 'H', 0x12})); // not an echo: no table
    Press(frame.btnGetPidFilterTable);
    // Drops whatever the failed read recorded, so that the box counted below comes from the write
    // press.
    boxes.clear();
    device.clearRequests();
    Press(frame.btnWritePidFilterTable);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    device.clearScript();
    device.echoWith(kPidFilterGet, kBlock);
    Press(frame.btnGetPidFilterTable);
    ASSERT_EQ(frame.cklbPidFilter->count(), 2);
    // The owner moves the frame to another channel: the table shown belongs to the first one.
    frame.bindExchange({'H', std::uint8_t(2)}, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
    device.clearRequests();
    boxes.clear();
    Press(frame.btnWritePidFilterTable);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(PidFilterTest, FlagBitsBesideTheBlockMarkSurviveAndUnselectAllClearsOnlyBit7)
{
    // 0xC5 is bit 7 plus 0x45, so this row starts checked. Unselecting must leave 0x45, and the
    // 0x05 of the second entry, whose bit 7 is already clear, must come through unchanged.
    device.echoWith(kPidFilterGet, Bytes({2, 0, 0xC5, 0x00, 0x13, 0x05, 0x1F, 0xFF}));
    Press(frame.btnGetPidFilterTable);
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("PMT:0x0013 [x]"), QStringLiteral("PMT:0x1FFF")}));
    Press(frame.btnUnselectall);
    std::array<std::uint8_t, 64> out{};
    int length = 0;
    EXPECT_EQ(frame.BuildTable(out, &length), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out.data()), length),
              Bytes({2, 0, 0x45, 0x00, 0x13, 0x05, 0x1F, 0xFF}));
}

TEST_F(PidFilterTest, AFailedOrShortRefreshLeavesTheListAsItWas)
{
    device.echoWith(kPidFilterGet, kBlock);
    Press(frame.btnGetPidFilterTable);
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 2);

    const QByteArray badReplies[] = {
        Bytes({0x47, 'H', 0x11, 0x00, 3, 0, 0x80, 0x00, 0x11}), // announces 3 items, holds 1
        Bytes({0x47, 'H', 0x12, 0x00, 0, 0}),                   // not an echo
        Bytes({0x47, 'H', 0x11, 0x00}),                         // no block
    };
    for (const QByteArray &reply : badReplies) {
        device.clearScript();
        device.reply(kPidFilterGet, reply);
        // A fresh spy for each reply keeps its count at one: a failed refresh still emits the
        // signal, with false as its argument.
        QSignalSpy refreshed(&frame, &TfrPidFilter::refreshed);
        Press(frame.btnGetPidFilterTable);
        ASSERT_EQ(refreshed.count(), 1);
        EXPECT_FALSE(refreshed[0][0].toBool()) << reply.toHex().constData();
        EXPECT_EQ(lines(), before);
    }
}

TEST_F(PidFilterTest, EmptyAndOversizedCountsShowNothingAndBuildAnEmptyBlock)
{
    // A count byte of 0x80 announces 128 entries. Unlike the short reply in the test above, it
    // ends in an empty list, just as a count of zero does.
    for (const QByteArray &block : {Bytes({0, 0}), Bytes({0x80, 0})}) {
        device.clearScript();
        device.echoWith(kPidFilterGet, block);
        Press(frame.btnGetPidFilterTable);
        EXPECT_EQ(frame.cklbPidFilter->count(), 0);
        // The 0xEE filler shows that BuildTable writes the two zero bytes itself; a zeroed array
        // would pass without a write.
        std::array<std::uint8_t, 8> out{0xEE, 0xEE};
        int length = 0;
        EXPECT_EQ(frame.BuildTable(out, &length), 0);
        EXPECT_EQ(length, 2);
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[1], 0);
    }
}

TEST_F(PidFilterTest, TwoFramesKeepTheirOwnTablesAndTheChannelRequestCarriesTheChannel)
{
    TfrPidFilter second;
    second.bindExchange({0x93, std::uint8_t(2)}, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
    device.echoWith(kPidFilterGet, kBlock);
    device.echoWith(Bytes({0x47, 0x93, 0x11, 0x00, 2}), Bytes({1, 0, 0x00, 0x00, 0x12}));
    Press(frame.btnGetPidFilterTable);
    Press(second.btnGetPidFilterTable);
    EXPECT_EQ(second.cklbPidFilter->item(0)->text(), QStringLiteral("EIT"));
    EXPECT_EQ(frame.Table().Count(), 2);

    Press(frame.btnWritePidFilterTable);
    // The block starts at offset 4 here, but at offset 5 in the second frame's request, where the
    // channel byte 2 comes first.
    EXPECT_EQ(device.lastRequest().mid(4, 8), kBlock);
    Press(second.btnWritePidFilterTable);
    EXPECT_EQ(device.lastRequest().left(10), Bytes({0x47, 0x93, 0x11, 0x01, 2, 1, 0, 0x00, 0x00, 0x12}));
}

TEST(PidFilterNames, KnownPidsAndPmtFallback)
{
    // 0x13 lies between two named PIDs and still takes the PMT form, so the names are matched one
    // by one and not by range.
    const std::pair<int, const char *> cases[] = {{0, "PAT"},      {1, "CAT"},     {0x10, "NIT"},
                                                  {0x11, "SDT"},   {0x12, "EIT"},  {0x14, "TDT_TOT"},
                                                  {0x13, "PMT:0x0013"}, {0xABC, "PMT:0x0ABC"}};
    for (const auto &[pid, name] : cases)
        EXPECT_EQ(TfrPidFilter::PidName(std::uint16_t(pid)), QLatin1String(name));
}

} // namespace
