/*
 * Drives the D71 panel against a fake unit that answers from a script and records the datagrams it
 * receives. Small builders make the unit's wire bytes, and scriptUnit loads them as answers. A
 * test then presses Get, looks at the controls, may edit some, presses Set and compares the
 * recorded requests byte for byte with the bytes that were scripted. What the panel keeps from a
 * read is the shared thread: it has to survive failed reads, go back unchanged where nothing was
 * edited, and be dropped when the panel is bound to another unit. The list from GetDevMange is
 * shared by the tests and decides whether activation reads at all.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d71_blocks.h"
#include "panels/d71/spts_channel_frame.h"
#include "panels/d71/d71_spts_h264_encoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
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

// Three bytes: the prefix 47 71, then the command. Used as the start of requests, of scripted
// answers and of the prefixes that silence a read, so the three agree.
QByteArray d71Cmd(int command)
{
    return QByteArray("\x47\x71", 2) + char(command);
}

QByteArray d71Le32(std::int32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The word sits at offset 4 of a 36-byte record that follows the two-byte prefix, so it lands in
// datagram bytes 6 and 7: word 5 gives 47 0F 00 00 00 00 05 00 and then zeros.
QByteArray d71Status(std::uint16_t word)
{
    QByteArray record(36, '\0');
    qToLittleEndian(word, record.data() + 4);
    return QByteArray("\x47\x0F", 2) + record;
}

// Channel k (0..3): HDMI input, HDMI audio, 1080I, VBR, names "Prov<k>" / "Program<k>", PIDs, port,
// output address 192.168.1.(10 + k) with the output on.
QByteArray d71Record(int k)
{
    // Offsets not written below stay zero and still count as values: offset 8, the resolution, is
    // left at 0, which is 1080I.
    QByteArray r(panels::kSptsRecordSize, '\0');
    auto put32 = [&r](int at, std::int32_t v) { qToLittleEndian(v, r.data() + at); };
    auto put16 = [&r](int at, std::uint16_t v) { qToLittleEndian(v, r.data() + at); };
    put32(0, 4);
    put32(4, 3);
    put32(12, 2);
    put32(16, 1);
    put32(20, 1);
    put32(24, 8000 + k);
    put32(28, 5);
    put32(36, 1);
    put32(40, 2);
    r[44] = char(10 + k);
    r[45] = char(200);
    r[46] = char(128);
    // Stored as FB. The hue is a signed byte, so channel 1 has to show -5 and not 251.
    r[47] = char(-5);
    // The two names are fixed fields of 21 bytes, at 48 to 68 and 69 to 89. The fill from the
    // constructor supplies the NUL padding after the shorter text.
    r.replace(48, 5, QByteArray("Prov") + char('0' + k));
    r.replace(69, 8, QByteArray("Program") + char('0' + k));
    put16(90, 0x100 + k);
    put16(92, 0x200 + k);
    put16(94, 0x300 + k);
    put16(96, 0x1FFF);
    put16(98, 0xABCD);
    put16(100, 0x1234);
    put16(102, 5000 + k);
    // The output address is in network order, unlike the little-endian numbers around it. The next
    // line replaces its last byte, so k = 1 gives C0 A8 01 0B, 192.168.1.11.
    r.replace(104, 4, QByteArray::fromHex("c0a8010a"));
    r[107] = char(10 + k);
    put32(108, 1);
    return r;
}

QByteArray d71Block()
{
    QByteArray block;
    for (int k = 0; k < 4; ++k)
        block += d71Record(k);
    // Two bytes for the whole unit follow the four records: the ASI number, shown as 3, and the
    // null packet filter, shown as checked.
    block += char(3);
    block += char(1);
    return block;
}

// The side blocks: profile/level, program numbers, service IPs, MACs, gateways then masks.
std::array<QByteArray, 5> d71Sides()
{
    // Sizes are four channels times the entry: 8 bytes for profile and level, 4 for a program
    // number, 4 for an address, 6 for a MAC, and 4 + 4 for gateway and mask. The index in this
    // array is also the index into kD71SideGets and kD71SideSets.
    std::array<QByteArray, 5> sides{QByteArray(32, '\0'), QByteArray(16, '\0'), QByteArray(16, '\0'),
                                    QByteArray(24, '\0'), QByteArray(32, '\0')};
    for (int k = 0; k < 4; ++k) {
        // Values differ from channel to channel so that a mix-up shows. Channel 1 gets profile 1 %
        // 3 = 1 and level 10 - 1 = 9, which the panel shows as HIGH and 4.1.
        qToLittleEndian<std::int32_t>(k % 3, sides[0].data() + 8 * k);
        qToLittleEndian<std::int32_t>(10 - k, sides[0].data() + 8 * k + 4);
        // The last channel holds a negative number, so the test also proves that program numbers
        // are read and written as signed.
        qToLittleEndian<std::int32_t>(k == 3 ? -2 : 1000 + k, sides[1].data() + 4 * k);
        qToLittleEndian<std::uint32_t>(0x0A000001 + k, sides[2].data() + 4 * k); // 10.0.0.(1+k)
        // Appending k makes seven bytes and right(6) drops the leading 00, so the MAC of k = 2 is
        // 11 22 AA BB C0 02.
        sides[3].replace(6 * k, 6, QByteArray::fromHex("001122aabbc0").append(char(k)).right(6));
        qToLittleEndian<std::uint32_t>(0x0A0000FE, sides[4].data() + 4 * k);      // 10.0.0.254
        // The gateways fill the first 16 bytes and the masks the next 16, so they are not
        // interleaved per channel.
        qToLittleEndian<std::uint32_t>(0xFFFFFF00, sides[4].data() + 16 + 4 * k); // 255.255.255.0
    }
    return sides;
}

// Read commands in the order the panel sends them, which is also the order of d71Sides. The write
// command for a block is its read command plus one, at the same index below. Reordering one of the
// three lists alone would pair commands with the wrong data.
constexpr std::uint8_t kD71SideGets[] = {0x60, 0x62, 0x70, 0x72, 0x74};
constexpr std::uint8_t kD71SideSets[] = {0x61, 0x63, 0x71, 0x73, 0x75};

using D71Reports = orvik::test::ReportRecorder;

// Gives each test a new panel and a report recorder. The device list outlives a test, so TearDown
// empties it; otherwise a unit added by one test would count as online in the next and activation
// would start reading.
class D71Panel : public orvik::test::PanelFixture<TfmD71>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD71);
        panel->SetMainInterface(&reports);
    }
    void TearDown() override { GetDevMange()->Clear(); }

    // A unit that answers every read with the values given (channel n's gain: n times gainStep) and
    // echoes every write.
    static void scriptUnit(orvik::test::FakeDevice &unit, const QByteArray &block = d71Block(),
                           const std::array<QByteArray, 5> &sides = d71Sides(), int gainStep = 4)
    {
        // Word 5 selects the gain range 0 to 16, which the largest default gain, 16 on the fourth
        // channel, just fits.
        unit.reply(QByteArray("\x47\x0F", 2), d71Status(5));
        // On the wire, channels in gain commands count from 1, while channel() on the panel counts
        // from 0. The gain of n = 4 therefore shows up in ch(3).
        for (int n = 1; n <= 4; ++n)
            unit.echoWith(d71Cmd(0x08) + char(n), d71Le32(n * gainStep));
        unit.echoWith(d71Cmd(0x01), block);
        for (int i = 0; i < 5; ++i)
            unit.echoWith(d71Cmd(kD71SideGets[i]), sides[std::size_t(i)]);
        // The write commands: the main block, the gain and the five side blocks. They are answered
        // with the bare command, without the data that was sent.
        for (int command : {0x02, 0x09, 0x61, 0x63, 0x71, 0x73, 0x75})
            unit.reply(d71Cmd(command), d71Cmd(command));
    }
    void scriptDevice(const QByteArray &block = d71Block(), const std::array<QByteArray, 5> &sides = d71Sides())
    {
        scriptUnit(device, block, sides, 4); // gains 4, 8, 12, 16
    }
    void pressGet() { QTest::mouseClick(panel->btnGet, Qt::LeftButton); }
    // Forgets the earlier requests first, so that counts and indexes afterwards refer to this Set
    // alone.
    void pressSet()
    {
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    }
    TfmD71Ch *ch(int k) const { return panel->channel(k); }
    // The name must be the object name of an existing line edit: findChild gives null for an
    // unknown one, and the tests use the result directly.
    QLineEdit *edit(int k, const char *name) const { return ch(k)->findChild<QLineEdit *>(QLatin1String(name)); }
    // Gives an empty string when no item is chosen, so a comparison fails with readable text and
    // itemText is not asked for index -1.
    static QString checked(const RadioGroup *group)
    {
        return group->itemIndex() < 0 ? QString() : group->itemText(group->itemIndex());
    }
    // Runs one status poll to its end.
    void poll()
    {
        panel->PollStatus();
        // PollStatus returns before the poll is over, so this waits up to 5 seconds for it. A
        // failed ASSERT leaves this helper but not the test that called it, which carries on with
        // its next line.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->pollBusy(); }, 5000));
        QCoreApplication::processEvents();
    }

    // Takes what the panel reports to its main interface. After a clean Get and Set, its rows have
    // to be empty.
    D71Reports reports;
};

} // namespace

TEST_F(D71Panel, ActivationReadsTheDeviceAndSetSendsEverythingBackInOrder)
{
    scriptDevice();
    panel->SetActive(true); // not in the online list: nothing is read
    panel->SetActive(false);
    EXPECT_EQ(device.requestCount(), 0u);

    GetDevMange()->Add(device.ip(), 0x71);
    panel->SetActive(true);
    panel->SetActive(false); // no status poll from here on
    // Activation asks in a fixed order, 11 requests in all: the status word, the four gains, the
    // main block and the five side blocks.
    std::vector<QByteArray> expected{QByteArray("\x47\x0F", 2)};
    for (int n = 1; n <= 4; ++n)
        expected.push_back(d71Cmd(0x08) + char(n));
    expected.push_back(d71Cmd(0x01));
    for (std::uint8_t get : kD71SideGets)
        expected.push_back(d71Cmd(get));
    EXPECT_EQ(device.requests(), expected);

    EXPECT_EQ(edit(1, "edtprogram_name")->text(), QStringLiteral("Program1"));
    // PIDs and the network id are shown as upper-case hex, the port further down as decimal.
    EXPECT_EQ(edit(1, "edtPCRPID")->text(), QStringLiteral("1FFF"));
    EXPECT_EQ(edit(1, "edtorg_network_id")->text(), QStringLiteral("ABCD"));
    EXPECT_EQ(edit(1, "edtPort")->text(), QStringLiteral("5001"));
    EXPECT_EQ(ch(1)->edtIp->GetIP(), 0xC0A8010Bu);
    EXPECT_TRUE(ch(1)->chkIp_out_enable->isChecked());
    EXPECT_EQ(checked(ch(1)->rgVideoInputMode), QStringLiteral("HDMI"));
    EXPECT_EQ(ch(1)->cbAudioInputPort->currentText(), QStringLiteral("HDMI"));
    EXPECT_EQ(ch(1)->scbVideoHue->GetPosition(), -5);
    EXPECT_EQ(ch(1)->cbH264_profile->currentText(), QStringLiteral("HIGH"));
    EXPECT_EQ(ch(1)->cbH264_level->currentText(), QStringLiteral("4.1"));
    EXPECT_EQ(ch(3)->edtProgram_number->text(), QStringLiteral("-2"));
    // This address travels little-endian, unlike the output address in the record, yet both
    // controls give the first octet in the high byte: 0x0A000003 is 10.0.0.3.
    EXPECT_EQ(ch(2)->edtService_ip->GetIP(), 0x0A000003u);
    EXPECT_EQ(ch(2)->edtMac[5]->text(), QStringLiteral("02"));
    EXPECT_EQ(ch(2)->edtMac[0]->text(), QStringLiteral("11"));
    EXPECT_EQ(ch(0)->edtGateway->GetIP(), 0x0A0000FEu);
    EXPECT_EQ(ch(0)->edtMask->GetIP(), 0xFFFFFF00u);
    EXPECT_EQ(ch(3)->shownGain(), 16);
    EXPECT_EQ(panel->cbAsiNumber->currentText(), QStringLiteral("3"));
    EXPECT_TRUE(panel->chkFilterNullPkt->isChecked());

    pressSet();
    // Five side blocks, one main block and four gains make 10 datagrams. Set sends them in that
    // order, so index 5 is the main block and 6 to 9 are the gains.
    ASSERT_TRUE(device.waitForRequests(10));
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 10u);
    const std::array<QByteArray, 5> sides = d71Sides();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Hex(sent[std::size_t(i)]), Hex(d71Cmd(kD71SideSets[i]) + sides[std::size_t(i)])) << i;
    EXPECT_EQ(Hex(sent[5]), Hex(d71Cmd(0x02) + d71Block()));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(Hex(sent[std::size_t(5 + n)]), Hex(d71Cmd(0x09) + char(n) + d71Le32(4 * n)));
    EXPECT_TRUE(reports.rows.isEmpty());
}

// The panel keeps a value that it cannot show but writes back what it has replaced by a rule.
// Resolution 7 matches no item and returns as 7, while 576I (2) under YPbPr is moved to 1080I and
// returns as 0. The IP output flag works the same way: 2 shows as off and stays 2 unless the box
// is changed.
TEST_F(D71Panel, RecordFieldsChangedOnTheWay)
{
    // Each case: a change to channel 1's record as the device sends it, an edit, and what Set writes.
    const struct {
        const char *name;
        // Byte offset in the block. The first record starts at 0, so it is the offset in that
        // record too.
        int at;
        QByteArray read;
        // Null when the case presses Set without touching a control.
        std::function<void(TfmD71Ch &)> edit;
        QByteArray written;
    } cases[] = {
        {"resolution no item has goes back as read", 8, QByteArray::fromHex("07000000"), nullptr,
         QByteArray::fromHex("07000000")},
        {"YPbPr with 576I shows 1080I", 0, QByteArray::fromHex("0200000000000000 02000000"), nullptr,
         QByteArray::fromHex("0200000000000000 00000000")},
        {"hue 0x80 is -128", 47, QByteArray::fromHex("80"), nullptr, QByteArray::fromHex("80")},
        {"IP output 2 shows off and goes back as read", 108, QByteArray::fromHex("02000000"), nullptr, QByteArray::fromHex("02000000")},
        {"typed name of 25 is cut to 21", 48, QByteArray(21, 'p'),
         [](TfmD71Ch &c) { c.edtprovider_name->setText(QString(25, QLatin1Char('z'))); }, QByteArray(21, 'z')},
        {"shorter name is NUL-padded", 69, QByteArray(21, 'n'),
         [](TfmD71Ch &c) { c.edtprogram_name->setText(QStringLiteral("AB")); }, QByteArray("AB") + QByteArray(19, '\0')},
        {"output switched off", 108, QByteArray::fromHex("01000000"),
         [](TfmD71Ch &c) { c.chkIp_out_enable->setChecked(false); }, QByteArray::fromHex("00000000")},
        {"name of 21 fills the field", 69, QByteArray(21, 'n'), nullptr, QByteArray(21, 'n')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = d71Block();
        block.replace(c.at, c.read.size(), c.read);
        // Drops the answers of the previous case before this case's block is scripted.
        device.clearScript();
        scriptDevice(block);
        pressGet();
        if (c.edit)
            c.edit(*ch(0));
        pressSet();
        ASSERT_TRUE(device.waitForRequests(10));
        QByteArray expected = block;
        // Only the bytes at the case's offset may differ from what was read. The rest of the
        // block, the other three records included, has to come back untouched.
        expected.replace(c.at, c.written.size(), c.written);
        EXPECT_EQ(Hex(device.requests().at(5)), Hex(d71Cmd(0x02) + expected));
    }
    // Relies on the last case being the name of 21 characters: with no room for a NUL in the
    // field, the read has to stop at its end and not run on into the PIDs.
    EXPECT_EQ(edit(0, "edtprogram_name")->text(), QString(21, QLatin1Char('n')));
}

// Choosing an input can move the resolution and switch groups of controls on or off. Item 3 ends
// as 480I under CVBS but as 1080I under YPbPr, where items 2 and 3 are disabled. The caption and
// items of the field mode group depend on input and resolution together: 576I gives PAL under SDI
// but 50Hz under HDMI.
TEST_F(D71Panel, InputModeRules)
{
    const struct {
        int input;
        int resolutionBefore;
        const char *resolutionAfter;
        bool resolutionOn, lowResOn, pictureOn, samplingOn, rateOn, fieldModeOn;
        const char *fieldCaption, *firstFieldItem;
    } cases[] = {
        {panels::kSptsInputCvbs, 3, "480I", false, true, true, true, true, true, "Video Field Mode", "PAL"},
        {panels::kSptsInputYPbPr, 3, "1080I", true, false, false, true, true, true, "field frequency", "50Hz"},
        {panels::kSptsInputSdi, 2, "576I", false, true, false, false, false, false, "Video Field Mode", "PAL"},
        {panels::kSptsInputSdi, 1, "720P", false, true, false, false, false, false, "field frequency", "50Hz"},
        {panels::kSptsInputHdmi, 2, "576I", false, true, false, false, true, false, "field frequency", "50Hz"},
    };
    TfmD71Ch &c = *ch(0);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.input);
        // Starting from S-Video makes the click below a real change of input. Two neighbouring
        // rows both choose SDI, and without this step the second would click a button that is
        // already chosen.
        c.rgVideoInputMode->button(panels::kSptsInputSVideo)->click();
        c.rgResolution->setItemIndex(k.resolutionBefore);
        c.rgVideoInputMode->button(k.input)->click();
        EXPECT_EQ(checked(c.rgResolution), QLatin1String(k.resolutionAfter));
        EXPECT_EQ(c.rgResolution->isEnabled(), k.resolutionOn);
        // Asks about the button itself, leaving out the state of its group. Under CVBS the group
        // is disabled while these buttons are not, and isEnabled() would report false for both
        // reasons.
        EXPECT_EQ(c.rgResolution->button(2)->isEnabledTo(c.rgResolution), k.lowResOn);
        EXPECT_EQ(c.rgResolution->button(3)->isEnabledTo(c.rgResolution), k.lowResOn);
        EXPECT_EQ(c.scbVideoHue->isEnabledTo(&c), k.pictureOn);
        EXPECT_EQ(c.cbAudioSamplingFreq->isEnabledTo(&c), k.samplingOn);
        EXPECT_EQ(c.cbAudioBitRate->isEnabledTo(&c), k.rateOn);
        EXPECT_FALSE(c.cbAudioInputPort->isEnabledTo(&c));
        EXPECT_EQ(c.rgVideoFieldMode->isEnabled(), k.fieldModeOn);
        EXPECT_EQ(c.rgVideoFieldMode->title(), QLatin1String(k.fieldCaption));
        EXPECT_EQ(c.rgVideoFieldMode->itemText(0), QLatin1String(k.firstFieldItem));
        // The first item carries the value 1, not its index 0, under both captions.
        EXPECT_EQ(c.rgVideoFieldMode->itemValue(0), 1);
    }
}

TEST_F(D71Panel, StatusWordSetsTheGainRangeOnce)
{
    // The third row goes back to word 4, so the range has to follow a change in either direction.
    for (const auto &[word, minimum, maximum] : {std::tuple{4, -11, 11}, std::tuple{5, 0, 16}, std::tuple{4, -11, 11}}) {
        SCOPED_TRACE(word);
        device.reply(QByteArray("\x47\x0F", 2), d71Status(std::uint16_t(word)));
        poll();
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ch(k)->scbAudio_gain->GetMin(), minimum);
            EXPECT_EQ(ch(k)->scbAudio_gain->GetMax(), maximum);
        }
    }
    // The same word again changes nothing; a silent device changes nothing either.
    ch(2)->SetGainRange(-3, 3);
    poll();
    device.silence(QByteArray("\x47\x0F", 2));
    poll();
    // The range of -3 to 3 set by hand serves as a marker. Had either poll applied word 4 again,
    // the maximum would be 11.
    EXPECT_EQ(ch(2)->scbAudio_gain->GetMax(), 3);
    EXPECT_EQ(panel->cachedStatusWord(), 4);
    // Activation forgets the word, so the next one always applies.
    panel->SetActive(true);
    // -1000 stands for no word known. The unit is silent and not in the online list, so activation
    // brings no new word that would hide the reset.
    EXPECT_EQ(panel->cachedStatusWord(), -1000);
}

// The status word sets the gain range (-11..11, or 0..16 from word 5 on). Whether it comes before
// the Get, only after it (lost at activation, a poll brings it) or never, a Set with nothing edited
// sends the gains as read, 16 on channel 4 too, and the block byte for byte.
TEST_F(D71Panel, AGainPastTheRangeKnownGoesBackAsRead)
{
    enum class Word { BeforeGet, AfterGet, NeverAnswered };
    const struct {
        Word when;
        const char *name;
    } cases[] = {{Word::BeforeGet, "status word before the Get"},
                 {Word::AfterGet, "status word after the Get"},
                 {Word::NeverAnswered, "status word never answered"}};
    const QByteArray status("\x47\x0F", 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Builds a new panel for the case, so no range or gain is left over from the one before.
        SetUp();
        device.clearScript();
        scriptDevice();
        if (c.when != Word::BeforeGet)
            device.silence(status);
        GetDevMange()->Add(device.ip(), 0x71);
        panel->SetActive(true); // the status word, then Get
        panel->SetActive(false); // no status poll from here on but the test's own
        // TearDown runs once after the whole loop, so the unit is taken off the list here.
        GetDevMange()->Clear();
        if (c.when == Word::AfterGet) {
            device.reply(status, d71Status(5));
            poll();
        }
        // Without a status word the range stays at -11 to 11. The 16 read for the fourth channel
        // is then past the maximum, and the panel still has to show and send 16 and not 11.
        EXPECT_EQ(ch(3)->scbAudio_gain->GetMax(), c.when == Word::NeverAnswered ? 11 : 16);
        EXPECT_EQ(ch(3)->shownGain(), 16);

        pressSet();
        ASSERT_TRUE(device.waitForRequests(10));
        std::vector<QByteArray> sent;
        // Status requests can fall between the writes; they are left out so that the indexes below
        // hold.
        for (const QByteArray &request : device.requests())
            if (!request.startsWith(status))
                sent.push_back(request);
        ASSERT_EQ(sent.size(), 10u);
        EXPECT_EQ(Hex(sent[5]), Hex(d71Cmd(0x02) + d71Block()));
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Hex(sent[std::size_t(5 + n)]), Hex(d71Cmd(0x09) + char(n) + d71Le32(4 * n)));
    }
}

TEST_F(D71Panel, MonitorChartsFiveRates)
{
    // The rates are asked for only while this page is the current one, so it has to be chosen
    // before the poll.
    panel->pgc->setCurrentWidget(panel->tabMonitor);
    ASSERT_EQ(panel->Chart1->seriesCount(), 5);
    // The series starts filled with placeholder points at -100. A poll adds its point at the end
    // and drops the oldest, so index 24 stays the newest while its x goes from 24 to 25.
    EXPECT_EQ(panel->Chart1->series(0)->at(24), QPointF(24, -100));
    EXPECT_EQ(panel->Chart1->valueAxis()->max(), 70);
    device.reply(QByteArray("\x47\x0F", 2), d71Status(5));
    // Five little-endian numbers, shown divided by 1000 as Mbps: 40 1F 00 00 is 8000, shown as 8,
    // and A4 A1 00 00 is 41380, shown as 41.38.
    device.echoWith(d71Cmd(0x03), QByteArray::fromHex("401f0000 e8030000 00000000 7b000000 a4a10000"));
    poll();
    EXPECT_EQ(panel->Chart1->series(0)->at(24), QPointF(25, 8));
    EXPECT_EQ(panel->Chart1->series(3)->at(24), QPointF(25, 0.123));
    // The total is the unit's own fifth number, not a sum: the four channels add up to 9.123.
    EXPECT_EQ(panel->Chart1->series(4)->at(24), QPointF(25, 41.38));
    EXPECT_EQ(panel->lblCh[0]->text(), QStringLiteral("Channel 1 8Mbps"));
    EXPECT_EQ(panel->lblCh[3]->text(), QStringLiteral("Channel 4 0.123Mbps"));
    EXPECT_EQ(panel->lblTotal->text(), QStringLiteral("Total 41.38Mbps"));

    // Off the monitor page no rate is asked for.
    panel->pgc->setCurrentWidget(panel->tabCommon);
    device.clearRequests();
    poll();
    EXPECT_TRUE(requestsStartingWith(d71Cmd(0x03)).empty());
}

TEST_F(D71Panel, FailedReadsChangeNothingAndBadFieldsSendNothing)
{
    scriptDevice();
    pressGet();
    // These edits mark the controls. If the failed second Get wrote to them, the marks would be
    // gone.
    ch(0)->edtProgram_number->setText(QStringLiteral("77"));
    ch(0)->edtMac[0]->setText(QStringLiteral("EE"));
    ch(0)->edtGateway->SetIP(0x01020304);
    // Gains silent, the program numbers short, the MACs from another address, the gateways silent.
    device.clearScript();
    device.echoWith(d71Cmd(0x01), d71Block());
    device.echoWith(d71Cmd(0x60), d71Sides()[0]);
    // Half of the 16 bytes. A short answer has to be dropped whole, without filling the first two
    // channels from it.
    device.echoWith(d71Cmd(0x62), QByteArray(8, '\0'));
    // Command and length are right here, so the sender's address is the one reason to drop the
    // answer.
    device.replyFrom(d71Cmd(0x72), d71Cmd(0x72) + QByteArray(24, '\0'), QStringLiteral("127.0.0.2"));
    device.echoWith(d71Cmd(0x70), d71Sides()[2]);
    pressGet();
    EXPECT_EQ(ch(0)->edtProgram_number->text(), QStringLiteral("77"));
    EXPECT_EQ(ch(0)->edtMac[0]->text(), QStringLiteral("EE"));
    EXPECT_EQ(ch(0)->edtGateway->GetIP(), 0x01020304u);
    EXPECT_EQ(ch(0)->gain(), 4);
    // The kept bytes are still those of the first Get; the typed 77 does not enter them before a
    // Set.
    EXPECT_EQ(panel->keptSides()[1], d71Sides()[1]);

    // A bad field anywhere: one message, nothing sent, nothing kept changes.
    scriptDevice();
    // One value past its limit or unreadable per case: PIDs are hex, so 2000 is one above 1FFF; a
    // port ends at 65535; x is no number; and G is no hex digit.
    const std::function<void()> edits[] = {
        [this] { edit(2, "edtVideoPID")->setText(QStringLiteral("2000")); },
        [this] { edit(1, "edtPort")->setText(QStringLiteral("70000")); },
        [this] { ch(3)->edtProgram_number->setText(QStringLiteral("x")); },
        [this] { ch(3)->edtMac[2]->setText(QStringLiteral("G1")); },
    };
    for (const auto &bad : edits) {
        // Reading again repairs the field spoiled by the previous case, so exactly one is bad at a
        // time.
        pressGet();
        bad();
        boxes.clear();
        pressSet();
        EXPECT_EQ(boxes.count(), 1);
        // Gives a datagram sent by mistake time to arrive before the count is checked.
        QTest::qWait(20);
        EXPECT_EQ(device.requestCount(), 0u);
    }
    EXPECT_EQ(panel->kept(), d71Block());
    EXPECT_EQ(panel->keptSides()[3], d71Sides()[3]);
}

// Set writes only what was read from the unit the panel is bound to. Bound to B after A was read
// whole, the controls show nothing of A; B answers every read but one with values of its own, each
// case leaving out another (one at a time, so that no check hides behind another): Set sends B
// nothing and says what was not read. With every read answered, B's own values go.
TEST_F(D71Panel, SetRefusesWhatWasNotReadFromTheBoundUnit)
{
    QByteArray blockB = d71Block();
    blockB.replace(69, 8, "OtherOne");
    std::array<QByteArray, 5> sidesB = d71Sides();
    for (QByteArray &side : sidesB)
        side[0] = char(quint8(side[0]) ^ 0x02); // each side block differs from A's in its first byte
    const struct {
        const char *name;
        QByteArray silent; // a read B leaves unanswered; empty: none
        // The part the refusal has to name, or null when Set is expected to go through.
        const char *notRead;
    } cases[] = {
        {"main block silent", d71Cmd(0x01), "SPTS encoder"},
        {"profiles silent", d71Cmd(0x60), "H.264 profiles and levels"},
        {"program numbers silent", d71Cmd(0x62), "program numbers"},
        {"service addresses silent", d71Cmd(0x70), "service addresses"},
        {"MACs silent", d71Cmd(0x72), "MAC addresses"},
        {"gateways and masks silent", d71Cmd(0x74), "gateways and masks"},
        {"gain of channel 1 silent", d71Cmd(0x08) + char(1), "audio gains"},
        {"gain of channel 3 silent", d71Cmd(0x08) + char(3), "audio gains"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the panel bound to its own second unit, so it returns to the
        // first one and reads that whole.
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        scriptDevice();
        pressGet();
        ASSERT_EQ(edit(1, "edtprogram_name")->text(), QStringLiteral("Program1"));

        orvik::test::FakeDevice other;
        panel->SetDevice(other.ip(), other.port());
        EXPECT_EQ(edit(1, "edtprogram_name")->text(), QString());
        EXPECT_EQ(ch(2)->edtService_ip->GetIP(), 0u);
        EXPECT_EQ(ch(3)->shownGain(), 0);
        // After rebinding, the kept block has its full size but holds zeros, so a Set that skipped
        // the check would send a well-formed block of zeros to the new unit.
        EXPECT_EQ(panel->kept(), QByteArray(panels::kD71BlockSize, '\0'));

        // Gains of half the size tell this unit's values from the 4, 8, 12 and 16 of the first.
        scriptUnit(other, blockB, sidesB, 2); // gains 2, 4, 6, 8
        if (!c.silent.isEmpty())
            other.silence(c.silent);
        pressGet();
        boxes.clear();
        other.clearRequests();
        device.clearRequests();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            ExpectRefusedAsNotRead(boxes, other, c.notRead);
        } else {
            ASSERT_TRUE(other.waitForRequests(10));
            const std::vector<QByteArray> sent = other.requests();
            ASSERT_EQ(sent.size(), 10u);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(Hex(sent[std::size_t(i)]), Hex(d71Cmd(kD71SideSets[i]) + sidesB[std::size_t(i)])) << i;
            EXPECT_EQ(Hex(sent[5]), Hex(d71Cmd(0x02) + blockB));
            for (int n = 1; n <= 4; ++n)
                EXPECT_EQ(Hex(sent[std::size_t(5 + n)]), Hex(d71Cmd(0x09) + char(n) + d71Le32(2 * n)));
        }
        // Holds for refused and accepted Sets alike: the unit left behind receives nothing.
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

namespace orvik::test {

// The unit as this suite scripts it, for the table of writes of several datagrams.
void ScriptD71Unit(FakeDevice &unit)
{
    // scriptUnit is protected in the fixture. The using-declaration in a derived type makes it
    // public, and because it is static no fixture object is needed to call it.
    struct Access : D71Panel
    {
        using D71Panel::scriptUnit;
    };
    Access::scriptUnit(unit);
}

} // namespace orvik::test

// Get reads a gain a channel and then the profiles and side blocks, each waiting for its answer:
// jobs with the progress form, whose Cancel ends the Get at once: nothing more is sent, the panel
// keeps what it showed and the Cancel is told once.
TEST_F(D71Panel, GetsPerChannelReadsAreJobsThatCancelEnds)
{
    struct Case {
        const char *job;
        QByteArray silent; // the unit answers none of these
        QByteArray never;  // what the Get would ask next
    };
    const Case cases[] = {
        {"Reading the audio gains", d71Cmd(0x08), d71Cmd(0x01)},
        {"Reading the side blocks", d71Cmd(0x60), d71Cmd(0x62)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        // A new panel per case, so the zeros checked at the end are the start state and not left
        // from an earlier read.
        makePanel(&CreateTfmD71);
        panel->SetMainInterface(&reports);
        scriptDevice();
        device.silence(c.silent);
        device.clearRequests();
        orvik::test::ExpectReadJobCancelled(device, [this] { pressGet(); }, QString::fromLatin1(c.job));
        // One request shows that the Cancel ended the loop at its first item: for the gains,
        // channel 1 was asked and channels 2 to 4 were not.
        EXPECT_EQ(requestsStartingWith(c.silent).size(), 1u);
        EXPECT_TRUE(requestsStartingWith(c.never).empty());
        EXPECT_EQ(panel->keptSides()[0], QByteArray(32, '\0')) << "nothing of the Get is taken";
    }
}
