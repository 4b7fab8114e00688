#include "editors/frames/d88_tuner_frames.h"
#include "panels/base/dev_mange.h"
#include "panels/d4d/d4d_card_page.h"
#include "panels/d4d/d4d_panel.h"
#include "panels/qam/qam_test_support.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;

namespace {

QByteArray d4dTestBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

class D4DCardPage : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        panel.reset(static_cast<TfmD4D *>(CreateTfmD4D(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        card = panel->fmD4DParam1;
        card->SetMuxPage(new orvik::test::RecordingMuxPage);
    }
    void TearDown() override { GetDevMange()->Clear(); }
    void tunerReply(const QByteArray &block)
    {
        device.reply(d4dTestBytes({0x47, 0x4D, 0x25}), d4dTestBytes({0x47, 0x4D, 0x25}) + block);
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmD4D> panel;
    TfmD4DParam *card = nullptr;
};

// Tuner Set: the typed frequency becomes units exactly, finer digits dropped; the uninterpreted
// bytes go back as read; ISDB-T still sends its hidden transmission mode.
TEST_F(D4DCardPage, TunerSetStoresTypedFrequenciesExactly)
{
    card->btnTunerSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    QByteArray block(142, '\0');
    block[104] = 2;     // channel 1 DVB-C
    block[105] = 2;     // channel 2 DVB-C
    block[106] = 6;     // channel 3 ISDB-T
    block[16 * 2 + 13] = 1; // its transmission mode 8K
    block[100] = 0x44;  // not interpreted
    tunerReply(block);
    card->btnTunerGet->click();
    EXPECT_EQ(card->tunerFrames(2).dvbt->group->title(), QStringLiteral("ISDB-T"));
    EXPECT_TRUE(card->tunerFrames(2).dvbt->cbdvbtTransMode->isHidden());

    card->tunerFrames(0).dvbc->edtdvbcFreq->setText(QStringLiteral("474.5"));
    card->tunerFrames(1).dvbc->edtdvbcFreq->setText(QStringLiteral("114.009999"));
    card->tunerFrames(2).dvbt->edtdvbtFreq->setText(QStringLiteral("11.4009999"));
    device.clearRequests();
    card->btnTunerSet->click();
    ASSERT_EQ(device.requestCount(), 1u);
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), 3 + 142);
    EXPECT_TRUE(sent.startsWith(d4dTestBytes({0x47, 0x4D, 0x26})));
    EXPECT_EQ(sent.mid(3, 4), d4dTestBytes({0x5A, 0xB9, 0, 0}));       // 47450
    EXPECT_EQ(sent.mid(3 + 16, 4), d4dTestBytes({0x88, 0x2C, 0, 0}));  // 11400
    EXPECT_EQ(sent.mid(3 + 32, 4), d4dTestBytes({0x88, 0x2C, 0, 0}));  // 11400 kHz
    EXPECT_EQ(sent.at(3 + 32 + 13), char(1));
    EXPECT_EQ(sent.at(3 + 100), char(0x44));
    // Not echoed: the block stays as read; echoed: the block sent is the unit's.
    EXPECT_EQ(card->tunerKept().mid(0, 4), block.mid(0, 4));
    device.reply(d4dTestBytes({0x47, 0x4D, 0x26}), d4dTestBytes({0x47, 0x4D, 0x26}));
    card->btnTunerSet->click();
    EXPECT_EQ(card->tunerKept().mid(0, 4), d4dTestBytes({0x5A, 0xB9, 0, 0}));

    // A text that is not a number sends nothing and keeps the stored block.
    card->tunerFrames(0).dvbc->edtdvbcFreq->setText(QStringLiteral("47x"));
    device.clearRequests();
    card->btnTunerSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
}

// Packet count: 0..255 sent as one byte; 300 is refused and nothing is sent.
TEST_F(D4DCardPage, PacketCountIsOneByte)
{
    // Before a read of the card the edit shows 0, which is no value of the unit: Set sends nothing.
    card->btnPktCountSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();
    device.reply(d4dTestBytes({0x47, 0x4D, 0x35}), d4dTestBytes({0x47, 0x4D, 0x35, 17}));
    card->btnPktCountGet->click();
    EXPECT_EQ(card->edtPkt_count->text(), QStringLiteral("17"));
    device.clearScript();
    device.clearRequests();
    boxes.clear();

    card->edtPkt_count->setText(QStringLiteral("300"));
    card->btnPktCountSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    card->edtPkt_count->setText(QStringLiteral("200"));
    card->btnPktCountSet->click();
    ASSERT_TRUE(device.waitForRequests(1)); // the write does not wait for a reply
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 1u); // 300 was never sent
    EXPECT_EQ(device.lastRequest(), d4dTestBytes({0x47, 0x4D, 0x34, 200}));

    card->btnPktCountGet->click(); // no reply: the edit keeps its value
    EXPECT_EQ(card->edtPkt_count->text(), QStringLiteral("200"));
}

// The tick reads the tuner signals only while the Tuner tab is shown.
TEST_F(D4DCardPage, GaugesFollowOnlyOnTheTunerTab)
{
    QByteArray block(142, '\0');
    block[118 + 4] = 70; // channel 2 strength
    block[119 + 4] = 80;
    tunerReply(block);
    card->RefreshActiveTab();
    QTest::qWait(100);
    EXPECT_FALSE(card->tunerPollPending());
    EXPECT_EQ(card->tunerFrames(1).dvbc->ggeSignalStrenth->value(), 0);

    card->PageControl1->setCurrentWidget(card->tabTuner);
    card->RefreshActiveTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->tunerPollPending(); }, 5000));
    EXPECT_EQ(card->tunerFrames(1).dvbc->ggeSignalStrenth->value(), 70);
    EXPECT_EQ(card->tunerFrames(1).dvbs->ggeSignalQuality->value(), 80);
}

// The data share of 0x4D: its own type byte.
TEST_F(D4DCardPage, DataShareUsesTheTypeByte)
{
    device.reply(d4dTestBytes({0x47, 0x4D, 0x80}), d4dTestBytes({0x47, 0x4D, 0x80, 1, 0, 1, 0, 0, 0, 0, 0}));
    card->btnGetData_share->click();
    EXPECT_TRUE(card->chkShareEMM->isChecked());
    EXPECT_FALSE(card->chkShareNIT->isChecked());
    EXPECT_TRUE(card->chkFilterInputCaInfo->isChecked());
    device.clearRequests();
    card->btnSetData_share->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.lastRequest(), d4dTestBytes({0x47, 0x4D, 0x81, 1, 0, 1, 0, 0, 0, 0, 0}));
}

} // namespace
