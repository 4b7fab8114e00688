/*
 * Drives the 0x79 multiplexer panel through its named controls and checks the datagrams a fake
 * device receives, together with what the panel then shows. Each test scripts replies by request
 * prefix, acts on the panel, and compares requests, message boxes and notifications. The fixture
 * builds a fresh panel bound to one device and shortens the shared list time-out, which it sets
 * back afterwards because it is global. One rule runs through many tests: a Set goes out only for
 * values read from the bound unit or entered by the operator, so a Get often has to come first.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/d79/d79_ip_multiplexer_panel.h"
#include "panels/d79/d79_ip_mux_device.h"
#include "panels/panel_fixture.h"
#include "panels/panel_registry.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_selection.h"
#include "support/shown_state.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/settings_store.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"

#include "editors/core/dvbpsi_nit_decoder.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_entry_dialog.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::test;

namespace {

// Keeps what the panel tells its main window, in call order, so a test can compare the whole
// sequence and not just the last call. A report line is built from source, type and message; the
// other two arguments are dropped.
class D79NotifyRecorder : public TMainInterface
{
public:
    void SetInfoBoxIp(const QString &) override {}
    void Notify(TfmDev *, int code, int) override { codes.push_back(code); }
    void AppendReport(int, const QString &source, int type, quint16, const QString &message) override
    {
        reports.append(QStringLiteral("%1 %2 %3").arg(source).arg(type).arg(message));
    }
    std::vector<int> codes;
    QStringList reports;
};

// Builds the read request of one item: 47 79, 01 for read, then the item number low byte first.
// Item 0x13 gives 47 79 01 13 00. Tests use it both as the prefix to script a reply for and as the
// start of that reply.
QByteArray D79Item(int item)
{
    return QByteArray::fromHex("4779") + char(0x01) + char(item & 0xFF) + char(item >> 8);
}

// An item reply: the echo, count 1, length and the value.
QByteArray D79ItemReply(int item, const QByteArray &value)
{
    // The high length byte is fixed at 0, so a value must stay under 256 bytes. The five-byte
    // echo, two count bytes and two length bytes put the value at offset 9. Item writes have the
    // same layout, which is why tests cut them with mid(9).
    return D79Item(item) + QByteArray::fromHex("0100") + char(value.size()) + char(0) + value;
}

class D79PanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel = std::make_unique<TfmD79>();
        panel->InitUI();
        panel->SetDevice(device.dev.ip(), device.dev.port());
        panel->SetMainInterface(&main);
        g_4outmux_timeout = 300;
        // Drops anything the setup itself made the panel send, so counts and indexes in a test
        // start at its own first request.
        device.dev.clearRequests();
    }
    void TearDown() override
    {
        // The device manager and the time-out are shared by the whole process. Left as they are, a
        // later test would start with this device online or with the short wait.
        GetDevMange()->Remove(device.dev.ip(), 0x79);
        g_4outmux_timeout = 10000;
    }

    template <typename W = QWidget>
    W *control(const char *name) const
    {
        // Finds the control by its object name, so tests also reach controls that are not public
        // members. The result is null when no child has both this name and the type W.
        return panel->findChild<W *>(QLatin1String(name));
    }
    void press(const char *name) const
    {
        auto *button = control<QPushButton>(name);
        // The assertion returns from press alone: after a missing button the calling test is
        // marked failed but still goes on.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    std::vector<QByteArray> sent(const QByteArray &prefix) const
    {
        // Keeps the order in which the device holds the requests, so an index into the result is a
        // position in the sequence of sends. The prefix 477902 takes all item writes; two more
        // bytes narrow it to one item.
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.dev.requests())
            if (r.startsWith(prefix))
                found.push_back(r);
        return found;
    }
    // Enters the device in the manager, the state in which activation or a page change reads from
    // the unit. Tests that leave it out run offline, where pressed buttons still send.
    void goOnline() { GetDevMange()->Add(device.dev.ip(), 0x79); }
    // The operator picks a row of a tree: the focus goes into it (the panel's window shown and active).
    void pick(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // A widget gets the keyboard focus only in an active window, so showing, activating and
        // waiting come first. The row is chosen last, with the tree already focused.
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        tree->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([tree] { return tree->hasFocus(); }, kConditionWaitMs));
        tree->setCurrentItem(item);
    }
    QCheckBox &chbEnableA() const { return *panel->chbEnableAIpOut; }

    IpMuxDevice device{0x79};
    // The node selected in the tree has another port: every request must go to the bound one.
    FakeSelection selection{device.dev.ip(), 9, 0x79};
    MessageBoxRecorder boxes;
    D79NotifyRecorder main;
    // Members are destroyed in reverse order, so the panel goes first, while the recorder it holds
    // a pointer to and the device it talks to still exist. Keep it last when adding members.
    std::unique_ptr<TfmD79> panel;
};

// ---- Parameter items ------------------------------------------------------------------------------

TEST_F(D79PanelTest, TypedItemsTravelExactlyAndValuesPastTheirFieldAreRefused)
{
    struct Case
    {
        const char *edit;
        const char *typed;
        const char *set;
        const char *datagram; // empty: refused, nothing sent
    };
    // A write is 47 79 02, the item, count 1, the length and the value, low bytes first. Rates are
    // multiplied by 1000: 54.000 becomes 54000, or 0xd2f0, sent as f0 d2 00 00, and 0.5 becomes
    // 500. A fourth decimal is cut off, so 54.0009 still gives 54000. 5000000 would give
    // 5000000000, past 32 bits. The network ids are typed in hex: 2f is 0x002f, while 1FFFF is
    // past 16 bits.
    const Case cases[] = {
        {"edtbOutput_stream_A", "54.000", "btnSet_Output_stream_A", "477902010001000400f0d2000000"},
        {"edtbOutput_stream_A", "0.5", "btnSet_Output_stream_A", "477902010001000400f401000000"},
        {"edtbOutput_stream_B", "54.001", "btnSet_Output_stream_B", "477902020001000400f1d2000000"},
        {"edtbOutput_stream_B", "54.0009", "btnSet_Output_stream_B", "477902020001000400f0d2000000"},
        {"edtStreamId_A", "1", "btnSetStreamId_A", "4779020300010004000100000000"},
        {"edtChAOrg_network_id", "2f", "ChAOrg_network_idSet", "4779021300010002002f00"},
        {"edtChBOrg_network_id", "1FFFF", "btnChBOrg_network_idSet", ""},
        {"edtbOutput_stream_A", "5000000", "btnSet_Output_stream_A", ""},
        {"edtStreamId_B", "12x", "btnSetStreamId_B", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        device.dev.clearRequests();
        boxes.clear();
        // A typed text counts as a value entered for this unit, so these Sets may go out although
        // no Get came before.
        TypeAndLeave(control<QLineEdit>(c.edit), QString::fromLatin1(c.typed));
        press(c.set);
        if (*c.datagram) {
            ASSERT_TRUE(device.dev.waitForRequests(1));
            EXPECT_EQ(Hex(device.dev.requests().front()), Hex(QByteArray::fromHex(c.datagram)));
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_EQ(device.dev.requestCount(), 0u);
            EXPECT_EQ(boxes.count(), 1);
        }
    }
}

TEST_F(D79PanelTest, ItemReadsShowTheValueOrLeaveTheControl)
{
    // Values arrive low byte first: ab 00 is 0x00AB, shown in hex as AB, and f1 d2 00 00 is 54001,
    // shown divided by 1000 as 54.001.
    device.dev.reply(D79Item(0x13), D79ItemReply(0x13, QByteArray::fromHex("ab00")));
    device.dev.reply(D79Item(0x02), D79ItemReply(0x02, QByteArray::fromHex("f1d20000")));
    press("btnChAOrg_network_idGet");
    EXPECT_EQ(control<QLineEdit>("edtChAOrg_network_id")->text(), QStringLiteral("AB"));
    press("btnGet_Output_stream_B");
    EXPECT_EQ(control<QLineEdit>("edtbOutput_stream_B")->text(), QStringLiteral("54.001"));

    // Without a usable reply (silence, or an echo of another request) the rate reads -1 and the edit
    // keeps its text.
    device.dev.silence(D79Item(0x01));
    EXPECT_EQ(panels::D79GetRateItem({device.dev.ip(), device.dev.port()}, panels::kD79Profile, 0x0001), -1);
    // The reply is well formed but echoes item 0x03, so taking it would put another item's value
    // into the rate edit. The 54.000 expected below is the text the edit already had, since this
    // test reads no usable value into it.
    device.dev.reply(D79Item(0x01), D79ItemReply(0x03, QByteArray::fromHex("01000000")));
    press("btnGet_Output_stream_A");
    EXPECT_EQ(control<QLineEdit>("edtbOutput_stream_A")->text(), QStringLiteral("54.000"));

    // The one-byte insertion items report their faults and keep the radio buttons as they were.
    auto *enable = control<QRadioButton>("rbSDT_InsertA");
    // A good read turns the button on first, so the silent read after it has a state it could
    // lose.
    device.dev.reply(D79Item(0x0B), D79ItemReply(0x0B, QByteArray(1, '\1')));
    press("btnChASdtInsertGet");
    ASSERT_TRUE(enable->isChecked());
    device.dev.silence(D79Item(0x0B));
    press("btnChASdtInsertGet");
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Server Get Fault"));
    EXPECT_TRUE(enable->isChecked());
    // The prefix is the write of item 0x0B, so this time the Set goes unanswered. The Set is sent
    // at all because the item was read above.
    device.dev.silence(QByteArray::fromHex("4779020b00"));
    press("btnChASdtInsertSet");
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Server Set Fault"));
    device.dev.reply(D79Item(0x0B), D79ItemReply(0x0B, QByteArray(1, '\0')));
    press("btnChASdtInsertGet");
    EXPECT_TRUE(control<QRadioButton>("rbSDT_InsertADisable")->isChecked());
}

TEST_F(D79PanelTest, ShowingOutputParametersOnlineReadsItsGroupsInOrder)
{
    panel->PageControl1->setCurrentWidget(panel->tbsRemoteParameters);
    EXPECT_EQ(device.dev.requestCount(), 0u); // offline: nothing
    // A tab widget signals only a change of its current page. The page is left here so that
    // opening it again, now online, starts the read.
    panel->PageControl1->setCurrentWidget(panel->tbsChunnelData);
    goOnline();
    panel->PageControl1->setCurrentWidget(panel->tbsRemoteParameters);
    std::vector<int> items;
    // Byte 3 is the low byte of the item number. The expected order is four items of output A, the
    // matching four of output B, then 0x13, 0x14 and 0x15.
    for (const QByteArray &r : sent(QByteArray::fromHex("477901")))
        items.push_back(quint8(r[3]));
    EXPECT_EQ(items, (std::vector<int>{0x01, 0x03, 0x0B, 0x09, 0x02, 0x04, 0x0C, 0x0A, 0x13, 0x14, 0x15}));
}

TEST_F(D79PanelTest, ASilentDeviceLeavesEveryControlAsItWas)
{
    device.dev.clearScript();
    // These controls are set from code, for which Qt sends neither clicked nor textEdited. The
    // values therefore do not count as the operator's choice and the Sets at the end stay refused.
    // In IpMuxFlagChoicesGoToAUnitNeverRead a click lets the same NIT Set go out.
    chbEnableA().setChecked(true);
    panel->pnlIpA->SetIP(0x0A000005);
    panel->edtAPort->setText(QStringLiteral("1234"));
    control<QRadioButton>("rbChA_NitInsertEn")->setChecked(true);
    panel->chkCh[4]->setChecked(true);
    control<QLineEdit>("edtMac1")->setText(QStringLiteral("12"));
    press("btnGet");
    press("btnChANitInsertGet");
    press("btnMulGet");
    press("btnNetGet");
    EXPECT_TRUE(chbEnableA().isChecked());
    EXPECT_EQ(panel->pnlIpA->GetIP(), 0x0A000005u);
    EXPECT_EQ(panel->edtAPort->text(), QStringLiteral("1234"));
    EXPECT_TRUE(control<QRadioButton>("rbChA_NitInsertEn")->isChecked());
    EXPECT_TRUE(panel->chkCh[4]->isChecked());
    EXPECT_EQ(control<QLineEdit>("edtMac1")->text(), QStringLiteral("12"));
    // Nothing was read, so no Set writes what the controls show.
    device.dev.clearRequests();
    for (const char *set : {"btnSet", "btnChANitInsertSet", "btnMulSet", "btnNetSet"}) {
        boxes.clear();
        press(set);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << set;
    }
    EXPECT_EQ(device.dev.requestCount(), 0u);
}

TEST_F(D79PanelTest, IpOutputsReadAndWriteTheirItems)
{
    device.dev.reply(D79Item(0x0D), D79ItemReply(0x0D, QByteArray(1, '\1')));
    device.dev.reply(D79Item(0x0E), D79ItemReply(0x0E, QByteArray("192.168.001.010") + '\0'));
    device.dev.reply(D79Item(0x0F), D79ItemReply(0x0F, QByteArray::fromHex("d2040000")));
    press("btnGet");
    EXPECT_TRUE(chbEnableA().isChecked());
    EXPECT_TRUE(panel->pnlIpA->isEnabled());
    EXPECT_TRUE(panel->edtAPort->isEnabled());
    EXPECT_EQ(panel->pnlIpA->GetIP(), 0xC0A8010Au);
    EXPECT_EQ(panel->edtAPort->text(), QStringLiteral("1234"));

    // A port past its field stops the Set before its first datagram.
    device.dev.clearRequests();
    panel->pnlIpA->SetIP(0x0A000005);
    // 70000 is past the 16-bit limit of 65535. It stands in the port of output B, which is written
    // last, so all fields have to be checked before the first send; otherwise the outputs would be
    // left half written.
    panel->edtBPort->setText(QStringLiteral("70000"));
    press("btnSet");
    EXPECT_EQ(device.dev.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    panel->edtBPort->setText(QStringLiteral("5000"));
    press("btnSet");
    ASSERT_TRUE(device.dev.waitForRequests(6));
    const auto writes = sent(QByteArray::fromHex("477902"));
    ASSERT_EQ(writes.size(), 6u);
    // The writes go in pairs, A then B: enables, addresses, ports. So writes[2] is the address of
    // A and writes[5] the port of B, where 5000 is 0x1388 and travels as 88 13 00 00.
    const int order[] = {0x0D, 0x10, 0x0E, 0x11, 0x0F, 0x12};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(quint8(writes[size_t(i)][3]), order[i]);
    EXPECT_EQ(writes[2].mid(9), QByteArray("010.000.000.005") + '\0');
    EXPECT_EQ(writes[5].mid(9), QByteArray::fromHex("88130000"));
}

// A switch left as the read showed it sends the value read (an IP output enable of 5 shows off, an SDT
// insertion of 5 shows on, EIT channel bytes of 5 show on: each stays 5); a switch the operator moved
// sends 1 or 0.
TEST_F(D79PanelTest, SwitchesNotMovedSendTheValueRead)
{
    device.dev.reply(D79Item(0x0D), D79ItemReply(0x0D, QByteArray(1, '\5')));
    device.dev.reply(D79Item(0x0B), D79ItemReply(0x0B, QByteArray(1, '\5')));
    // One byte per channel, indexed from 0 like chkCh. Byte 0 is not touched below and must come
    // back as 5, byte 2 is switched off and byte 3 on.
    QByteArray eit(12, '\0');
    eit[0] = 5;
    eit[2] = 5;
    device.dev.reply(D79Item(0x15), D79ItemReply(0x15, eit));
    press("btnGet");
    press("btnChASdtInsertGet");
    press("btnMulGet");
    ASSERT_FALSE(chbEnableA().isChecked());
    ASSERT_TRUE(control<QRadioButton>("rbSDT_InsertA")->isChecked());
    ASSERT_TRUE(panel->chkCh[2]->isChecked());
    device.dev.clearRequests();
    press("btnSet");
    press("btnChASdtInsertSet");
    panel->chkCh[2]->setChecked(false);
    panel->chkCh[3]->setChecked(true);
    press("btnMulSet");
    // Six writes for the IP outputs and one each for SDT and EIT make 8. The second btnSet below
    // adds six more, hence 14.
    ASSERT_TRUE(device.dev.waitForRequests(8));
    // Returns the value of the last write of an item, or an empty array if it was not written. The
    // last one matters after the second btnSet, when item 0x0D has gone out twice: first as 5,
    // then as 1.
    const auto value = [this](int item) {
        const auto writes = sent(QByteArray::fromHex("477902") + char(item) + char(0));
        return writes.empty() ? QByteArray() : writes.back().mid(9);
    };
    EXPECT_EQ(value(0x0D), QByteArray(1, '\5'));
    EXPECT_EQ(value(0x0B).left(1), QByteArray(1, '\5')); // the item's first byte
    QByteArray eitSent = eit;
    eitSent[2] = 0;
    eitSent[3] = 1;
    EXPECT_EQ(value(0x15).toHex(), eitSent.toHex());

    chbEnableA().setChecked(true);
    press("btnSet");
    ASSERT_TRUE(device.dev.waitForRequests(14));
    EXPECT_EQ(value(0x0D), QByteArray(1, '\1'));
}

// A read of the IP outputs that does not come whole changes nothing, and the Set waits for one that does.
TEST_F(D79PanelTest, ACutIpOutputReadChangesNothing)
{
    device.dev.reply(D79Item(0x0D), D79ItemReply(0x0D, QByteArray(1, '\1')));
    device.dev.reply(D79Item(0x0E), D79ItemReply(0x0E, QByteArray("192.168.001.010") + '\0'));
    device.dev.reply(D79Item(0x0F), D79ItemReply(0x0F, QByteArray::fromHex("d2040000")));
    // 0x12 is the port of output B. The items of output A still answer with usable values, which
    // would appear in the controls if the six items did not count only as one whole.
    device.dev.silence(D79Item(0x12));
    press("btnGet");
    EXPECT_FALSE(chbEnableA().isChecked());
    EXPECT_EQ(panel->pnlIpA->GetIP(), 0u);
    EXPECT_TRUE(panel->edtAPort->text().isEmpty());
    device.dev.clearRequests();
    boxes.clear();
    press("btnSet");
    EXPECT_EQ(sent(QByteArray::fromHex("477902")).size(), 0u);
    EXPECT_EQ(boxes.lastText(),
              ReadFirstMessage(QStringLiteral("Channel Data"),
                               QStringLiteral("%1:%2").arg(device.dev.ip()).arg(device.dev.port()))
                  + QStringLiteral(" Not read: IP outputs."));
}

// ---- Program lists and routing ---------------------------------------------------------------------

TEST_F(D79PanelTest, AFragmentedListJoinsItsFragmentsInArrivalOrder)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 40; ++i)
        programs.push_back(IpMuxProgram(i, 0, "Program name " + QByteArray::number(i)));
    const QByteArray list = IpMuxListBytes(0x79, 0x03, 2, programs);
    // Guards the test's own setup: the list has to be long enough for three fragments, or leaving
    // out the middle one below would test nothing.
    ASSERT_GT(list.size(), 2008);
    ASSERT_LT(list.size(), 3008);
    const std::vector<QByteArray> fragments = IpMuxFragments(list, 3);

    panel->SetActive(true);
    // The input refresh reads the channel selected in the tree, so channel 2 is made current
    // first. It is the last byte of the request 47 79 03 02.
    QTreeWidgetItem *ch2 = ChNodeByNumber(panel->tvInputProgram, 2);
    panel->tvInputProgram->setCurrentItem(ch2);
    device.dev.replyMany(QByteArray::fromHex("47790302"), fragments);
    press("btnRefreshInput");
    EXPECT_EQ(ch2->text(0), QStringLiteral("CH2 Program Count40"));
    EXPECT_EQ(panel->inputList(2).prg[39].nameText(), QByteArray("Program name 39"));
    // 121 is the device type 0x79 in decimal.
    EXPECT_EQ(main.reports, QStringList{device.dev.ip() + QStringLiteral(" 121 RefreshInput")});

    // Without the second fragment the list did not come whole: the channel keeps its programs.
    device.dev.replyMany(QByteArray::fromHex("47790302"), {fragments[0], fragments[2]});
    press("btnRefreshInput");
    EXPECT_EQ(ch2->text(0), QStringLiteral("CH2 Program Count40"));
    EXPECT_EQ(ch2->childCount(), 40);
    EXPECT_EQ(panel->inputList(2).count, 40u);
}

TEST_F(D79PanelTest, AnOutputRefreshKeepsTheProgramsOfAChannelThatDoesNotAnswer)
{
    panel->SetActive(true);
    // The second argument of IpMuxProgram is the routing: 1 for output A, 2 for output B, 3 for
    // both. Each output tree shows the programs routed to it, so both entries here appear under
    // output A.
    device.dev.reply(QByteArray::fromHex("4779080100"),
                     IpMuxListBytes(0x79, 0x08, 1, {IpMuxProgram(0, 1, "One"), IpMuxProgram(1, 3, "Two")}));
    press("btnRefreshCha");
    QTreeWidgetItem *ch1 = ChNodeByNumber(panel->tvOut1Program, 1);
    ASSERT_EQ(ch1->childCount(), 2);

    // Channel 1 now stays silent while channel 2 answers. The missing answer must neither empty
    // channel 1 nor stop the refresh before the later channels.
    device.dev.silence(QByteArray::fromHex("4779080100"));
    device.dev.reply(QByteArray::fromHex("4779080200"), IpMuxListBytes(0x79, 0x08, 2, {IpMuxProgram(0, 1, "Three")}));
    press("btnRefreshCha");
    EXPECT_EQ(ch1->childCount(), 2);
    EXPECT_EQ(ch1->text(0), QStringLiteral("CH1 Program Count2"));
    EXPECT_EQ(panel->outputList(1).count, 2u);
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
}

// An output list not read whole keeps the channel's programs and rows, is told once, and leaves the
// channel not read: Modify Program refuses to send a record of it until a read brings it whole.
TEST_F(D79PanelTest, AnOutputListNotReadWholeIsKeptToldAndRefusesModify)
{
    ExchangeFailureRecorder reports;
    panel->SetActive(true);
    // Takes the place of the program dialog, so Modify runs without a modal window. Returning true
    // confirms the change.
    panel->editProgram = [](TPrgInfo &program) {
        program.setName("Renamed");
        return true;
    };
    // With a scrambled program in the list, a CA list has to follow the entries. That is why a
    // reply ending exactly after the last entry still counts as cut, while the unscrambled lists
    // of other tests are whole without one.
    TPrgInfo scrambled = IpMuxProgram(0, 1, "One");
    scrambled.scrambled = 1;
    scrambled.ecmCount = 1;
    scrambled.ecmPids[0] = 0x1F00;
    const QByteArray entriesOnly = IpMuxListBytes(0x79, 0x08, 1, {scrambled, IpMuxProgram(1, 1, "Two")});
    TCaList ca;
    ca.count = 1;
    ca.caSystemId[0] = 0x0B00;
    QByteArray whole = entriesOnly;
    WriteCaListTlv(ca, whole);
    // Byte 7 becomes 3 while only two entries follow, so the count promises one more than the
    // reply holds.
    QByteArray countPastEntries = whole;
    countPastEntries[7] = char(3);
    struct Case {
        const char *name;
        QByteArray reply;
    };
    const Case cases[] = {
        {"cut inside an entry", whole.left(entriesOnly.size() - 7)},
        {"cut after the entries", entriesOnly},
        {"count larger than the entries", countPastEntries},
        {"empty: the echo only", whole.left(5)},
    };
    const QByteArray request = QByteArray::fromHex("4779080100");
    QTreeWidgetItem *ch1 = ChNodeByNumber(panel->tvOut1Program, 1);
    // Picks the first program of channel 1, presses Modify and returns how many record writes (47
    // 79 07) went out. Requests and boxes are cleared first, so a call sees only its own.
    const auto modify = [&] {
        device.dev.clearRequests();
        boxes.clear();
        pick(panel->tvOut1Program, ch1->child(0));
        press("btnModifPrg");
        return sent(QByteArray::fromHex("477907")).size();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with a whole read and a Modify that sends. Without that, a refusal
        // could be left over from the case before.
        device.dev.reply(request, whole);
        press("btnRefreshCha");
        ASSERT_EQ(ch1->childCount(), 2);
        ASSERT_EQ(modify(), 1u) << "read whole, Modify sends";
        // Copied after Modify has run, so the comparison is with the list as the panel holds it
        // just before the bad read, whatever Modify changed in it.
        const TPrgInfoList kept = panel->outputList(1);

        device.dev.reply(request, c.reply);
        reports.rows.clear();
        press("btnRefreshCha");
        EXPECT_TRUE(panel->outputList(1) == kept);
        EXPECT_EQ(ch1->childCount(), 2);
        ASSERT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(reports.rows[0].ip, device.dev.ip());
        EXPECT_EQ(reports.rows[0].page, QStringLiteral("Channel Data"));
        EXPECT_EQ(reports.rows[0].action, QStringLiteral("Refresh A"));
        EXPECT_EQ(reports.rows[0].part, QStringLiteral("output programs of channel 1"));

        EXPECT_EQ(modify(), 0u) << "a record of a channel not read whole is not sent";
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }

    // The input list takes the same rule: its programs stay and the table is told.
    QTreeWidgetItem *in1 = ChNodeByNumber(panel->tvInputProgram, 1);
    panel->tvInputProgram->setCurrentItem(in1);
    device.dev.reply(QByteArray::fromHex("47790301"), IpMuxListBytes(0x79, 0x03, 1, {IpMuxProgram(0, 0, "In")}));
    press("btnRefreshInput");
    ASSERT_EQ(in1->childCount(), 1);
    device.dev.reply(QByteArray::fromHex("47790301"), IpMuxListBytes(0x79, 0x03, 1, {IpMuxProgram(0, 0, "In")}).left(20));
    reports.rows.clear();
    press("btnRefreshInput");
    EXPECT_EQ(in1->childCount(), 1);
    EXPECT_EQ(panel->inputList(1).count, 1u);
    ASSERT_EQ(reports.rows.size(), 1u);
    EXPECT_EQ(reports.rows[0].part, QStringLiteral("input programs of channel 1"));
}

TEST_F(D79PanelTest, SelectARoutesTheProgramAndWalksDownTheChannel)
{
    panel->SetActive(true);
    const std::vector<TPrgInfo> programs{IpMuxProgram(0, 3, "One"), IpMuxProgram(1, 0, "Two")};
    device.dev.reply(QByteArray::fromHex("47790301"), IpMuxListBytes(0x79, 0x03, 1, programs));
    panel->tvInputProgram->setCurrentItem(ChNodeByNumber(panel->tvInputProgram, 1));
    press("btnRefreshInput");
    QTreeWidgetItem *first = PrgNodeAt(panel->tvInputProgram, 1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text(0).endsWith(QStringLiteral("One-->A,B")));

    // Pressing with the channel node selected does nothing.
    device.dev.clearRequests();
    panel->tvInputProgram->setCurrentItem(first->parent());
    press("btnSelectChaPrg");
    EXPECT_EQ(device.dev.requestCount(), 0u);

    // The routing table has 1536 bytes and comes in two replies, each with a nine-byte head: 1000
    // bytes, then 536. Byte 5 is set to 2 to show that other entries survive; Select A may change
    // byte 0 alone, the entry of the selected program.
    QByteArray table(1536, '\0');
    table[5] = 2;
    const QByteArray head = QByteArray::fromHex("477904000000000000");
    device.dev.replyMany(QByteArray::fromHex("4779040000"), {head + table.left(1000), head + table.mid(1000)});
    // After the write the panel reads channel 1 again, with 01 as the last request byte where a
    // Refresh sends 00. The output trees checked below show this answer: One under output A,
    // nothing under output B.
    device.dev.reply(QByteArray::fromHex("4779080101"),
                     IpMuxListBytes(0x79, 0x08, 1, {IpMuxProgram(0, 1, "One"), IpMuxProgram(1, 0, "Two")}));
    panel->tvInputProgram->setCurrentItem(first);
    press("btnSelectChaPrg");

    const auto writes = sent(QByteArray::fromHex("477905"));
    ASSERT_EQ(writes.size(), 2u);
    QByteArray expected = table;
    expected[0] = 1;
    // 1009 is the nine-byte head plus 1000 bytes of table. 549 is the head, the remaining 536
    // bytes and a four-byte CRC, taken once over the joined table and not per datagram.
    EXPECT_EQ(writes[0].size(), 1009);
    EXPECT_EQ(writes[1].size(), 549);
    EXPECT_EQ(writes[0].mid(9) + writes[1].mid(9, 536), expected);
    const quint32 crc = Crc32Mpeg2(expected);
    // The CRC goes out high byte first, unlike the item values. The padding to eight digits is
    // needed because number() drops leading zeros, which would leave fewer than four bytes.
    EXPECT_EQ(writes[1].right(4), QByteArray::fromHex(QByteArray::number(crc, 16).rightJustified(8, '0')));
    EXPECT_EQ(sent(QByteArray::fromHex("47790801")).size(), 1u);
    EXPECT_EQ(sent(QByteArray::fromHex("4779080101")).size(), 1u);

    EXPECT_TRUE(first->text(0).endsWith(QStringLiteral("One-->A")));
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 1)->childCount(), 1);
    EXPECT_EQ(ChNodeByNumber(panel->tvOut2Program, 1)->childCount(), 0);
    // The selection has moved to the next program of the channel, so the operator can press again
    // without picking a row.
    EXPECT_EQ(panel->tvInputProgram->currentItem(), PrgNodeAt(panel->tvInputProgram, 1, 1));

    // A table read that joins fewer than 1536 bytes sends nothing.
    device.dev.clearRequests();
    // 1000 and 491 bytes make 1491, 45 short of the table. Writing back an incomplete table would
    // change routes nobody chose, so neither the write nor the read that follows it may go out.
    device.dev.replyMany(QByteArray::fromHex("4779040000"), {head + table.left(1000), head + table.mid(1000, 491)});
    press("btnSelectChbPrg");
    EXPECT_TRUE(sent(QByteArray::fromHex("477905")).empty());
    EXPECT_TRUE(sent(QByteArray::fromHex("477908")).empty());
}

TEST_F(D79PanelTest, NetworkSetSendsTheBlockReadFromTheBoundDevice)
{
    // Addresses travel low byte first: 0a 01 a8 c0 is 192.168.1.10. The spaces only set the fields
    // apart, since fromHex skips them.
    device.dev.reply(QByteArray::fromHex("477914"),
                     QByteArray::fromHex("477914") + QByteArray::fromHex("0a01a8c0 0101a8c0 00ffffff 001122334455 0000"));
    press("btnNetGet");
    EXPECT_EQ(control<TIPEdit>("pnlSrv_ip")->GetIP(), 0xC0A8010Au);
    EXPECT_EQ(control<QLineEdit>("edtMac6")->text(), QStringLiteral("55"));
    ASSERT_TRUE(panel->btnNetSet->isEnabled());
    // Only one part is changed, so the rest of the expected block shows that the Set sends back
    // what was read. The fixture's selected node has port 9, so a request sent there would not
    // reach this device.
    control<QLineEdit>("edtMac1")->setText(QStringLiteral("ab"));
    device.dev.clearRequests();
    press("btnNetSet");
    ASSERT_TRUE(device.dev.waitForRequests(1));
    EXPECT_EQ(Hex(device.dev.lastRequest()),
              Hex(QByteArray::fromHex("477915 0a01a8c0 0101a8c0 00ffffff ab1122334455 0000")));
}

// ---- PID pass-through ------------------------------------------------------------------------------

TEST_F(D79PanelTest, PassRowsAreCheckedAtEntryAndTravelPerChannel)
{
    press("btnGetTransparentTransmitTable"); // every table empty
    std::optional<panels::TPassThroughRow> next;
    // Takes the place of the entry dialog: whatever next holds is the row the operator confirms.
    // It is captured by reference, so assigning next is enough to prepare the following press.
    panel->editPassRow = [&](const panels::TPassThroughRow *) { return next; };
    // A row is the input channel, the output routing (1 for A, 2 for B, 3 for both) and two PIDs.
    next = panels::TPassThroughRow{3, 3, 0x100, 0x200};
    press("btnAdd");
    QTreeWidgetItem *row = panel->lvTransparentTransmit->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(QStringList({row->text(0), row->text(1), row->text(2), row->text(3)}),
              (QStringList{QStringLiteral("3"), QStringLiteral("A,B"), QStringLiteral("0x0100"),
                           QStringLiteral("0x0200")}));

    // Channels run from 1 to 12 and a PID has 13 bits, so 13, 0 and 0x2000 each lie just outside.
    // The Modify below uses 0x1FFF, the highest PID there is.
    for (const panels::TPassThroughRow &bad : {panels::TPassThroughRow{13, 1, 1, 1},
                                               panels::TPassThroughRow{0, 1, 1, 1},
                                               panels::TPassThroughRow{2, 1, 0x2000, 1}}) {
        next = bad;
        press("btnAdd");
    }
    EXPECT_EQ(boxes.count(), 3);
    for (int i = 0; i < 64; ++i) {
        next = panels::TPassThroughRow{5, 1, quint16(i), quint16(i)};
        press("btnAdd");
    }
    EXPECT_EQ(boxes.count(), 3);
    press("btnAdd"); // the channel's 65th row
    EXPECT_EQ(boxes.count(), 4);
    // One row of channel 3 and 64 of channel 5: none of the refused rows got in.
    EXPECT_EQ(panel->passRows().size(), 65);

    device.dev.clearRequests();
    press("btnSetTransparentTransmitTable");
    ASSERT_TRUE(device.dev.waitForRequests(12));
    const auto tables = sent(QByteArray::fromHex("477912"));
    ASSERT_EQ(tables.size(), 12u);
    // There is one table per channel, so index 2 is channel 3. After 47 79 12 come the channel,
    // the row count and five bytes a row: the routing, then both PIDs high byte first. The 64 rows
    // of channel 5 make 5 + 320 = 325 bytes.
    EXPECT_EQ(Hex(tables[2]), Hex(QByteArray::fromHex("47791203010301000200")));
    EXPECT_EQ(tables[4].size(), 5 + 5 * 64);

    // Modify rewrites the selected row, checked as at entry.
    panel->lvTransparentTransmit->setCurrentItem(panel->lvTransparentTransmit->topLevelItem(0));
    next = panels::TPassThroughRow{4, 2, 0x1FFF, 0x30};
    press("btnModify_TT_Table");
    EXPECT_EQ(panel->passRows().first(), *next);
    EXPECT_EQ(panel->lvTransparentTransmit->topLevelItem(0)->text(1), QStringLiteral("B"));
    next = panels::TPassThroughRow{5, 2, 1, 1}; // channel 5 is full
    press("btnModify_TT_Table");
    EXPECT_EQ(panel->passRows().first().inputChannel, 4);

    // An emptied list that was read from this unit may still be sent. It goes out as twelve tables
    // of five bytes with no rows, so channels without rows are not left out.
    press("btnClear");
    device.dev.clearRequests();
    press("btnSetTransparentTransmitTable");
    ASSERT_TRUE(device.dev.waitForRequests(12));
    for (const QByteArray &t : sent(QByteArray::fromHex("477912")))
        EXPECT_EQ(t.size(), 5);
}

// A row whose output routing no item of the entry dialog carries shows no item, and Modify confirmed
// unchanged keeps the routing read; a pick replaces it.
TEST_F(D79PanelTest, AModifyKeepsAnOutputRoutingNoItemCarries)
{
    // Answers any request with its first four bytes and a count of 0, so the channels have empty
    // tables. The longer prefix scripted next gives channel 2 its single row, with routing 9.
    device.dev.onPrefix(QByteArray(), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r.left(4) + QByteArray(1, '\0')}};
    });
    device.dev.reply(QByteArray::fromHex("47791302"), QByteArray::fromHex("47791302 01 09 000a 000b"));
    press("btnGetTransparentTransmitTable");
    ASSERT_EQ(panel->passRows().size(), 1);
    panel->lvTransparentTransmit->setCurrentItem(panel->lvTransparentTransmit->topLevelItem(0));
    // The combo box reports -1 when no item is current, so -2 marks that the dialog has not been
    // reached yet.
    int shown = -2;
    const auto confirm = [&shown](int pick) {
        // The press blocks inside the modal dialog, so the confirmation must be queued before it.
        // The zero timer then fires in the dialog's own event loop.
        QTimer::singleShot(0, [&shown, pick] {
            auto *dialog = qobject_cast<TransparentTransmitEntryDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown = dialog->edtOutChId->currentIndex();
            if (pick >= 0)
                dialog->edtOutChId->setCurrentIndex(pick);
            dialog->btnOk->click();
        });
    };
    confirm(-1);
    press("btnModify_TT_Table");
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(panel->passRows().first(), (panels::TPassThroughRow{2, 9, 0x0a, 0x0b}));
    // The row still has routing 9, so the dialog opens without a current item again. Picking index
    // 1 gives routing 2.
    confirm(1);
    press("btnModify_TT_Table");
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(panel->passRows().first(), (panels::TPassThroughRow{2, 2, 0x0a, 0x0b}));
}

TEST_F(D79PanelTest, APassThroughGetWithASilentChannelLeavesTheList)
{
    panel->editPassRow = [](const panels::TPassThroughRow *) { return panels::TPassThroughRow{1, 2, 7, 8}; };
    press("btnAdd");
    // The reply holds two rows, 01 000a 000b and 02 0020 0021. It is usable by itself, but channel
    // 7 stays silent, so the Get fails as a whole and the added row remains alone.
    device.dev.reply(QByteArray::fromHex("47791302"), QByteArray::fromHex("477913020201000a000b020020 0021"));
    device.dev.silence(QByteArray::fromHex("47791307"));
    press("btnGetTransparentTransmitTable");
    EXPECT_EQ(panel->passRows().size(), 1);
    EXPECT_EQ(boxes.count(), 1);

    device.dev.clearScript();
    device.dev.onPrefix(QByteArray(), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r.left(4) + QByteArray(1, '\0')}};
    });
    // Now all channels answer and the list read replaces the old one: two rows, both of channel 2,
    // and the row added by hand is gone.
    device.dev.reply(QByteArray::fromHex("47791302"), QByteArray::fromHex("477913020201000a000b0200200021"));
    press("btnGetTransparentTransmitTable");
    ASSERT_EQ(panel->passRows().size(), 2);
    EXPECT_EQ(panel->passRows()[1], (panels::TPassThroughRow{2, 2, 0x20, 0x21}));

    // Bound to another unit, the list read from this one is forgotten: its Set cannot carry it there.
    panel->SetDevice(device.dev.ip(), device.dev.port() + 1);
    EXPECT_TRUE(panel->passRows().isEmpty());
    EXPECT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 0);
}

// Get asks channel after channel, each waiting for its answer: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the list keeps its rows and the Cancel is told once.
TEST_F(D79PanelTest, APassThroughGetIsAJobThatCancelEnds)
{
    panel->editPassRow = [](const panels::TPassThroughRow *) { return panels::TPassThroughRow{1, 2, 7, 8}; };
    press("btnAdd");
    // Every channel answers an empty table, late.
    device.dev.onPrefix(QByteArray::fromHex("477913"), [](const QByteArray &r) {
        // The late answers keep the Get running long enough for the progress form to show and be
        // cancelled.
        return std::vector<FakeDatagram>{FakeDatagram(r.left(4) + QByteArray(1, '\0'), 200)};
    });
    test::ExchangeFailureRecorder reports;
    std::size_t asked = 0;
    {
        test::CancelJobOnceFormShows cancel(device.dev);
        press("btnGetTransparentTransmitTable");
        ASSERT_TRUE(cancel.formUp);
        asked = sent(QByteArray::fromHex("477913")).size();
        EXPECT_EQ(device.dev.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    // Fewer requests than channels shows that the Cancel cut the Get short and did not come after
    // the last channel.
    EXPECT_LT(asked, std::size_t(panel->profile().passChannels));
    ASSERT_EQ(panel->passRows().size(), 1) << "the list keeps its rows";
    EXPECT_EQ(panel->passRows()[0], (panels::TPassThroughRow{1, 2, 7, 8}));
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(reports.rows.size(), 1u);
    EXPECT_EQ(reports.rows[0].kind, ExchangeFailureKind::Cancelled);
}

// Reading every device reads the output lists channel after channel, each waiting for its answer: a
// job whose Cancel ends the whole read at once. Nothing more is sent (no output B, no item), the
// Cancel is told once, and the lists read before it are not taken.
TEST_F(D79PanelTest, ReadingEverythingIsAJobWhoseCancelEndsItAndTakesNoList)
{
    panel->SetActive(true);
    device.dev.reply(QByteArray::fromHex("4779080100"),
                     IpMuxListBytes(0x79, 0x08, 1, {IpMuxProgram(0, 1, "One"), IpMuxProgram(1, 3, "Two")}));
    device.dev.clearRequests();
    std::size_t sentAtCancel = 0;
    {
        // Channel 1 answers and channel 2 is held without an answer, and the Cancel waits for that
        // hold. This fixes the moment: two requests are out, and one list has arrived but must not
        // be taken into the panel.
        const HeldSilence held(device.dev, QByteArray::fromHex("4779080200"));
        sentAtCancel = ExpectReadJobCancelled(device.dev, [this] { panel->RefreshAll(); }, {},
                                              [&held] { return held.holding(); });
    }
    const std::vector<QByteArray> requests = device.dev.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(sentAtCancel, 2u);
    EXPECT_TRUE(requests[0].startsWith(QByteArray::fromHex("4779080100")));
    EXPECT_TRUE(requests[1].startsWith(QByteArray::fromHex("4779080200")));
    EXPECT_EQ(panel->outputList(1).count, 0u) << "a cancelled read takes no list";
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 1)->childCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

// Refresh Input waits up to the mux time-out (up to ten minutes): a job whose Cancel ends it. Nothing
// more is sent, the Cancel is told once, and the channel keeps the list and rows it had.
TEST_F(D79PanelTest, RefreshInputIsAJobWhoseCancelEndsItAndTakesNoList)
{
    panel->SetActive(true);
    QTreeWidgetItem *ch2 = ChNodeByNumber(panel->tvInputProgram, 2);
    panel->tvInputProgram->setCurrentItem(ch2);
    device.dev.reply(QByteArray::fromHex("47790302"), IpMuxListBytes(0x79, 0x03, 2, {IpMuxProgram(0, 0, "In")}));
    press("btnRefreshInput");
    ASSERT_EQ(ch2->childCount(), 1);
    const QStringList shown = ShownState(panel.get());
    const QStringList reported = main.reports;
    device.dev.clearRequests();
    // Ten minutes, so the wait cannot end by time-out: with the fixture's 300 the job could be
    // over before the Cancel. It is raised after the first refresh, and TearDown sets it back.
    g_4outmux_timeout = 600000;
    {
        const HeldSilence held(device.dev, QByteArray::fromHex("47790302"));
        ExpectReadJobCancelled(device.dev, [this] { press("btnRefreshInput"); }, {}, [&held] { return held.holding(); });
    }
    ASSERT_EQ(device.dev.requests().size(), 1u);
    EXPECT_EQ(Hex(device.dev.requests()[0]), Hex(QByteArray::fromHex("47790302")));
    EXPECT_EQ(ShownState(panel.get()), shown) << "a cancelled read takes no list";
    EXPECT_EQ(panel->inputList(2).count, 1u);
    EXPECT_EQ(main.reports, reported);
    EXPECT_EQ(boxes.count(), 0);
}

// A list taken whole is a read of the unit: after a whole Refresh A, Refresh B or input refresh the
// panel no longer says it was not read.
TEST_F(D79PanelTest, AReadTakenWholeEndsTheNotReadLine)
{
    panel->SetActive(true);
    // The panel is not shown in this test, so isVisible would be false for any of its children.
    // isHidden tells whether the label itself was hidden.
    const auto notReadShown = [this] { return !control<QLabel>("lblReadState")->isHidden(); };
    const std::function<void()> reads[] = {
        [this] { press("btnRefreshCha"); },
        [this] { press("btnRefreshChb"); },
        [this] {
            panel->tvInputProgram->setCurrentItem(ChNodeByNumber(panel->tvInputProgram, 3));
            press("btnRefreshInput");
        },
    };
    for (const auto &read : reads) {
        // Binding to another address and back makes the panel forget its reads, so each of the
        // three reads has to end the line by itself.
        panel->SetDevice(QStringLiteral("127.0.0.2"), 5000);
        panel->SetDevice(device.dev.ip(), device.dev.port());
        ASSERT_TRUE(notReadShown());
        read();
        EXPECT_FALSE(notReadShown()) << "read whole";
    }
}

// ---- Rebinding -------------------------------------------------------------------------------------

TEST_F(D79PanelTest, BoundToAnotherUnitASetWaitsForItsGetOrATypedValue)
{
    // Values are read from the first unit so that there is something the panel could carry over to
    // the second.
    device.dev.reply(D79Item(0x01), D79ItemReply(0x01, QByteArray::fromHex("f1d20000")));
    device.dev.reply(D79Item(0x0B), D79ItemReply(0x0B, QByteArray(1, '\1')));
    press("btnGet_Output_stream_A");
    press("btnChASdtInsertGet");
    press("btnGetTransparentTransmitTable");
    ASSERT_EQ(control<QLineEdit>("edtbOutput_stream_A")->text(), QStringLiteral("54.001"));

    IpMuxDevice second(0x79, QStringLiteral("127.0.0.2"));
    panel->SetDevice(second.dev.ip(), second.dev.port());
    EXPECT_TRUE(control<QLineEdit>("edtbOutput_stream_A")->text().isEmpty());
    EXPECT_FALSE(control<QRadioButton>("rbSDT_InsertA")->isChecked());
    // Each refusal names the unit bound now.
    const QString at = QStringLiteral("%1:%2").arg(second.dev.ip()).arg(second.dev.port());
    const QString parameters = ReadFirstMessage(QStringLiteral("Output Parameters"), at);
    // A refusal has three parts: the page, the address and port bound now, and the group of values
    // still missing. The whole text is compared, so a change of wording in the panel has to be
    // made here too.
    const std::pair<const char *, QString> refusals[] = {
        {"btnSet_Output_stream_A", parameters + QStringLiteral(" Not read: total bitrate of output A.")},
        {"btnSetStreamId_B", parameters + QStringLiteral(" Not read: TS ID of output B.")},
        {"btnChASdtInsertSet", parameters + QStringLiteral(" Not read: SDT insertion of output A.")},
        {"btnPidMappingSet", parameters + QStringLiteral(" Not read: PID remapping.")},
        {"btnMulSet", parameters + QStringLiteral(" Not read: EIT multiplexing.")},
        {"btnSet", ReadFirstMessage(QStringLiteral("Channel Data"), at) + QStringLiteral(" Not read: IP outputs.")},
        {"btnSetTransparentTransmitTable",
         ReadFirstMessage(QStringLiteral("PID Pass"), at) + QStringLiteral(" Not read: pass-through list.")},
    };
    press("btnClear"); // an emptied list is no list of this unit either
    for (const auto &[set, message] : refusals) {
        boxes.clear();
        press(set);
        EXPECT_EQ(boxes.lastText(), message) << set;
    }
    EXPECT_EQ(second.dev.requestCount(), 0u);

    // A typed value goes out as typed; a value read from this unit goes back as read (a clicked
    // choice as clicked: IpMuxFlagChoicesGoToAUnitNeverRead).
    TypeAndLeave(control<QLineEdit>("edtbOutput_stream_A"), QStringLiteral("54.000"));
    press("btnSet_Output_stream_A");
    second.dev.reply(D79Item(0x0B), D79ItemReply(0x0B, QByteArray(1, '\0')));
    press("btnChASdtInsertGet");
    press("btnChASdtInsertSet");
    // The three requests are the rate write, the SDT read and the SDT write, so indexes 0 and 2
    // are the writes.
    ASSERT_TRUE(second.dev.waitForRequests(3));
    EXPECT_EQ(Hex(second.dev.requests()[0]), Hex(QByteArray::fromHex("477902010001000400f0d2000000")));
    EXPECT_EQ(Hex(second.dev.requests()[2]), Hex(QByteArray::fromHex("4779020b00010001000000")));
}

// A flag's Set (radios or check box) and the PID remapping Set carry the operator's choice alone: on a
// unit never read, the choice clicked goes at once to the bound address and port, and nothing else.
TEST_F(D79PanelTest, IpMuxFlagChoicesGoToAUnitNeverRead)
{
    struct Case {
        const char *choice;
        const char *set;
        const char *sent; // hex
    };
    // SDT and NIT flags have a stated length of 1, yet one zero byte follows the value: 01 00 at
    // the end is the value 1 plus that byte. Item 0x16 ends right after its value. PID remapping
    // is not an item write: it is 47 79 0a 01 and the flag.
    const Case cases[] = {
        {"rbSDT_InsertA", "btnChASdtInsertSet", "4779020b00010001000100"},
        {"rbSDT_InsertADisable", "btnChASdtInsertSet", "4779020b00010001000000"},
        {"rbChA_NitInsertEn", "btnChANitInsertSet", "4779020900010001000100"},
        {"rbSDT_InsertBDisable", "btnChBSdtInsertSet", "4779020c00010001000000"},
        {"rbChB_NitInsertDi", "btnChBNitInsertSet", "4779020a00010001000000"},
        {"chkCA_PMT", "btnCA_PMT_SET", "47790216000100010001"},
        {"rbPidMap", "btnPidMappingSet", "47790a0101"},
        {"rbPidNotMap", "btnPidMappingSet", "47790a0100"},
    };
    // Each write waits for its answer: the unit answers every write.
    for (const char *prefix : {"477902", "47790a01"})
        device.dev.reply(QByteArray::fromHex(prefix), QByteArray::fromHex(prefix));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        auto *choice = control<QAbstractButton>(c.choice);
        ASSERT_NE(choice, nullptr);
        device.dev.clearRequests();
        boxes.clear();
        // click() sends the clicked signal, which setChecked does not, and so marks the choice as
        // the operator's. The cases share one panel, and none of them reads the unit.
        choice->click();
        press(c.set);
        ASSERT_TRUE(device.dev.waitForRequests(1));
        // The whole request list is compared, so an extra read or write fails the case as well.
        EXPECT_EQ(device.dev.requests(), std::vector<QByteArray>{QByteArray::fromHex(c.sent)});
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    }
}

// The program rows of the unit bound before are gone once another is bound, activated or not: Modify
// has no row of it to write to the new one.
TEST_F(D79PanelTest, BoundToAnotherUnitTheProgramRowsAreForgotten)
{
    panel->SetActive(true);
    device.dev.reply(QByteArray::fromHex("4779080200"),
                     IpMuxListBytes(0x79, 0x08, 2, {IpMuxProgram(0, 2, "Zero"), IpMuxProgram(1, 2, "One")}));
    press("btnRefreshChb");
    ASSERT_EQ(ChNodeByNumber(panel->tvOut2Program, 2)->childCount(), 2);

    IpMuxDevice second(0x79, QStringLiteral("127.0.0.2"));
    panel->SetDevice(second.dev.ip(), second.dev.port());
    QTreeWidgetItem *channel = ChNodeByNumber(panel->tvOut2Program, 2);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->childCount(), 0);
    // With the rows gone, only the channel node is left to select. It is no program, so Modify
    // sends nothing although the hook would confirm.
    panel->tvOut2Program->setCurrentItem(channel);
    panel->editProgram = [](TPrgInfo &) { return true; };
    press("btnModifPrg");
    EXPECT_EQ(second.dev.requestCount(), 0u);
}

// ---- NIT --------------------------------------------------------------------------------------------

TEST_F(D79PanelTest, TheNitGoesAsTheItemOfItsOutputAndDecodes)
{
    panel->fmNIT1->cbReplaceNitTable->click(); // the frame's controls are enabled while it is checked
    // setText sends no textEdited, so the next line raises the signal by hand; without it the id
    // would not count as entered by the operator.
    panel->fmNIT1->edtNetworkId->setText(QStringLiteral("12"));
    Q_EMIT panel->fmNIT1->edtNetworkId->textEdited(QStringLiteral("12")); // typed for the bound unit
    panel->fmNIT1->edtNetworkName->setText(QStringLiteral("Net"));
    struct Case { bool a; bool b; int item; };
    // With A set the NIT goes as item 7, even when B is set too. With A clear it goes as item 8,
    // whether B is set or not.
    for (const Case c : {Case{false, false, 8}, Case{true, true, 7}, Case{false, true, 8}}) {
        device.dev.clearRequests();
        panel->fmNIT1->rbToCh1->setChecked(c.a);
        panel->fmNIT1->rbToCh2->setChecked(c.b);
        panel->fmNIT1->btnSend->click();
        const auto nit = sent(QByteArray::fromHex("477902"));
        ASSERT_EQ(nit.size(), 1u) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(quint8(nit[0][3]), c.item);
        // Bytes 7 and 8 hold the length, low byte first. The value must be a multiple of 188
        // because it is made of whole transport stream packets.
        const int length = quint8(nit[0][7]) | quint8(nit[0][8]) << 8;
        EXPECT_EQ(length, nit[0].size() - 9);
        EXPECT_EQ(length % 188, 0);
        const auto decoded = DecodeNitWithDvbpsi(nit[0].mid(9), 12);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->networkId, 12);
    }
}

// ---- Snapshots, undo and redo -----------------------------------------------------------------------

TEST_F(D79PanelTest, UndoAndRedoMoveBetweenTheImagesOfTheBoundDevice)
{
    goOnline();
    device.setImage("first image");
    // Activating an online unit takes the first snapshot. A single image leaves nothing to go back
    // to, so both Undo and Redo are off.
    panel->SetActive(true);
    EXPECT_EQ(main.codes, std::vector<int>{TMainInterface::kNotifySnapshot});
    EXPECT_FALSE(panel->CanUndo());
    EXPECT_FALSE(panel->CanRedo());

    device.setImage("second image");
    panel->edtAPort->setText(QStringLiteral("1"));
    panel->edtBPort->setText(QStringLiteral("2"));
    // The Set is followed by a new snapshot, which holds the second image. The first is now one
    // step back.
    press("btnSet");
    EXPECT_TRUE(panel->CanUndo());

    // Undo and Redo upload stored images and take no snapshot of their own, so the codes gain just
    // one undone and one redone.
    panel->Undo();
    ASSERT_EQ(device.uploads().size(), 1u);
    EXPECT_EQ(device.uploads()[0], QByteArray("first image"));
    EXPECT_TRUE(panel->CanRedo());
    EXPECT_FALSE(panel->CanUndo());
    panel->Redo();
    ASSERT_EQ(device.uploads().size(), 2u);
    EXPECT_EQ(device.uploads()[1], QByteArray("second image"));
    EXPECT_EQ(main.codes, (std::vector<int>{TMainInterface::kNotifySnapshot, TMainInterface::kNotifySnapshot,
                                            TMainInterface::kNotifyUndone, TMainInterface::kNotifyRedone}));

    // A download that ends early records nothing.
    press("btnGetTransparentTransmitTable");
    device.failDownloads(true);
    press("btnSetTransparentTransmitTable");
    EXPECT_EQ(main.codes.size(), 4u);
    device.failDownloads(false);

    // Two images are stored already and eleven more make 13, of which the history keeps ten. The
    // cursor stands at 10, after the newest, and the file count shows that dropped images are
    // deleted from the folder too.
    for (int i = 0; i < 11; ++i)
        press("btnSetTransparentTransmitTable");
    const panels::TUndoRedo *history = panel->snapshots().FindHistory(device.dev.ip(), device.dev.port());
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->paths().size(), 10);
    EXPECT_EQ(history->cursor(), 10);
    EXPECT_EQ(QDir(panel->snapshots().Folder()).entryList(QDir::Files).size(), 10);

    // Copied first because the panel that knows the folder is destroyed on the next line, and the
    // folder must go with it.
    const QString folder = panel->snapshots().Folder();
    panel.reset();
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(D79PanelTest, UndoAfterSwitchingDevicesUploadsNothingOfTheFirst)
{
    goOnline();
    panel->SetActive(true);
    panel->edtAPort->setText(QStringLiteral("1"));
    panel->edtBPort->setText(QStringLiteral("2"));
    press("btnSet");
    ASSERT_TRUE(panel->CanUndo());

    IpMuxDevice second(0x79, QStringLiteral("127.0.0.2"));
    GetDevMange()->Add(second.dev.ip(), 0x79);
    panel->SetDevice(second.dev.ip(), second.dev.port());
    panel->SetActive(true);
    EXPECT_FALSE(panel->CanUndo());
    // Called although CanUndo is false, to show that Undo itself does nothing here and does not
    // rely on a disabled button. Histories are kept per address and port, so the first unit's
    // images are out of reach.
    panel->Undo();
    EXPECT_TRUE(second.uploads().empty());
    EXPECT_TRUE(device.uploads().empty());
    // TearDown removes only the fixture's own device, so this one has to be taken out here.
    GetDevMange()->Remove(second.dev.ip(), 0x79);
}

// ---- Life cycle and monitor -------------------------------------------------------------------------

TEST_F(D79PanelTest, TheMonitorFollowsItsRepliesOnItsPagesOnly)
{
    // Rates come as 16-bit numbers, high byte first, in units of 188 kbit/s: 01 00 is 256, and 256
    // x 188 = 48128, shown as 48.128Mbps. For output B, 00 80 is 128, which gives 24.064Mbps. The
    // byte 05 is the program count of A.
    device.dev.reply(QByteArray::fromHex("47100000"), QByteArray::fromHex("4710050301000080"));
    panel->SetActive(true);
    // One poll, waited for: the monitor is read off the window's thread.
    auto poll = [&] {
        panel->PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->monitorBusy(); }, 5000));
    };
    poll();
    EXPECT_EQ(panel->monitorA[0]->text(), QStringLiteral("A Current Program Count: 5"));
    EXPECT_EQ(panel->monitorA[1]->text(), QStringLiteral("A Current Bitrate: 48.128Mbps"));
    EXPECT_EQ(panel->monitorB[2]->text(), QStringLiteral("B Max Bitrate: 24.064Mbps"));
    const QList<QPointF> &a = panel->Chart1->points(0);
    // The newest of the 25 points sits at index 24, one step in x after its neighbour.
    ASSERT_EQ(a.size(), 25);
    EXPECT_DOUBLE_EQ(a.at(24).y(), 48.128);
    EXPECT_DOUBLE_EQ(panel->Chart1->points(1).at(24).y(), 24.064);
    EXPECT_DOUBLE_EQ(a.at(24).x(), a.at(23).x() + 1);
    EXPECT_EQ(panel->tvOut1Program->topLevelItem(0)->text(0), QStringLiteral("Output A 48.128Mbps"));

    for (QWidget *page : {panel->tbsPidTransparentTransport, panel->tbsRemoteParameters, panel->tbsNitTable}) {
        panel->PageControl1->setCurrentWidget(page);
        device.dev.clearRequests();
        poll();
        EXPECT_TRUE(sent(QByteArray::fromHex("4710")).empty());
    }

    // Maxima belong to the bound device, and so does a reply still on its way when it is rebound.
    EXPECT_EQ(panel->maxRateA(), 48128);
    panel->PageControl1->setCurrentWidget(panel->tbsRealTimeData);
    // This poll is not waited for: the panel is rebound while the answer is on its way. Its 48128
    // must not become the new unit's maximum, so the maxima are checked once the monitor has
    // finished.
    panel->PollStatus();
    FakeDevice other(QStringLiteral("127.0.0.3"));
    panel->SetDevice(other.ip(), other.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->monitorBusy(); }, 5000));
    EXPECT_EQ(panel->maxRateA(), 0);
    EXPECT_EQ(panel->maxRateB(), 0);
}

TEST_F(D79PanelTest, ActivationOfflineRebuildsTheEmptyTreesAndReadsNothing)
{
    // The device is not in the manager, so activation only rebuilds the trees: a root and twelve
    // channels without a program count. No snapshot is taken either, so no code arrives.
    panel->SetActive(true);
    EXPECT_EQ(device.dev.requestCount(), 0u);
    const std::pair<QTreeWidget *, const char *> roots[] = {
        {panel->tvInputProgram, "Input Program Information"}, {panel->tvOut1Program, "Output A"},
        {panel->tvOut2Program, "Output B"}};
    for (const auto &[tree, caption] : roots) {
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QLatin1String(caption));
        EXPECT_EQ(tree->topLevelItem(0)->childCount(), 12);
        EXPECT_EQ(ChNodeByNumber(tree, 12)->text(0), QStringLiteral("CH12"));
    }
    EXPECT_TRUE(main.codes.empty());
}

TEST_F(D79PanelTest, TheTimeOutEditSetsTheSharedListTimeOut)
{
    // The edit takes seconds and the shared value is in milliseconds, so 30 gives 30000. It is
    // also stored under a name ending in 121, the type 0x79 in decimal. Text that is no number,
    // such as 3x, leaves the last good value.
    panel->edtMuxTimeout->setText(QStringLiteral("30"));
    EXPECT_EQ(g_4outmux_timeout, 30000);
    EXPECT_EQ(ReadRegInt(QStringLiteral("TimeOut121")), 30000);
    panel->edtMuxTimeout->setText(QStringLiteral("3x"));
    EXPECT_EQ(g_4outmux_timeout, 30000);
}

TEST(D79Registration, TheRegistryMakesTheBuiltPanels)
{
    for (const TPanelRegistration &row : PanelRegistrations())
        if (row.type == 0x79) {
            // The panel is made by the registered factory and its real class checked with
            // dynamic_cast, so a row that ties type 0x79 to another panel class fails.
            std::unique_ptr<TfmDev> made(row.factory(nullptr));
            EXPECT_NE(dynamic_cast<TfmD79 *>(made.get()), nullptr);
        }
}

} // namespace
