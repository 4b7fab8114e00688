#include "panels/core/d61_blocks.h"
#include "panels/d61/d61_hd_encoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "support/scroll_bar_click.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;

namespace {

const QByteArray kD61GainGet("\x47\x61\x03", 3);
const QByteArray kD61TtlGet("\x47\x61\x08", 3);
const QByteArray kD61FilterGet("\x47\x61\x05", 3);
const QByteArray kD61Get("\x47\x61\x01", 3);
const QByteArray kD61Set("\x47\x61\x02", 3);
const QByteArray kD61Status("\x47\x0F", 2);

QByteArray d61Status(int variant)
{
    QByteArray record(36, '\0');
    record[6] = char(variant);
    return kD61Status + record;
}

// HDMI video with HDMI audio, hue -1, port 60000, program 40000, E1 output 1 off, unused 102-103.
QByteArray d61DeviceBlock()
{
    QByteArray block(panels::kHdEncoderBlockSize, '\0');
    auto put32 = [&block](int at, std::uint32_t value) { qToLittleEndian(value, block.data() + at); };
    auto put16 = [&block](int at, std::uint16_t value) { qToLittleEndian(value, block.data() + at); };
    put32(0, 4);
    put32(4, 3);
    put32(12, 2);
    put16(16, 1);
    put16(18, 40000);
    put32(20, 1);
    put32(24, 8000);
    put32(28, 3);
    put32(40, 3);
    block[44] = char(100);
    block[47] = char(0xFF);
    put32(48, 1);
    block.replace(52, 4, "Prov");
    block.replace(73, 3, "Chn");
    put16(94, 0x100);
    put16(96, 0x1FF);
    block[102] = char(0xAB);
    block[103] = char(0xCD);
    block.replace(104, 4, QByteArray::fromHex("c0a80102"));
    put16(108, 60000);
    put16(110, 0x12);
    put32(116, 1);
    put32(132, 30000);
    put32(136, 0x12345);
    return block;
}

class HdEncoderPanel : public orvik::test::PanelFixture<TfmHigh_definition_encoder>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmHigh_definition_encoder);
        boxes.setAnswer(QMessageBox::Yes);
    }

    void answerGet(const QByteArray &block = d61DeviceBlock(), int variant = 1)
    {
        // Gain -5, TTL 0x40, filter on.
        script(device, block, QByteArray::fromHex("fbffffff"), '\x40', '\x01', variant);
    }
    static void script(orvik::test::FakeDevice &unit, const QByteArray &block, const QByteArray &gain, char ttl,
                       char filter, int variant = 1)
    {
        unit.reply(kD61GainGet, kD61GainGet + gain);
        unit.reply(kD61TtlGet, kD61TtlGet + ttl);
        unit.reply(kD61FilterGet, kD61FilterGet + filter);
        unit.reply(kD61Status, d61Status(variant));
        unit.echoWith(kD61Get, block);
        unit.reply(kD61Set, kD61Set);
        for (const char *set : {"\x47\x61\x09", "\x47\x61\x06", "\x47\x61\x04"})
            unit.reply(QByteArray(set, 3), QByteArray(set, 3));
    }
    // The Set datagrams, in order (status queries left out).
    std::vector<QByteArray> setRequests() const { return setRequests(device); }
    static std::vector<QByteArray> setRequests(const orvik::test::FakeDevice &unit)
    {
        std::vector<QByteArray> sent;
        for (const QByteArray &request : unit.requests())
            if (!request.startsWith(kD61Status))
                sent.push_back(request);
        return sent;
    }
    void pressSet()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    }
    QComboBox *list(const char *name) const { return panel->findChild<QComboBox *>(QLatin1String(name)); }
    QLineEdit *edit(const char *name) const { return panel->findChild<QLineEdit *>(QLatin1String(name)); }
    QCheckBox *box(const char *name) const { return panel->findChild<QCheckBox *>(QLatin1String(name)); }
    // The list's items as "a|b|c".
    static QString items(const QComboBox *combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts.join(QLatin1Char('|'));
    }
    static QString checked(const RadioGroup *group)
    {
        return group->itemIndex() < 0 ? QString() : group->itemText(group->itemIndex());
    }
};

} // namespace

TEST_F(HdEncoderPanel, GetShowsTheDeviceAndSetSendsEverythingBackInOrder)
{
    // Whatever the panel showed before, the device's HDMI input brings its own audio list.
    panel->rgVideoInputMode->button(3)->click(); // SDI HD
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(checked(panel->rgVideoInputMode), QStringLiteral("HDMI"));
    EXPECT_EQ(items(panel->cbAudioInputPort), QLatin1String("RCA|XLR|AES/EBC|HDMI"));
    EXPECT_EQ(panel->cbAudioInputPort->currentText(), QStringLiteral("HDMI"));
    EXPECT_EQ(checked(panel->rgVideoFieldMode), QStringLiteral("60Hz"));
    EXPECT_EQ(panel->scbVideoHue->GetPosition(), -1);
    EXPECT_EQ(panel->scbVideoBrightness->GetPosition(), 100);
    EXPECT_EQ(edit("edtPort")->text(), QStringLiteral("60000"));
    EXPECT_EQ(edit("edtPrg_number")->text(), QStringLiteral("40000"));
    EXPECT_EQ(edit("edtOrg_network_id")->text(), QStringLiteral("12345"));
    EXPECT_EQ(edit("edtprovider_name")->text(), QStringLiteral("Prov"));
    EXPECT_TRUE(box("chkOut_Enable")->isChecked());
    EXPECT_FALSE(box("chkChannel1Out")->isChecked());
    EXPECT_TRUE(box("chkChannel2Out")->isChecked());
    EXPECT_EQ(list("cbAudio_format")->currentText(), QStringLiteral("AAC"));
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), -5);
    EXPECT_EQ(panel->CsedtTTL->value(), 0x40);
    EXPECT_TRUE(panel->chkFilterNullPkt->isChecked());

    pressSet();
    ASSERT_TRUE(device.waitForRequests(4));
    const std::vector<QByteArray> sent = setRequests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(orvik::test::Hex(sent[0]), orvik::test::Hex(kD61Set + d61DeviceBlock()));
    EXPECT_EQ(sent[1].toHex(), QByteArray("47610940"));
    EXPECT_EQ(sent[2].toHex(), QByteArray("47610601"));
    EXPECT_EQ(sent[3].toHex(), QByteArray("476104fbffffff"));
}

TEST_F(HdEncoderPanel, BlockFieldsChangedOnTheWay)
{
    // Each case: a change to the device block, an edit of the panel, and the bytes Set then writes.
    const struct {
        const char *name;
        int at;
        QByteArray read;
        std::function<void(TfmHigh_definition_encoder &)> edit;
        QByteArray written;
    } cases[] = {
        {"hue 0x80 is -128", 47, QByteArray::fromHex("80"), nullptr, QByteArray::fromHex("80")},
        {"hue typed -1", 47, QByteArray::fromHex("10"),
         [](TfmHigh_definition_encoder &p) { p.scbVideoHue->SetPosition(-1); }, QByteArray::fromHex("ff")},
        {"resolution no item has goes back as read", 8, QByteArray::fromHex("07000000"), nullptr,
         QByteArray::fromHex("07000000")},
        {"E1 off value 2 shows on and goes back as read", 120, QByteArray::fromHex("02000000"), nullptr, QByteArray::fromHex("02000000")},
        {"IP output off cleared", 112, QByteArray::fromHex("00000000"),
         [](TfmHigh_definition_encoder &p) { p.findChild<QCheckBox *>(QStringLiteral("chkOut_Enable"))->setChecked(false); }, QByteArray::fromHex("01000000")},
        {"name of 21 fills the field", 52, QByteArray(21, 'a'), nullptr, QByteArray(21, 'a')},
        {"name of 25 is cut to 21", 52, QByteArray(21, 'a'),
         [](TfmHigh_definition_encoder &p) {
             p.findChild<QLineEdit *>(QStringLiteral("edtprovider_name"))->setText(QString(25, QLatin1Char('z')));
         },
         QByteArray(21, 'z')},
        {"shorter name is NUL-padded", 73, QByteArray(21, 'b'),
         [](TfmHigh_definition_encoder &p) {
             p.findChild<QLineEdit *>(QStringLiteral("edtprogram_name"))->setText(QStringLiteral("AB"));
         },
         QByteArray("AB") + QByteArray(19, '\0')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = d61DeviceBlock();
        block.replace(c.at, c.read.size(), c.read);
        device.clearScript();
        answerGet(block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        if (c.edit)
            c.edit(*panel);
        pressSet();
        ASSERT_TRUE(device.waitForRequests(4));
        const QByteArray sent = setRequests().at(0).mid(3);
        QByteArray expected = block;
        expected.replace(c.at, c.written.size(), c.written);
        EXPECT_EQ(orvik::test::Hex(sent), orvik::test::Hex(expected));
    }
}

// An audio input the video input's list lacks shows no row, and stays so when the enable rules run
// again (a resolution clicked): Set sends it back as read. A row the operator picks goes as its value.
TEST_F(HdEncoderPanel, AnAudioInputNoRowHoldsGoesBackAsRead)
{
    const struct {
        const char *name;
        int audioRead;
        int pick; // audio row the operator picks, -1 none
        const char *shown;
        int audioSent;
    } cases[] = {
        {"SDICH0 with YPbPr video", 4, -1, "", 4},
        {"a value no list has", 9, -1, "", 9},
        {"XLR shows and goes back", 1, -1, "XLR", 1},
        {"the operator picks over a value no row holds", 9, 2, "AES/EBC", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = d61DeviceBlock();
        qToLittleEndian<std::uint32_t>(panels::kHdInputYPbPr, block.data() + 0);
        qToLittleEndian<std::uint32_t>(panels::kHdRes1080I, block.data() + 8);
        qToLittleEndian<std::int32_t>(c.audioRead, block.data() + 4);
        device.clearScript();
        answerGet(block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        if (c.pick >= 0) {
            panel->cbAudioInputPort->setCurrentIndex(c.pick);
            emit panel->cbAudioInputPort->activated(c.pick);
        }
        panel->rgResolution->button(1)->click(); // 720P: the enable rules run again
        EXPECT_EQ(panel->cbAudioInputPort->currentText(), QLatin1String(c.shown));
        pressSet();
        ASSERT_TRUE(device.waitForRequests(4));
        QByteArray expected = block;
        qToLittleEndian<std::uint32_t>(panels::kHdRes720P, expected.data() + 8);
        qToLittleEndian<std::int32_t>(c.audioSent, expected.data() + 4);
        EXPECT_EQ(orvik::test::Hex(setRequests().at(0).mid(3)), orvik::test::Hex(expected));
    }
}

TEST_F(HdEncoderPanel, InputModeRulesFollowTheVideoInput)
{
    device.reply(kD61Status, d61Status(1));
    QRadioButton *res576 = panel->rgResolution->button(2);
    QRadioButton *res480 = panel->rgResolution->button(3);
    const struct {
        const char *input;
        int audioIndex; // audio input chosen before the video input
        int resolution; // resolution chosen before
        const char *resolutionAfter;
        bool resolutionOn, lowResOn, pictureOn, samplingOn, rateOn, fieldModeOn;
        const char *fieldCaption;
        const char *audioItems;
        const char *audioSelected;
    } cases[] = {
        {"CVBS", 1, 2, "576I", false, true, true, false, true, true, "Video Field Mode", "RCA|XLR|AES/EBC", "XLR"},
        {"YPbPr", 0, 2, "1080I", true, false, false, false, true, true, "field frequency", "RCA|XLR|AES/EBC", "RCA"},
        {"HDMI", 0, 1, "720P", false, true, false, false, true, false, "field frequency",
         "RCA|XLR|AES/EBC|HDMI", "HDMI"},
        {"SDI HD", 2, 0, "1080I", false, true, false, false, true, false, "field frequency",
         "RCA|XLR|AES/EBC|SDICH0|SDICH1", "SDICH1"},
        {"SDI SD", 2, 2, "576I", false, true, false, false, true, false, "Video Field Mode",
         "RCA|XLR|AES/EBC|SDICH0|SDICH1", "SDICH1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        panel->rgVideoInputMode->button(1)->click(); // SVideo: the three analog inputs
        panel->cbAudioInputPort->setCurrentIndex(c.audioIndex);
        panel->rgResolution->setItemIndex(c.resolution);
        int index = -1;
        for (int i = 0; i < panel->rgVideoInputMode->count(); ++i)
            if (panel->rgVideoInputMode->itemText(i) == QLatin1String(c.input))
                index = i;
        panel->rgVideoInputMode->button(index)->click();
        EXPECT_EQ(checked(panel->rgResolution), QLatin1String(c.resolutionAfter));
        EXPECT_EQ(panel->rgResolution->isEnabled(), c.resolutionOn);
        // The buttons' own state, whether or not the group is on.
        EXPECT_EQ(res576->isEnabledTo(panel->rgResolution), c.lowResOn);
        EXPECT_EQ(res480->isEnabledTo(panel->rgResolution), c.lowResOn);
        EXPECT_EQ(panel->scbVideoHue->isEnabled(), c.pictureOn);
        EXPECT_EQ(control("cbAudioSamplingFreq")->isEnabled(), c.samplingOn);
        EXPECT_EQ(control("cbAudioBitRate")->isEnabled(), c.rateOn);
        EXPECT_TRUE(panel->cbAudioInputPort->isEnabled());
        EXPECT_TRUE(panel->scbAudio_gain->isEnabled());
        EXPECT_EQ(panel->rgVideoFieldMode->isEnabled(), c.fieldModeOn);
        EXPECT_EQ(panel->rgVideoFieldMode->title(), QLatin1String(c.fieldCaption));
        EXPECT_EQ(items(panel->cbAudioInputPort), QLatin1String(c.audioItems));
        EXPECT_EQ(panel->cbAudioInputPort->currentText(), QLatin1String(c.audioSelected));
    }
}

TEST_F(HdEncoderPanel, HardwareVariantChoosesLayersAndGainRange)
{
    answerGet(d61DeviceBlock(), 2);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(items(panel->cbAudioLayer), QLatin1String("MPEG1|AAC"));
    EXPECT_TRUE(panel->cbAudioLayer->isEnabled());
    EXPECT_TRUE(panel->gbE1Out->isHidden());
    // -5 is below 0..16: the bar stands at 0 and the gain read stays -5.
    EXPECT_EQ(panel->scbAudio_gain->scrollBar()->value(), 0);
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), -5);
    EXPECT_EQ(panel->scbAudio_gain->GetMax(), 16);

    device.reply(kD61Status, d61Status(1));
    panel->rgVideoInputMode->button(0)->click();
    EXPECT_EQ(items(panel->cbAudioLayer), QLatin1String("layer1|layer2"));
    EXPECT_FALSE(panel->cbAudioLayer->isEnabled());
    EXPECT_FALSE(panel->gbE1Out->isHidden());
    EXPECT_EQ(panel->scbAudio_gain->GetMin(), -11);

    // No answer to the status query changes nothing.
    device.silence(kD61Status);
    panel->rgVideoInputMode->button(1)->click();
    EXPECT_EQ(items(panel->cbAudioLayer), QLatin1String("layer1|layer2"));
    EXPECT_EQ(panel->scbAudio_gain->GetMin(), -11);
}

// The gain's range comes from the hardware variant, which the panel asks while it shows the Get's
// block. Whether that answer comes with the Get, only after it (the input chosen again) or never, a
// gain of 14 read goes back as 14 and the block as read, byte for byte: the start range -11..11
// and variant 1's do not hold it, variant 2's 0..16 does.
TEST_F(HdEncoderPanel, AGainPastTheRangeKnownGoesBackAsRead)
{
    const struct {
        const char *name;
        bool answeredAtGet;
        bool answeredAfter;
        int variant;
        int minimum, maximum;
    } cases[] = {
        {"variant 2 answered at the Get", true, false, 2, 0, 16},
        {"variant 1 answered at the Get", true, false, 1, -11, 11},
        {"status lost at the Get, variant 2 answered after it (an input chosen again)", false, true, 2, 0, 16},
        {"status never answered", false, false, 2, -11, 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        device.clearScript();
        script(device, d61DeviceBlock(), QByteArray::fromHex("0e000000"), '\x40', '\x01', c.variant);
        if (!c.answeredAtGet)
            device.silence(kD61Status);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        if (c.answeredAfter) {
            // The operator picks another audio input and back: each choice asks the variant again.
            device.reply(kD61Status, d61Status(c.variant));
            QTest::keyClick(panel->cbAudioInputPort, Qt::Key_Up);
            QTest::keyClick(panel->cbAudioInputPort, Qt::Key_Down);
            ASSERT_EQ(panel->cbAudioInputPort->currentText(), QStringLiteral("HDMI"));
        }
        EXPECT_EQ(panel->scbAudio_gain->GetMin(), c.minimum);
        EXPECT_EQ(panel->scbAudio_gain->GetMax(), c.maximum);
        EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 14);
        EXPECT_EQ(panel->scbAudio_gain->edit()->text(), QStringLiteral("14"));

        pressSet();
        ASSERT_TRUE(device.waitForRequests(4));
        const std::vector<QByteArray> sent = setRequests();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(orvik::test::Hex(sent[0]), orvik::test::Hex(kD61Set + d61DeviceBlock()));
        EXPECT_EQ(sent[1].toHex(), QByteArray("47610940"));
        EXPECT_EQ(sent[2].toHex(), QByteArray("47610601"));
        EXPECT_EQ(sent[3].toHex(), QByteArray("4761040e000000"));
    }
}

// The status answer lost at the Get: the bar holds -11..11 and stands at 11 while its edit shows the
// gain read, 14. A click on "+" cannot move it: the edit and the Set keep 14. A click on "-" moves the
// bar to 10, and the edit and the Set say 10.
TEST_F(HdEncoderPanel, AnArrowAtTheLimitLeavesAGainReadPastItAsShown)
{
    device.clearScript();
    script(device, d61DeviceBlock(), QByteArray::fromHex("0e000000"), '\x40', '\x01');
    device.silence(kD61Status);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    QScrollBar *bar = panel->scbAudio_gain->scrollBar();
    ASSERT_EQ(bar->value(), 11);
    const struct {
        const char *name;
        QStyle::SubControl arrow;
        const char *shown;
        const char *gainSet;
    } clicks[] = {
        {"+ at the maximum", QStyle::SC_ScrollBarAddLine, "14", "4761040e000000"},
        {"-", QStyle::SC_ScrollBarSubLine, "10", "4761040a000000"},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.name);
        orvik::test::ClickScrollBarArrow(bar, c.arrow);
        EXPECT_EQ(panel->scbAudio_gain->edit()->text(), QLatin1String(c.shown));
        pressSet();
        ASSERT_TRUE(device.waitForRequests(4));
        const std::vector<QByteArray> sent = setRequests();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[3].toHex(), QByteArray(c.gainSet));
    }
}

// The null-packet filter box left as the read showed it sends the byte read (5 shows on and stays 5);
// cleared by the operator it sends 0.
TEST_F(HdEncoderPanel, AFilterByteNotClickedGoesBackAsRead)
{
    device.clearScript();
    script(device, d61DeviceBlock(), QByteArray::fromHex("fbffffff"), '\x40', '\x05');
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_TRUE(panel->chkFilterNullPkt->isChecked());
    pressSet();
    ASSERT_TRUE(device.waitForRequests(4));
    EXPECT_EQ(setRequests().at(2).toHex(), QByteArray("47610605"));
    panel->chkFilterNullPkt->setChecked(false);
    pressSet();
    ASSERT_TRUE(device.waitForRequests(4));
    EXPECT_EQ(setRequests().at(2).toHex(), QByteArray("47610600"));
}

TEST_F(HdEncoderPanel, NoOrCancelAndBadFieldsSendNothing)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    for (const auto answer : {QMessageBox::No, QMessageBox::Cancel}) {
        boxes.setAnswer(answer);
        pressSet();
        EXPECT_EQ(boxes.count(), 1);
        boxes.clear();
    }
    boxes.setAnswer(QMessageBox::Yes);
    const std::pair<const char *, const char *> refused[] = {
        {"edtPort", "70000"}, {"edtVideoPID", "2000"}, {"edtPrg_number", "x1"}, {"edtTrans_stream_id", "10000"}};
    for (const auto &[name, text] : refused) {
        SCOPED_TRACE(name);
        const QString before = edit(name)->text();
        edit(name)->setText(QLatin1String(text));
        boxes.clear();
        pressSet();
        EXPECT_EQ(boxes.count(), 2); // the confirmation, then the one message
        edit(name)->setText(before);
    }
    QTest::qWait(50);
    EXPECT_TRUE(setRequests().empty());
    EXPECT_EQ(panel->params()->kept(), d61DeviceBlock());
}

TEST_F(HdEncoderPanel, SideReadsThatFailChangeNothing)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    panel->scbAudio_gain->SetPosition(3);
    panel->CsedtTTL->setValue(9);
    // Gain silent, TTL short, filter from another address, block silent.
    device.clearScript();
    device.reply(kD61TtlGet, kD61TtlGet);
    device.replyFrom(kD61FilterGet, kD61FilterGet + QByteArray::fromHex("00"), QStringLiteral("127.0.0.2"));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(panel->keptGain(), -5);
    EXPECT_EQ(panel->keptTtl(), 0x40);
    EXPECT_EQ(panel->keptFilter(), 1);
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 3);
    EXPECT_EQ(panel->CsedtTTL->value(), 9);
    EXPECT_EQ(edit("edtPort")->text(), QStringLiteral("60000"));
}

// One panel serves every unit: bound to B after A was read whole, Set sends B only what B gave. Each
// case leaves one of B's reads silent (one at a time, so that no check hides behind another): Set
// then sends B nothing and names what was not read; with every read answered, B's own values go.
TEST_F(HdEncoderPanel, BoundToAnotherUnitSetSendsOnlyWhatThatUnitGave)
{
    orvik::test::FakeDevice unitB;
    QByteArray blockB = d61DeviceBlock();
    blockB.replace(52, 4, "Bbbb");
    const struct {
        const char *name;
        QByteArray silent;
        const char *notRead; // nullptr: everything answered
    } cases[] = {
        {"gain silent", kD61GainGet, "audio gain"},
        {"TTL silent", kD61TtlGet, "IP TTL"},
        {"filter silent", kD61FilterGet, "null-packet filter"},
        {"block silent", kD61Get, "Read the device first"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        answerGet();
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        ASSERT_EQ(panel->CsedtTTL->value(), 0x40);

        unitB.clearScript();
        script(unitB, blockB, QByteArray::fromHex("02000000"), '\x21', '\x00');
        if (!c.silent.isEmpty())
            unitB.silence(c.silent);
        panel->SetDevice(unitB.ip(), unitB.port());
        // Nothing of A is shown once B is bound.
        EXPECT_EQ(panel->CsedtTTL->value(), 0);
        EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 0);
        EXPECT_FALSE(panel->chkFilterNullPkt->isChecked());
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearRequests();
        unitB.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            EXPECT_EQ(boxes.count(), 1); // the refusal, before the question
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
            EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.notRead))) << boxes.lastText().toStdString();
            QTest::qWait(20);
            EXPECT_TRUE(setRequests(unitB).empty());
        } else {
            ASSERT_TRUE(unitB.waitForRequests(4));
            const std::vector<QByteArray> sent = setRequests(unitB);
            ASSERT_EQ(sent.size(), 4u);
            EXPECT_EQ(orvik::test::Hex(sent[0]), orvik::test::Hex(kD61Set + blockB));
            EXPECT_EQ(sent[1].toHex(), QByteArray("47610921"));
            EXPECT_EQ(sent[2].toHex(), QByteArray("47610600"));
            EXPECT_EQ(sent[3].toHex(), QByteArray("47610402000000"));
        }
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

namespace orvik::test {

// The unit as this suite scripts it (gain -5, TTL 0x40, filter on), for the table of writes of
// several datagrams.
void ScriptD61Unit(FakeDevice &unit)
{
    struct Access : HdEncoderPanel
    {
        using HdEncoderPanel::script;
    };
    Access::script(unit, d61DeviceBlock(), QByteArray::fromHex("fbffffff"), '\x40', '\x01');
}

} // namespace orvik::test

// Get reads the gain and the TTL and filter bytes before the block, each waiting for its answer: a
// job with the progress form, whose Cancel ends the Get at once: nothing more is sent (not the
// block), the panel keeps what it showed and the Cancel is told once.
TEST_F(HdEncoderPanel, SideReadsAreAJobThatCancelEnds)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_EQ(panel->keptGain(), -5);

    device.clearScript();
    device.reply(kD61Status, d61Status(1));
    device.clearRequests();
    {
        const orvik::test::HeldSilence held(device, kD61GainGet);
        orvik::test::ExpectReadJobCancelled(
            device, [this] { QTest::mouseClick(panel->btnGet, Qt::LeftButton); }, QStringLiteral("Reading the encoder"),
            [&held] { return held.holding(); });
    }
    EXPECT_EQ(requestsStartingWith(kD61GainGet).size(), 1u);
    EXPECT_TRUE(requestsStartingWith(kD61TtlGet).empty());
    EXPECT_TRUE(requestsStartingWith(kD61Get).empty());
    EXPECT_EQ(panel->keptGain(), -5);
    EXPECT_EQ(panel->keptTtl(), 0x40);
}

// Set writes the block, the TTL, the filter and the gain in turn, each waiting for its echo: a job
// with the progress form. The unit silent to the TTL, Cancel sends nothing more and is told once.
TEST_F(HdEncoderPanel, SetIsAJobThatCancelEnds)
{
    answerGet();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    ASSERT_EQ(panel->keptTtl(), 0x40);
    panel->CsedtTTL->setValue(9);
    device.clearRequests();
    const QByteArray ttlSet("\x47\x61\x09", 3);
    orvik::test::ExpectWriteJobCancelled(
        device, ttlSet, [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); },
        QStringLiteral("Writing the settings"), {kD61Set, ttlSet}, QStringLiteral("part of the settings"));
    EXPECT_EQ(panel->keptTtl(), 0x40) << "a TTL the unit did not echo is not kept as the unit's";
}
