/*
 * Tests the TfmD87 panel against fake devices, mainly by reading a unit, changing little or
 * nothing and comparing what Set sends with what was read. A read takes three requests, the TTL
 * (0x08), the main block (0x01) and the profile table (0x60); Set writes the profiles (0x61), the
 * TTL (0x09) and the block (0x02). Values that the controls cannot show have to survive this round
 * trip, and data of one unit must not reach another. The fixture's Get and Set script the device
 * for one click and then clear the script, so later requests go unanswered unless a test scripts
 * them again.
 */
#include "toolbox/widgets/block_binding.h"
#include "editors/frames/tfm_monitor1_out.h"
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/d87/d87_encoder_channel_frame.h"
#include "panels/d87/d87_encoder_panel.h"
#include "panels/mul/program_tables.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/radio_group.h"
#include "panels/panel_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik::test {
namespace {

// The letter G is 0x47, so D87Cmd(0x08) is 47 87 08.
QByteArray D87Cmd(int command)
{
    return QByteArray("G\x87", 2) + QByteArray(1, char(command));
}

// Writes the low width bytes of value, lowest first, so 0x1001 in two bytes is 01 10. Negative
// values work too: -1 in four bytes is ff ff ff ff. The block must already reach at + width.
void D87Put(QByteArray &block, int at, std::int64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        block[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Builds one channel record of 104 bytes. The channel number goes into the values at 18 and 90 and
// into the name, so records sent back in another order would not match.
QByteArray D87Record(int ch)
{
    QByteArray r(104, '\0');
    D87Put(r, 0, 4, 4);        // HDMI
    D87Put(r, 8, 4, 4);        // 1080P
    D87Put(r, 12, 1, 4);       // 60Hz
    D87Put(r, 16, 2, 2);       // HE-AAC, 16 bits
    D87Put(r, 18, 200 + ch, 2);
    D87Put(r, 24, 12000, 4);
    D87Put(r, 28, 3, 4);
    D87Put(r, 32, 2, 4);       // 32 KHz
    D87Put(r, 44, 10, 1);
    D87Put(r, 45, 20, 1);
    D87Put(r, 46, 30, 1);
    D87Put(r, 47, 0xF0, 1);    // hue -16, carried though not shown
    // Four bytes replace four, which keeps the later offsets in place; channel 1 is named "Ch1x".
    r.replace(69, 4, QByteArray("Ch") + char('0' + ch) + 'x');
    D87Put(r, 90, 0x1000 + ch, 2);
    D87Put(r, 92, 0x1100, 2);
    D87Put(r, 94, 0x1200, 2);
    D87Put(r, 96, 0x1100, 2);
    // No check looks at this value by itself; it has to come back unchanged in the block that Set
    // sends.
    D87Put(r, 98, 0x7777, 2);
    return r;
}

// Four records take 4 x 104 = 416 bytes, and 19 bytes for the whole unit follow, 435 in all. The
// offsets from 416 on count from the start of the block.
QByteArray D87Block()
{
    QByteArray block;
    for (int ch = 1; ch <= 4; ++ch)
        block += D87Record(ch);
    block += QByteArray(19, '\0');
    D87Put(block, 416, 99999, 4);
    D87Put(block, 420, 1, 4);                               // IP output off
    block.replace(424, 4, QByteArray::fromHex("c0a80102"));
    D87Put(block, 428, 5000, 2);
    D87Put(block, 430, 1, 2);
    D87Put(block, 432, 2, 2);
    D87Put(block, 434, 0, 1);
    return block;
}

// Holds one pair of four-byte numbers per channel, profile then level, 32 bytes in all. Channel 3
// starts at byte 16 with profile 2 and level 8, which its lists show as MAIN and 4.0.
const QByteArray kD87Profiles = QByteArray::fromHex("0100000002000000 0000000000000000 0200000008000000 0100000001000000");

using D87Reports = orvik::test::ReportRecorder;

// The panel is made without a parent, so the unique_ptr alone owns it. It is declared last and so
// destroyed first, before the report recorder it was given.
class D87Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel.reset(static_cast<TfmD87 *>(CreateTfmD87(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->edtTimeout->setText(QStringLiteral("1"));
    }
    void Get(const QByteArray &block)
    {
        ScriptUnit(device, block, 9, kD87Profiles);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        // Clearing the script keeps the requests recorded so far, which a test can still read
        // after Get.
        device.clearScript();
    }
    // Takes the unit as a parameter so that a test can script a second device in the same way.
    static void ScriptUnit(FakeDevice &unit, const QByteArray &block, int ttl, const QByteArray &profiles)
    {
        unit.reply(D87Cmd(0x08), D87Cmd(0x08) + QByteArray(1, char(ttl)));
        unit.echoWith(D87Cmd(0x01), block);
        unit.echoWith(D87Cmd(0x60), profiles);
    }
    std::vector<QByteArray> Set()
    {
        // Earlier requests are dropped first, so the returned list holds those of this click only.
        // An empty list means that Set sent nothing.
        device.clearRequests();
        for (int command : {0x61, 0x09, 0x02})
            device.reply(D87Cmd(command), D87Cmd(command));
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        device.clearScript();
        return device.requests();
    }

    FakeDevice device;
    D87Reports reports;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmD87> panel;
};

TEST_F(D87Panel, GetReadsInOrderAndSetSendsEveryBlockBackByteForByte)
{
    const QByteArray block = D87Block();
    Get(block);
    const std::vector<QByteArray> reads = device.requests();
    ASSERT_EQ(reads.size(), 3u); // no service IP
    EXPECT_TRUE(SameBytes(reads[0], D87Cmd(0x08)));
    EXPECT_TRUE(SameBytes(reads[1], D87Cmd(0x01)));
    EXPECT_TRUE(SameBytes(reads[2], D87Cmd(0x60)));
    TfmD87Ch *first = panel->channelFrame(0);
    EXPECT_EQ(first->cbAudio_format->currentText(), QStringLiteral("HE-AAC"));
    EXPECT_EQ(first->cbAudioSamplingFreq->currentText(), QStringLiteral("32 KHz"));
    EXPECT_EQ(first->rgVideoInputMode->itemText(first->rgVideoInputMode->itemIndex()), QStringLiteral("HDMI"));
    // The stored byte 0xF0 is read as a signed number: 240 - 256 = -16. The control's panel is
    // hidden, but the value still has to go back with the block.
    EXPECT_EQ(first->scbVideoHue->GetPosition(), -16);
    EXPECT_FALSE(first->pnlVideoHue->isVisibleTo(first));
    EXPECT_FALSE(first->rgVideoFieldMode->isEnabled());
    EXPECT_TRUE(first->cbAudioBitRate->isEnabled());
    // These two controls stay null in this frame, so code that uses them has to test the pointer
    // first.
    EXPECT_EQ(first->cbOUTresolution, nullptr);
    EXPECT_EQ(first->scbAudio_gain, nullptr);
    EXPECT_EQ(panel->scbOutput_stream->GetPosition(), 99999);
    // The stored number works the other way round from the box: 1 means that the output is off.
    EXPECT_FALSE(panel->chkIp_out_enable->isChecked());
    EXPECT_EQ(panel->CsedtTTL->value(), 9);
    EXPECT_EQ(panel->lblIp->text(), QStringLiteral("Output Ip Address"));

    const std::vector<QByteArray> sent = Set();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(SameBytes(sent[0], D87Cmd(0x61) + kD87Profiles));
    EXPECT_TRUE(SameBytes(sent[1], D87Cmd(0x09) + QByteArray(1, char(9))));
    EXPECT_TRUE(SameBytes(sent[2], D87Cmd(0x02) + block));
}

TEST_F(D87Panel, ActivatingAnOnlineNodeReadsTheDevice)
{
    GetDevMange()->Add(device.ip(), 0x87);
    device.reply(D87Cmd(0x08), D87Cmd(0x08) + QByteArray(1, char(9)));
    device.echoWith(D87Cmd(0x01), D87Block());
    device.echoWith(D87Cmd(0x60), kD87Profiles);
    panel->SetActive(true);
    panel->SetActive(false);
    // The global manager is emptied before the first assertion, because a failing ASSERT leaves
    // the test at once and the node would remain for the next one.
    GetDevMange()->Clear();
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 3u); // no status or variant query
    EXPECT_TRUE(SameBytes(sent[1], D87Cmd(0x01)));
    EXPECT_EQ(panel->channelFrame(3)->edtprogram_name->text(), QStringLiteral("Ch4x"));
}

// The 0x87 layout's audio format is 16 bits wide: a value no row holds shows no row and goes back
// as read (all 16 bits); a row the operator picks goes as its value.
TEST_F(D87Panel, TheSixteenBitAudioFormat)
{
    struct Case {
        int stored;
        int pick; // row index the operator picks, -1 none, -2 the list emptied by code
        const char *shown;
        int written;
    };
    // 0x0100 has a low byte of 0, a value that does have a row, so reading only one byte would
    // show that row instead of none.
    for (const Case &c : {Case{3, -1, "", 3}, Case{0xFFFF, -1, "", 0xFFFF}, Case{0x0100, -1, "", 0x0100},
                          Case{1, -2, "AAC", 1}, Case{1, 2, "AAC", 2}, Case{3, 0, "", 0}}) {
        SCOPED_TRACE(c.stored);
        QByteArray block = D87Block();
        // The second record starts at 104, so 104 + 16 is the audio format that channelFrame(1)
        // shows.
        D87Put(block, 104 + 16, c.stored, 2);
        Get(block);
        QComboBox *format = panel->channelFrame(1)->cbAudio_format;
        EXPECT_EQ(format->currentText(), QLatin1String(c.shown));
        // An index of -1 set by code is not a choice of the operator, so the stored 1 must still
        // go back as 1.
        if (c.pick == -2)
            format->setCurrentIndex(-1);
        else if (c.pick >= 0)
            format->setCurrentIndex(c.pick);
        const std::vector<QByteArray> sent = Set();
        ASSERT_EQ(sent.size(), 3u);
        QByteArray expected = block;
        D87Put(expected, 104 + 16, c.written, 2);
        EXPECT_TRUE(SameBytes(sent[2], D87Cmd(0x02) + expected));
    }
}

// The H.264 profile and level, kept in their own block: a value no row holds shows no row and goes
// back as read; a row the operator picks goes as its value, the other channels as read.
TEST_F(D87Panel, ProfileAndLevelNoRowHoldsGoBackAsRead)
{
    struct Case {
        const char *name;
        int profile, level;     // channel 3's pair as read
        int pickProfile, pickLevel; // rows the operator picks, -1 none
        const char *shownProfile, *shownLevel;
        int sentProfile, sentLevel;
    };
    const Case cases[] = {
        {"both values no row holds", 7, 0x40, -1, -1, "", "", 7, 0x40},
        {"-1 for both", -1, -1, -1, -1, "", "", -1, -1},
        {"the profile alone unknown", 9, 3, -1, -1, "", "2.1", 9, 3},
        {"rows held, nothing edited", 2, 8, -1, -1, "MAIN", "4.0", 2, 8},
        {"the operator picks over an unknown pair", 7, 0x40, 1, 0, "", "", 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray profiles = kD87Profiles;
        // Each pair takes eight bytes, so channel 3 has its profile at 2 x 8 = 16 and its level at
        // 20.
        D87Put(profiles, 16, c.profile, 4);
        D87Put(profiles, 20, c.level, 4);
        // The unit is scripted directly because Get() always answers with the unchanged
        // kD87Profiles.
        ScriptUnit(device, D87Block(), 9, profiles);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        TfmD87Ch *third = panel->channelFrame(2);
        EXPECT_EQ(third->cbH264_profile->currentText(), QLatin1String(c.shownProfile));
        EXPECT_EQ(third->cbH264_level->currentText(), QLatin1String(c.shownLevel));
        if (c.pickProfile >= 0)
            third->cbH264_profile->setCurrentIndex(c.pickProfile);
        if (c.pickLevel >= 0)
            third->cbH264_level->setCurrentIndex(c.pickLevel);
        const std::vector<QByteArray> sent = Set();
        ASSERT_EQ(sent.size(), 3u);
        // Only channel 3's pair is changed in the expected table, so the comparison also proves
        // that the other channels go back as read.
        QByteArray expected = kD87Profiles;
        D87Put(expected, 16, c.sentProfile, 4);
        D87Put(expected, 20, c.sentLevel, 4);
        EXPECT_TRUE(SameBytes(sent[0], D87Cmd(0x61) + expected));
    }
}

TEST_F(D87Panel, AFailedReadChangesNothingAndABadFieldSendsNothing)
{
    const QByteArray good = D87Block();
    Get(good);
    QByteArray other = good;
    other.replace(69, 4, "Zzzz");
    // The answer is well formed but comes from an address other than the unit's, so it must not be
    // taken. The changed name in the first record would show if it were.
    device.replyFrom(D87Cmd(0x01), D87Cmd(0x01) + other, QStringLiteral("127.0.0.2"));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    EXPECT_EQ(panel->channelFrame(0)->edtprogram_name->text(), QStringLiteral("Ch1x"));
    EXPECT_TRUE(SameBytes(panel->params()->kept(), good));

    // Transport stream PIDs are 13 bits wide, at most 0x1FFF, so FFFF is out of range. One bad
    // field in channel 4 holds back the whole Set, including the profile and TTL writes that come
    // before the block.
    panel->channelFrame(3)->edtPCRPID->setText(QStringLiteral("FFFF"));
    EXPECT_TRUE(Set().empty());
    EXPECT_EQ(boxes.count(), 1);
}

// One panel serves every unit: bound to B after A was read whole, Set sends B only what B gave. Each
// case leaves one of B's reads silent (one at a time, so that no check hides behind another): Set
// then sends B nothing and names what was not read; with every read answered, B's own TTL and
// profile table go.
TEST_F(D87Panel, BoundToAnotherUnitSetSendsOnlyWhatThatUnitGave)
{
    FakeDevice unitB;
    QByteArray blockB = D87Block();
    blockB.replace(69, 4, "Bbbb");
    const QByteArray profilesB = QByteArray::fromHex("0200000003000000 0000000001000000 0100000004000000 0000000000000000");
    const struct {
        const char *name;
        QByteArray silent;
        const char *notRead; // nullptr: everything answered
    } cases[] = {
        {"TTL silent", D87Cmd(0x08), "IP TTL"},
        {"profile table silent", D87Cmd(0x60), "H.264 profiles and levels"},
        {"main block silent", D87Cmd(0x01), "Read the device first"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each turn ends with the panel bound to B, so A is bound and read again to give the panel
        // data that could be carried over.
        panel->SetDevice(device.ip(), device.port());
        Get(D87Block());
        ASSERT_EQ(panel->CsedtTTL->value(), 9);

        unitB.clearScript();
        ScriptUnit(unitB, blockB, 0x22, profilesB);
        // Comes after ScriptUnit, so that the silence takes the place of the answer just scripted.
        if (!c.silent.isEmpty())
            unitB.silence(c.silent);
        panel->SetDevice(unitB.ip(), unitB.port());
        // Nothing of A is shown once B is bound.
        EXPECT_EQ(panel->CsedtTTL->value(), 0);
        // A's table holds profile 1 for channel 1, so AUTO cannot be left over from A.
        EXPECT_EQ(panel->channelFrame(0)->cbH264_profile->currentText(), QStringLiteral("AUTO"));
        EXPECT_EQ(panel->channelFrame(0)->edtprogram_name->text(), QString());
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        // The requests of the read are dropped on both units, so the checks below see only what
        // Set sends.
        unitB.clearRequests();
        device.clearRequests();
        boxes.clear();
        // The writes would be answered in every case, so the refusals come from the panel and not
        // from a silent unit.
        for (int command : {0x61, 0x09, 0x02})
            unitB.reply(D87Cmd(command), D87Cmd(command));
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            ExpectRefusedAsNotRead(boxes, unitB, c.notRead);
        } else {
            const std::vector<QByteArray> sent = unitB.requests();
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_TRUE(SameBytes(sent[0], D87Cmd(0x61) + profilesB));
            // 0x22 is 34, which cannot be confused with the 9 read from A.
            EXPECT_TRUE(SameBytes(sent[1], D87Cmd(0x09) + QByteArray(1, '\x22')));
            EXPECT_TRUE(SameBytes(sent[2], D87Cmd(0x02) + blockB));
        }
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

// The monitor poll runs off the GUI thread: the window does not wait for a slow device, and a
// poll asked for while one runs is skipped.
TEST_F(D87Panel, TheMonitorPollNeverWaitsOnTheGuiThread)
{
    panel->PollStatus(); // the monitor page is not shown: nothing is asked
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->pollBusy(); }, 5000));
    EXPECT_EQ(device.requestCount(), 0u);

    panel->pgc->setCurrentWidget(panel->tabMonitor);
    device.replyLate(D87Cmd(0x03), D87Cmd(0x03) + QByteArray::fromHex("020010"), 300);
    panel->PollStatus();
    // PollStatus has returned while the delayed reply is still outstanding, which shows that the
    // caller did not wait. The next call finds the poll busy, so a single request is counted at
    // the end.
    EXPECT_TRUE(panel->pollBusy());
    panel->PollStatus();
    // qWaitFor keeps the event loop running while it waits, so a result passed to the GUI thread
    // can arrive.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->pollBusy(); }, 5000));
    EXPECT_EQ(device.requestCount(), 1u);
    ASSERT_EQ(panel->fmMonitor->plottedPoints().size(), 1);
    EXPECT_EQ(panel->fmMonitor->plottedPoints().back().y(), 0.024); // 16 x 188 / 125 = 24 kbit/s
}

// The multiplexer page speaks the same commands with the type byte 0x87.
TEST_F(D87Panel, TheMultiplexerPageUsesItsOwnTypeByte)
{
    device.reply(D87Cmd(0x56) + char(1), ProgramTable(0x87, 0x56, 1, {{"One", 1, 0}}));
    device.reply(D87Cmd(0x51), QByteArray::fromHex("4787510200") + QByteArray(4, '\0') + QByteArray(160, '\0'));
    device.reply(D87Cmd(0x52), D87Cmd(0x52));
    device.reply(D87Cmd(0x58), D87Cmd(0x58));
    panel->tvInputProgram->setCurrentItem(ChNodeByNumber(panel->tvInputProgram, 1));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    // The node is looked up again after the refresh, and its first child is the program "One" that
    // the refresh read.
    panel->tvInputProgram->setCurrentItem(ChNodeByNumber(panel->tvInputProgram, 1)->child(0));
    device.clearRequests();
    QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_TRUE(SameBytes(sent[0], QByteArray::fromHex("4787510200")));
    // Selecting a program reads the 160-byte table, sets byte 0 to 1 and writes the whole table
    // back. In the header of the write, a000 is the length 160, low byte first. The 0x58 command
    // follows only after that write.
    QByteArray table(160, '\0');
    table[0] = 1;
    EXPECT_TRUE(SameBytes(sent[1], QByteArray::fromHex("47875202000100a000") + table));
    EXPECT_TRUE(SameBytes(sent[2], QByteArray::fromHex("4787580101")));
    EXPECT_EQ(panel->pgc->tabText(panel->pgc->indexOf(panel->tabMul)), QStringLiteral("Mux"));
}

} // namespace
} // namespace orvik::test
