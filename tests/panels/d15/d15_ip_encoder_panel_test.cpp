#include "panels/core/ip_encoder_blocks.h"
#include "panels/d15/d15_ip_encoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/extr_scroll_bar.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

const QByteArray kIpEncGainGet("\x47\x56\x05\x01\x00", 5);
const QByteArray kIpEncGet("\x47\x56\x03", 3);
const QByteArray kIpEncSet("\x47\x56\x04", 3);
const QByteArray kIpEncGainSet("\x47\x56\x06", 3);
const QByteArray kIpEncDelayGet("\x47\x56\xA5", 3);
const QByteArray kIpEncServiceGet("\x47\x56\x75", 3);

// PMT 0x100, video 0x1FF, resolution 3 (not in the list), hue 0x85, VBR (3), 192.168.1.2, E1 0x0A,
// program 40000, unused bytes AB CD.
QByteArray ipEncDeviceBlock()
{
    QByteArray block(panels::kIpEncoderBlockSize, '\0');
    auto put32 = [&block](int at, std::uint32_t value) { qToLittleEndian(value, block.data() + at); };
    put32(0, 0x100);
    put32(4, 0x1FF);
    put32(28, 44100);
    put32(32, 256);
    put32(36, 3);
    put32(40, 3);
    put32(44, 6000);
    put32(48, 1234);
    block.replace(52, 4, "Prov");
    block.replace(116, 3, "Chn");
    block[181] = char(136);
    block[182] = char(200);
    block[185] = char(0x85);
    block[187] = 3; // VBR: any value but 0, goes back as read while the pair is not moved
    block.replace(188, 4, QByteArray::fromHex("c0a80102"));
    put32(196, 0x0A);
    qToLittleEndian<std::uint16_t>(40000, block.data() + 202);
    block[208] = char(0xAB);
    block[209] = char(0xCD);
    return block;
}

class IpEncoderPanel : public orvik::test::PanelFixture<TfmIp_Encoder>
{
protected:
    void SetUp() override { makePanel(&CreateTfmIp_Encoder); }

    void answerGet(const QByteArray &block = ipEncDeviceBlock()) { script(device, block); }
    static void script(orvik::test::FakeDevice &unit, const QByteArray &block = ipEncDeviceBlock())
    {
        unit.reply(kIpEncGainGet, kIpEncGainGet + QByteArray::fromHex("01000400 f9ffffff")); // gain -7
        unit.echoWith(kIpEncGet, block);
        unit.echoWith(kIpEncDelayGet, QByteArray::fromHex("28000000 03000000 0f") + QByteArray(7, '\0'));
        unit.echoWith(kIpEncServiceGet, QByteArray::fromHex("0a000001 ffffff00 0a0000fe 001122aabbcc"));
        unit.reply(kIpEncSet, kIpEncSet);
        unit.reply(kIpEncGainSet, kIpEncGainSet);
    }
    QComboBox *list(const char *name) const { return panel->findChild<QComboBox *>(QLatin1String(name)); }
    QLineEdit *edit(const char *name) const { return panel->findChild<QLineEdit *>(QLatin1String(name)); }
};

} // namespace

TEST_F(IpEncoderPanel, GetShowsEveryBlockAndSetSendsThemBackInOrder)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(edit("edtVideoPID")->text(), QStringLiteral("1FF"));
    EXPECT_EQ(list("cbResolution")->currentIndex(), -1); // 3 is not listed: no row
    EXPECT_EQ(list("cbAudioSamplingFreq")->currentText(), QStringLiteral("44.1K"));
    EXPECT_EQ(list("cbAudioLayer")->currentText(), QStringLiteral("Layer1"));
    EXPECT_EQ(list("cbVideoInputMode")->currentText(), QStringLiteral("SDI"));
    EXPECT_EQ(panel->scbVideoHue->GetPosition(), -5);
    EXPECT_EQ(panel->scbVideoBrightness->GetPosition(), 200);
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), -7);
    EXPECT_TRUE(panel->rbVBR->isChecked());
    EXPECT_EQ(panel->edtprovider_name->text(), QStringLiteral("Prov"));
    EXPECT_EQ(edit("edtPrg_number")->text(), QStringLiteral("40000"));
    EXPECT_FALSE(panel->chkChannelOut[0]->isChecked());
    EXPECT_TRUE(panel->chkChannelOut[1]->isChecked());
    EXPECT_TRUE(panel->chkChannelOut[3]->isChecked());
    EXPECT_EQ(edit("edtAudio_delay")->text(), QStringLiteral("40"));
    EXPECT_EQ(list("cbGop_struct")->currentText(), QStringLiteral("IBBP"));
    EXPECT_EQ(panel->scbGop_size->GetPosition(), 15);
    EXPECT_EQ(edit("edtMac4")->text(), QStringLiteral("AA"));

    // Out1 joins Out2 and Out4; the hue goes to -1; the rest goes back as read (the unlisted
    // resolution too).
    panel->chkChannelOut[0]->setChecked(true);
    panel->scbVideoHue->SetPosition(-1);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(4)); // the last two are not answered
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 4u);
    QByteArray expected = kIpEncSet + ipEncDeviceBlock();
    expected[3 + 185] = char(0x81);
    expected[3 + 196] = 0x0B;
    EXPECT_EQ(sent[0].toHex(), expected.toHex());
    EXPECT_EQ(sent[1].toHex(), QByteArray("47560601000100040" "0f9ffffff"));
    EXPECT_EQ(sent[2].toHex(), QByteArray("4756a6" "28000000" "03000000" "0f00000000000000"));
    EXPECT_EQ(sent[3].toHex(), QByteArray("475676" "0a000001" "ffffff00" "0a0000fe" "001122aabbcc"));
}

// Set's four writes wait for their echo or time-out: a job with the progress form. The unit not
// answering the gain, Cancel sends nothing more and is told once.
TEST_F(IpEncoderPanel, SetIsAJobThatCancelEnds)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearRequests();
    orvik::test::ExpectWriteJobCancelled(
        device, kIpEncGainSet, [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); },
        QStringLiteral("Writing the parameters"), {kIpEncSet, kIpEncGainSet}, QStringLiteral("part of the parameters"));
}

TEST_F(IpEncoderPanel, FailedReadsChangeNothingAndSetChecksEveryFieldFirst)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // Now the device answers the gain too short and nothing else.
    device.clearScript();
    device.reply(kIpEncGainGet, kIpEncGainGet);
    panel->scbAudio_gain->SetPosition(3);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(panel->keptGain(), -7);
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 3);
    EXPECT_EQ(edit("edtVideoPID")->text(), QStringLiteral("1FF"));
    EXPECT_EQ(edit("edtAudio_delay")->text(), QStringLiteral("40"));
    EXPECT_EQ(edit("edtMac4")->text(), QStringLiteral("AA"));

    // An audio delay that is no number, or a program number past its field, is refused before
    // anything goes out.
    const std::pair<const char *, QString> refused[] = {
        {"edtAudio_delay", QStringLiteral("4x")},
        {"edtPrg_number", QStringLiteral("70000")},
    };
    for (const auto &[name, text] : refused) {
        const QString before = edit(name)->text();
        edit(name)->setText(text);
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u) << name;
        EXPECT_EQ(boxes.count(), 1) << name;
        edit(name)->setText(before);
    }
    // A name of 70 characters is cut to the 64 its field holds, without a NUL; one of 10 is followed
    // by 54 NUL bytes.
    edit("edtprogram_name")->setText(QString(70, QLatin1Char('y')));
    edit("edtprovider_name")->setText(QStringLiteral("0123456789"));
    device.reply(kIpEncSet, kIpEncSet);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_GE(device.requestCount(), 1u);
    EXPECT_EQ(device.requests()[0].mid(3 + 116, 64), QByteArray(64, 'y'));
    EXPECT_EQ(device.requests()[0].mid(3 + 52, 64), QByteArray("0123456789") + QByteArray(54, '\0'));
}

// Bound to another unit, the audio gain shows nothing of the unit left behind, and with that unit's
// gain read silent Set sends it nothing.
TEST_F(IpEncoderPanel, BoundToAnotherUnitTheGainShowsAndSendsNothingOfTheLast)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_EQ(panel->scbAudio_gain->GetPosition(), -7);

    orvik::test::FakeDevice unitB;
    script(unitB);
    unitB.silence(kIpEncGainGet);
    panel->SetDevice(unitB.ip(), unitB.port());
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 0);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 0);
    unitB.clearRequests();
    boxes.clear();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Audio Gain"))) << boxes.lastText().toStdString();
    QTest::qWait(20);
    EXPECT_EQ(unitB.requestCount(), 0u);
}
