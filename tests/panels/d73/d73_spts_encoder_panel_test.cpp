/*
 * Tests the D73 panel against a scripted UDP-style fake unit: clicks on Get and Set go through the
 * real widgets, and the tests compare the raw request bytes, the controls and the values the panel
 * keeps from its last read. The helpers build the 4-channel parameter block and the network block
 * that both directions share, so a read followed by an untouched Set must reproduce the same
 * bytes. The fixture scripts replies for five reads and five writes, and tests then silence or
 * replace single answers to reach the failure paths. Expectations index the sent requests by
 * position, so they depend on the order in which Set writes its parts.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d71_blocks.h"
#include "panels/d71/spts_channel_frame.h"
#include "panels/d73/d73_spts_encoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using orvik::test::Hex;

namespace {

// Builds the three-byte prefix of a request: 0x47, 0x73 and the command number. The same bytes
// open an answer, which is why the write acknowledgements below reuse this function for both the
// request and the reply.
QByteArray d73Cmd(int command)
{
    return QByteArray("\x47\x73", 2) + char(command);
}

// Channel k (0..3): SVideo, D1, PAL, program number 0x10k, bytes 18-19 0xBEEF, output on (0).
QByteArray d73Record(int k)
{
    // The record starts as zeros, so a field not written here reads as 0; the resolution at offset
    // 8 is left that way and stands for D1.
    QByteArray r(panels::kSptsRecordSize, '\0');
    // Both helpers store the low byte first whatever the host's byte order, because the result is
    // compared byte for byte with what the panel sends. The bytes must be written at fixed
    // offsets, since the record has no separators that would reveal a shift.
    auto put32 = [&r](int at, std::int32_t v) { qToLittleEndian(v, r.data() + at); };
    auto put16 = [&r](int at, std::uint16_t v) { qToLittleEndian(v, r.data() + at); };
    put32(0, 1);
    put32(12, 1);
    // The program number differs by channel, so a mix-up of records shows in the controls: channel
    // index 2 holds 0x102 and its edit must read "102" in hex.
    put16(16, 0x100 + k);
    // These two bytes have no control in the tests. The nonzero pattern makes a Set that rebuilt
    // the record from the controls alone fail the comparison.
    put16(18, 0xBEEF);
    put32(20, 1);
    put32(24, 3000);
    put32(28, 9);
    put32(32, 2);
    r[44] = char(50);
    r[47] = char(100);
    r.replace(48, 3, "Pro");
    r.replace(69, 4, "Chan");
    put16(90, 0x20);
    put16(92, 0x21);
    put16(94, 0x22);
    put16(96, 0x21);
    put16(102, 1234);
    r.replace(104, 4, QByteArray::fromHex("e1000001"));
    // The output field is inverted: 0 means on and ticks the box, while clearing the box writes 1.
    put32(108, 0);
    return r;
}

QByteArray d73Block()
{
    // The four records lie back to back with no header, so record k starts at k times
    // kSptsRecordSize and an offset below that size addresses channel 1.
    QByteArray block;
    for (int k = 0; k < 4; ++k)
        block += d73Record(k);
    return block;
}

QByteArray d73Net()
{
    // The block groups by kind and not by channel: four addresses at 0-15, four 6-byte MACs at
    // 16-39, four gateways at 40-55 and four masks at 56-71. Channel k's parts are therefore
    // spread over all four groups.
    QByteArray net(72, '\0');
    for (int k = 0; k < 4; ++k) {
        qToLittleEndian<std::uint32_t>(0xC0A80064 + k, net.data() + 4 * k); // 192.168.0.(100 + k)
        // Five fixed bytes plus one that depends on the channel: for k = 2 the MAC ends in F2,
        // which the activation test looks for in the sixth edit.
        net.replace(16 + 6 * k, 6, QByteArray::fromHex("0a0b0c0d0e").append(char(0xF0 + k)));
        qToLittleEndian<std::uint32_t>(0xC0A80001, net.data() + 40 + 4 * k);
        qToLittleEndian<std::uint32_t>(0xFFFF0000, net.data() + 56 + 4 * k);
    }
    return net;
}

using D73Reports = orvik::test::ReportRecorder;

// Gives each test a fresh panel wired to the fake unit and to a recorder that collects the rows
// the panel reports. The static script helper takes the unit as a parameter so that a test can
// also script a second one.
class D73Panel : public orvik::test::PanelFixture<TfmD73>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD73);
        panel->SetMainInterface(&reports);
    }
    // The online list is shared beyond a single test, so an entry added by the activation test has
    // to be removed here or later tests would start with a unit already online.
    void TearDown() override { GetDevMange()->Clear(); }

    // A unit that answers every read with the values given and echoes every write.
    static void scriptUnit(orvik::test::FakeDevice &unit, const QByteArray &block, const QByteArray &net, int asi,
                           int filter, const QByteArray &gain)
    {
        // The five reads come back with their command bytes followed by the value. Reads and
        // writes pair up by neighbouring commands: 01/02 for the block, 04/05 ASI output, 06/07
        // filter, 08/09 gain, 0A/0B network.
        unit.echoWith(d73Cmd(0x01), block);
        unit.echoWith(d73Cmd(0x0A), net);
        unit.echoWith(d73Cmd(0x04), QByteArray(1, char(asi)));
        unit.echoWith(d73Cmd(0x06), QByteArray(1, char(filter)));
        unit.echoWith(d73Cmd(0x08), gain);
        // A write is acknowledged with its three command bytes alone; the data that was sent is
        // not part of the answer.
        for (int command : {0x02, 0x05, 0x07, 0x09, 0x0B})
            unit.reply(d73Cmd(command), d73Cmd(command));
    }
    void scriptDevice(const QByteArray &block = d73Block())
    {
        // The gain is a signed 32-bit number, low byte first: f9 ff ff ff is 0xFFFFFFF9, which is
        // -7.
        scriptUnit(device, block, d73Net(), 2, 1, QByteArray::fromHex("f9ffffff")); // gain -7
    }
    void pressGet() { QTest::mouseClick(panel->btnGet, Qt::LeftButton); }
    void pressSet()
    {
        // Dropping the earlier requests first lets the tests address the writes from index 0
        // without counting the reads of a preceding Get.
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    }
    TfmD73Ch *ch(int k) const { return panel->channel(k); }
    // Returns the caption of the selected row, or an empty string when no row is selected, so that
    // a missing selection fails a comparison instead of asking the group for item -1.
    static QString checked(const RadioGroup *group)
    {
        return group->itemIndex() < 0 ? QString() : group->itemText(group->itemIndex());
    }

    D73Reports reports;
};

} // namespace

// Covers the whole round trip. The unit has to be in the online list before the panel is
// activated; the reads then start with the main block, while Set writes that block last, after the
// network block and the three single values.
TEST_F(D73Panel, ActivationReadsTheDeviceAndSetSendsEverythingBackInOrder)
{
    scriptDevice();
    GetDevMange()->Add(device.ip(), 0x73);
    panel->SetActive(true);
    panel->SetActive(false); // no status poll from here on
    // The list is compared as a whole, so an additional, missing or reordered read fails the test,
    // not just a wrong command.
    const std::vector<QByteArray> expected{d73Cmd(0x01), d73Cmd(0x0A), d73Cmd(0x04), d73Cmd(0x06), d73Cmd(0x08)};
    EXPECT_EQ(device.requests(), expected);

    EXPECT_EQ(ch(2)->edtProgram_number->text(), QStringLiteral("102"));
    EXPECT_TRUE(ch(2)->chkIp_out_enable->isChecked());
    EXPECT_EQ(ch(2)->cbAudioBitRate->currentText(), QStringLiteral("384"));
    EXPECT_EQ(ch(2)->cbAudioSamplingFreq->currentText(), QStringLiteral("32KHz"));
    EXPECT_EQ(ch(2)->edtService_ip->GetIP(), 0xC0A80066u);
    EXPECT_EQ(ch(2)->edtMac[5]->text(), QStringLiteral("F2"));
    EXPECT_EQ(ch(2)->edtMask->GetIP(), 0xFFFF0000u);
    EXPECT_EQ(ch(2)->edtGateway->GetIP(), 0xC0A80001u);
    EXPECT_EQ(panel->cbAsiNumber->currentText(), QStringLiteral("2"));
    EXPECT_TRUE(panel->chkFilterNullPkt->isChecked());
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), -7);

    pressSet();
    // The writes go out one after another, each after the answer to the one before, so the test
    // waits for the fifth before it looks at the list.
    ASSERT_TRUE(device.waitForRequests(5));
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(Hex(sent[0]), Hex(d73Cmd(0x0B) + d73Net()));
    EXPECT_EQ(Hex(sent[1]), Hex(d73Cmd(0x05) + char(2)));
    EXPECT_EQ(Hex(sent[2]), Hex(d73Cmd(0x07) + char(1)));
    EXPECT_EQ(Hex(sent[3]), Hex(d73Cmd(0x09) + QByteArray::fromHex("f9ffffff")));
    EXPECT_EQ(Hex(sent[4]), Hex(d73Cmd(0x02) + d73Block())); // bytes 18-19 as read
    // A Set that was answered throughout leaves no row in the report.
    EXPECT_TRUE(reports.rows.isEmpty());
}

// Each case patches one field of channel 1 in the block the unit reports, optionally edits a
// control, and then checks the complete block that Set sends. Comparing all four records also
// proves that the edit did not disturb a neighbouring field or channel.
TEST_F(D73Panel, RecordFieldsChangedOnTheWay)
{
    const struct {
        const char *name;
        // Byte offset in the block; the cases stay within the first record, which is why the edit
        // is applied to channel index 0.
        int at;
        QByteArray read;
        std::function<void(TfmD73Ch &)> edit;
        QByteArray written;
    } cases[] = {
        {"output on is 0", 108, QByteArray::fromHex("00000000"), nullptr, QByteArray::fromHex("00000000")},
        {"output value 5 shows off and goes back as read", 108, QByteArray::fromHex("05000000"), nullptr, QByteArray::fromHex("05000000")},
        {"output switched off", 108, QByteArray::fromHex("00000000"),
         [](TfmD73Ch &c) { c.chkIp_out_enable->setChecked(false); }, QByteArray::fromHex("01000000")},
        {"resolution no item has goes back as read", 8, QByteArray::fromHex("09000000"), nullptr,
         QByteArray::fromHex("09000000")},
        {"program number typed in hex", 16, QByteArray::fromHex("0001"),
         [](TfmD73Ch &c) { c.edtProgram_number->setText(QStringLiteral("ffff")); }, QByteArray::fromHex("ffff")},
        {"sampling frequency 44.1", 32, QByteArray::fromHex("01000000"), nullptr, QByteArray::fromHex("01000000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = d73Block();
        block.replace(c.at, c.read.size(), c.read);
        // Answers left from the previous case must go first, so that this case's Get is served the
        // patched block.
        device.clearScript();
        scriptDevice(block);
        pressGet();
        // A null edit means the operator touches nothing between Get and Set, which is how the
        // cases check that a value without a matching control state survives.
        if (c.edit)
            c.edit(*ch(0));
        pressSet();
        ASSERT_TRUE(device.waitForRequests(5));
        QByteArray expected = block;
        expected.replace(c.at, c.written.size(), c.written);
        // Index 4 is the main block, the last of Set's five writes.
        EXPECT_EQ(Hex(device.requests().at(4)), Hex(d73Cmd(0x02) + expected));
    }
}

// The ASI output, read apart: a value no row holds shows no row and goes back as read; a row the
// operator picks goes as its value.
TEST_F(D73Panel, AnAsiOutputNoRowHoldsGoesBackAsRead)
{
    // The rows stand for the values 1 upwards, so picking row 0 sends 1 and picking row 3 sends 4.
    // The value -1 travels as the single byte 0xFF and has to return as that byte.
    const struct {
        int read;
        int pick; // row index, -1 none
        const char *shown;
        int written;
    } cases[] = {{9, -1, "", 9}, {0, -1, "", 0}, {-1, -1, "", 0xFF}, {3, -1, "3", 3}, {9, 0, "", 1}, {2, 3, "2", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        device.clearScript();
        scriptUnit(device, d73Block(), d73Net(), c.read, 1, QByteArray::fromHex("f9ffffff"));
        pressGet();
        EXPECT_EQ(panel->cbAsiNumber->currentText(), QLatin1String(c.shown));
        // Picking happens after the Get, because the read sets the selection itself.
        if (c.pick >= 0)
            panel->cbAsiNumber->setCurrentIndex(c.pick);
        pressSet();
        ASSERT_TRUE(device.waitForRequests(5));
        // Index 1 is the ASI write, directly after the network block.
        EXPECT_EQ(Hex(device.requests().at(1)), Hex(d73Cmd(0x05) + char(c.written)));
    }
}

// The null-packet filter box left as the read showed it sends the byte read (5 shows on and stays 5);
// cleared by the operator it sends 0.
TEST_F(D73Panel, AFilterByteNotClickedGoesBackAsRead)
{
    device.clearScript();
    scriptUnit(device, d73Block(), d73Net(), 2, 5, QByteArray::fromHex("f9ffffff"));
    pressGet();
    ASSERT_TRUE(panel->chkFilterNullPkt->isChecked());
    // Both passes share the one Get above, so their order matters: the untouched box has to be
    // tested before the second pass clears it.
    for (const auto &[cleared, written] : {std::pair{false, 5}, std::pair{true, 0}}) {
        SCOPED_TRACE(written);
        if (cleared)
            panel->chkFilterNullPkt->setChecked(false);
        pressSet();
        ASSERT_TRUE(device.waitForRequests(5));
        EXPECT_EQ(Hex(device.requests().at(2)), Hex(d73Cmd(0x07) + char(written)));
    }
}

// Checks how the chosen input limits the other controls of a channel. The resolution also plays a
// part: SDI with HD1 shows the frequency list, while SDI with 3/4D1 shows the AUTO, PAL and NTSC
// list.
TEST_F(D73Panel, InputModeRules)
{
    TfmD73Ch &c = *ch(0);
    EXPECT_FALSE(c.rgVideoInputMode->isEnabled());
    // isEnabledTo looks at the widget and its parents below the channel frame, so the frame's own
    // state and that of the tabs around it do not blur the result.
    EXPECT_FALSE(c.cbAudioInputPort->isEnabledTo(&c));
    const struct {
        int input;
        // Row chosen before the input changes. With YPbPr the SIF row, index 2, is not available
        // and the selection falls back to D1, whereas HD1, index 1, is kept.
        int resolutionBefore;
        const char *resolutionAfter;
        // smallOn covers resolution rows 2 and 3, pictureOn is probed through the hue bar, and the
        // others cover the sampling frequency, the audio bit rate and the field mode group.
        bool smallOn, pictureOn, samplingOn, rateOn, fieldModeOn;
        const char *fieldCaption, *fieldItems;
    } cases[] = {
        {panels::kSptsInputCvbs, 2, "SIF", true, true, true, true, true, "Video Field Mode", "AUTO|PAL|NTSC"},
        {panels::kSptsInputYPbPr, 2, "D1", false, false, true, true, true, "field frequency", "50Hz|60Hz|NTSC"},
        {panels::kSptsInputYPbPr, 1, "HD1", false, false, true, true, true, "field frequency", "50Hz|60Hz|NTSC"},
        {panels::kSptsInputSdi, 1, "HD1", true, false, false, false, false, "field frequency", "50Hz|60Hz|NTSC"},
        {panels::kSptsInputSdi, 4, "3/4D1", true, false, false, false, false, "Video Field Mode", "AUTO|PAL|NTSC"},
        {panels::kSptsInputHdmi, 4, "3/4D1", true, false, false, true, false, "field frequency", "50Hz|60Hz|NTSC"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.input);
        // Every case starts from SVideo, so that the result does not depend on the input the
        // previous case left behind, and the resolution is in place before the tested switch.
        c.rgVideoInputMode->setItemIndex(panels::kSptsInputSVideo);
        c.rgResolution->setItemIndex(k.resolutionBefore);
        c.rgVideoInputMode->setItemIndex(k.input); // runs the input handler
        EXPECT_EQ(checked(c.rgResolution), QLatin1String(k.resolutionAfter));
        EXPECT_TRUE(c.rgResolution->isEnabled());
        EXPECT_EQ(c.rgResolution->button(2)->isEnabledTo(c.rgResolution), k.smallOn);
        EXPECT_EQ(c.rgResolution->button(3)->isEnabledTo(c.rgResolution), k.smallOn);
        EXPECT_EQ(c.scbVideoHue->isEnabledTo(&c), k.pictureOn);
        EXPECT_EQ(c.cbAudioSamplingFreq->isEnabledTo(&c), k.samplingOn);
        EXPECT_EQ(c.cbAudioBitRate->isEnabledTo(&c), k.rateOn);
        EXPECT_EQ(c.rgVideoFieldMode->isEnabled(), k.fieldModeOn);
        EXPECT_EQ(c.rgVideoFieldMode->title(), QLatin1String(k.fieldCaption));
        QStringList items;
        for (int i = 0; i < c.rgVideoFieldMode->count(); ++i)
            items << c.rgVideoFieldMode->itemText(i);
        EXPECT_EQ(items.join(QLatin1Char('|')), QLatin1String(k.fieldItems));
        // Exchanging the captions must not change the values behind them: the third row stands for
        // 2 in both lists.
        EXPECT_EQ(c.rgVideoFieldMode->itemValue(2), 2);
    }

    // Showing an HDMI record changes no enable state; a resolution click then applies the HDMI rules.
    c.rgVideoInputMode->setItemIndex(panels::kSptsInputCvbs);
    ASSERT_TRUE(c.scbVideoHue->isEnabledTo(&c));
    QByteArray block = d73Block();
    // The input is a 32-bit field with the low byte first; its upper three bytes are already zero,
    // so replacing the first byte is enough.
    block[0] = char(panels::kSptsInputHdmi);
    scriptDevice(block);
    pressGet();
    EXPECT_EQ(checked(c.rgVideoInputMode), QStringLiteral("HDMI"));
    EXPECT_TRUE(c.scbVideoHue->isEnabledTo(&c));
    // click() acts like the operator's own click and so reaches the handler, unlike the read that
    // merely showed the record.
    c.rgResolution->button(1)->click();
    EXPECT_FALSE(c.scbVideoHue->isEnabledTo(&c));
    EXPECT_FALSE(c.rgVideoFieldMode->isEnabled());
}

// The status answer holds five 32-bit rates, low byte first: 1000, 2000, 3000, 4000 and 40000.
// Divided by 1000 they are shown in Mbps, so the third gives "3Mbps" for channel 3 and the fifth
// is the ASI total of 40.
TEST_F(D73Panel, MonitorShowsTheAsiRate)
{
    // The monitor page is brought to the front before the poll is started.
    panel->pgc->setCurrentWidget(panel->tabMonitor);
    device.echoWith(d73Cmd(0x03), QByteArray::fromHex("e8030000 d0070000 b80b0000 a00f0000 409c0000"));
    panel->PollStatus();
    // The poll finishes through the event loop, so the test keeps that loop running until the
    // panel is no longer busy, for at most five seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->pollBusy(); }, 5000));
    // Series 4 is the total, and its 25th point carries the new value at x = 25.
    EXPECT_EQ(panel->Chart1->series(4)->at(24), QPointF(25, 40));
    EXPECT_EQ(panel->lblCh[2]->text(), QStringLiteral("Channel 3 3Mbps"));
    EXPECT_EQ(panel->lblTotal->text(), QStringLiteral("ASI 40Mbps"));
    EXPECT_TRUE(requestsStartingWith(QByteArray("\x47\x0F", 2)).empty());
}

// First a complete Get, then edits that differ from it, then a Get whose side answers are all
// unusable. The edits must stay on screen and the kept values must still be those of the first
// Get.
TEST_F(D73Panel, FailedReadsChangeNothingAndBadFieldsSendNothing)
{
    scriptDevice();
    pressGet();
    panel->cbAsiNumber->setCurrentIndex(3);
    panel->chkFilterNullPkt->setChecked(false);
    panel->scbAudio_gain->SetPosition(5);
    ch(1)->edtService_ip->SetIP(0x01010101);
    // The single values silent, short or foreign; the network block short.
    device.clearScript();
    // The main block does arrive, so the Get goes on to the side reads that this test is about.
    device.echoWith(d73Cmd(0x01), d73Block());
    // The network answer has 40 of the 72 bytes: all addresses and MACs would fit, yet none of it
    // may be taken over.
    device.echoWith(d73Cmd(0x0A), QByteArray(40, '\0'));
    // The answer has the right command but no value byte after it. The gain read, command 0x08, is
    // left without any answer.
    device.reply(d73Cmd(0x04), d73Cmd(0x04));
    // The right bytes from another address do not count as the unit's answer.
    device.replyFrom(d73Cmd(0x06), d73Cmd(0x06) + char(0), QStringLiteral("127.0.0.2"));
    pressGet();
    EXPECT_EQ(panel->cbAsiNumber->currentText(), QStringLiteral("4"));
    EXPECT_FALSE(panel->chkFilterNullPkt->isChecked());
    EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 5);
    EXPECT_EQ(ch(1)->edtService_ip->GetIP(), 0x01010101u);
    // What the panel holds as the unit's state is separate from what the controls show, here 2
    // against the edited 4.
    EXPECT_EQ(panel->keptAsi(), 2);
    EXPECT_EQ(panel->keptFilter(), 1);
    EXPECT_EQ(panel->keptGain(), -7);
    EXPECT_EQ(panel->keptNet(), d73Net());

    scriptDevice();
    pressGet();
    // "XY" is not hex, so the MAC of channel 4 cannot be converted. Set has to find this before
    // its first write, otherwise part of the settings would already be in the unit.
    ch(3)->edtMac[1]->setText(QStringLiteral("XY"));
    boxes.clear();
    pressSet();
    EXPECT_EQ(boxes.count(), 1);
    // Gives a request that was sent late the chance to show up before the count is checked.
    QTest::qWait(20);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(panel->keptNet(), d73Net());
}

// A write the device does not answer stops the Set there, is told in the unit's one row of the
// press with what was not sent, and keeps nothing of what did not go.
TEST_F(D73Panel, UnansweredWritesAreReported)
{
    scriptDevice();
    pressGet();
    // The ASI write is second in line: the network block is answered before it, and the filter,
    // the gain and the main block would follow.
    device.silence(d73Cmd(0x05));
    panel->cbAsiNumber->setCurrentIndex(3);
    pressSet();
    ASSERT_TRUE(device.waitForRequests(2));
    QTest::qWait(20);
    EXPECT_EQ(device.requestCount(), 2u);
    // The operator's choice of 4 was sent but not confirmed, so the kept value stays at the 2 that
    // was read.
    EXPECT_EQ(panel->keptAsi(), 2);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("ASI output: no reply"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("written: network addresses"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not sent: null-packet filter, audio gain, parameters")))
        << reports.rows[0].toStdString();
}

// Set writes only what was read from the unit the panel is bound to. Bound to B after A was read
// whole, the controls show nothing of A; B answers every read but one with values of its own, each
// case leaving out another (one at a time, so that no check hides behind another): Set sends B
// nothing and says what was not read. With every read answered, B's own values go.
TEST_F(D73Panel, SetRefusesWhatWasNotReadFromTheBoundUnit)
{
    QByteArray blockB = d73Block();
    // B's name, program number, address, ASI output, filter and gain all differ from A's, so a
    // value of A that leaked into a write to B would be visible in the bytes.
    blockB.replace(69, 4, "Bbbb");
    qToLittleEndian<std::uint16_t>(0x1F0, blockB.data() + 16); // channel 1's program number
    QByteArray netB = d73Net();
    // Addresses are stored low byte first, so byte 0 is the last number of channel 1's address.
    netB[0] = char(0x77); // channel 1 at 192.168.0.119
    const QByteArray gainB = QByteArray::fromHex("05000000");
    const struct {
        const char *name;
        QByteArray silent; // a read B leaves unanswered; empty: none
        const char *notRead;
    } cases[] = {
        {"main block silent", d73Cmd(0x01), "SPTS encoder"},
        {"network block silent", d73Cmd(0x0A), "network addresses"},
        {"ASI output silent", d73Cmd(0x04), "ASI output"},
        {"filter silent", d73Cmd(0x06), "null-packet filter"},
        {"gain silent", d73Cmd(0x08), "audio gain"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The second unit of the previous pass is gone by now, so the panel is bound to A again
        // and reads it in full before it moves to B.
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        scriptDevice();
        pressGet();
        ASSERT_EQ(ch(2)->edtProgram_number->text(), QStringLiteral("102"));

        orvik::test::FakeDevice other;
        // Binding to another unit has to clear the controls as well as the kept blocks; the checks
        // below run before B has answered anything.
        panel->SetDevice(other.ip(), other.port());
        EXPECT_EQ(ch(2)->edtService_ip->GetIP(), 0u);
        EXPECT_FALSE(panel->chkFilterNullPkt->isChecked());
        EXPECT_EQ(panel->scbAudio_gain->GetPosition(), 0);
        EXPECT_EQ(panel->keptNet(), QByteArray(panels::kD73NetBlock.size, '\0'));
        EXPECT_EQ(panel->kept(), QByteArray(panels::kD73BlockSize, '\0'));

        scriptUnit(other, blockB, netB, 3, 0, gainB);
        if (!c.silent.isEmpty())
            other.silence(c.silent);
        pressGet();
        boxes.clear();
        other.clearRequests();
        // Cleared so that the count at the end of the pass shows whether Set wrote to A, the unit
        // the panel was bound to before.
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            ExpectRefusedAsNotRead(boxes, other, c.notRead);
        } else {
            ASSERT_TRUE(other.waitForRequests(5));
            const std::vector<QByteArray> sent = other.requests();
            ASSERT_EQ(sent.size(), 5u);
            EXPECT_EQ(Hex(sent[0]), Hex(d73Cmd(0x0B) + netB));
            EXPECT_EQ(Hex(sent[1]), Hex(d73Cmd(0x05) + char(3)));
            EXPECT_EQ(Hex(sent[2]), Hex(d73Cmd(0x07) + char(0)));
            EXPECT_EQ(Hex(sent[3]), Hex(d73Cmd(0x09) + gainB));
            EXPECT_EQ(Hex(sent[4]), Hex(d73Cmd(0x02) + blockB));
        }
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

// Get's side reads after the block, and Set's writes in turn, each wait for their answer: jobs with
// the progress form, whose Cancel sends nothing more, keeps what the panel showed and held as the
// unit's, and is told once.
TEST_F(D73Panel, SideReadsAndSetAreJobsThatCancelEnds)
{
    scriptDevice();
    pressGet();
    // Row 3 is the value 4 while the unit reported 2. This difference lets both halves of the test
    // tell the operator's choice from the kept value.
    panel->cbAsiNumber->setCurrentIndex(3);

    // Get: the network block does not come.
    device.silence(d73Cmd(0x0A));
    device.clearRequests();
    orvik::test::ExpectReadJobCancelled(device, [this] { pressGet(); }, QStringLiteral("Reading the side settings"));
    // The Cancel comes while the network read is waiting, so the reads for ASI output, filter and
    // gain must be absent.
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{d73Cmd(0x01), d73Cmd(0x0A)}));
    EXPECT_EQ(panel->cbAsiNumber->currentText(), QStringLiteral("4")) << "the ASI output as the operator left it";

    // Set: the network addresses are not echoed.
    device.clearScript();
    scriptDevice();
    device.silence(d73Cmd(0x0B));
    reports.rows.clear();
    device.clearRequests();
    const orvik::test::JobCancelled cancel = orvik::test::PressAndCancelTheJob(
        device, [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); }, QStringLiteral("Writing the settings"));
    ASSERT_TRUE(cancel.formUp);
    // Waits 300 ms for one request more than had been sent at the Cancel and expects the wait to
    // fail.
    EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(panel->keptAsi(), 2);
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    // The network write had already left when the job was cancelled and its effect is unknown, so
    // the row has to say that the unit may hold part of the settings.
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; the unit may hold part of the settings")))
        << reports.rows[0].toStdString();
}
