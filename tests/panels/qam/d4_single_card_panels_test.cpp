#include "editors/frames/four_output_qam_frame.h"
#include "panels/base/dev_mange.h"
#include "panels/d4a/d4a_card_page.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/d4d/d4d_card_page.h"
#include "panels/d4d/d4d_panel.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_monitor_page.h"
#include "panels/qam/qam_test_support.h"
#include "panels/scrambler/scrambler_page.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;

namespace {

QByteArray d4Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// 'G' 0x0F answer: the 36-byte status record with the hardware variant word (low byte first).
QByteArray d4Status(unsigned variant)
{
    QByteArray record(36, '\0');
    record[6] = char(variant & 0xFF);
    record[7] = char(variant >> 8);
    return d4Bytes({0x47, 0x0F}) + record;
}

// 'G' 0xB3 answer of the variant with one data byte: 0x20000 (CA channel count) or 0x30000 (the
// scrambler flag).
QByteArray d4Features(int selectorHigh, int value)
{
    return d4Bytes({0x47, 0xB3, 0, 0, 0, 0, selectorHigh, 0, value, 0, 0, 0});
}

bool d4Shown(QTabWidget *tabs, QWidget *tab)
{
    return tabs->isTabVisible(tabs->indexOf(tab));
}

template <typename Panel>
class D4PanelTest : public testing::Test
{
protected:
    void TearDown() override { GetDevMange()->Clear(); }
    void make(Panel *made, int type)
    {
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        m_type = type;
        panel.reset(made);
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
    }
    void online() { GetDevMange()->Add(device.ip(), m_type); }
    void tick()
    {
        panel->PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->variantPollPending(); }, 8000));
    }
    size_t count(const QByteArray &prefix) const
    {
        size_t n = 0;
        for (const QByteArray &r : device.requests())
            n += r.startsWith(prefix) ? 1 : 0;
        return n;
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<Panel> panel;
    int m_type = 0;
};

class D4APanel : public D4PanelTest<TfmD4A>
{
protected:
    void SetUp() override
    {
        make(static_cast<TfmD4A *>(CreateTfmD4A(nullptr)), 0x4A);
        card = panel->fmD4AParam1;
        mux = dynamic_cast<TfmQamMul *>(card->muxPage());
        ASSERT_NE(mux, nullptr);
    }
    QStringList inputNodes() const
    {
        QStringList nodes;
        QTreeWidgetItem *root = mux->TreeView1->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            nodes << root->child(i)->text(0) + QLatin1Char('/')
                         + root->child(i)->data(0, TfmQamMul::kNodeImageRole).toString();
        return nodes;
    }

    TfmD4AParam *card = nullptr;
    TfmQamMul *mux = nullptr;
};

// 9999 is the 12-input variant, 10000 the 16-input one with its 0x30 flags; the same word again
// sends no 0x30 and changes nothing; a word that does not come leaves the layout.
TEST_F(D4APanel, VariantWordSwitchesBetweenTwelveAndSixteenInputs)
{
    QByteArray flags(64, char(1));
    flags[1] = 0; // input 2 disabled
    device.reply(d4Bytes({0x47, 0x0F}), d4Status(10000));
    device.reply(d4Bytes({0x47, 0x4A, 0x30}), d4Bytes({0x47, 0x4A, 0x30}) + flags);
    tick();
    EXPECT_EQ(panel->inputCount(), 16);
    EXPECT_EQ(count(d4Bytes({0x47, 0x4A, 0x30})), 1u);
    QTabWidget *tabs = card->PageControl1;
    EXPECT_FALSE(d4Shown(tabs, card->tabIp));
    EXPECT_TRUE(d4Shown(tabs, card->tabOut2));
    EXPECT_FALSE(d4Shown(tabs, card->tabCh));
    EXPECT_FALSE(d4Shown(tabs, card->tabParams));
    EXPECT_TRUE(mux->gbOutIpAddr->isHidden());
    EXPECT_TRUE(mux->scramblerPage()->btnTessaly->isHidden());
    EXPECT_EQ(mux->inputCount(), 16);
    const QStringList sixteen = inputNodes();
    ASSERT_EQ(sixteen.size(), 16);
    EXPECT_EQ(sixteen[0], QStringLiteral("CH1/7"));
    EXPECT_EQ(sixteen[1], QStringLiteral("CH2/3"));
    EXPECT_EQ(sixteen[15], QStringLiteral("CH16/7"));
    auto *monitor = dynamic_cast<TfmQamMonitor *>(card->monitorPage());
    ASSERT_NE(monitor, nullptr);

    // A status query that times out changes nothing.
    device.clearScript();
    device.silence(d4Bytes({0x47, 0x0F}));
    tick();
    EXPECT_EQ(panel->inputCount(), 16);
    EXPECT_TRUE(d4Shown(tabs, card->tabOut2));

    device.clearScript();
    device.reply(d4Bytes({0x47, 0x0F}), d4Status(9999));
    device.clearRequests();
    tick();
    EXPECT_EQ(panel->inputCount(), 12);
    EXPECT_EQ(count(d4Bytes({0x47, 0x4A, 0x30})), 0u);
    EXPECT_TRUE(d4Shown(tabs, card->tabIp));
    EXPECT_FALSE(d4Shown(tabs, card->tabOut2));
    EXPECT_TRUE(d4Shown(tabs, card->tabParams));
    EXPECT_FALSE(mux->gbOutIpAddr->isHidden());
    EXPECT_EQ(inputNodes().size(), 12);
    EXPECT_EQ(inputNodes()[1], QStringLiteral("CH2/7"));

    // The same word on the next tick: no rebuild (a node added by hand stays).
    new QTreeWidgetItem(mux->TreeView1->topLevelItem(0), QStringList{QStringLiteral("mark")});
    device.reply(d4Bytes({0x47, 0x0F}), d4Status(10000 - 1));
    tick();
    EXPECT_EQ(inputNodes().size(), 13);
    EXPECT_EQ(count(d4Bytes({0x47, 0x4A, 0x30})), 0u);
}

// An activation from the OUT tab of a 12-input unit: the variant of the 16-input unit hides that
// tab and brings the four-QAM tab to the front, whose block the activation read a moment before; a
// silent block is asked for once. The operator's own show of the tab reads it again.
TEST_F(D4APanel, ATabTheVariantBringsToTheFrontIsNotReadTwice)
{
    device.onPrefix(d4Bytes({0x47}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{FakeDatagram(request + QByteArray(64, '\0'))};
    });
    device.reply(d4Bytes({0x47, 0x0F}), d4Status(10000));
    device.silence(d4Bytes({0x47, 0x4A, 0x53}));
    QTabWidget *tabs = card->PageControl1;
    tabs->setCurrentWidget(card->tabCh);
    online();
    panel->SetActive(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->variantPollPending(); }, 8000));
    ASSERT_EQ(tabs->currentWidget(), card->tabOut2);
    EXPECT_EQ(count(d4Bytes({0x47, 0x4A, 0x53})), 1u);
    device.clearRequests();
    tabs->setCurrentWidget(card->tabMul);
    tabs->setCurrentWidget(card->tabOut2);
    EXPECT_EQ(count(d4Bytes({0x47, 0x4A, 0x53})), 1u);
    panel->SetActive(false);
}

// The 16-input variant without a whole 0x30 reply counts every input as enabled.
TEST_F(D4APanel, ShortInputFlagReplyEnablesEveryInput)
{
    device.reply(d4Bytes({0x47, 0x0F}), d4Status(12000));
    device.reply(d4Bytes({0x47, 0x4A, 0x30}), d4Bytes({0x47, 0x4A, 0x30, 0, 0, 0}));
    tick();
    const QStringList nodes = inputNodes();
    ASSERT_EQ(nodes.size(), 16);
    EXPECT_EQ(nodes.filter(QStringLiteral("/7")).size(), 16);
}

// A CA channel count of 2 hides channels 3 and 4; a later 4 does not show them again.
TEST_F(D4APanel, FeatureRecordHidesSurplusCaChannels)
{
    device.reply(d4Bytes({0x47, 0xB3}), d4Features(2, 2));
    tick();
    TfmScramblerPage *scrambler = mux->scramblerPage();
    EXPECT_TRUE(scrambler->pgc->isTabVisible(1));
    EXPECT_FALSE(scrambler->pgc->isTabVisible(2));
    EXPECT_FALSE(scrambler->pgc->isTabVisible(3));
    EXPECT_FALSE(scrambler->Channels[1].acIndex->isHidden());
    for (int k : {2, 3}) {
        EXPECT_TRUE(scrambler->Channels[std::size_t(k)].acIndex->isHidden());
        EXPECT_TRUE(scrambler->Channels[std::size_t(k)].ecmId->isHidden());
        EXPECT_TRUE(scrambler->Channels[std::size_t(k)].ecmPid->isHidden());
        EXPECT_TRUE(scrambler->findChild<QLabel *>(QStringLiteral("lblCH%1EcmPid0x").arg(k + 1))->isHidden());
    }
    device.reply(d4Bytes({0x47, 0xB3}), d4Features(2, 4));
    tick();
    EXPECT_FALSE(scrambler->pgc->isTabVisible(2));
    EXPECT_TRUE(scrambler->Channels[3].acIndex->isHidden());
}

// Four-QAM Set: roll-off 0x81, the 224-byte block 0x54 on the panel's port (bytes the frame does
// not own as read), then the block and the roll-off read again. Before a read, Set sends nothing.
TEST_F(D4APanel, FourQamSetWritesTheBlockReadLast)
{
    card->btnOut4QamSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    QByteArray block(224, '\0');
    block[2] = 0x01;
    block[3] = char(0x90); // frequency 400 (4.00 MHz as units of 10 kHz)
    block[30] = char(0x5A); // a byte the frame does not own
    block[120] = char(0x77);
    device.reply(d4Bytes({0x47, 0x4A, 0x53}), d4Bytes({0x47, 0x4A, 0x53}) + block);
    device.reply(d4Bytes({0x47, 0x4A, 0x80}), d4Bytes({0x47, 0x4A, 0x80, 1}));
    card->btnOut4QamGet->click();
    ASSERT_EQ(card->out4QamKept().size(), 224);
    // The unit echoes both writes: the block goes only once the roll-off was echoed.
    device.reply(d4Bytes({0x47, 0x4A, 0x81}), d4Bytes({0x47, 0x4A, 0x81}));
    device.reply(d4Bytes({0x47, 0x4A, 0x54}), d4Bytes({0x47, 0x4A, 0x54}));
    device.clearRequests();
    card->btnOut4QamSet->click();
    std::vector<QByteArray> sent; // the frame's own variant read aside
    for (const QByteArray &r : device.requests())
        if (r.startsWith(d4Bytes({0x47, 0x4A})))
            sent.push_back(r);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], d4Bytes({0x47, 0x4A, 0x81, 1}));
    ASSERT_EQ(sent[1].size(), 3 + 224);
    EXPECT_TRUE(sent[1].startsWith(d4Bytes({0x47, 0x4A, 0x54})));
    EXPECT_EQ(sent[1].at(3 + 30), char(0x5A));
    EXPECT_EQ(sent[1].at(3 + 120), char(0x77));
    EXPECT_EQ(sent[1].mid(3, 4), d4Bytes({0, 0, 1, 0x90}));
    EXPECT_EQ(sent[2], d4Bytes({0x47, 0x4A, 0x53}));
    EXPECT_EQ(sent[3], d4Bytes({0x47, 0x4A, 0x80}));

    // A failed read keeps the stored block.
    device.clearScript();
    card->btnOut4QamGet->click();
    EXPECT_EQ(card->out4QamKept().at(120), char(0x77));
}

// A roll-off read that no row of the list holds shows no row and goes back as read; a pick goes as
// picked.
TEST_F(D4APanel, ARollOffNoRowHoldsGoesBackAsRead)
{
    device.reply(d4Bytes({0x47, 0x4A, 0x53}), d4Bytes({0x47, 0x4A, 0x53}) + QByteArray(224, '\0'));
    device.reply(d4Bytes({0x47, 0x4A, 0x80}), d4Bytes({0x47, 0x4A, 0x80, 9}));
    device.reply(d4Bytes({0x47, 0x4A, 0x81}), d4Bytes({0x47, 0x4A, 0x81}));
    device.reply(d4Bytes({0x47, 0x4A, 0x54}), d4Bytes({0x47, 0x4A, 0x54}));
    card->btnOut4QamGet->click();
    EXPECT_EQ(card->fmOut4Qam1->cbsrrc->currentIndex(), -1);
    const auto rollOffSent = [this] {
        device.clearRequests();
        card->btnOut4QamSet->click();
        for (const QByteArray &r : device.requests())
            if (r.startsWith(d4Bytes({0x47, 0x4A, 0x81})))
                return r;
        return QByteArray();
    };
    EXPECT_EQ(rollOffSent(), d4Bytes({0x47, 0x4A, 0x81, 9}));
    ASSERT_GT(card->fmOut4Qam1->cbsrrc->count(), 1);
    card->fmOut4Qam1->cbsrrc->setCurrentIndex(1);
    const int picked = card->fmOut4Qam1->cbsrrc->currentData().toInt();
    device.reply(d4Bytes({0x47, 0x4A, 0x80}), d4Bytes({0x47, 0x4A, 0x80, std::uint8_t(picked)}));
    EXPECT_EQ(rollOffSent(), d4Bytes({0x47, 0x4A, 0x81, std::uint8_t(picked)}));
}

// The roll-off goes back with the block only once read from this unit: a block read whose roll-off
// did not come, or a roll-off read from another unit, sends nothing and says why.
TEST_F(D4APanel, FourQamSetWaitsForTheRollOffOfTheBoundUnit)
{
    QByteArray block(224, '\0');
    block[3] = char(0x90);
    device.reply(d4Bytes({0x47, 0x4A, 0x53}), d4Bytes({0x47, 0x4A, 0x53}) + block);
    device.silence(d4Bytes({0x47, 0x4A, 0x80}));
    card->btnOut4QamGet->click();
    ASSERT_EQ(card->out4QamKept().size(), 224);
    device.clearRequests();
    boxes.clear();
    card->btnOut4QamSet->click();
    for (const QByteArray &r : device.requests())
        EXPECT_FALSE(r.startsWith(d4Bytes({0x47, 0x4A, 0x81})) || r.startsWith(d4Bytes({0x47, 0x4A, 0x54})))
            << r.toHex(' ').toStdString();
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("roll-off"))) << boxes.lastText().toStdString();
}

// The Four-QAM Set's two writes wait for their echo: a job with the progress form. The unit silent to
// the block, Cancel sends nothing more (no read-back), keeps the block read and is told once.
TEST_F(D4APanel, FourQamSetIsAJobThatCancelEnds)
{
    QByteArray block(224, '\0');
    block[3] = char(0x90);
    device.reply(d4Bytes({0x47, 0x4A, 0x53}), d4Bytes({0x47, 0x4A, 0x53}) + block);
    device.reply(d4Bytes({0x47, 0x4A, 0x80}), d4Bytes({0x47, 0x4A, 0x80, 1}));
    card->btnOut4QamGet->click();
    ASSERT_EQ(card->out4QamKept().size(), 224);
    card->fmOut4Qam1->edtfrequency->setText(QStringLiteral("5.00"));
    device.reply(d4Bytes({0x47, 0x4A, 0x81}), d4Bytes({0x47, 0x4A, 0x81}));
    device.clearRequests();
    orvik::test::ExchangeFailureRecorder told;
    orvik::test::JobCancelled cancel;
    {
        orvik::test::HeldSilence held(device, d4Bytes({0x47, 0x4A, 0x54}));
        cancel = orvik::test::PressAndCancelTheJob(device, [this] { card->btnOut4QamSet->click(); },
                                                   QStringLiteral("Writing the output parameters"),
                                                   [&held] { return held.holding(); });
    }
    ASSERT_TRUE(cancel.formUp);
    EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    std::vector<QByteArray> sent; // the frame's own variant read aside
    for (const QByteArray &r : device.requests())
        if (r.startsWith(d4Bytes({0x47, 0x4A})))
            sent.push_back(r.left(3));
    EXPECT_EQ(sent, (std::vector<QByteArray>{d4Bytes({0x47, 0x4A, 0x81}), d4Bytes({0x47, 0x4A, 0x54})}));
    EXPECT_EQ(card->out4QamKept(), block);
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows[0].detail, QStringLiteral("cancelled; the unit may hold part of the output parameters"));
}

class D4DPanel : public D4PanelTest<TfmD4D>
{
protected:
    void SetUp() override
    {
        make(static_cast<TfmD4D *>(CreateTfmD4D(nullptr)), 0x4D);
        mux = dynamic_cast<TfmQamMul *>(panel->fmD4DParam1->muxPage());
        ASSERT_NE(mux, nullptr);
    }
    TfmQamMul *mux = nullptr;
};

// Bits 9..12 of the variant word: 1 hides CA channels 2 to 4, anything else shows them. The
// feature record's scrambler flag shows or hides the scrambler tab.
TEST_F(D4DPanel, VariantBitsAndFeatureFlagLayOutTheScrambler)
{
    device.reply(d4Bytes({0x47, 0x0F}), d4Status(0x0200));
    device.reply(d4Bytes({0x47, 0xB3}), d4Features(3, 1));
    tick();
    TfmScramblerPage *scrambler = mux->scramblerPage();
    EXPECT_TRUE(scrambler->pgc->isTabVisible(0));
    for (int k = 1; k < 4; ++k) {
        EXPECT_FALSE(scrambler->pgc->isTabVisible(k)) << k;
        EXPECT_TRUE(scrambler->Channels[std::size_t(k)].ecmId->isHidden()) << k;
    }
    EXPECT_TRUE(mux->PageControl1->isTabVisible(mux->PageControl1->indexOf(mux->tabScrambler)));

    device.reply(d4Bytes({0x47, 0x0F}), d4Status(0x0400));
    device.reply(d4Bytes({0x47, 0xB3}), d4Features(3, 0));
    tick();
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(scrambler->pgc->isTabVisible(k)) << k;
    EXPECT_FALSE(scrambler->Channels[3].acIndex->isHidden());
    EXPECT_FALSE(mux->PageControl1->isTabVisible(mux->PageControl1->indexOf(mux->tabScrambler)));
}

// Activation lays out the output channel tabs from the variant answer: two tabs by default.
TEST_F(D4DPanel, ActivationLaysOutTheOutputTabs)
{
    auto *recording = new orvik::test::RecordingMuxPage;
    panel->fmD4DParam1->SetMuxPage(recording);
    online();
    panel->SetActive(true);
    EXPECT_EQ(panel->fmD4DParam1->TabSet1->count(), 2);
    EXPECT_TRUE(recording->calls.contains(QStringLiteral("SetOutCh 1")));
    EXPECT_EQ(count(d4Bytes({0x47, 0x4D, 0x1B})), 1u);
    panel->SetActive(false);
}

// A stand-in card page of type 0x4F that records what the panel asks of it.
class D4FRecordingCard final : public QWidget, public TD4FCardPage
{
public:
    explicit D4FRecordingCard(QWidget *parent) : QWidget(parent) {}
    QWidget *widget() override { return this; }
    void SetCard(int card, TAddressGetters, TfmDev *) override { calls << QStringLiteral("SetCard %1").arg(card); }
    void SetupPage() override { calls << QStringLiteral("SetupPage"); }
    void RefreshActiveTab() override { calls << QStringLiteral("RefreshActiveTab"); }
    void LayOutOutputs(bool twoGroups) override { calls << QStringLiteral("LayOutOutputs %1").arg(int(twoGroups)); }
    void ShowMuxTimeout(const QString &seconds) override { timeout = seconds; }
    void CheckHardwareVariant(bool online, bool active) override
    {
        calls << QStringLiteral("CheckHardwareVariant %1 %2").arg(int(online)).arg(int(active));
    }
    void SetSystemShownHandler(std::function<void()> handler) override { systemShown = std::move(handler); }
    void ReadSystemGroups() override { calls << QStringLiteral("ReadSystemGroups"); }

    QStringList calls;
    QString timeout = QStringLiteral("60");
    std::function<void()> systemShown;
};

TD4FCardPage *makeD4FRecordingCard(QWidget *parent)
{
    return new D4FRecordingCard(parent);
}

class D4FPanel : public D4PanelTest<TfmD4F>
{
protected:
    void SetUp() override
    {
        make(new TfmD4F(nullptr, &makeD4FRecordingCard), 0x4F);
        card = static_cast<D4FRecordingCard *>(panel->fmD4FParam1);
    }
    D4FRecordingCard *card = nullptr;
};

// The 0x33 word in milliseconds shows in whole seconds; a silent device leaves the edit. Then the
// layout and the card page's variant check follow.
TEST_F(D4FPanel, ActivationReadsTheMultiplexTimeout)
{
    EXPECT_EQ(card->calls, (QStringList{QStringLiteral("SetCard 1"), QStringLiteral("SetupPage")}));
    online();
    const struct {
        QByteArray word;
        const char *shown;
    } cases[] = {{d4Bytes({0x00, 0x00, 0xEA, 0x60}), "60"}, {d4Bytes({0x00, 0x00, 0xEA, 0x5F}), "59"}};
    for (const auto &c : cases) {
        card->timeout = QStringLiteral("7");
        device.reply(d4Bytes({0x47, 0x4F, 0x33}), d4Bytes({0x47, 0x4F, 0x33}) + c.word);
        panel->SetActive(true);
        EXPECT_EQ(card->timeout, QLatin1String(c.shown));
        panel->SetActive(false);
    }
    device.clearScript();
    card->calls.clear();
    panel->SetActive(true);
    EXPECT_EQ(card->timeout, QStringLiteral("59"));
    EXPECT_EQ(card->calls, (QStringList{QStringLiteral("LayOutOutputs 0"), QStringLiteral("CheckHardwareVariant 1 1")}));
    panel->PollStatus();
    EXPECT_EQ(card->calls.last(), QStringLiteral("RefreshActiveTab"));
    ASSERT_TRUE(card->systemShown);
    card->systemShown();
    EXPECT_EQ(card->calls.last(), QStringLiteral("ReadSystemGroups"));
    panel->SetActive(false);
}

// Offline activation sends nothing, on all three panels; 0x4A still resets its variant word.
TEST(D4OfflineActivation, SendsNothing)
{
    SetLanguage(kLanguageEnglish);
    GetDevMange()->Clear();
    FakeDevice device;
    const std::vector<std::unique_ptr<TfmDev>> panels = [] {
        std::vector<std::unique_ptr<TfmDev>> made;
        made.emplace_back(CreateTfmD4A(nullptr));
        made.emplace_back(CreateTfmD4D(nullptr));
        made.emplace_back(new TfmD4F(nullptr, &makeD4FRecordingCard));
        return made;
    }();
    for (const auto &panel : panels) {
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        panel->SetActive(true);
        QTest::qWait(50);
        EXPECT_EQ(device.requestCount(), 0u) << panel->objectName().toStdString();
        panel->SetActive(false);
    }
    EXPECT_EQ(static_cast<TfmD4A *>(panels[0].get())->lastVariantWord(), TfmD4A::kNoVariant);
}

} // namespace
