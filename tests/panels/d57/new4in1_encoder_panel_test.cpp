#include "editors/frames/tfm_monitor1_out.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/d57/new4in1_channel_frame.h"
#include "panels/d57/new4in1_encoder_panel.h"
#include "panels/mul/encoder_mul_page_fixture.h"
#include "panels/mul/program_tables.h"
#include "panels/panel_fixture.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik::test {
namespace {

using orvik::test::SameBytes;

QByteArray D57PanelCmd(int command)
{
    return QByteArray("G\x57", 2) + QByteArray(1, char(command));
}

void D57PanelPut(QByteArray &block, int at, std::int64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        block[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A channel record every control holds exactly.
QByteArray D57PanelRecord(int ch)
{
    QByteArray r(100, '\0');
    D57PanelPut(r, 0, 4000 + ch, 4);
    D57PanelPut(r, 4, 0x100 + ch, 4);
    D57PanelPut(r, 8, 0x200 + ch, 4);
    D57PanelPut(r, 12, 0x1FFF, 4);
    D57PanelPut(r, 16, 0x300 + ch, 4);
    D57PanelPut(r, 20, 192, 4);
    D57PanelPut(r, 24, 44100, 4);
    D57PanelPut(r, 28, 2, 4);      // PAL
    D57PanelPut(r, 32, 1, 4);
    D57PanelPut(r, 36, 5, 4);      // 2/3D1
    D57PanelPut(r, 40, 3, 4);      // Layer1
    D57PanelPut(r, 44, 1, 4);      // Joint Stereo
    D57PanelPut(r, 48, 0, 4);
    D57PanelPut(r, 52, 1, 1);      // VBR
    D57PanelPut(r, 53, 10 * ch, 1);
    D57PanelPut(r, 54, 128, 1);
    D57PanelPut(r, 55, 255, 1);
    D57PanelPut(r, 56, 0x81, 1);   // hue -1
    r.replace(57, 5, QByteArray("Prov") + char('0' + ch));
    r.replace(78, 5, QByteArray("Name") + char('0' + ch));
    D57PanelPut(r, 99, -11, 1);
    return r;
}

QByteArray D57PanelBlock()
{
    QByteArray block;
    for (int ch = 1; ch <= 4; ++ch)
        block += D57PanelRecord(ch);
    block += QByteArray(20, '\0');
    block.replace(400, 4, QByteArray::fromHex("ef010203")); // 239.1.2.3
    D57PanelPut(block, 404, 1234, 4);
    D57PanelPut(block, 408, 27500, 4);
    D57PanelPut(block, 412, 0xABCD, 2);
    D57PanelPut(block, 414, 0x42, 2);
    D57PanelPut(block, 416, 1, 1);
    D57PanelPut(block, 417, 0, 1);
    D57PanelPut(block, 418, 0x5AA5, 2); // no control: goes back as read
    return block;
}

const QByteArray kD57PanelAspects = QByteArray::fromHex("00010100");
const QByteArray kD57PanelService = QByteArray::fromHex("0a000005") + QByteArray(16, '\0');

// A Set's four datagrams, in order: the aspects, the service IP, the block and the remapping flag.
void ExpectD57Set(const std::vector<QByteArray> &sent, const QByteArray &aspects, const QByteArray &service,
                  const QByteArray &block, bool remapping)
{
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(SameBytes(sent[0], D57PanelCmd(0x72) + aspects));
    EXPECT_TRUE(SameBytes(sent[1], D57PanelCmd(0x63) + service));
    EXPECT_TRUE(SameBytes(sent[2], D57PanelCmd(0x04) + block));
    EXPECT_TRUE(SameBytes(sent[3], D57PanelCmd(0x74) + QByteArray(1, remapping ? '\1' : '\0')));
}

using D57PanelReports = orvik::test::ReportRecorder;

class D57Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        device.clearScript();
        device.clearRequests();
        panel.reset(static_cast<TfmNew4In1Encoder *>(CreateTfmNew4In1Encoder(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->edtTimeout->setText(QStringLiteral("1"));
    }

    TfmNew4In1ChParam *frame(int k) const { return panel->channelFrame(k); }

    void ScriptGet(const QByteArray &block, bool remapping = true)
    {
        device.echoWith(D57PanelCmd(0x03), block);
        device.echoWith(D57PanelCmd(0x71), kD57PanelAspects);
        device.echoWith(D57PanelCmd(0x62), kD57PanelService);
        device.echoWith(D57PanelCmd(0x73), QByteArray(1, remapping ? '\1' : '\0'));
    }
    void Get(const QByteArray &block)
    {
        ScriptGet(block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        device.clearRequests();
    }
    // Presses Set with the device answering every write; the datagrams sent.
    std::vector<QByteArray> Set()
    {
        device.clearRequests();
        for (int command : {0x72, 0x63, 0x04, 0x74})
            device.reply(D57PanelCmd(command), D57PanelCmd(command));
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        device.clearScript();
        return device.requests();
    }
    void ExpectRequests(const std::vector<QByteArray> &expected) { ExpectSentRequests(device, expected); }

    FakeDevice device;
    D57PanelReports reports;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmNew4In1Encoder> panel;
};

TEST_F(D57Panel, GetShowsEveryReadAndSetSendsItBackByteForByte)
{
    const QByteArray block = D57PanelBlock();
    ScriptGet(block);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ExpectRequests({D57PanelCmd(0x03), D57PanelCmd(0x71), D57PanelCmd(0x62), D57PanelCmd(0x73)});
    device.clearScript();

    EXPECT_EQ(panel->ipOutput->GetIP(), 0xEF010203u);
    EXPECT_EQ(panel->edtPort->text(), QStringLiteral("1234"));
    EXPECT_EQ(panel->edtSystemCountRate->text(), QStringLiteral("27.5"));
    EXPECT_EQ(panel->edtorg_network_id->text(), QStringLiteral("ABCD"));
    EXPECT_EQ(panel->edttrans_stream_id->text(), QStringLiteral("42"));
    EXPECT_TRUE(panel->chkOut_Enable->isChecked());
    EXPECT_FALSE(panel->chkSDT_insert->isChecked());
    EXPECT_EQ(panel->ipService->GetIP(), 0x0A000005u);
    EXPECT_TRUE(panel->rbPidMap->isChecked());
    EXPECT_EQ(frame(0)->cbAspect_ratio->currentText(), QStringLiteral("4:3"));
    EXPECT_EQ(frame(1)->cbAspect_ratio->currentText(), QStringLiteral("16:9"));
    EXPECT_EQ(frame(2)->edtprogram_name->text(), QStringLiteral("Name3"));
    EXPECT_EQ(frame(3)->edtSystemBitRate->text(), QStringLiteral("4004"));
    EXPECT_EQ(frame(0)->scbVideoHue->GetPosition(), -1);

    const std::vector<QByteArray> sent = Set();
    ExpectD57Set(sent, kD57PanelAspects, kD57PanelService, block, true);
    EXPECT_TRUE(reports.rows.isEmpty());
}

// Set's four writes wait for their echo or time-out: a job with the progress form. The unit silent to
// the block, Cancel sends nothing more (not the remapping flag) and is told once.
TEST_F(D57Panel, SetIsAJobThatCancelEnds)
{
    Get(D57PanelBlock());
    for (int command : {0x72, 0x63, 0x74})
        device.reply(D57PanelCmd(command), D57PanelCmd(command));
    ExpectWriteJobCancelled(
        device, D57PanelCmd(0x04), [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); }, QStringLiteral("Writing the parameters"),
        {D57PanelCmd(0x72), D57PanelCmd(0x63), D57PanelCmd(0x04)}, QStringLiteral("part of the parameters"));
}

// The remapping pair left as the read showed it sends the byte read (5 shows "Yes" and stays 5); the
// operator's "No" sends 0.
TEST_F(D57Panel, ARemappingByteNotMovedGoesBackAsRead)
{
    device.echoWith(D57PanelCmd(0x03), D57PanelBlock());
    device.echoWith(D57PanelCmd(0x71), kD57PanelAspects);
    device.echoWith(D57PanelCmd(0x62), kD57PanelService);
    device.echoWith(D57PanelCmd(0x73), QByteArray(1, '\5'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    ASSERT_TRUE(panel->rbPidMap->isChecked());
    std::vector<QByteArray> sent = Set();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(SameBytes(sent[3], D57PanelCmd(0x74) + QByteArray(1, '\5')));
    panel->rbPidNotMap->setChecked(true);
    sent = Set();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(SameBytes(sent[3], D57PanelCmd(0x74) + QByteArray(1, '\0')));
}

// Aspects no row holds show no row and go back as read, also after a Get whose aspect reply failed;
// an aspect the operator picks goes as its value.
TEST_F(D57Panel, AspectsNoRowHoldsGoBackAsRead)
{
    const QByteArray read = QByteArray::fromHex("07ff0102");
    device.echoWith(D57PanelCmd(0x03), D57PanelBlock());
    device.echoWith(D57PanelCmd(0x71), read);
    device.echoWith(D57PanelCmd(0x62), kD57PanelService);
    device.echoWith(D57PanelCmd(0x73), QByteArray(1, '\1'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    EXPECT_EQ(frame(0)->cbAspect_ratio->currentIndex(), -1);
    EXPECT_EQ(frame(1)->cbAspect_ratio->currentIndex(), -1);
    EXPECT_EQ(frame(2)->cbAspect_ratio->currentText(), QStringLiteral("16:9"));
    ExpectD57Set(Set(), read, kD57PanelService, D57PanelBlock(), true);

    // Another Get whose aspect reply is cut short keeps the aspects as read.
    device.echoWith(D57PanelCmd(0x03), D57PanelBlock());
    device.echoWith(D57PanelCmd(0x71), read.first(3));
    device.echoWith(D57PanelCmd(0x62), kD57PanelService);
    device.echoWith(D57PanelCmd(0x73), QByteArray(1, '\1'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    EXPECT_EQ(frame(0)->cbAspect_ratio->currentIndex(), -1);
    frame(1)->cbAspect_ratio->setCurrentIndex(1); // the operator picks 16:9 over 0xFF
    ExpectD57Set(Set(), QByteArray::fromHex("07010102"), kD57PanelService, D57PanelBlock(), true);
}

// Typed values go exactly into their fields; finer digits of the rate are dropped.
TEST_F(D57Panel, TypedValuesAndTheirBytes)
{
    const QByteArray good = D57PanelBlock();
    struct Case {
        const char *name;
        std::function<void(TfmNew4In1Encoder &)> edit;
        std::function<void(QByteArray &)> expected;
    };
    const Case cases[] = {
        {"one kbit/s", [](TfmNew4In1Encoder &p) { p.edtSystemCountRate->setText(QStringLiteral("0.001")); },
         [](QByteArray &b) { D57PanelPut(b, 408, 1, 4); }},
        {"finer digits than kbit/s are dropped",
         [](TfmNew4In1Encoder &p) { p.edtSystemCountRate->setText(QStringLiteral("38.0159")); },
         [](QByteArray &b) { D57PanelPut(b, 408, 38015, 4); }},
        {"ids take sixteen bits", [](TfmNew4In1Encoder &p) { p.edtorg_network_id->setText(QStringLiteral("FFFF")); },
         [](QByteArray &b) { D57PanelPut(b, 412, 0xFFFF, 2); }},
        {"a port past 65535 is limited as leaving the edit limits it",
         [](TfmNew4In1Encoder &p) { orvik::test::TypeAndLeave(p.edtPort, QStringLiteral("70000")); },
         [](QByteArray &b) { D57PanelPut(b, 404, 65535, 4); }},
        {"the output check box", [](TfmNew4In1Encoder &p) { p.chkOut_Enable->setChecked(false); },
         [](QByteArray &b) { D57PanelPut(b, 416, 0, 1); }},
        {"a channel's name", [](TfmNew4In1Encoder &p) { p.channelFrame(2)->edtprovider_name->setText(QStringLiteral("X")); },
         [](QByteArray &b) { b.replace(200 + 57, 5, QByteArray("X\0\0\0\0", 5)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Get(good);
        c.edit(*panel);
        QByteArray expected = good;
        c.expected(expected);
        const std::vector<QByteArray> sent = Set();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_TRUE(SameBytes(sent[2], D57PanelCmd(0x04) + expected));
    }
}

TEST_F(D57Panel, ABadFieldAnywhereSendsNothingAndShowsOneMessage)
{
    const QByteArray good = D57PanelBlock();
    struct Case {
        const char *name;
        std::function<void(TfmNew4In1Encoder &)> edit;
    };
    const Case cases[] = {
        {"network id above 0xFFFF", [](TfmNew4In1Encoder &p) { p.edtorg_network_id->setText(QStringLiteral("10000")); }},
        {"transport stream id not hexadecimal", [](TfmNew4In1Encoder &p) { p.edttrans_stream_id->setText(QStringLiteral("4G")); }},
        {"rate not a number", [](TfmNew4In1Encoder &p) { p.edtSystemCountRate->setText(QStringLiteral("27,5")); }},
        {"PID above 0x1FFF in channel 4", [](TfmNew4In1Encoder &p) { p.channelFrame(3)->edtPCRPID->setText(QStringLiteral("2000")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Get(good);
        boxes.clear();
        c.edit(*panel);
        EXPECT_TRUE(Set().empty());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(SameBytes(panel->params()->kept(), good));
    }
}

// A read without a usable reply changes nothing a later Set writes back: the block, the aspects,
// the service IP and the remapping choice.
TEST_F(D57Panel, ReadsWithoutUsableRepliesChangeNothingASetWritesBack)
{
    const QByteArray good = D57PanelBlock();
    Get(good);
    QByteArray other = good;
    other.replace(78, 5, "Other");

    // No block: only the remapping switch is asked, and its silence leaves "Yes".
    device.reply(D57PanelCmd(0x03), D57PanelCmd(0x03) + other.first(419));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ExpectRequests({D57PanelCmd(0x03), D57PanelCmd(0x73)});
    EXPECT_EQ(frame(0)->edtprogram_name->text(), QStringLiteral("Name1"));
    EXPECT_TRUE(panel->rbPidMap->isChecked());
    EXPECT_TRUE(SameBytes(panel->params()->kept(), good));
    device.clearScript();

    // The block comes; the aspects are cut short, the service IP comes from elsewhere, the
    // remapping reply does not answer the request.
    device.echoWith(D57PanelCmd(0x03), other);
    device.echoWith(D57PanelCmd(0x71), kD57PanelAspects.first(3));
    device.replyFrom(D57PanelCmd(0x62), D57PanelCmd(0x62) + QByteArray(20, '\x7F'), QStringLiteral("127.0.0.2"));
    device.reply(D57PanelCmd(0x73), D57PanelCmd(0x74) + QByteArray(1, '\0'));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    EXPECT_EQ(frame(0)->edtprogram_name->text(), QStringLiteral("Other"));
    EXPECT_EQ(frame(1)->cbAspect_ratio->currentText(), QStringLiteral("16:9"));
    EXPECT_EQ(panel->ipService->GetIP(), 0x0A000005u);
    EXPECT_TRUE(panel->rbPidMap->isChecked());
    const std::vector<QByteArray> sent = Set();
    ExpectD57Set(sent, kD57PanelAspects, kD57PanelService, other, true);

    // An unanswered block write is reported: one row for the press.
    device.reply(D57PanelCmd(0x04), D57PanelCmd(0x05));
    reports.rows.clear();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("Set"))) << reports.rows[0].toStdString();
}

// The aspects, the service IP and the remapping choice go with the block, so after rebinding the Set
// sends nothing until the unit bound now gave each of them: not the values the unit left behind gave.
// B answers every read but one, with values of its own, and each case leaves out another (one at a
// time, so that no check hides behind another); with every read answered, B's own values go.
TEST_F(D57Panel, AfterRebindingSetSendsOnlyWhatTheBoundUnitGave)
{
    QByteArray block = D57PanelBlock();
    block.replace(78, 5, "Other");
    const QByteArray aspects = QByteArray::fromHex("01000001");
    const QByteArray service = QByteArray::fromHex("0a000009") + QByteArray(16, '\0');
    const struct {
        const char *name;
        int silent; // the read B leaves unanswered; 0: none
        const char *notRead;
    } cases[] = {
        {"aspects silent", 0x71, "aspect ratios"},
        {"service IP silent", 0x62, "Service IP"},
        {"remapping silent", 0x73, "PID remapping"},
        {"block silent", 0x03, "Read the device first"},
        {"every read answered", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        Get(D57PanelBlock()); // A: remapping on, aspects 00 01 01 00, service IP 10.0.0.5

        FakeDevice other;
        other.echoWith(D57PanelCmd(0x03), block);
        other.echoWith(D57PanelCmd(0x71), aspects);
        other.echoWith(D57PanelCmd(0x62), service);
        other.echoWith(D57PanelCmd(0x73), QByteArray(1, '\0'));
        if (c.silent != 0)
            other.silence(D57PanelCmd(c.silent));
        panel->SetDevice(other.ip(), other.port());
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        other.clearScript();
        other.clearRequests();
        for (int command : {0x72, 0x63, 0x04, 0x74})
            other.reply(D57PanelCmd(command), D57PanelCmd(command));
        boxes.clear();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            EXPECT_EQ(boxes.count(), 1) << "the refusal is told";
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
            EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.notRead), Qt::CaseInsensitive))
                << boxes.lastText().toStdString();
            QTest::qWait(20);
            EXPECT_TRUE(other.requests().empty());
        } else {
            ExpectD57Set(other.requests(), aspects, service, block, false);
        }
        EXPECT_TRUE(device.requests().empty());
    }
}

TEST_F(D57Panel, MonitorSamplesOnlyWhileItsPageShows)
{
    panel->PollMonitor();
    EXPECT_FALSE(panel->monitorBusy());
    panel->pgc->setCurrentWidget(panel->tabMonitor);
    struct Case {
        QByteArray reply;
        double rate;
        const char *count;
    };
    const Case cases[] = {
        {D57PanelCmd(0x10) + QByteArray::fromHex("0501f4"), 0.752, "5"}, // (1 x 256 + 244) x 188 / 125 kbit/s
        {D57PanelCmd(0x11) + QByteArray::fromHex("0501f4"), 0.0, "0"},   // not an answer: a zero sample
    };
    for (const Case &c : cases) {
        device.replyOnce(D57PanelCmd(0x10), c.reply);
        device.clearRequests();
        panel->PollMonitor();
        ASSERT_TRUE(panel->monitorBusy());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->monitorBusy(); }, 5000));
        EXPECT_TRUE(SameBytes(device.lastRequest(), D57PanelCmd(0x10)));
        EXPECT_EQ(panel->fmMonitor->plottedPoints().back().y(), c.rate);
        EXPECT_TRUE(panel->fmMonitor->edtCurPrgCount->text().contains(QLatin1String(c.count)));
    }
}

// Selecting an online node reads the block and its side values, every input and output channel,
// and empties the pass-through list; an offline node reads nothing.
TEST_F(D57Panel, ActivatingAnOnlineNodeReadsEverything)
{
    ScriptGet(D57PanelBlock());
    for (int ch = 1; ch <= 5; ++ch) {
        device.reply(D57PanelCmd(0x06) + char(ch), ProgramTable(0x57, 0x06, ch, {{"News", 1, 0}}));
        device.reply(D57PanelCmd(0x08) + char(ch) + char(0), ProgramTable(0x57, 0x08, ch, {}));
    }
    TTransparentTransmitItem item;
    item.inputChannel = 2;
    panel->fmTransparentTransmit1->AddItem(item);
    panel->SetActive(true);
    panel->SetActive(false);
    EXPECT_EQ(device.requestCount(), 0u);

    GetDevMange()->Add(device.ip(), 0x57);
    panel->SetActive(true);
    panel->SetActive(false);
    GetDevMange()->Clear();
    std::vector<QByteArray> expected{D57PanelCmd(0x03), D57PanelCmd(0x71), D57PanelCmd(0x62), D57PanelCmd(0x73)};
    for (int ch = 1; ch <= 5; ++ch)
        expected.push_back(D57PanelCmd(0x06) + char(ch));
    for (int ch = 1; ch <= 5; ++ch)
        expected.push_back(D57PanelCmd(0x08) + char(ch) + char(0));
    ExpectRequests(expected);
    EXPECT_EQ(ChNodeByNumber(panel->tvInputProgram, 5)->childCount(), 1);
    EXPECT_EQ(frame(0)->edtprogram_name->text(), QStringLiteral("Name1"));
    EXPECT_EQ(panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 0);
}

// Activating an online node reads the input channels one by one, each waiting for its table: a job
// with the progress form, whose Cancel ends it at once: nothing more is sent (no output channel
// either), a table that came before the Cancel is not taken, and the Cancel is told once.
TEST_F(D57Panel, ActivatingReadsTheInputsAsAJobThatCancelEnds)
{
    ScriptGet(D57PanelBlock());
    device.reply(D57PanelCmd(0x06) + char(1), ProgramTable(0x57, 0x06, 1, {{"News", 1, 0}}));
    GetDevMange()->Add(device.ip(), 0x57);
    const test::JobCancelled seen = test::PressAndCancelTheJob(device, [&] { panel->SetActive(true); },
                                                               QStringLiteral("Reading the input programs"));
    panel->SetActive(false);
    GetDevMange()->Clear();
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_TRUE(SameBytes(sent[5], D57PanelCmd(0x06) + char(2))) << "the Cancel came while channel 2 was asked";
    EXPECT_EQ(ChNodeByNumber(panel->tvInputProgram, 1)->childCount(), 0) << "channel 1's table is not taken";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
}

class D57MulPage : public EncoderMulPageFixture<D57Panel>
{
protected:
    void SetUp() override
    {
        EncoderMulPageFixture::SetUp();
        ScriptMulTables(0x57, panels::kFourInOneMulCommands);
    }
};

TEST_F(D57MulPage, SelectAndCancelWriteTheOnOffTableThroughTheHelper)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    ExpectRequests({D57PanelCmd(0x06) + char(2)});
    ASSERT_EQ(inputChannel(2)->childCount(), 2);

    // Select News (channel 2, program 0): entry 32 goes on; notice, then every output is read.
    QByteArray table(160, '\0');
    table[33] = 1;
    device.reply(D57PanelCmd(0x01), QByteArray::fromHex("4757010200") + QByteArray(4, '\0') + table);
    device.clearRequests();
    panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(0));
    QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
    QByteArray written = table;
    written[32] = 1;
    std::vector<QByteArray> expected{QByteArray::fromHex("4757010200"),
                                     QByteArray::fromHex("47570202000100a000") + written, D57PanelCmd(0x08) + char(2) + char(1)};
    for (const QByteArray &read : OutputReads())
        expected.push_back(read);
    ExpectRequests(expected);
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);

    // Cancel Sport (program 1) from the output tree.
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(ChNodeByNumber(panel->tvOut1Program, 2)->child(0));
    QTest::mouseClick(panel->btnUnSelect, Qt::LeftButton);
    ASSERT_GE(device.requests().size(), 3u);
    QByteArray cancelled = table; // Sport is program 0 of the output table
    cancelled[32] = 0;
    EXPECT_TRUE(SameBytes(device.requests()[1], QByteArray::fromHex("47570202000100a000") + cancelled));
    EXPECT_TRUE(SameBytes(device.requests()[2], D57PanelCmd(0x08) + char(2) + char(1)));
    EXPECT_TRUE(reports.rows.isEmpty());
}

// The programs listed belong to the unit that listed them: after rebinding, Modify and Cancel find
// no program of the unit left behind to send to the unit bound now, and say so.
TEST_F(D57MulPage, RebindingEmptiesTheProgramTrees)
{
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    ASSERT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    ASSERT_EQ(inputChannel(2)->childCount(), 2);

    FakeDevice other; // silent
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 0);
    EXPECT_EQ(inputChannel(2)->childCount(), 0);
    boxes.clear();
    panel->tvOut1Program->setCurrentItem(ChNodeByNumber(panel->tvOut1Program, 2));
    QTest::mouseClick(panel->btnModifPrg, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1) << "Modify asks for a program";
    QTest::mouseClick(panel->btnUnSelect, Qt::LeftButton);
    EXPECT_TRUE(other.requests().empty());
}

// Select on a program of A's input list writes A's on/off table; bound to B, which answers its on/off
// table and outputs but whose input list comes as another command's reply (a failed read), the same
// row and press write nothing to B.
TEST_F(D57MulPage, SelectSendsNothingOfAnInputListReadFromAnotherUnit)
{
    QByteArray table(160, '\0');
    const auto readPickAndPress = [&](FakeDevice &unit) {
        unit.reply(D57PanelCmd(0x01), QByteArray::fromHex("4757010200") + QByteArray(4, '\0') + table);
        panel->tvInputProgram->setCurrentItem(inputChannel(2));
        QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
        if (inputChannel(2)->childCount() > 0)
            panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(0));
        unit.clearRequests();
        QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
        std::vector<QByteArray> writes;
        for (const QByteArray &r : unit.requests())
            if (r.startsWith(D57PanelCmd(0x02)))
                writes.push_back(r);
        return writes;
    };
    EXPECT_EQ(readPickAndPress(device).size(), 1u) << "no positive control on A";

    FakeDevice b(QStringLiteral("127.0.0.3"));
    b.reply(D57PanelCmd(0x06) + char(2), D57PanelCmd(0x07));
    for (int ch = 1; ch <= panels::kEncoderMulChannels; ++ch) {
        b.reply(D57PanelCmd(0x08) + char(ch) + char(0), ProgramTable(0x57, 0x08, ch, {}));
        b.reply(D57PanelCmd(0x08) + char(ch) + char(1), D57PanelCmd(0x08));
    }
    b.reply(D57PanelCmd(0x02), D57PanelCmd(0x02));
    panel->SetDevice(b.ip(), b.port());
    EXPECT_TRUE(readPickAndPress(b).empty());
}

// A program table that does not come is a failed read, not an empty channel: the output keeps
// the programs of its last read.
TEST_F(D57MulPage, ASilentOutputTableKeepsTheLastPrograms)
{
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    ASSERT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
    device.reply(D57PanelCmd(0x08) + char(2) + char(0), D57PanelCmd(0x09));
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
}

class D57PassPage : public D57Panel
{
protected:
    static QByteArray Table(std::initializer_list<std::pair<int, int>> pairs)
    {
        QByteArray bytes(1, char(pairs.size()));
        for (const auto &[from, to] : pairs)
            bytes += QByteArray::fromHex(QByteArray::number(from, 16).rightJustified(4, '0') +
                                         QByteArray::number(to, 16).rightJustified(4, '0'));
        return bytes;
    }
    // The row's three texts, separated by blanks.
    QString Row(int i) const
    {
        QTreeWidgetItem *row = panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItem(i);
        return row->text(0) + u' ' + row->text(1) + u' ' + row->text(2);
    }
};

// The unit echoes both writes of every pass-through table.
void EchoD57PassWrites(FakeDevice &unit)
{
    for (int command : {0x12, 0x65})
        unit.onPrefix(D57PanelCmd(command), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
}

TEST_F(D57PassPage, ShowingThePageReadsFiveChannelsAndSetSendsEachTableTwice)
{
    device.echoWith(D57PanelCmd(0x64) + char(1), Table({{0x100, 0x200}}));
    device.echoWith(D57PanelCmd(0x64) + char(2), QByteArray(1, '\0'));
    device.reply(D57PanelCmd(0x64) + char(3), D57PanelCmd(0x64) + char(4) + Table({{0x1, 0x2}})); // another channel's
    device.echoWith(D57PanelCmd(0x64) + char(4), Table({{0x10, 0x11}, {0x12, 0x13}}).first(6)); // cut short
    device.echoWith(D57PanelCmd(0x64) + char(5), Table({{0x1FFF, 0x20}, {0x21, 0x22}}));
    panel->pgc->setCurrentWidget(panel->tabTransparentTransmit);
    ExpectRequests({D57PanelCmd(0x64) + char(1), D57PanelCmd(0x64) + char(2), D57PanelCmd(0x64) + char(3), D57PanelCmd(0x64) + char(4),
                    D57PanelCmd(0x64) + char(5)});
    ASSERT_EQ(panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 3);
    ASSERT_EQ(reports.rows.size(), 1); // channels 3 and 4 gave no usable answer
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("channel 3 and 4 did not answer")));
    EXPECT_EQ(Row(0), QStringLiteral("0x0001 0x0100 0x0200"));
    EXPECT_EQ(Row(2), QStringLiteral("0x0005 0x0021 0x0022"));

    // Add makes a row of channel 5; Modify keeps the row's own channel (channel 1 here).
    panel->passEntryDialog = [](TTransparentTransmitItem &item) {
        item.oldPid = std::uint16_t(item.inputChannel == 5 ? 0x30 : 0x101);
        return true;
    };
    QTest::mouseClick(panel->fmTransparentTransmit1->btnAdd, Qt::LeftButton);
    panel->fmTransparentTransmit1->lvTransparentTransmit->setCurrentItem(
        panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItem(0));
    QTest::mouseClick(panel->fmTransparentTransmit1->btnModify, Qt::LeftButton);
    EXPECT_EQ(Row(0), QStringLiteral("0x0001 0x0101 0x0200"));
    EXPECT_EQ(Row(3), QStringLiteral("0x0005 0x0030 0x0001"));

    device.clearScript();
    device.clearRequests();
    EchoD57PassWrites(device);
    QTest::mouseClick(panel->fmTransparentTransmit1->btnSetTransparentTransmitTable, Qt::LeftButton);
    const QByteArray five = QByteArray::fromHex("03") + QByteArray::fromHex("1fff0020" "00210022" "00300001");
    const QByteArray one = QByteArray::fromHex("01") + QByteArray::fromHex("01010200");
    const QByteArray empty(1, '\0');
    // Channels 3 and 4 were not read: they are left out, and a message says so.
    ExpectRequests({D57PanelCmd(0x12) + char(1) + one, D57PanelCmd(0x65) + char(1) + one, D57PanelCmd(0x12) + char(2) + empty,
                    D57PanelCmd(0x65) + char(2) + empty, D57PanelCmd(0x12) + char(5) + five, D57PanelCmd(0x65) + char(5) + five});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("channel 3 and 4 were not sent")));
}

// A channel that does not answer keeps what it showed and is not written until a Get reads it;
// bound to another device, nothing read counts.
TEST_F(D57PassPage, ASilentChannelKeepsItsRowsAndIsNotWritten)
{
    for (int ch = 1; ch <= 5; ++ch)
        device.echoWith(D57PanelCmd(0x64) + char(ch), Table({{0x100 + ch, 0x200 + ch}}));
    QTest::mouseClick(panel->fmTransparentTransmit1->btnGetTransparentTransmitTable, Qt::LeftButton);
    ASSERT_EQ(panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 5);
    device.clearScript();
    for (int ch : {1, 3, 4, 5})
        device.echoWith(D57PanelCmd(0x64) + char(ch), QByteArray(1, '\0')); // emptied on the device
    QTest::mouseClick(panel->fmTransparentTransmit1->btnGetTransparentTransmitTable, Qt::LeftButton);
    ASSERT_EQ(panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(Row(0), QStringLiteral("0x0002 0x0102 0x0202"));

    device.clearRequests();
    EchoD57PassWrites(device);
    QTest::mouseClick(panel->fmTransparentTransmit1->btnSetTransparentTransmitTable, Qt::LeftButton);
    const QByteArray empty(1, '\0');
    ExpectRequests({D57PanelCmd(0x12) + char(1) + empty, D57PanelCmd(0x65) + char(1) + empty,
                    D57PanelCmd(0x12) + char(3) + empty, D57PanelCmd(0x65) + char(3) + empty,
                    D57PanelCmd(0x12) + char(4) + empty, D57PanelCmd(0x65) + char(4) + empty,
                    D57PanelCmd(0x12) + char(5) + empty, D57PanelCmd(0x65) + char(5) + empty});
    EXPECT_EQ(boxes.count(), 1);

    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    QTest::mouseClick(panel->fmTransparentTransmit1->btnSetTransparentTransmitTable, Qt::LeftButton);
    EXPECT_EQ(other.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("nothing was sent")));
}

// Get asks channel after channel, each waiting for its answer: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the list keeps its rows and the Cancel is told once.
TEST_F(D57PassPage, GetIsAJobThatCancelEnds)
{
    for (int ch = 1; ch <= 5; ++ch)
        device.echoWith(D57PanelCmd(0x64) + char(ch), Table({{0x100 + ch, 0x200 + ch}}));
    QTest::mouseClick(panel->fmTransparentTransmit1->btnGetTransparentTransmitTable, Qt::LeftButton);
    ASSERT_EQ(panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 5);

    device.clearScript();
    device.silence(D57PanelCmd(0x64));
    device.clearRequests();
    reports.rows.clear();
    {
        CancelJobOnceFormShows cancel(device);
        QTest::mouseClick(panel->fmTransparentTransmit1->btnGetTransparentTransmitTable, Qt::LeftButton);
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    ExpectRequests({D57PanelCmd(0x64) + char(1)});
    ASSERT_EQ(panel->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 5) << "the list keeps its rows";
    EXPECT_EQ(Row(0), QStringLiteral("0x0001 0x0101 0x0201"));
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

TEST_F(D57PassPage, AChannelWithMoreRowsThanItsTableHoldsSendsNothing)
{
    TTransparentTransmitItem item;
    item.inputChannel = 5;
    for (int i = 0; i < 65; ++i)
        panel->fmTransparentTransmit1->AddItem(item);
    QTest::mouseClick(panel->fmTransparentTransmit1->btnSetTransparentTransmitTable, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

} // namespace
} // namespace orvik::test
