/*
 * Drives the 0x9A panel against a scripted fake device and checks what it shows, what it sends and
 * what it leaves alone. Get is fed a 508-byte block made of the channel records and a 28-byte
 * common part, and Set must return the same bytes. Bad replies and a bad field must leave the kept
 * block as it was. The polling test goes through the monitor page, because the timer follows the
 * page shown. The device list behind GetDevMange() and the per-type store behind EncMuxStore() are
 * shared beyond one panel, so the tests reset them by hand.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/core/d9a_blocks.h"
#include "panels/core/d9a_status.h"
#include "panels/d9a/d9a_channel_frame.h"
#include "panels/d9a/d9a_four_channel_enc_mux_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/tables/lamp_colour.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;
using orvik::test::PanelBytes;

namespace {

// Writes the low width bytes of value at offset at, lowest byte first, with negatives in two's
// complement: 54000 is 0xD2F0 and becomes F0 D2 00 00, and -40 becomes D8 FF FF FF. The block must
// already reach at + width.
void d99Put(QByteArray &block, int at, int width, qint64 value)
{
    for (int i = 0; i < width; ++i)
        block[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A channel record every control can hold, its kept bytes patterned.
QByteArray d99Record(int c)
{
    // The fill runs from 0x30 to 0x6F and starts one step later for each channel, so a record sent
    // back under another channel, or a byte cleared on the way, breaks the comparison. It has to
    // come before the fields, which are laid over it.
    QByteArray r(kD9AChannelRecordSize, '\0');
    for (int i = 0; i < r.size(); ++i)
        r[i] = char(0x30 + (i + c) % 64); // kept bytes
    const std::initializer_list<std::pair<int, int>> bytes{{0, 4},  {1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 1},
                                                          {6, 2},  {7, 13}, {20, 1}, {21, 3}, {22, 7}, {23, 1},
                                                          {52, 11}, {53, 2}, {54, 4}, {92, 1}, {98, 1}};
    for (auto [at, value] : bytes)
        r[at] = char(value);
    d99Put(r, 8, 4, 4000 + c);
    d99Put(r, 12, 4, 6000);
    d99Put(r, 16, 4, -1);
    d99Put(r, 56, 4, -40);
    d99Put(r, 60, 4, -3);
    d99Put(r, 76, 2, 100 + c);
    d99Put(r, 78, 2, 0x100 * c);
    d99Put(r, 80, 2, 0x21);
    // 0x1FFF is the largest value 13 bits can hold, and Set must still accept it.
    d99Put(r, 82, 2, 0x1FFF);
    d99Put(r, 84, 2, 0x22);
    d99Put(r, 86, 2, 1234);
    // Four bytes replace four, so the record keeps its length. They are listed in the order they
    // stand in the block, whereas d99Put would lay a number down low byte first.
    r.replace(88, 4, PanelBytes({0xC0, 0xA8, 0x01, 0x64}));
    d99Put(r, 94, 2, 0xABCD);
    d99Put(r, 96, 2, 0x0001);
    return r;
}

// Counts channels from 1, since c goes into the field values as well as the fill and keeps the
// records distinct. The common part follows the last record, at offset 480, and starts with the
// output rate in kbit/s.
QByteArray d99Block()
{
    QByteArray block;
    for (int c = 1; c <= kD9AChannels; ++c)
        block += d99Record(c);
    QByteArray common(28, '\0');
    d99Put(common, 0, 4, 54000);
    d99Put(common, 4, 2, 0x0011);
    d99Put(common, 6, 2, 0x2233);
    common[8] = 1;
    common[9] = 1;
    d99Put(common, 10, 2, 40000);
    common.replace(12, 4, PanelBytes({0xEF, 0x01, 0x02, 0x03}));
    common[16] = 1;
    common[17] = 1;
    common[18] = 3;
    common[19] = 7;
    common[20] = 1;
    common.replace(21, 7, PanelBytes({1, 2, 3, 4, 5, 6, 7}));
    return block + common;
}

// The second byte is the device type and the third the command. An answer repeats these bytes
// ahead of its payload; the answer to a write is the header alone.
const QByteArray kD99Read("\x47\x9A\x04", 3);
const QByteArray kD99Write("\x47\x9A\x05", 3);
const QByteArray kD99Auto("\x47\x9A\x15", 3);
const QByteArray kD99Status("\x47\x0F", 2);

// The record is copied with its explicit size, so zero bytes inside it do not end the reply early.
QByteArray d99StatusReply(int type)
{
    TDevStatusReply status;
    status.typeCode = std::uint16_t(type);
    const auto record = status.encode();
    return kD99Status + QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
}

class TfmD99Test : public orvik::test::PanelFixture<TfmD99> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD99);
        // This is a copy, so the shorter time-out counts only once it is handed back through
        // setRequests. The flags read has a time-out of its own and is shortened separately.
        TBlockRequests requests = panel->params()->requests();
        requests.readTimeoutMs = 300;
        panel->params()->setRequests(requests);
        panel->AutoFlagsTimeoutMs = 300;
        device.reply(kD99Status, d99StatusReply(0x9A));
    }
    void TearDown() override { GetDevMange()->Clear(); }

    // Gives null when the tab has no line edit of that name, and the callers use the result at
    // once.
    QLineEdit *general(const char *name) const { return panel->tabGeneralParams->findChild<QLineEdit *>(QLatin1String(name)); }
};

TEST_F(TfmD99Test, GetThenSetSendsTheBlockBackByteForByteToTheBoundPort)
{
    const QByteArray block = d99Block();
    device.reply(kD99Read, kD99Read + block);
    device.reply(kD99Auto, kD99Auto + PanelBytes({1, 0, 1, 0}));
    device.reply(kD99Write, kD99Write);
    panel->btnGet->click();
    EXPECT_EQ(general("edtbOutput_stream")->text(), QStringLiteral("54"));
    EXPECT_EQ(shown("cbDevice_mode"), QStringLiteral("4IP"));
    EXPECT_EQ(shown("cbAsi_out_channel"), QStringLiteral("Channel 3"));
    EXPECT_EQ(ShownText(panel->Frames[2]->findChild<QWidget *>(QStringLiteral("rgAUDIO_BITRATE"))), QStringLiteral("48Kbps"));
    EXPECT_TRUE(panel->Frames[0]->chkAuto->isChecked());
    EXPECT_FALSE(panel->Frames[1]->chkAuto->isChecked());
    EXPECT_TRUE(panel->Frames[2]->chkAuto->isChecked());

    device.clearRequests();
    panel->btnSet->click();
    const auto writes = requestsStartingWith(kD99Write);
    ASSERT_EQ(writes.size(), 1u);
    // The comparison covers the patterned bytes too, so Set has to start from the block that was
    // read and not from the controls alone.
    EXPECT_EQ(Hex(writes[0]), Hex(kD99Write + block));
    EXPECT_EQ(boxes.count(), 0);

    // The bit rate keeps kbit/s: finer digits are dropped.
    enter("edtbOutput_stream", "54.0009");
    device.clearRequests();
    panel->btnSet->click();
    ASSERT_EQ(requestsStartingWith(kD99Write).size(), 1u);
    // 54.0009 is 54000.9 kbit/s and goes out as 54000, bytes F0 D2 00 00; rounding would give F1.
    // The offset is the 3-byte header plus the 480 bytes of channel records.
    EXPECT_EQ(requestsStartingWith(kD99Write)[0].mid(3 + 480, 4), PanelBytes({0xF0, 0xD2, 0x00, 0x00}));
}

TEST_F(TfmD99Test, SilentShortAndForeignRepliesChangeNothingAndABadFieldSendsNothing)
{
    const QByteArray block = d99Block();
    device.reply(kD99Read, kD99Read + block);
    device.reply(kD99Auto, kD99Auto + PanelBytes({1, 1, 1, 1}));
    panel->btnGet->click();
    const QByteArray kept = panel->params()->kept();
    ASSERT_EQ(kept, block);

    struct Case {
        const char *name;
        std::function<void()> script;
    };
    // The short flags reply carries a single 0, which would untick the first frame if it were
    // applied in part. The foreign replies have the right header and full length, so only the
    // sender tells them from real ones.
    const Case cases[] = {
        {"silent", [&] { device.silence(kD99Read); device.silence(kD99Auto); }},
        {"short", [&] { device.reply(kD99Read, kD99Read + block.left(200)); device.reply(kD99Auto, kD99Auto + PanelBytes({0})); }},
        {"foreign", [&] { device.replyFrom(kD99Read, kD99Read + QByteArray(508, '\0'), QStringLiteral("127.0.0.2"));
                          device.replyFrom(kD99Auto, kD99Auto + PanelBytes({0, 0, 0, 0}), QStringLiteral("127.0.0.2")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        // clearScript also drops the status answer given in SetUp, so it is scripted again.
        device.reply(kD99Status, d99StatusReply(0x9A));
        c.script();
        panel->btnGet->click();
        EXPECT_EQ(panel->params()->kept(), kept);
        EXPECT_EQ(general("edtbOutput_stream")->text(), QStringLiteral("54"));
        for (TD99Params *frame : panel->Frames)
            EXPECT_TRUE(frame->chkAuto->isChecked());
    }

    // A PID past 13 bits on the third frame: nothing is sent and the kept block stays.
    panel->Frames[2]->findChild<QLineEdit *>(QStringLiteral("edtOUT_AUDIO_PID"))->setText(QStringLiteral("2000"));
    device.clearRequests();
    panel->btnSet->click();
    EXPECT_TRUE(requestsStartingWith(kD99Write).empty());
    // The count runs over the whole test, so it also shows that the three failed reads opened no
    // box.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(panel->params()->kept(), kept);
}

TEST_F(TfmD99Test, PollPaintsAlarmLampsAndTheMonitorKeepsTheTypesHighestRate)
{
    GetDevMange()->Add(device.ip(), 0x9A);
    panel->SetActive(true);
    EXPECT_FALSE(panel->TimerRunning()); // the program-control page shows first
    panel->pgcMul->setCurrentWidget(panel->tabMonitor);
    EXPECT_TRUE(panel->TimerRunning());

    // The highest rate only grows while polling, so a value left by another test would hide the
    // one expected here.
    EncMuxStore(0x9A).maxRateKbits = 0;
    device.reply(QByteArray("\x47\x95", 2), PanelBytes({0x47, 0x95, 0x00, 0x03, 5, 0, 0, 0, 7, 0}));
    // After the header come the program count and a rate word with its high byte first, unlike the
    // block's fields: 10 00 is 0x1000.
    device.reply(PanelBytes({0x47, 0x9A, 0x10, 0x00}), PanelBytes({0x47, 0x9A, 0x10, 3, 0x10, 0x00}));
    panel->PollStatus();
    // Replies are handled after PollStatus returns, so the test waits for the new count to appear.
    // The lamp checks below rely on the lamps being painted by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->edtCurPrgCount->text().endsWith(QLatin1String(": 3")); }, 10000));
    EXPECT_EQ(panel->AlarmLamps[1]->brushColor(), LampQColor(LampColour::Red));
    for (int c : {0, 2, 3})
        EXPECT_EQ(panel->AlarmLamps[std::size_t(c)]->brushColor(), LampQColor(LampColour::Green)) << c;
    // 0x1000 packets: 4096 x 188 / 128 = 6016 kbit/s, a chart point of 6.
    EXPECT_EQ(panel->edtCurPrgCount->text(), QStringLiteral(" Current Program Count: 3"));
    EXPECT_EQ(panel->edtCurStream->text(), QStringLiteral(" Current Bitrate: 6.016Mbps"));
    EXPECT_EQ(panel->Chart1->points(0).last().y(), 6);

    // A lower rate keeps the highest in the type's store.
    device.reply(PanelBytes({0x47, 0x9A, 0x10, 0x00}), PanelBytes({0x47, 0x9A, 0x10, 1, 0x01, 0x00}));
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->edtCurPrgCount->text().endsWith(QLatin1String(": 1")); }, 10000));
    // The word 0x0100 is 256 packets: 256 x 188 / 128 = 376 kbit/s.
    EXPECT_EQ(panel->edtCurStream->text(), QStringLiteral(" Current Bitrate: 0.376Mbps"));
    EXPECT_EQ(panel->edtMaxStream->text(), QStringLiteral(" Max Bitrate: 6.016Mbps"));
    EXPECT_EQ(EncMuxStore(0x9A).maxRateKbits, 6016);
    EXPECT_EQ(EncMuxStore(0x9B).maxRateKbits, 0);

    // Another page stops the timer; the monitor page starts it again with a reset chart.
    panel->pgcMul->setCurrentWidget(panel->TabSheet52);
    EXPECT_FALSE(panel->TimerRunning());
    // A poll still under way could add its sample after the chart is reset, so it has to finish
    // before the page comes back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->PollBusy(); }, 10000));
    panel->pgcMul->setCurrentWidget(panel->tabMonitor);
    EXPECT_TRUE(panel->TimerRunning());
    EXPECT_EQ(panel->Chart1->points(0).size(), 25);
    EXPECT_EQ(panel->Chart1->points(0).last().y(), -100);

    // A device of another type: nothing changes.
    device.reply(kD99Status, d99StatusReply(0x9B));
    device.reply(QByteArray("\x47\x95", 2), PanelBytes({0x47, 0x95, 0x00, 0x01, 4, 0}));
    panel->PollStatus();
    // Nothing visible should change here, so the end of the poll is the only thing to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->PollBusy(); }, 10000));
    EXPECT_EQ(panel->AlarmLamps[0]->brushColor(), LampQColor(LampColour::Green));
}

} // namespace
