/*
 * Drives the TfmDA2 panel against a scripted fake unit and checks both what the controls show and
 * the exact datagrams a button press or poll sends. The Get and Set tests share one path:
 * answerGet() scripts the replies, get() presses Get and then leaves only the write answers
 * scripted, the test edits controls and presses Set, and the captured requests are compared byte
 * for byte. DA2TestBlock() supplies both ends of that comparison, the block as the unit holds it
 * and the block as Set must send it. Poll tests wait for a lamp or a tab to change, because a
 * poll's result reaches the controls after PollStatus() has returned.
 */
#include "panels/base/dev_mange.h"
#include "panels/core/da2_blocks.h"
#include "panels/da2/da2_output_param_frame.h"
#include "panels/da2/da2_tuner_gateway_panel.h"
#include "panels/panel_fixture.h"
#include "panels/panel_registry.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "toolbox/tables/lamp_colour.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;

namespace {

// Read and write codes follow no common pattern, so they cannot be derived from each other: the
// block is read with 03 and written with 04, while the packet modes are read with 08 and written
// with 07.
const QByteArray kDA2Get("\x47\xA2\x03", 3);
const QByteArray kDA2SetBlock("\x47\xA2\x04", 3);
const QByteArray kDA2GetModes("\x47\xA2\x08", 3);
const QByteArray kDA2SetModes("\x47\xA2\x07", 3);
const QByteArray kDA2GetSfn("\x47\xA2\x05", 3);
const QByteArray kDA2SetSfn("\x47\xA2\x06", 3);
const QByteArray kDA2GetGateway("\x47\xA2\x09", 3);
const QByteArray kDA2SetGateway("\x47\xA2\x0A", 3);

// The unit answers the block, packet-mode, SFN and gateway writes with a 3-byte head (not compared).
void AnswerDA2Writes(FakeDevice &unit)
{
    for (const QByteArray &head : {kDA2SetBlock, kDA2SetModes, kDA2SetSfn, kDA2SetGateway})
        unit.reply(head, head);
}
// Two bytes, where the other heads have three. commands() cuts a request to at most three bytes,
// so a match against this constant also proves that the feature request carries nothing after its
// head.
const QByteArray kDA2Features("\x47\xB3", 2);

// Writes the low byte first: 47425 is 0xB941, so a width of 4 gives 41 B9 00 00. A value wider
// than the field loses its high bytes without notice, and the caller must keep offset + width
// inside the array.
void da2PutLe(QByteArray &bytes, int offset, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = char(value >> (8 * i) & 0xFF);
}

// The values of one channel before they are encoded. Addresses have their first field in the high
// byte, so 0xEF010101 is 239.1.1.1. The unit of the tuner frequency depends on the kind: 474 MHz
// is 47400 for DVB-C and 474000 for DVB-T.
struct DA2TestChannel
{
    std::uint32_t ip;
    std::uint16_t destPort;
    std::uint8_t enable;
    std::uint16_t sourcePort;
    // Chooses the input frame: 0 is ASI, 2 DVB-C, 3 DVB-S, 5 DVB-T, 6 ISDB-T and 7 DVB-S2, while 1
    // has no frame. It is stored outside the channel record, in a table of one byte per channel.
    std::uint8_t kind;
    TTunerInputParams tuner;
};

// One channel of each input kind the panel shows a frame for, plus kind 1 (no frame).
const DA2TestChannel kDA2TestChannels[kDA2Channels] = {
    {0xEF010101, 1234, 1, 5000, 2, {47400, 0, 6875, 2, 0, 0, 0}},       // DVB-C 474 MHz, 64 QAM
    {0xEF010102, 1235, 0, 5001, 3, {11775, 10600, 27500, 1, 1, 0, 0}},  // DVB-S
    {0xEF010103, 1236, 1, 5002, 5, {474000, 0, 0, 2, 1, 0, 0}},         // DVB-T 8M 8K
    {0xEF010104, 1237, 1, 5003, 6, {473143, 0, 0, 1, 0, 0, 0}},         // ISDB-T
    {0xEF010105, 1238, 1, 5004, 0, {}},                                 // ASI
    {0xEF010106, 1239, 1, 5005, 1, {}},                                 // no frame
    {0xEF010107, 65535, 1, 0, 7, {12000, 9750, 30000, 0, 1, 0, 0}},     // DVB-S2
    {0x0A000001, 1, 0, 2, 0, {}},                                       // ASI
};
// One mode per channel, where 0 shows as 188B and 1 as AUTO. Both values occur, so a mode that
// lands on the wrong channel can show up in the comparison.
const std::uint8_t kDA2TestModes[kDA2Channels] = {1, 0, 1, 0, 0, 1, 0, 1};

// The block as Set must send it; with `device` set, as the device holds it: bytes the console does
// not use are filled, and the status bytes carry lock, signal and overflow.
QByteArray DA2TestBlock(bool device)
{
    // The fill comes first and the known fields overwrite it. Whatever the loop does not touch
    // stays 0xEE in the unit's block and 0 in the expected one, so a Set that copied unused bytes
    // from the read block would fail the comparison.
    QByteArray block(kDA2BlockSize, device ? char(0xEE) : '\0');
    for (int c = 0; c < kDA2Channels; ++c) {
        const DA2TestChannel &ch = kDA2TestChannels[c];
        // The record is a copy, so changes to it reach the block only through
        // PutDA2ChannelRecord() below. The kind and status bytes lie outside the record and are
        // written to the block directly.
        QByteArray record = DA2ChannelRecord(block, c);
        da2PutLe(record, 0, ch.ip, 4);
        da2PutLe(record, 12, ch.destPort, 2);
        record[14] = char(ch.enable);
        da2PutLe(record, 32, ch.sourcePort, 2);
        TTunerInputParams tuner = ch.tuner;
        if (device)
            tuner.reserved1 = tuner.reserved2 = 0xEE;
        PutDA2TunerParams(record, tuner);
        PutDA2ChannelRecord(block, c, record);
        block[kDA2InputKindOffset + c] = char(ch.kind);
        // Status values differ by channel so that a wrong index shows: odd indexes are locked,
        // only index 3 overflows, and index 3 has strength 13 and quality 23. The expected block
        // leaves these bytes 0, since Set must not send status back.
        if (device) {
            block[kDA2LockOffset + c] = char(c % 2);
            block[kDA2OverflowOffset + c] = char(c == 3 ? 1 : 0);
            block[kDA2SignalOffset + 4 * c] = char(10 + c);
            block[kDA2SignalOffset + 4 * c + 1] = char(20 + c);
        }
    }
    da2PutLe(block, 288, 0xC0A80164, 4); // 192.168.1.100
    // The MAC takes bytes 292 to 297 in reading order, unlike the service address before it, which
    // is stored low byte first as 64 01 A8 C0.
    const char mac[6] = {0x00, 0x1A, char(0x2B), char(0xC0), char(0xFF), 0x05};
    for (int i = 0; i < 6; ++i)
        block[292 + i] = mac[i];
    return block;
}

// One byte per channel and no head, so the same bytes serve as the payload of the mode read and of
// the mode write.
QByteArray DA2TestModes()
{
    QByteArray modes;
    for (std::uint8_t mode : kDA2TestModes)
        modes.append(char(mode));
    return modes;
}

// A feature reply of the 0x40000 variant: SFN flag, input count, output count.
QByteArray DA2FeatureReply(int sfn, int inputs, int outputs)
{
    // The reply is 24 bytes long: a 2-byte head, 2 more bytes, the 4-byte selector, the SFN flag
    // at offset 8, the input and output counts at 9 and 10, and 13 zero bytes.
    QByteArray reply = kDA2Features + QByteArray("\x01\x00", 2);
    reply += QByteArray("\x00\x00\x04\x00", 4); // selector 0x40000, little-endian
    reply += char(sfn);
    reply += char(inputs);
    reply += char(outputs);
    reply += QByteArray(13, '\0');
    return reply;
}

class DA2Panel : public orvik::test::PanelFixture<TfmDA2>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmDA2);
        panel->show();
    }

    // A Get answered in full: block, packet modes, SFN 1, gateway 192.168.1.1, mask 255.255.255.0.
    void answerGet(const QByteArray &block)
    {
        device.echoWith(kDA2Get, block);
        device.echoWith(kDA2GetModes, DA2TestModes());
        // The length must be given: without it the array would end at the first zero byte and hold
        // one byte instead of four. The SFN value is a 4-byte number, low byte first.
        device.echoWith(kDA2GetSfn, QByteArray("\x01\x00\x00\x00", 4));
        device.echoWith(kDA2GetGateway, QByteArray("\xC0\xA8\x01\x01\xFF\xFF\xFF\x00", 8));
    }

    // Replies to the reads must be scripted before this call. Afterwards the script holds the
    // write answers alone, so a later read goes unanswered unless the test scripts it again, and
    // the request list starts empty, so index 0 is the first datagram of the next action.
    void get()
    {
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        AnswerDA2Writes(device);
        device.clearRequests();
    }

    std::vector<QByteArray> commands() const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &request : device.requests())
            found.push_back(request.left(3));
        return found;
    }

    // The text must have four dotted fields, since the loop indexes all four. A field that is not
    // a number becomes 0, and one above 255 is cut to its low 8 bits.
    void typeIp(TIPEdit *edit, const char *text) const
    {
        const QStringList fields = QString::fromLatin1(text).split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            edit->SetField(i, std::uint8_t(fields[i].toUInt()));
    }
};

// A full round trip with no edits. The unit's block carries filler and status bytes, the expected
// one has zeros there, so this checks both that configured values survive and that everything else
// is cleared.
TEST_F(DA2Panel, GetShowsEveryChannelAndSetSendsItBackInOrder)
{
    EXPECT_FALSE(panel->btnSet->isEnabled());
    answerGet(DA2TestBlock(true));
    get();
    ASSERT_TRUE(panel->btnSet->isEnabled());

    // Parameters page.
    EXPECT_EQ(panel->edtMac[0]->text(), QStringLiteral("00"));
    EXPECT_EQ(panel->edtMac[2]->text(), QStringLiteral("2B"));
    EXPECT_EQ(panel->edtMac[4]->text(), QStringLiteral("FF"));
    EXPECT_EQ(panel->ipServiceIP->GetIP(), 0xC0A80164u);
    EXPECT_EQ(panel->cbSFN->currentText(), QStringLiteral("SFN"));
    EXPECT_EQ(panel->ipGateway->GetIP(), 0xC0A80101u);
    EXPECT_EQ(panel->ipMask->GetIP(), 0xFFFFFF00u);

    // Output frames.
    const TfmOutput_param *out1 = panel->outputs[0];
    EXPECT_EQ(out1->ipDataIP->GetIP(), 0xEF010101u);
    EXPECT_EQ(out1->edtPortNumber->text(), QStringLiteral("1234"));
    EXPECT_EQ(out1->edtSourcePort->text(), QStringLiteral("5000"));
    EXPECT_TRUE(out1->chkIPOutEnable->isChecked());
    EXPECT_EQ(out1->cbTs_pkt_mode->currentText(), QStringLiteral("AUTO"));
    EXPECT_FALSE(panel->outputs[1]->chkIPOutEnable->isChecked());
    EXPECT_EQ(panel->outputs[6]->edtPortNumber->text(), QStringLiteral("65535"));

    // Tuner frames by kind: DVB-C in 10 kHz units, DVB-T in kHz, ISDB-T without its mode.
    EXPECT_FALSE(panel->inputFrames(0).dvbc->isHidden());
    // 47400 steps of 10 kHz make 474 MHz. The DVB-T channel below reaches the same text from
    // 474000 kHz, so a mix-up of the two scales would show.
    EXPECT_EQ(panel->inputFrames(0).dvbc->edtdvbcFreq->text(), QStringLiteral("474"));
    EXPECT_EQ(panel->inputFrames(0).dvbc->cbdvbcConstellation->currentText(), QStringLiteral("64 QAM"));
    EXPECT_FALSE(panel->inputFrames(1).dvbs->isHidden());
    // isHidden() tells whether the frame itself was hidden, so the check also works for frames on
    // tab pages that are not the current one, where isVisible() would be false in any case.
    EXPECT_TRUE(panel->inputFrames(1).dvbc->isHidden());
    EXPECT_EQ(panel->inputFrames(1).dvbs->cbdvbs22KHz->currentText(), QStringLiteral("ON"));
    EXPECT_EQ(panel->inputFrames(2).dvbt->edtdvbtFreq->text(), QStringLiteral("474"));
    EXPECT_EQ(panel->inputFrames(2).dvbt->cbdvbtTransMode->currentText(), QStringLiteral("8K"));
    EXPECT_EQ(panel->inputFrames(3).dvbt->group->title(), QStringLiteral("ISDB-T"));
    EXPECT_TRUE(panel->inputFrames(3).dvbt->cbdvbtTransMode->isHidden());
    EXPECT_FALSE(panel->inputFrames(4).asi->isHidden());
    for (QWidget *frame : {static_cast<QWidget *>(panel->inputFrames(5).dvbc), static_cast<QWidget *>(panel->inputFrames(5).dvbs),
                           static_cast<QWidget *>(panel->inputFrames(5).dvbt), static_cast<QWidget *>(panel->inputFrames(5).asi)})
        EXPECT_TRUE(frame->isHidden());
    // Get shows the parameters; the lamps are the poll's.
    EXPECT_EQ(panel->lockLamps[1]->brushColor(), LampQColor(LampColour::Silver));

    // Set, untouched: the block with the kinds as read and every unused byte 0, then the packet
    // modes, the SFN value and gateway and mask.
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    // An assertion that ends the test, because the lines below index four requests and would read
    // past the end if fewer had arrived.
    ASSERT_TRUE(device.waitForRequests(4));
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kDA2SetBlock, kDA2SetModes, kDA2SetSfn, kDA2SetGateway}));
    const std::vector<QByteArray> sent = device.requests();
    EXPECT_EQ(Hex(sent[0]), Hex(kDA2SetBlock + DA2TestBlock(false)));
    EXPECT_EQ(Hex(sent[1]), Hex(kDA2SetModes + DA2TestModes()));
    EXPECT_EQ(Hex(sent[2]), Hex(kDA2SetSfn + QByteArray("\x01\x00\x00\x00", 4)));
    EXPECT_EQ(Hex(sent[3]), Hex(kDA2SetGateway + QByteArray("\xC0\xA8\x01\x01\xFF\xFF\xFF\x00", 8)));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DA2Panel, EditedFieldsGoOutExactly)
{
    answerGet(DA2TestBlock(true));
    get();
    enter("edtMacAddr6", "a0");
    typeIp(panel->ipGateway, "10.0.0.254");
    // The text is in MHz and goes out in the unit of the channel's kind: 474.25 becomes 47425 for
    // DVB-C, and 650.5 on the DVB-T channel becomes 650500 kHz.
    panel->inputFrames(0).dvbc->edtdvbcFreq->setText(QStringLiteral("474.25"));
    panel->inputFrames(2).dvbt->edtdvbtFreq->setText(QStringLiteral("650.5"));
    panel->outputs[2]->edtSourcePort->setText(QStringLiteral("65535"));
    panel->outputs[2]->chkIPOutEnable->setChecked(false);
    panel->outputs[3]->cbTs_pkt_mode->setCurrentIndex(-1);
    panel->cbSFN->setCurrentIndex(-1);

    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(4));
    const std::vector<QByteArray> sent = device.requests();
    QByteArray block = DA2TestBlock(false);
    // The sixth MAC byte, 292 + 5. The edits are applied to the clean block at raw offsets, so the
    // expected bytes do not depend on the panel's own encoding. Channel 1's record starts at 0,
    // which puts its tuner frequency at 16.
    block[297] = char(0xA0);
    da2PutLe(block, 16, 47425, 4);
    da2PutLe(block, 2 * kDA2ChannelStride + 16, 650500, 4);
    da2PutLe(block, 2 * kDA2ChannelStride + 32, 65535, 2);
    block[2 * kDA2ChannelStride + 14] = 0;
    EXPECT_EQ(Hex(sent[0]), Hex(kDA2SetBlock + block));
    // A list showing no row (the operator cannot empty one) sends the value read: the packet mode
    // and the SFN as the unit gave them.
    EXPECT_EQ(Hex(sent[1]), Hex(kDA2SetModes + DA2TestModes()));
    EXPECT_EQ(Hex(sent[2]), Hex(kDA2SetSfn + QByteArray("\x01\x00\x00\x00", 4)));
    EXPECT_EQ(Hex(sent[3]), Hex(kDA2SetGateway + QByteArray("\x0A\x00\x00\xFE\xFF\xFF\xFF\x00", 8)));
}

// A tuner field the channel's frame does not hold (a DVB-C or DVB-T channel's LNB frequency and
// symbol rate, every field of ASI or a kind without a frame) goes back as the unit gave it.
TEST_F(DA2Panel, TunerFieldsNoFrameHoldsGoBackAsRead)
{
    QByteArray block = DA2TestBlock(true);
    QByteArray expected = DA2TestBlock(false);
    // The same change is made to the block the unit gives and to the block expected back, and the
    // reserved bytes stay as each block had them. Adding the channel index makes the values
    // differ, for example LNB 9752 on index 2, so values swapped between channels are caught.
    for (const int c : {0, 2, 4, 5}) { // DVB-C, DVB-T, ASI, no frame
        for (QByteArray *bytes : {&block, &expected}) {
            QByteArray record = DA2ChannelRecord(*bytes, c);
            TTunerInputParams tuner = DA2TunerParams(record);
            tuner.lnbFrequency = 9750 + std::uint32_t(c);
            // The DVB-C frame does hold a symbol rate, so channel 1 keeps its 6875 here; only
            // fields without a control are under test.
            if (c != 0)
                tuner.symbolRate = 27500 + std::uint32_t(c);
            if (c >= 4) {
                tuner.frequency = 11000 + std::uint32_t(c);
                tuner.selection1 = 3;
                tuner.selection2 = 1;
            }
            PutDA2TunerParams(record, tuner);
            PutDA2ChannelRecord(*bytes, c, record);
        }
    }
    answerGet(block);
    get();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(4));
    EXPECT_EQ(Hex(device.requests()[0]), Hex(kDA2SetBlock + expected));
}

// A packet mode and an SFN value no row holds show no row and go back as read with nothing edited;
// a row the operator picks goes out in their place.
TEST_F(DA2Panel, ValuesNoRowHoldsShowNoRowAndGoBackAsRead)
{
    QByteArray block = DA2TestBlock(true);
    constexpr int kConstellationAt = kDA2TunerInRecord + 12; // channel 1, DVB-C
    block[kConstellationAt] = char(0x77);
    answerGet(block);
    QByteArray modes = DA2TestModes();
    // Index 2 had mode 1; 7 matches no row. These replies are scripted after answerGet() so that
    // they replace its ordinary ones, and before get(), which does the reading.
    modes[2] = char(7);
    device.echoWith(kDA2GetModes, modes);
    device.echoWith(kDA2GetSfn, QByteArray("\x05\x00\x00\x00", 4));
    get();
    EXPECT_EQ(panel->outputs[2]->cbTs_pkt_mode->currentIndex(), -1);
    EXPECT_EQ(panel->cbSFN->currentIndex(), -1);
    QComboBox *constellation = panel->inputFrames(0).dvbc->cbdvbcConstellation;
    EXPECT_EQ(constellation->currentIndex(), -1);
    // Skips the 3-byte head to find the constellation byte in the block that was sent. It looks at
    // request 0, so the list must be cleared before each Set whose byte is to be read.
    const auto constellationSent = [this] {
        return std::uint8_t(device.requests()[0].at(kDA2SetBlock.size() + kConstellationAt));
    };

    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(4));
    EXPECT_EQ(constellationSent(), 0x77);
    EXPECT_EQ(Hex(device.requests()[1]), Hex(kDA2SetModes + modes));
    EXPECT_EQ(Hex(device.requests()[2]), Hex(kDA2SetSfn + QByteArray("\x05\x00\x00\x00", 4)));

    device.clearRequests();
    panel->outputs[2]->cbTs_pkt_mode->setCurrentIndex(0); // 188B
    panel->cbSFN->setCurrentIndex(1);                      // SFN
    constellation->setCurrentIndex(0);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(4));
    // The expected byte is the row's item data, not its index, because the list keeps the value to
    // send with each row.
    EXPECT_EQ(constellationSent(), std::uint8_t(constellation->currentData().toInt()));
    modes[2] = char(0);
    EXPECT_EQ(Hex(device.requests()[1]), Hex(kDA2SetModes + modes));
    EXPECT_EQ(Hex(device.requests()[2]), Hex(kDA2SetSfn + QByteArray("\x01\x00\x00\x00", 4)));
}

TEST_F(DA2Panel, ABadFieldStopsTheSetBeforeAnythingIsSent)
{
    answerGet(DA2TestBlock(true));
    get();
    struct Case {
        std::function<void()> spoil;
        std::function<void()> mend;
    };
    // Each case spoils one field and then restores the value that was read, such as port 1238 on
    // the fifth channel. Without the restoring step, a later case could be refused because of an
    // earlier field and would prove nothing about its own.
    const Case cases[] = {
        {[&] { panel->outputs[4]->edtPortNumber->setText(QStringLiteral("70000")); },
         [&] { panel->outputs[4]->edtPortNumber->setText(QStringLiteral("1238")); }},
        {[&] { panel->outputs[7]->edtSourcePort->setText(QStringLiteral("12x")); },
         [&] { panel->outputs[7]->edtSourcePort->setText(QStringLiteral("2")); }},
        {[&] { enter("edtMacAddr1", "G1"); }, [&] { enter("edtMacAddr1", "00"); }},
        {[&] { panel->inputFrames(1).dvbs->edtdvbsSymbolRate->setText(QStringLiteral("fast")); },
         [&] { panel->inputFrames(1).dvbs->edtdvbsSymbolRate->setText(QStringLiteral("27500")); }},
    };
    for (const Case &c : cases) {
        c.spoil();
        boxes.clear();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 1);
        // Zero requests, not merely no block: a bad field on the last channel must also hold back
        // the packet mode, SFN and gateway datagrams.
        EXPECT_EQ(device.requestCount(), 0u) << Hex(device.lastRequest());
        c.mend();
    }
    // A typed port past 16 bits is refused, never clamped or cut.
    panel->outputs[4]->edtPortNumber->setText(QStringLiteral("65536"));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Dest Port"))) << boxes.lastText().toStdString();
}

TEST_F(DA2Panel, SilentReadsLeaveTheirControlsAndSetWaitsForABlock)
{
    enter("edtMacAddr1", "12");
    typeIp(panel->ipServiceIP, "10.1.1.1");
    typeIp(panel->ipGateway, "10.1.1.254");
    panel->outputs[0]->edtPortNumber->setText(QStringLiteral("4000"));
    panel->cbSFN->setCurrentIndex(1);

    // Nothing answers: nothing changes and Set stays off.
    get();
    EXPECT_EQ(panel->edtMac[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(panel->ipServiceIP->GetIP(), 0x0A010101u);
    EXPECT_EQ(panel->ipGateway->GetIP(), 0x0A0101FEu);
    EXPECT_EQ(panel->outputs[0]->edtPortNumber->text(), QStringLiteral("4000"));
    EXPECT_EQ(panel->cbSFN->currentIndex(), 1);
    EXPECT_FALSE(panel->btnSet->isEnabled());

    // Only the block answers: the gateway, mask, SFN and packet modes stay as they were.
    device.echoWith(kDA2Get, DA2TestBlock(true));
    get();
    EXPECT_TRUE(panel->btnSet->isEnabled());
    EXPECT_EQ(panel->outputs[0]->edtPortNumber->text(), QStringLiteral("1234"));
    // 188B is the row shown before any mode was read. The test modes would have made this channel
    // AUTO, so the text proves that the silent read changed nothing.
    EXPECT_EQ(panel->outputs[0]->cbTs_pkt_mode->currentText(), QStringLiteral("188B"));
    EXPECT_EQ(panel->ipGateway->GetIP(), 0x0A0101FEu);
    EXPECT_EQ(panel->ipMask->GetIP(), 0u);
    EXPECT_EQ(panel->cbSFN->currentIndex(), 1);

    // A short block is no block: the kinds and fields stay.
    device.echoWith(kDA2Get, DA2TestBlock(true).left(600));
    panel->outputs[0]->edtPortNumber->setText(QStringLiteral("4001"));
    get();
    EXPECT_EQ(panel->outputs[0]->edtPortNumber->text(), QStringLiteral("4001"));

    // Another device: Set waits for its Get.
    panel->SetDevice(device.ip(), device.port() == 1 ? 2 : 1);
    // The address is unchanged and only the port differs, which is enough to count as another unit
    // and turn Set off.
    EXPECT_FALSE(panel->btnSet->isEnabled());
}

// The packet modes are read apart (47 A2 08) and written in their own datagram (47 A2 07): after
// rebinding to a unit whose mode read fails, the Set sends nothing (no mode of the unit left behind)
// and says so once; after a whole read of that unit its own modes go back.
TEST_F(DA2Panel, PacketModesGoBackOnlyAsReadFromTheBoundUnit)
{
    answerGet(DA2TestBlock(true));
    get(); // unit A, read whole
    orvik::test::FakeDevice unitB;
    panel->SetDevice(unitB.ip(), unitB.port());
    // Every mode is flipped, from 1 0 1 0 0 1 0 1 to 0 1 0 1 1 0 1 0. Each byte then differs from
    // unit A's, so a single mode left over from A would fail the comparison.
    QByteArray modesB = DA2TestModes();
    for (char &mode : modesB)
        mode = char(mode ? 0 : 1);
    const auto answerB = [&](const QByteArray &modes) {
        unitB.clearScript();
        unitB.echoWith(kDA2Get, DA2TestBlock(true));
        if (modes.isEmpty())
            unitB.silence(kDA2GetModes);
        else
            unitB.echoWith(kDA2GetModes, modes);
        unitB.echoWith(kDA2GetSfn, QByteArray("\x01\x00\x00\x00", 4));
        unitB.echoWith(kDA2GetGateway, QByteArray("\xC0\xA8\x01\x01\xFF\xFF\xFF\x00", 8));
        AnswerDA2Writes(unitB);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        // Requests and message boxes from the Get are dropped, so the counts that follow belong to
        // the Set alone. Unit A's list is cleared too, to show that nothing is sent to the unit
        // that was bound before.
        unitB.clearRequests();
        device.clearRequests();
        boxes.clear();
    };
    const struct {
        const char *name;
        QByteArray modes; // empty: silent
    } reads[] = {{"silent", {}}, {"short", modesB.left(4)}};
    // Four of eight modes must count as not read, just like silence. Set stays enabled in both
    // cases because the block itself arrived; the refusal comes when the button is pressed.
    for (const auto &read : reads) {
        SCOPED_TRACE(read.name);
        answerB(read.modes);
        ASSERT_TRUE(panel->btnSet->isEnabled());
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_EQ(unitB.requestCount(), 0u);
        EXPECT_EQ(device.requestCount(), 0u);
        orvik::test::ExpectRefusedOnce(boxes, unitB, {QStringLiteral("Parameters"), QStringLiteral("Not read: packet modes.")});
    }

    answerB(modesB);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(unitB.waitForRequests(4));
    const auto sent = unitB.requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(Hex(sent[1]), Hex(kDA2SetModes + modesB));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(DA2Panel, FeatureRecordChoosesTheChannelsShown)
{
    device.reply(kDA2Features, DA2FeatureReply(0, 1, 2));
    panel->PollStatus();
    // The reply is handled after PollStatus() returns, so the test keeps processing events until
    // the first effect appears and only then checks the rest.
    QTRY_VERIFY(!panel->pgcIn->isTabVisible(1));
    for (int c = 1; c < kDA2Channels; ++c) {
        EXPECT_FALSE(panel->pgcIn->isTabVisible(c)) << c;
        EXPECT_TRUE(panel->lblChannel[std::size_t(c)]->isHidden()) << c;
        EXPECT_TRUE(panel->lockLamps[std::size_t(c)]->isHidden()) << c;
        EXPECT_TRUE(panel->overflowLamps[std::size_t(c)]->isHidden()) << c;
        // One input but two outputs: the second output tab stays while the second input tab goes,
        // so the two counts must be applied separately.
        EXPECT_EQ(panel->pgcOut->isTabVisible(c), c < 2) << c;
    }
    EXPECT_TRUE(panel->pgcIn->isTabVisible(0));
    EXPECT_EQ(panel->pgcIn->tabText(0), QStringLiteral("Input"));
    EXPECT_EQ(panel->lblChannel[0]->text(), QStringLiteral("Input"));
    EXPECT_TRUE(panel->cbSFN->isHidden());
    EXPECT_TRUE(panel->lblSFN->isHidden());

    // The same record again changes nothing and asks nothing more than the poll does.
    panel->pgcIn->setTabVisible(4, true);
    device.clearRequests();
    device.echoWith(kDA2Get, DA2TestBlock(true));
    panel->PollStatus();
    // The second channel is locked in the test block, so its lamp turning green marks the end of
    // this poll. The lamp is hidden at this point, yet its colour is still updated.
    QTRY_VERIFY(panel->lockLamps[1]->brushColor() == LampQColor(LampColour::Green));
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kDA2Features, kDA2Get}));
    // Tab 4 was shown by hand although the record allows one input. Had the unchanged record been
    // applied again, the tab would be hidden.
    EXPECT_TRUE(panel->pgcIn->isTabVisible(4));

    // A new record with eight inputs and SFN shows everything again.
    device.reply(kDA2Features, DA2FeatureReply(1, 8, 8));
    panel->PollStatus();
    QTRY_VERIFY(!panel->cbSFN->isHidden());
    for (int c = 0; c < kDA2Channels; ++c) {
        EXPECT_TRUE(panel->pgcIn->isTabVisible(c)) << c;
        EXPECT_TRUE(panel->pgcOut->isTabVisible(c)) << c;
        EXPECT_FALSE(panel->lockLamps[std::size_t(c)]->isHidden()) << c;
    }
    EXPECT_EQ(panel->pgcIn->tabText(0), QStringLiteral("Channel 1"));
    EXPECT_EQ(panel->lblChannel[0]->text(), QStringLiteral("Channel 1"));
}

TEST_F(DA2Panel, ActivationOnlineAppliesTheFeaturesThenGets)
{
    answerGet(DA2TestBlock(true));
    device.reply(kDA2Features, DA2FeatureReply(0, 2, 2));
    // The unit is listed before activation, since the test is about a panel activated while its
    // unit is online. The list is reached through a free function rather than owned by the
    // fixture, so it is cleared again below.
    GetDevMange()->Add(device.ip(), kDA2DeviceType);
    panel->SetActive(true);
    panel->SetActive(false);
    GetDevMange()->Clear();
    // There is no wait before this check: the feature request and the four reads must have gone
    // out by the time the SetActive() calls return, with the features first.
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kDA2Features, kDA2Get, kDA2GetModes, kDA2GetSfn, kDA2GetGateway}));
    EXPECT_FALSE(panel->pgcIn->isTabVisible(2));
    EXPECT_TRUE(panel->btnSet->isEnabled());
}

TEST_F(DA2Panel, PollLightsTheLampsAndGaugesOnly)
{
    answerGet(DA2TestBlock(true));
    get();
    enter("edtMacAddr1", "77");

    QByteArray status = DA2TestBlock(true);
    // The polled block differs from the one read by Get in a MAC byte and in the first channel's
    // destination port. The controls must still show the typed 77 and the read 1234, so a poll
    // cannot overwrite edits.
    status[292] = char(0x99);
    da2PutLe(status, 12, 999, 2);
    device.echoWith(kDA2Get, status);
    panel->PollStatus();
    QTRY_VERIFY(panel->lockLamps[1]->brushColor() == LampQColor(LampColour::Green));
    for (int c = 0; c < kDA2Channels; ++c) {
        const auto i = std::size_t(c);
        EXPECT_EQ(panel->lockLamps[i]->brushColor(), LampQColor(c % 2 ? LampColour::Green : LampColour::Red)) << c;
        EXPECT_EQ(panel->overflowLamps[i]->brushColor(), LampQColor(c == 3 ? LampColour::Red : LampColour::Silver)) << c;
        // The gauges are filled in every kind of frame, not just the one shown: index 0 is DVB-C,
        // yet its hidden DVB-S frame reads 10.
        EXPECT_EQ(panel->inputFrames(c).dvbs->ggeSignalStrenth->value(), 10 + c);
        EXPECT_EQ(panel->inputFrames(c).dvbt->ggeSignalQuality->value(), 20 + c);
    }
    EXPECT_EQ(panel->edtMac[0]->text(), QStringLiteral("77"));
    EXPECT_EQ(panel->outputs[0]->edtPortNumber->text(), QStringLiteral("1234"));

    // No status: no lock, no overflow, empty gauges.
    device.clearScript();
    panel->PollStatus();
    QTRY_VERIFY(panel->lockLamps[1]->brushColor() == LampQColor(LampColour::Red));
    EXPECT_EQ(panel->overflowLamps[3]->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_EQ(panel->inputFrames(1).dvbc->ggeSignalStrenth->value(), 0);
}

TEST_F(DA2Panel, MacEditsTakeHexDigitsInUpperCase)
{
    for (QLineEdit *edit : {panel->edtMac[0], panel->outputs[5]->edtMac[3]}) {
        edit->clear();
        // Sent as key presses because QLineEdit applies a validator to typed input but not to
        // setText(). The g is dropped and the a is raised, leaving A1.
        QTest::keyClicks(edit, QStringLiteral("ga1"));
        EXPECT_EQ(edit->text(), QStringLiteral("A1")) << edit->objectName().toStdString();
    }
}

TEST(DA2Registration, TheRegistryMakesTheRealPanelOnFirstUse)
{
    // Points into the registry's own rows, so it stays usable after the loop only because those
    // rows outlive it.
    const TPanelRegistration *row = nullptr;
    for (const TPanelRegistration &r : PanelRegistrations())
        if (r.type == 0xA2)
            row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->lazy);
    // The factory gets a null argument, and the unique_ptr deletes the panel at the end of the
    // test. The cast below checks the class itself, which the type number alone would not prove.
    std::unique_ptr<TfmDev> made(row->factory(nullptr));
    EXPECT_NE(dynamic_cast<TfmDA2 *>(made.get()), nullptr);
    EXPECT_EQ(made->GetDeviceType(), 0xA2);
}

} // namespace
