/*
 * Drives the panel that CreateTfmD77 builds against a scripted fake device and compares the
 * datagrams it sends byte for byte. The builders make the parameter block and the 12-byte output
 * records, and the fixture scripts them as the unit's answers. A test fills the controls by
 * activation or Get, changes something, then presses Set. A complete Set is six writes in a fixed
 * order: block, TTL, gain, filter, output 1, output 2. The checks index the request log by that
 * order, so the log has to be cleared between the reads and the Set.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d61_blocks.h"
#include "panels/d61/d61_hd_encoder_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using orvik::test::Hex;

namespace {

// Three bytes that open a request. For a write they are also the whole acknowledgement, so the
// same value serves as script key, expected prefix and reply. An output number follows as a fourth
// byte: d77Cmd(0x0A) + char(2) reads output 2.
QByteArray d77Cmd(int command)
{
    return QByteArray("\x47\x77", 2) + char(command);
}

// SVideo input, XLR audio, ES mode Dual Channel, hue -2, output bit rate 99999, names, PIDs, unused
// bytes 16-19 and 102-103 set.
QByteArray d77DeviceBlock()
{
    // Bytes not set below stay zero. The replace calls swap equal lengths, so the block keeps its
    // size and the later offsets stay valid.
    QByteArray block(panels::kHdEncoder2BlockSize, '\0');
    // Numbers are stored little-endian whatever the host: put32(24, 12000) writes e0 2e 00 00.
    auto put32 = [&block](int at, std::uint32_t value) { qToLittleEndian(value, block.data() + at); };
    auto put16 = [&block](int at, std::uint16_t value) { qToLittleEndian(value, block.data() + at); };
    put32(0, 1);
    put32(4, 1);
    put32(8, 2);
    put32(12, 1);
    // A nonzero pattern in bytes no control shows: a Set that rebuilt the block from the controls
    // alone would lose it and fail the comparison.
    put32(16, 0xDEADBEEF);
    put32(20, 1);
    put32(24, 12000);
    put32(28, 4);
    put32(36, 1);
    put32(40, 2);
    block[44] = char(254);
    // Stored as FE. The hue bar is expected to show -2, so the byte has to be read as signed; read
    // as unsigned it would give 254.
    block[47] = char(-2);
    put32(48, 1);
    block.replace(52, 5, "Maker");
    // Fills bytes 73 to 93 right up to the PID at 94, so the name has no terminating zero and its
    // reader must stop after 21 bytes.
    block.replace(73, 21, QByteArray(21, 'P'));
    put16(94, 0x100);
    put16(96, 0x101);
    put16(98, 0x102);
    put16(100, 0x101);
    put16(102, 0x5A5A);
    put16(104, 0x77);
    put32(106, 99999);
    return block;
}

// Output n: 239.<unit>.1.n, port 1234 + n (+ 1000 per unit after the first), output 1 on (0),
// output 2 off (1).
QByteArray d77Output(int n, int unit = 1)
{
    // The record is four address bytes in reading order, a 32-bit little-endian port and a 32-bit
    // off flag. d77Output(2, 2) is ef 02 01 02, port 2236 as bc 08 00 00, then 01 00 00 00.
    QByteArray record = QByteArray::fromHex("ef010100");
    record[1] = char(unit);
    record[3] = char(n);
    QByteArray rest(8, '\0');
    qToLittleEndian<std::uint32_t>(1234 + 1000 * (unit - 1) + n, rest.data());
    qToLittleEndian<std::uint32_t>(n == 1 ? 0 : 1, rest.data() + 4);
    return record + rest;
}

using D77ReportRows = orvik::test::ReportRecorder;

// The members are public because the edit lambdas in the test tables call edit and box through a
// D77Panel reference, and a free function calls scriptUnit. Protected access would not compile in
// either place.
class D77Panel : public orvik::test::PanelFixture<TfmHigh_definition_encoder>
{
public:
    void SetUp() override
    {
        makePanel(&CreateTfmD77);
        panel->SetMainInterface(&reports);
    }
    // The device list is reached through a global accessor, so an address added by one test is
    // removed here before the next one runs.
    void TearDown() override { GetDevMange()->Clear(); }

    // Gain -3, filter on, TTL 0x20.
    void scriptDevice(const QByteArray &block = d77DeviceBlock())
    {
        scriptUnit(device, block, QByteArray::fromHex("fdffffff"), '\x01', '\x20', 1);
    }
    // The outputs argument is handed to d77Output as its unit number; it is not a count. With 2,
    // both records are still scripted, but with 239.2.1.n and ports 2235 and 2236.
    static void scriptUnit(orvik::test::FakeDevice &unit, const QByteArray &block, const QByteArray &gain, char filter,
                           char ttl, int outputs)
    {
        unit.echoWith(d77Cmd(0x03), gain);
        unit.echoWith(d77Cmd(0x05), QByteArray(1, filter));
        unit.echoWith(d77Cmd(0x08), QByteArray(1, ttl));
        for (int n = 1; n <= 2; ++n)
            unit.echoWith(d77Cmd(0x0A) + char(n), d77Output(n, outputs));
        unit.echoWith(d77Cmd(0x01), block);
        // Writes are confirmed by their header alone. The 0x0B entry answers both outputs, because
        // the output number comes after the three bytes it matches.
        for (int command : {0x02, 0x04, 0x06, 0x09, 0x0B})
            unit.reply(d77Cmd(command), d77Cmd(command));
    }
    void pressSet()
    {
        // Without this the datagrams of the preceding Get would stay in the log and shift the
        // indexes the tests use for the writes.
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    }
    QLineEdit *edit(const char *name) const { return panel->findChild<QLineEdit *>(QLatin1String(name)); }
    QCheckBox *box(const char *name) const { return panel->findChild<QCheckBox *>(QLatin1String(name)); }
    TIPEdit *ip(const char *name) const { return panel->findChild<TIPEdit *>(QLatin1String(name)); }

    D77ReportRows reports;
};

} // namespace

TEST_F(D77Panel, ActivationReadsTheDeviceAndSetSendsEverythingBackWithoutAsking)
{
    EXPECT_EQ(panel->GetDeviceType(), 0x77);
    EXPECT_EQ(panel->objectName(), QStringLiteral("TfmD77"));
    for (const char *absent : {"cbAudio_format", "btnTessaly", "gbE1Out", "chkOut_Enable", "edtIp", "edtPort",
                               "chkFilterNullPkt", "edtPrg_number"})
        EXPECT_EQ(control(absent), nullptr) << absent;

    scriptDevice();
    // No Get is pressed in this test: the unit is listed under its type first, and the reads then
    // come from the activation alone.
    GetDevMange()->Add(device.ip(), 0x77);
    panel->SetActive(true);
    panel->SetActive(false);
    // The block is read last, after gain, filter, TTL and both outputs.
    const std::vector<QByteArray> expected{d77Cmd(0x03), d77Cmd(0x05), d77Cmd(0x08), d77Cmd(0x0A) + char(1),
                                           d77Cmd(0x0A) + char(2), d77Cmd(0x01)};
    EXPECT_EQ(device.requests(), expected);
    EXPECT_EQ(panel->cbAudioInputPort->currentText(), QStringLiteral("XLR"));
    EXPECT_EQ(shown("cbAudioESMode"), QStringLiteral("Dual Channel"));
    EXPECT_EQ(panel->scbVideoHue->GetPosition(), -2);
    EXPECT_EQ(panel->scbOutput_stream->GetPosition(), 99999);
    EXPECT_EQ(edit("edtprogram_name")->text(), QString(21, QLatin1Char('P')));
    // The gain travels as a signed 32-bit little-endian number: fd ff ff ff is -3.
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), -3);
    EXPECT_EQ(panel->CsedtTTL->value(), 0x20);
    EXPECT_TRUE(box("chkNullPktFilter")->isChecked());
    // GetIP has the first octet in the top byte, so 0xEF010102 is 239.1.1.2.
    EXPECT_EQ(ip("edtIp_2")->GetIP(), 0xEF010102u);
    EXPECT_EQ(edit("edtPort_1")->text(), QStringLiteral("1235"));
    EXPECT_TRUE(box("chkEnableOut_1")->isChecked());
    // The record holds an off flag, so the box shows its inverse: 1 in output 2 leaves the box
    // unchecked.
    EXPECT_FALSE(box("chkEnableOut_2")->isChecked());

    pressSet();
    ASSERT_TRUE(device.waitForRequests(6));
    EXPECT_EQ(boxes.count(), 0); // no confirmation
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 6u);
    // The block has to come back whole, including the bytes that no control shows.
    EXPECT_EQ(Hex(sent[0]), Hex(d77Cmd(0x02) + d77DeviceBlock()));
    EXPECT_EQ(sent[1].toHex(), QByteArray("47770920"));
    EXPECT_EQ(sent[2].toHex(), QByteArray("477704fdffffff"));
    EXPECT_EQ(sent[3].toHex(), QByteArray("47770601"));
    EXPECT_EQ(Hex(sent[4]), Hex(d77Cmd(0x0B) + char(1) + d77Output(1)));
    EXPECT_EQ(Hex(sent[5]), Hex(d77Cmd(0x0B) + char(2) + d77Output(2)));
}

TEST_F(D77Panel, FieldsChangedOnTheWay)
{
    // Each row puts its read bytes at offset at in the standard block, runs the optional edit, and
    // expects the written bytes at that same offset with the rest of the block unchanged. A row
    // without an edit checks that a value the control cannot show survives the round trip: a0 86
    // 01 00 is 100000, one more than the 99999 the bar does show.
    const struct {
        const char *name;
        int at;
        QByteArray read;
        std::function<void(D77Panel &)> edit;
        QByteArray written;
    } cases[] = {
        {"output bit rate past the bar goes back as read", 106, QByteArray::fromHex("a0860100"), nullptr,
         QByteArray::fromHex("a0860100")},
        {"ES mode no item has goes back as read", 40, QByteArray::fromHex("09000000"), nullptr,
         QByteArray::fromHex("09000000")},
        {"hue 0x80", 47, QByteArray::fromHex("80"), nullptr, QByteArray::fromHex("80")},
        {"program name cut to 21", 73, QByteArray(21, 'P'),
         [](D77Panel &t) { t.edit("edtprogram_name")->setText(QString(30, QLatin1Char('q'))); }, QByteArray(21, 'q')},
        {"multiplexing flag cleared", 48, QByteArray::fromHex("01000000"),
         [](D77Panel &t) { t.box("chkBroadcast")->setChecked(false); }, QByteArray::fromHex("00000000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = d77DeviceBlock();
        block.replace(c.at, c.read.size(), c.read);
        // The previous row's answers are dropped first, so the Get below can only receive this
        // row's block.
        device.clearScript();
        scriptDevice(block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        if (c.edit)
            c.edit(*this);
        pressSet();
        ASSERT_TRUE(device.waitForRequests(6));
        QByteArray expected = block;
        expected.replace(c.at, c.written.size(), c.written);
        EXPECT_EQ(Hex(device.requests().at(0)), Hex(d77Cmd(0x02) + expected));
    }

    // Output 2 switched off writes 1 into its off field; output 1 switched off likewise.
    box("chkEnableOut_1")->setChecked(false);
    // 70000 does not fit in 16 bits. It must go out as 70 11 01 00, which shows that the whole
    // 32-bit port field is written.
    edit("edtPort_2")->setText(QStringLiteral("70000"));
    pressSet();
    ASSERT_TRUE(device.waitForRequests(6));
    QByteArray first = d77Output(1);
    // Byte 8 is the low byte of the off flag, after four address and four port bytes. Output 2 was
    // read as off already, so only its port differs.
    first[8] = char(1);
    QByteArray second = d77Output(2);
    qToLittleEndian<std::uint32_t>(70000, second.data() + 4);
    EXPECT_EQ(Hex(device.requests().at(4)), Hex(d77Cmd(0x0B) + char(1) + first));
    EXPECT_EQ(Hex(device.requests().at(5)), Hex(d77Cmd(0x0B) + char(2) + second));
}

TEST_F(D77Panel, InputRulesKeepTheEsModeOffAndNeverAskTheVariant)
{
    QLabel *esLabel = panel->findChild<QLabel *>(QStringLiteral("lblcbAudioESMode"));
    ASSERT_NE(esLabel, nullptr);
    // The picture controls are on for CVBS alone and the field mode for CVBS and YPbPr. The
    // caption follows its own rule: HDMI shows "field frequency" although the group is disabled.
    const struct {
        int input;
        const char *fieldCaption;
        bool pictureOn, fieldModeOn;
    } cases[] = {
        {panels::kHdInputCvbs, "Video Field Mode", true, true},
        {panels::kHdInputYPbPr, "field frequency", false, true},
        {panels::kHdInputHdmi, "field frequency", false, false},
        {panels::kHdInputSdiSd, "Video Field Mode", false, false},
    };
    panel->rgResolution->setItemIndex(2); // 576I
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // Every pass starts from the same input, audio port and resolution, so the rules applied
        // for one input cannot influence the result for the next.
        panel->rgVideoInputMode->button(1)->click();
        panel->cbAudioInputPort->setCurrentIndex(1); // XLR
        panel->rgResolution->setItemIndex(2);
        panel->rgVideoInputMode->button(c.input)->click();
        EXPECT_FALSE(control("cbAudioESMode")->isEnabled());
        EXPECT_FALSE(esLabel->isEnabled());
        EXPECT_TRUE(panel->cbAudioInputPort->isEnabled());
        // Picking an input, even HDMI or SDI, must leave the audio port enabled and on the
        // operator's choice.
        EXPECT_EQ(panel->cbAudioInputPort->currentText(), QStringLiteral("XLR"));
        EXPECT_EQ(panel->scbVideoHue->isEnabled(), c.pictureOn);
        EXPECT_EQ(panel->rgVideoFieldMode->isEnabled(), c.fieldModeOn);
        EXPECT_EQ(panel->rgVideoFieldMode->title(), QLatin1String(c.fieldCaption));
    }
    // None of the clicks above may send a request that begins with 47 0F.
    EXPECT_TRUE(requestsStartingWith(QByteArray("\x47\x0F", 2)).empty());
    EXPECT_EQ(panel->scbAudio_gain->GetMin(), -11);
    EXPECT_EQ(panel->scbAudio_gain->GetMax(), 11);
}

TEST_F(D77Panel, FailedReadsChangeNothingAndBadFieldsSendNothing)
{
    scriptDevice();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // These values differ both from what was read and from the zeros scripted below. Either a
    // wrongly accepted reply or a reload of the kept record would therefore show.
    edit("edtPort_1")->setText(QStringLiteral("9"));
    ip("edtIp_2")->SetIP(0x01020304);
    // Output 1 short, output 2 from another address, the block silent.
    device.clearScript();
    // An output record has 12 bytes, so these 6 must be rejected as a whole.
    device.echoWith(d77Cmd(0x0A) + char(1), QByteArray(6, '\0'));
    // Header and length are right here; only the sender's address is wrong, so the address alone
    // has to cause the rejection.
    device.replyFrom(d77Cmd(0x0A) + char(2), d77Cmd(0x0A) + char(2) + QByteArray(12, '\0'), QStringLiteral("127.0.0.2"));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(edit("edtPort_1")->text(), QStringLiteral("9"));
    EXPECT_EQ(ip("edtIp_2")->GetIP(), 0x01020304u);
    // The kept records still hold the last complete read, not the text typed since.
    EXPECT_EQ(panel->keptOutput(1), d77Output(1));
    EXPECT_EQ(panel->keptOutput(2), d77Output(2));

    scriptDevice();
    // The port text is no number. The PID text is refused too: taken as hex, 2000 is one past
    // 1FFF, the largest 13-bit PID.
    for (const auto &[name, text] : {std::pair{"edtPort_1", "x"}, std::pair{"edtVideoPID", "2000"}}) {
        SCOPED_TRACE(name);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        edit(name)->setText(QLatin1String(text));
        boxes.clear();
        pressSet();
        EXPECT_EQ(boxes.count(), 1);
        // Leaves time for a late datagram to arrive; a count taken at once could be zero merely
        // because it was early.
        QTest::qWait(20);
        EXPECT_EQ(device.requestCount(), 0u);
    }
    EXPECT_EQ(panel->keptOutput(1), d77Output(1));
}

// An IP output write the device does not answer stops the Set there and adds one report row.
TEST_F(D77Panel, UnansweredOutputWritesAreReported)
{
    scriptDevice();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    // Only the output writes go unanswered. Block, TTL, gain and filter are still confirmed, so
    // the fifth request is output 1, where the Set has to stop.
    device.silence(d77Cmd(0x0B));
    edit("edtPort_2")->setText(QStringLiteral("999"));
    pressSet();
    ASSERT_TRUE(device.waitForRequests(5));
    QTest::qWait(20);
    EXPECT_EQ(device.requestCount(), 5u); // output 2 is never sent
    // Port 999 was typed but not sent, so the kept record must still be the one read.
    EXPECT_EQ(panel->keptOutput(2), d77Output(2));
    // One row for the press, naming what went and what did not.
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("IP output 1: no reply"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not sent: IP output 2"))) << reports.rows[0].toStdString();
}

// One panel serves every unit: bound to B after A was read whole, Set sends B only what B gave. Each
// case leaves one of B's reads silent (one at a time, so that no check hides behind another): Set
// then sends B nothing and names what was not read; with every read answered, B's own values and
// output records go.
TEST_F(D77Panel, BoundToAnotherUnitSetSendsOnlyWhatThatUnitGave)
{
    orvik::test::FakeDevice unitB;
    QByteArray blockB = d77DeviceBlock();
    blockB.replace(52, 5, "Other");
    // The silent entry is the one request that unit B ignores, and notRead is the text expected in
    // the refusal. An empty silent entry leaves every answer in place.
    const struct {
        const char *name;
        QByteArray silent;
        const char *notRead; // nullptr: everything answered
    } cases[] = {
        {"gain silent", d77Cmd(0x03), "audio gain"},
        {"filter silent", d77Cmd(0x05), "null-packet filter"},
        {"TTL silent", d77Cmd(0x08), "IP TTL"},
        {"output 1 silent", d77Cmd(0x0A) + char(1), "IP output 1"},
        {"output 2 silent", d77Cmd(0x0A) + char(2), "IP output 2"},
        {"block silent", d77Cmd(0x01), "Read the device first"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the panel bound to unit B, so it is bound back to A and read in
        // full again.
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        scriptDevice();
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        ASSERT_EQ(edit("edtPort_1")->text(), QStringLiteral("1235"));

        unitB.clearScript();
        // B differs from A in gain (4), filter (off), TTL (0x30), addresses and ports, so a value
        // left over from A cannot pass for one of B's.
        scriptUnit(unitB, blockB, QByteArray::fromHex("04000000"), '\x00', '\x30', 2);
        if (!c.silent.isEmpty())
            unitB.silence(c.silent);
        panel->SetDevice(unitB.ip(), unitB.port());
        // Nothing of A is shown once B is bound.
        EXPECT_EQ(panel->CsedtTTL->value(), 0);
        EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 0);
        EXPECT_FALSE(box("chkNullPktFilter")->isChecked());
        EXPECT_EQ(ip("edtIp_1")->GetIP(), 0u);
        EXPECT_EQ(edit("edtPort_1")->text(), QStringLiteral("0"));
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        // Both logs are cleared after the reads, so what they hold at the end comes from the Set
        // alone.
        device.clearRequests();
        unitB.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            ExpectRefusedAsNotRead(boxes, unitB, c.notRead);
        } else {
            ASSERT_TRUE(unitB.waitForRequests(6));
            const std::vector<QByteArray> sent = unitB.requests();
            ASSERT_EQ(sent.size(), 6u);
            EXPECT_EQ(Hex(sent[0]), Hex(d77Cmd(0x02) + blockB));
            EXPECT_EQ(sent[1].toHex(), QByteArray("47770930"));
            EXPECT_EQ(sent[2].toHex(), QByteArray("47770404000000"));
            EXPECT_EQ(sent[3].toHex(), QByteArray("47770600"));
            EXPECT_EQ(Hex(sent[4]), Hex(d77Cmd(0x0B) + char(1) + d77Output(1, 2)));
            EXPECT_EQ(Hex(sent[5]), Hex(d77Cmd(0x0B) + char(2) + d77Output(2, 2)));
        }
        // Holds for refused and complete Sets alike: the unit bound earlier receives nothing.
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

namespace orvik::test {

// The unit as this suite scripts it (gain -3, filter on, TTL 0x20, one output), for the table of
// writes of several datagrams.
void ScriptD77Unit(FakeDevice &unit)
{
    // D77Panel is in an unnamed namespace, so other translation units can reach its script only
    // through this function, which has external linkage.
    D77Panel::scriptUnit(unit, d77DeviceBlock(), QByteArray::fromHex("fdffffff"), '\x01', '\x20', 1);
}

} // namespace orvik::test
