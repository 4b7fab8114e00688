#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "panels/base/dev_mange.h"
#include "panels/d4a/d4a_card_page.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/qam/qam_test_support.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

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

QByteArray d4aTestBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

class D4ACardPage : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        panel.reset(static_cast<TfmD4A *>(CreateTfmD4A(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        card = panel->fmD4AParam1;
        card->SetMuxPage(new orvik::test::RecordingMuxPage);
    }
    void TearDown() override { GetDevMange()->Clear(); }
    // A 0x25 reply carrying `block` after the echoed head.
    void tunerReply(const QByteArray &block)
    {
        device.reply(d4aTestBytes({0x47, 0x4A, 0x25}), d4aTestBytes({0x47, 0x4A, 0x25}) + block);
    }
    void tick()
    {
        card->RefreshActiveTab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card->pollPending(); }, 8000));
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmD4A> panel;
    TfmD4AParam *card = nullptr;
};

// Each channel shows the frame of its kind: 6 is the DVB-T frame captioned "ISDB-T" without the
// transmission mode, 1 and 9 show none. A Get without the whole block keeps what is shown.
TEST_F(D4ACardPage, TunerGetShowsTheFrameOfEachKind)
{
    QByteArray block(200, '\0');
    const int kinds[8] = {0, 2, 3, 5, 6, 1, 9, 7};
    for (int i = 0; i < 8; ++i)
        block[144 + i] = char(kinds[i]);
    block[16 * 1] = char(0x5A); // channel 2, DVB-C: 47450 units of 10 kHz
    block[16 * 1 + 1] = char(0xB9);
    tunerReply(block);
    card->btnGetTuner->click();
    const char *shown[8] = {"asi", "dvbc", "dvbs", "dvbt", "dvbt", "", "", "dvbs"};
    for (int i = 0; i < 8; ++i) {
        const TfmD4AParam::TunerFrames &set = card->tuners[std::size_t(i)];
        QString which;
        if (!set.asi->isHidden())
            which += QStringLiteral("asi");
        if (!set.dvbc->isHidden())
            which += QStringLiteral("dvbc");
        if (!set.dvbs->isHidden())
            which += QStringLiteral("dvbs");
        if (!set.dvbt->isHidden())
            which += QStringLiteral("dvbt");
        EXPECT_EQ(which, QLatin1String(shown[i])) << "channel " << i + 1;
    }
    EXPECT_EQ(card->tuners[3].dvbt->group->title(), QStringLiteral("DVB-T"));
    EXPECT_FALSE(card->tuners[3].dvbt->cbdvbtTransMode->isHidden());
    EXPECT_EQ(card->tuners[4].dvbt->group->title(), QStringLiteral("ISDB-T"));
    EXPECT_TRUE(card->tuners[4].dvbt->cbdvbtTransMode->isHidden());
    EXPECT_TRUE(card->tuners[4].dvbt->lbldvbtTransMode->isHidden());
    EXPECT_EQ(card->tuners[1].dvbc->edtdvbcFreq->text(), QStringLiteral("474.5"));

    // A short reply keeps the stored block and the frames.
    device.clearScript();
    tunerReply(QByteArray(150, '\0'));
    card->btnGetTuner->click();
    EXPECT_EQ(card->tunerKept().at(144 + 1), char(2));
    EXPECT_FALSE(card->tuners[1].dvbc->isHidden());
    EXPECT_EQ(card->tuners[1].dvbc->edtdvbcFreq->text(), QStringLiteral("474.5"));
}

// Set writes the frames into the stored block (other bytes as read) with 0x26; before a read it
// sends nothing.
TEST_F(D4ACardPage, TunerSetWritesTheStoredBlock)
{
    card->btnSetTuner->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    QByteArray block(200, '\0');
    block[144] = 2;
    block[130] = 0x33; // not interpreted, goes back as read
    tunerReply(block);
    card->btnGetTuner->click();
    card->tuners[0].dvbc->edtdvbcFreq->setText(QStringLiteral("114.009999"));
    device.clearRequests();
    card->btnSetTuner->click();
    ASSERT_EQ(device.requestCount(), 1u);
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), 3 + 200);
    EXPECT_TRUE(sent.startsWith(d4aTestBytes({0x47, 0x4A, 0x26})));
    EXPECT_EQ(sent.mid(3, 4), d4aTestBytes({0x88, 0x2C, 0, 0})); // 11400, the finer digits dropped
    EXPECT_EQ(sent.at(3 + 130), char(0x33));
    // Not echoed: the block stays as read; echoed: the block sent is the unit's.
    EXPECT_EQ(card->tunerKept().mid(0, 4), block.mid(0, 4));
    device.reply(d4aTestBytes({0x47, 0x4A, 0x26}), d4aTestBytes({0x47, 0x4A, 0x26}));
    card->btnSetTuner->click();
    EXPECT_EQ(card->tunerKept().mid(0, 4), d4aTestBytes({0x88, 0x2C, 0, 0}));
}

// The tick's tuner read: a reply of exactly 200 bytes leaves the gauges, a longer one sets them;
// lamps 9 to 16 follow lock bytes 8 to 15 and 24 to 31.
TEST_F(D4ACardPage, TickShowsSignalsAndLockLamps)
{
    QByteArray reply(200 - 3, '\0');
    reply[168] = 40;
    tunerReply(reply);
    tick();
    EXPECT_EQ(card->tuners[0].dvbc->ggeSignalStrenth->value(), 0);

    QByteArray longer(201 - 3, '\0');
    longer[168 + 4 * 2] = 55;     // channel 3 strength
    longer[168 + 4 * 2 + 1] = 66; // channel 3 quality
    device.clearScript();
    tunerReply(longer);
    QByteArray locks(32, '\0');
    locks[8] = 1;  // input lock of channel 9
    locks[24] = 1; // TS lock of channel 9
    locks[31] = 1; // TS lock of channel 16
    device.reply(d4aTestBytes({0x47, 0x4A, 0x27}), d4aTestBytes({0x47, 0x4A, 0x27}) + locks + QByteArray(1, '\0'));
    tick();
    EXPECT_EQ(card->tuners[2].dvbt->ggeSignalStrenth->value(), 55);
    EXPECT_EQ(card->tuners[2].dvbc->ggeSignalQuality->value(), 66);
    EXPECT_EQ(card->shaInput_lock[8]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(card->shaInput_lock[9]->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(card->shaTs_lock[8]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(card->shaTs_lock[15]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(card->shaTs_lock[14]->brushColor(), LampQColor(LampColour::Red));
}

// EIT times: big-endian seconds read after the 4 echoed bytes; a failed read keeps the edits.
TEST_F(D4ACardPage, EitTimesGetAndSet)
{
    auto *parse = card->findChild<QLineEdit *>(QStringLiteral("edtParse_time"));
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->text(), QStringLiteral("60"));
    card->btnEitTimeGet->click();
    EXPECT_EQ(parse->text(), QStringLiteral("60"));

    device.reply(d4aTestBytes({0x47, 0x4A, 0x69, 1}),
                 d4aTestBytes({0x47, 0x4A, 0x69, 1, 0, 0, 0, 30, 0, 0, 1, 0, 0, 0, 0, 5}));
    card->btnEitTimeGet->click();
    EXPECT_EQ(parse->text(), QStringLiteral("30"));
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("edtCurrent_next_update_time"))->text(), QStringLiteral("256"));
    device.clearRequests();
    card->btnEitTimeSet->click();
    ASSERT_TRUE(device.waitForRequests(1)); // the write does not wait for a reply
    EXPECT_EQ(device.lastRequest(), d4aTestBytes({0x47, 0x4A, 0x6A, 1, 0, 0, 0, 30, 0, 0, 1, 0, 0, 0, 0, 5}));
}

} // namespace
