#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/d68/d68_dtmb_modulator_panel.h"
#include "shell/core/byte_compare.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "panels/panel_fixture.h"

#include <QtTest/QTest>

#include <functional>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

const QByteArray kD68GetParams("\x47\x68\x03", 3);
const QByteArray kD68SetParams("\x47\x68\x04", 3);
const QByteArray kD68GetNet("\x47\x68\x20", 3);
const QByteArray kD68SetNet("\x47\x68\x21", 3);
const QByteArray kD68Status("\x47\x0F", 2);
const QByteArray kD68Features("\x47\xB3", 2);

// MFN, 64QAM 0.6, 720, "945 Var", 3780, RF byte 8.5 dB, inverted, on, port byte 2, NIT, unused AB CD,
// DPD on, nonlinear off, clock Auto, unused EE, offset -1.2345 ms, BD 1A2B, clock adjust -7, 474 MHz,
// 36 MHz, IF 12.5 dB, RF word -3.5 dB, port word 3, unused 11 22 33, level offset -1.5 dBm.
const QByteArray kD68Params = QByteArray::fromHex("00 09 01 04 02 55 01 01 02 01 abcd 01 00 02 ee c7cfffff 2b1a f9ff"
                                                  "80aa401c 00512502 7d000000 ddffffff 03 112233 f1ffffff");
// 192.168.1.20:1234, IGMP v2, local 10.0.0.5, MAC 00:1A:2B:3C:4D:5E.
const QByteArray kD68Net = QByteArray::fromHex("c0a80114 04d2 02 00 0a000005 001a2b3c4d5e 0000");

QByteArray d68StatusReply(unsigned variant)
{
    QByteArray record(36, '\0');
    record[6] = char(variant & 0xFF);
    record[7] = char(variant >> 8);
    return kD68Status + record;
}

// A feature reply of the 0x10000 kind whose record byte 2 is `pages`.
QByteArray d68FeatureReply(int pages)
{
    QByteArray payload(26, '\0');
    payload[4] = 1; // selector 0x00010000
    payload[6 + 8] = char(pages);
    return kD68Features + payload;
}

using D68Reports = orvik::test::ReportRecorder;

class D68Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        remake();
    }
    void TearDown() override { GetDevMange()->Clear(); }

    void remake()
    {
        panel = std::make_unique<TfmD68>();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->InitUI();
    }

    template <typename W>
    W *control(const char *name) const
    {
        return panel->findChild<W *>(QLatin1String(name));
    }
    QLineEdit *edit(const char *name) const { return control<QLineEdit>(name); }
    QComboBox *list(const char *name) const { return control<QComboBox>(name); }

    void answerEverything(unsigned variant, const QByteArray &params = kD68Params, const QByteArray &net = kD68Net)
    {
        device.reply(kD68Status, d68StatusReply(variant));
        device.reply(kD68Features, d68FeatureReply(0));
        device.echoWith(kD68GetParams, params);
        device.echoWith(kD68GetNet, net);
        device.reply(kD68SetParams, kD68SetParams);
        device.reply(kD68SetNet, kD68SetNet);
    }

    // Presses Set; the two write datagrams it sent (empty when none).
    std::pair<QByteArray, QByteArray> Set()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        QByteArray params, net;
        for (const QByteArray &r : device.requests()) {
            if (r.startsWith(kD68SetParams))
                params = r.mid(3);
            if (r.startsWith(kD68SetNet))
                net = r.mid(3);
        }
        return {params, net};
    }

    QStringList portTexts() const
    {
        QStringList texts;
        for (int i = 0; i < panel->cbTS_InputPort->count(); ++i)
            texts << panel->cbTS_InputPort->itemText(i);
        return texts;
    }

    FakeDevice device;
    D68Reports reports;
    std::unique_ptr<TfmD68> panel;
};

} // namespace

TEST_F(D68Panel, GetAndSetSendTheRequestsInOrderAndGiveBothBlocksBackUnchanged)
{
    answerEverything(33);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    const auto got = device.requests();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(SameBytes(got[0], kD68Status));
    EXPECT_TRUE(SameBytes(got[1], kD68Features));
    EXPECT_TRUE(SameBytes(got[2], kD68GetParams));
    EXPECT_TRUE(SameBytes(got[3], kD68GetNet));

    EXPECT_EQ(list("cbMod_State")->currentText(), QStringLiteral("64QAM 0.6"));
    EXPECT_EQ(edit("edtFreq")->text(), QStringLiteral("474"));
    EXPECT_EQ(edit("edtMaxDelayOffset")->text(), QStringLiteral("-1.2345"));
    EXPECT_EQ(edit("edtBDReceiveAddr")->text(), QStringLiteral("1A2B"));
    EXPECT_EQ(edit("edtInputPort")->text(), QStringLiteral("1234"));
    EXPECT_EQ(edit("edtMac6")->text(), QStringLiteral("5E"));
    EXPECT_EQ(list("cbIgmp")->currentText(), QStringLiteral("Ver2"));

    const auto [params, net] = Set();
    EXPECT_TRUE(SameBytes(params, kD68Params));
    EXPECT_TRUE(SameBytes(net, kD68Net));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 7u); // variant, both writes, then a whole Get
    EXPECT_TRUE(SameBytes(sent[0], kD68Status));
    EXPECT_TRUE(sent[1].startsWith(kD68SetParams));
    EXPECT_TRUE(sent[2].startsWith(kD68SetNet));
    EXPECT_TRUE(SameBytes(sent[3], kD68Status));
    EXPECT_TRUE(reports.rows.isEmpty());
}

// Set's writes wait for their echo and the network settings' time-out: a job with the progress form.
// Cancel pressed while it waits on the network settings sends nothing more (no read-back) and is told
// once.
TEST_F(D68Panel, SetIsAJobThatCancelEnds)
{
    answerEverything(33);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearRequests();
    orvik::test::ExpectWriteJobCancelled(
        device, kD68SetNet, [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); },
        QStringLiteral("Writing the parameters"), {kD68Status, kD68SetParams, kD68SetNet},
        QStringLiteral("part of the parameters"));
}

TEST_F(D68Panel, TheHardwareVariantDecidesThePortListAndTheFieldsShownAndCollected)
{
    QByteArray levelZeroed = kD68Params;
    levelZeroed.replace(44, 4, QByteArray(4, '\0'));
    struct Case {
        unsigned variant;
        QStringList ports;
        const char *port, *rf, *level;
        bool ifShown;
        QByteArray sent;
    };
    const QStringList autoPorts = QStringLiteral("ASI1 ASI2 AUTO").split(u' ');
    const QStringList asi4 = QStringLiteral("ASI1 ASI2 ASI3 ASI4").split(u' ');
    const Case cases[] = {
        {0, autoPorts, "ASI1", "kept", "kept", true, kD68Params},
        {1, autoPorts, "AUTO", "8.5", "0", true, levelZeroed},
        {33, asi4, "ASI4", "-3.5", "-1.5", true, kD68Params},
        {49, asi4, "ASI4", "-3.5", "-1.5", false, kD68Params},
        {51, asi4 + QStringList{QStringLiteral("IP")}, "ASI4", "-3.5", "-1.5", false, kD68Params},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.variant);
        remake();
        device.clearScript();
        answerEverything(c.variant);
        panel->edtRf->setText(QStringLiteral("kept"));
        panel->edtnRF_LevelOffset->setText(QStringLiteral("kept"));
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(panel->hardwareVariant(), c.variant);
        EXPECT_EQ(portTexts(), c.ports);
        EXPECT_EQ(panel->cbTS_InputPort->currentText(), QLatin1String(c.port));
        EXPECT_EQ(panel->edtRf->text(), QLatin1String(c.rf));
        EXPECT_EQ(panel->edtnRF_LevelOffset->text(), QLatin1String(c.level));
        for (const char *name : {"edtIF_freq", "edtIf_electrical_level", "chkDpd_Enable", "chkDpd_NonLinear"})
            EXPECT_EQ(!panel->findChild<QWidget *>(QLatin1String(name))->isHidden(), c.ifShown) << name;
        EXPECT_TRUE(SameBytes(Set().first, c.sent));
    }

    // Variant 1: 12.5 dB goes as 125 in byte 5; 25.6 dB does not fit the byte and nothing is sent.
    remake();
    device.clearScript();
    answerEverything(1);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    panel->edtRf->setText(QStringLiteral("12.5"));
    EXPECT_EQ(quint8(Set().first[5]), 125);
    MessageBoxRecorder boxes;
    panel->edtRf->setText(QStringLiteral("25.6"));
    const auto refused = Set();
    EXPECT_TRUE(refused.first.isEmpty());
    EXPECT_TRUE(refused.second.isEmpty());
    EXPECT_EQ(boxes.count(), 1);
}

// A port read that the variant's list lacks shows no row, and a Set with nothing edited sends it
// back as read: the list's first row never stands in for it.
TEST_F(D68Panel, APortReadThatNoRowHoldsGoesBackAsRead)
{
    const struct {
        unsigned variant;
        int offset;
    } cases[] = {{1, 8}, {33, 40}, {51, 40}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variant);
        remake();
        device.clearScript();
        QByteArray params = kD68Params;
        params[c.offset] = char(0x09);
        answerEverything(c.variant, params);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(panel->cbTS_InputPort->currentIndex(), -1);
        EXPECT_EQ(panel->cbTS_InputPort->currentText(), QString());
        if (c.variant == 1)
            params.replace(44, 4, QByteArray(4, '\0')); // the level offset this variant lacks
        EXPECT_TRUE(SameBytes(Set().first, params));
    }
}

// A field the unit's variant does not carry is disabled (with its caption) rather than typed into
// and dropped: variant 0 has none of the three, variant 1 no RF level offset. The running-state rule
// does not enable them again, and a variant that changed between Get and Set sends them as read.
TEST_F(D68Panel, FieldsTheVariantLacksAreDisabled)
{
    struct Case {
        unsigned variant;
        bool rf, port, level;
    };
    for (const Case c : {Case{0, false, false, false}, Case{1, true, true, false}, Case{33, true, true, true},
                         Case{51, true, true, true}}) {
        SCOPED_TRACE(c.variant);
        remake();
        device.clearScript();
        answerEverything(c.variant);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        for (int rule : {0, 1, 0}) {
            list("cbRunning_State")->setCurrentIndex(rule);
            EXPECT_EQ(panel->edtRf->isEnabled(), c.rf);
            EXPECT_EQ(control<QLabel>("lbledtRf")->isEnabled(), c.rf);
            EXPECT_EQ(panel->cbTS_InputPort->isEnabled(), c.port);
            EXPECT_EQ(panel->edtnRF_LevelOffset->isEnabled(), c.level);
            EXPECT_EQ(control<QLabel>("lbledtnRF_LevelOffset")->isEnabled(), c.level);
        }
    }

    // Read as variant 0, written when the unit reports 33: the word fields were never shown, so they
    // go back as read whatever the disabled boxes hold.
    remake();
    device.clearScript();
    answerEverything(0);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    panel->edtRf->setText(QStringLiteral("9"));
    panel->edtnRF_LevelOffset->setText(QStringLiteral("9"));
    device.reply(kD68Status, d68StatusReply(33));
    EXPECT_TRUE(SameBytes(Set().first, kD68Params));
}

TEST_F(D68Panel, BadReadsChangeNothingThatSetWritesBack)
{
    answerEverything(33);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    const QByteArray other = QByteArray(kD68Params.size(), '\x01');
    const QByteArray otherNet = QByteArray(kD68Net.size(), '\x01');
    struct Case {
        const char *name;
        std::function<void(FakeDevice &)> script;
    };
    const Case cases[] = {
        {"silent", [](FakeDevice &d) { d.silence(kD68GetParams); d.silence(kD68GetNet); }},
        {"short", [&](FakeDevice &d) { d.echoWith(kD68GetParams, other.left(40)); d.echoWith(kD68GetNet, otherNet.left(19)); }},
        {"foreign sender", [&](FakeDevice &d) {
             d.replyFrom(kD68GetParams, kD68GetParams + other, QStringLiteral("127.0.0.2"));
             d.replyFrom(kD68GetNet, kD68GetNet + otherNet, QStringLiteral("127.0.0.2"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.script(device);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        EXPECT_EQ(list("cbMod_State")->currentText(), QStringLiteral("64QAM 0.6"));
        EXPECT_EQ(edit("edtInputPort")->text(), QStringLiteral("1234"));
        const auto [params, net] = Set();
        EXPECT_TRUE(SameBytes(params, kD68Params));
        EXPECT_TRUE(SameBytes(net, kD68Net));
        device.clearScript();
        answerEverything(33);
    }
}

// A Get the unit leaves silent from its first read on is one row that names what went unanswered,
// the hardware variant first; a unit that answers everything but the variant is told of that read.
TEST_F(D68Panel, AGetWhoseFirstReadGoesUnansweredNamesIt)
{
    {
        test::ExchangeFailureRecorder failures;
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        ASSERT_EQ(failures.rows.size(), 1u);
        EXPECT_EQ(failures.rows[0].kind, ExchangeFailureKind::NoReply);
        EXPECT_TRUE(failures.rows[0].part.startsWith(QStringLiteral("hardware variant, features")))
            << failures.rows[0].part.toStdString();
    }
    answerEverything(33);
    device.silence(kD68Status);
    test::ExchangeFailureRecorder failures;
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_EQ(failures.rows.size(), 1u);
    EXPECT_EQ(failures.rows[0].part, QStringLiteral("hardware variant"));
    EXPECT_EQ(ExchangeFailureMessage(failures.rows[0], QString()),
              QStringLiteral("%1:%2, %3, Get (hardware variant): no reply")
                  .arg(device.ip())
                  .arg(device.port())
                  .arg(failures.rows[0].page));
}

// Before the network block was read from this unit its rows show zeros (input and local IP 0.0.0.0,
// MAC 00:00:00:00:00:00): after rebinding or a failed read Set sends nothing at all (not even the
// variant query) and says why, naming the page.
TEST_F(D68Panel, SetAfterRebindingOrAFailedReadSendsNothing)
{
    struct Case {
        const char *name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"never read", [] {}},
        {"rebound",
         [this] {
             QTest::mouseClick(panel->btnGet, Qt::LeftButton);
             panel->SetDevice(QStringLiteral("127.0.0.9"), device.port());
             panel->SetDevice(device.ip(), device.port());
         }},
        {"network read failed",
         [this] {
             device.silence(kD68GetNet);
             QTest::mouseClick(panel->btnGet, Qt::LeftButton);
         }},
        {"parameter read failed",
         [this] {
             device.echoWith(kD68GetParams, kD68Params.left(40));
             QTest::mouseClick(panel->btnGet, Qt::LeftButton);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        remake();
        device.clearScript();
        answerEverything(33);
        c.before();
        MessageBoxRecorder boxes;
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Parameters ")))
            << boxes.lastText().toStdString();
    }
}

TEST_F(D68Panel, RunningStateRuleAndTheFeatureRecordDecideWhatIsEnabledAndShown)
{
    QByteArray sfn = kD68Params;
    sfn[0] = 1;
    sfn[14] = 0;
    answerEverything(33, sfn);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_FALSE(list("cbMod_State")->isEnabled());
    EXPECT_FALSE(list("cbEXT_CLk_SEL")->isEnabled());
    EXPECT_TRUE(edit("edtMaxDelayOffset")->isEnabled());
    EXPECT_EQ(list("cbEXT_CLk_SEL")->currentText(), QStringLiteral("Exter"));
    EXPECT_EQ(quint8(Set().first[14]), 1);

    list("cbRunning_State")->setCurrentIndex(0); // the operator picks MFN
    EXPECT_TRUE(list("cbMod_State")->isEnabled());
    EXPECT_FALSE(edit("edtMaxDelayOffset")->isEnabled());
    EXPECT_FALSE(edit("edtBDReceiveAddr")->isEnabled());

    // The two optional pages follow byte 2 of the feature record, only when the record changes.
    QTabWidget *tabs = panel->PageControl1;
    const int mul = tabs->indexOf(panel->tabMul);
    const int pass = tabs->indexOf(panel->tabTransparentTransport);
    EXPECT_FALSE(tabs->isTabVisible(mul));
    device.reply(kD68Features, d68FeatureReply(1));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_TRUE(tabs->isTabVisible(mul));
    EXPECT_TRUE(tabs->isTabVisible(pass));
    tabs->setTabVisible(mul, false);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_FALSE(tabs->isTabVisible(mul)); // same record: left as the operator had it
    EXPECT_TRUE(tabs->isTabVisible(pass));
    device.silence(kD68Features);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_TRUE(tabs->isTabVisible(pass));
    device.reply(kD68Features, d68FeatureReply(0));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_FALSE(tabs->isTabVisible(pass));
}

TEST_F(D68Panel, RecommendedModeAndDpdCommands)
{
    answerEverything(33);
    device.reply(QByteArray("\x47\x68\x0E", 3), QByteArray("\x47\x68\x0E", 3));
    list("cbRecommend")->setCurrentIndex(3);
    // Before a Get of this modulator neither the recommended set nor a DPD command goes (the hidden
    // task list included); each refusal is told and names what the press would have sent.
    const std::pair<QWidget *, QString> refused[] = {{panel->btnSubmit, QStringLiteral("the recommended mode")},
                                                     {panel->btnNonDpdHold, QStringLiteral("the DPD command")},
                                                     {panel->cbStatus, QStringLiteral("the DPD command")}};
    for (const auto &[control, sends] : refused) {
        MessageBoxRecorder boxes;
        if (control == panel->cbStatus)
            panel->cbStatus->setCurrentIndex(2);
        else
            QTest::mouseClick(control, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("so %1 was not sent").arg(sends))) << boxes.lastText().toStdString();
    }
    EXPECT_EQ(device.requestCount(), 0u);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearRequests();
    QTest::mouseClick(panel->btnSubmit, Qt::LeftButton);
    ASSERT_GE(device.requestCount(), 2u);
    EXPECT_TRUE(SameBytes(device.requests()[0], QByteArray::fromHex("47680e03")));
    EXPECT_TRUE(SameBytes(device.requests()[1], kD68Status)); // then a Get

    device.reply(QByteArray("\x47\x68\x06", 3), QByteArray("\x47\x68\x06", 3));
    struct Case {
        const char *name;
        std::function<void()> act;
        int task, cancel;
    };
    const auto press = [](QPushButton *button) { return [button] { QTest::mouseClick(button, Qt::LeftButton); }; };
    const Case cases[] = {{"off", press(panel->btnNonDpdOff), 0, 0},
                          {"update", press(panel->btnNonDpdUpdate), 1, 0},
                          {"hold", press(panel->btnNonDpdHold), 2, 0},
                          {"cancel", press(panel->btnCancel), 0, 1},
                          {"task list", [this] { panel->cbStatus->setCurrentIndex(1); }, 1, 0}};
    for (const Case &c : cases) {
        device.clearRequests();
        c.act();
        QByteArray expected = QByteArray("\x47\x68\x06", 3) + QByteArray(108, '\0');
        expected[3 + 4] = char(c.task);
        expected[3 + 5] = char(c.cancel);
        ASSERT_EQ(device.requestCount(), 1u) << c.name;
        EXPECT_TRUE(SameBytes(device.lastRequest(), expected)) << c.name;
    }
    EXPECT_TRUE(reports.rows.isEmpty());

    // A silent device: one report row per unanswered command.
    device.silence(QByteArray("\x47\x68\x06", 3));
    QTest::mouseClick(panel->btnNonDpdHold, Qt::LeftButton);
    EXPECT_EQ(reports.rows.size(), 1);
}

// A variant the poll brings after the Get rebuilds the port list keeping the port shown: a Set with
// nothing edited sends the block read.
TEST_F(D68Panel, APortListRebuiltAfterTheReadKeepsThePortShown)
{
    GetDevMange()->Add(device.ip(), panel->GetDeviceType());
    answerEverything(33);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_EQ(panel->cbTS_InputPort->currentText(), QStringLiteral("ASI4"));
    device.reply(kD68Status, d68StatusReply(51));
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->cbTS_InputPort->count() == 5; }));
    EXPECT_EQ(panel->cbTS_InputPort->currentText(), QStringLiteral("ASI4"));
    EXPECT_TRUE(SameBytes(Set().first, kD68Params));
}

TEST_F(D68Panel, StatusPollShowsTheDpdState)
{
    panel->PollStatus(); // offline: nothing is asked
    EXPECT_EQ(device.requestCount(), 0u);
    GetDevMange()->Add(device.ip(), panel->GetDeviceType());

    QByteArray status(108, '\0');
    status[0] = 57;
    status[4] = 1;
    status[6] = 1;
    status.replace(8, 11, "DPD running");
    device.reply(kD68Status, d68StatusReply(0));
    device.echoWith(QByteArray("\x47\x68\x05", 3), status);
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblStatus->text() == QLatin1String("UPDATE"); }));
    EXPECT_EQ(panel->DpdGauge->value(), 57);
    EXPECT_FALSE(panel->pnlDpdUpdating->isHidden());
    EXPECT_EQ(panel->shpDpdFeedback->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->lblDevMessage->text(), QStringLiteral("DPD running"));

    // An unknown state shows no text; a message filling the field shows 99 characters.
    status[4] = 7;
    status[6] = 0;
    status.replace(8, 100, QByteArray(100, 'M'));
    device.echoWith(QByteArray("\x47\x68\x05", 3), status);
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblDevMessage->text().size() == 99; }));
    EXPECT_TRUE(panel->lblStatus->text().isEmpty());
    EXPECT_TRUE(panel->pnlDpdUpdating->isHidden());
    EXPECT_EQ(panel->shpDpdFeedback->brushColor(), LampQColor(LampColour::Green));

    // Bytes that are not text (control bytes between punctuation, a byte the code page makes no
    // character of) are no message: nothing of them is printed.
    const auto showMessage = [&](const QByteArray &field) {
        status.replace(8, 100, QByteArray(100, '\0'));
        status.replace(8, field.size(), field);
        device.echoWith(QByteArray("\x47\x68\x05", 3), status);
        panel->PollStatus();
    };
    for (const QByteArray &field : {QByteArray::fromHex("0221042301250327052906"), QByteArray::fromHex("4f4b80ff4f4b")}) {
        SCOPED_TRACE(field.toHex(' ').toStdString());
        showMessage("DPD running");
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblDevMessage->text() == QLatin1String("DPD running"); }));
        showMessage(field);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lblDevMessage->text().isEmpty(); }));
    }

    // A new variant seen by the poll rebuilds the port list.
    device.reply(kD68Status, d68StatusReply(51));
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->cbTS_InputPort->count() == 5; }));
}
