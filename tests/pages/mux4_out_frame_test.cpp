/*
 * Drives a four-output multiplexer page against a scripted fake unit and checks the exact
 * datagrams it sends, the rows, texts and charts it shows, and the message boxes it raises. A test
 * scripts answers by the opening bytes of a request, works the page through its widgets or
 * handlers, then compares what the unit recorded. An opening left unscripted or silenced stands
 * for a unit that does not answer, so many cases turn on the difference between an empty answer
 * and none. Recorded requests and boxes add up until cleared, which is why tests clear them just
 * before the step they measure.
 */
#include "pages/mux4_out_frame.h"

#include "editors/frames/rate_chart.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/modal_helper.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "pages/mux4_trees.h"
#include "pages/page_job_cancel.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::Mux4Item;
using pages::TfmMux_4Out;

// Takes ints so that values such as 0x94 can be listed without a narrowing error; each is cut to
// its low byte. Zero bytes are kept, since the array is appended to byte by byte and never read as
// a C string.
QByteArray frame4Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The page under test bound to one fake unit. Tests that need a second unit build their own and
// either bind a new frame to it or select it through the host.
class Mux4OutFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time-out is a global that the page reads, in milliseconds. A short value keeps tests
        // with silent units quick; TearDown puts 10000 back so that no later test inherits this
        // one, or the 25000 that the time-out test leaves.
        g_4outmux_timeout = 300;
        // The highest rates are reset through a static call, as they belong to the class and not
        // to one frame. Without this, a maximum reached in an earlier test could show up in the
        // monitor test.
        TfmMux_4Out::ResetMaxRatesForTest();
        frame.SetDeviceIp(device.ip());
    }
    void TearDown() override { g_4outmux_timeout = 10000; }

    // Filters the recorded requests by their opening bytes and keeps their order, so callers can
    // check both which items were read and in what sequence.
    std::vector<QByteArray> requestsStarting(const QByteArray &prefix) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(prefix))
                out.push_back(r);
        return out;
    }

    // The order of these members matters: the host is built on the device and the frame on the
    // host, and destruction runs the other way, so the frame goes before what it refers to.
    FakeDevice device;
    PageTestHost host{device};
    TfmMux_4Out frame{host};
    MessageBoxRecorder boxes;
};

// The script names only the three opening bytes, so the same one-program answer serves every
// channel of both trees. The program must then appear under output A and not under output B.
TEST_F(Mux4OutFrameTest, SelectingAnOnlineNodeReadsBothOutputTrees)
{
    // One program on output A in every channel.
    device.reply(frame4Bytes({0x47, 0x47, 0x08}),
                 frame4Bytes({0x47, 0x47, 0x08, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x01, 0x00, 0x00, 0x01, 0x01, 0x01, 0,
                              0, 0, 4}) + QByteArray("News"));
    // Stopped first, so that the active timer found below can only have been started by ShowNode.
    frame.StopMonitor();
    frame.ShowNode(device.ip(), true);

    const auto reads = requestsStarting(frame4Bytes({0x47, 0x47, 0x08}));
    // An assertion that ends the test, because the loop below indexes the first eight entries.
    // Those must be channels 1 to 8 in ascending order.
    ASSERT_EQ(reads.size(), 16u); // both trees read all eight channels
    for (int c = 1; c <= 8; ++c) {
        EXPECT_EQ(reads[std::size_t(c - 1)], frame4Bytes({0x47, 0x47, 0x08, c, 0}));
        EXPECT_EQ(ChNodeByNumber(frame.tvOut1Program, c)->childCount(), 1);
        EXPECT_EQ(ChNodeByNumber(frame.tvOut2Program, c)->childCount(), 0);
    }
    EXPECT_EQ(frame.PageControl1->currentWidget(), frame.tbsChunnelData);
    EXPECT_TRUE(frame.Timer1->isActive());
    frame.StopMonitor();
    EXPECT_FALSE(frame.Timer1->isActive());
}

// Local Save reads the unit's configuration backup (its opening 47 b0 00 00): a read the page
// declares, so it is never taken for a write; the restore's opening is not one.
TEST_F(Mux4OutFrameTest, LocalSaveReadsTheBackupAsADeclaredRead)
{
    const std::vector<TReadRequest> reads = DeclaredReadRequestsUnder(&frame);
    // The length is passed because the text holds zero bytes; without it the array would end at
    // the first zero and hold just 47 b0.
    EXPECT_TRUE(IsReadOrDataFree(QByteArray("\x47\xb0\x00\x00", 4), reads));
    EXPECT_FALSE(IsReadOrDataFree(QByteArray("\x47\xb1\x00\x00", 4), reads));
}

TEST_F(Mux4OutFrameTest, RemoteParametersAreReadOnShowOnlyWhenOnline)
{
    // While the unit is offline, opening the parameters tab must neither send a read nor start the
    // monitor timer.
    frame.DeviceOnline = false;
    frame.PageControl1->setCurrentWidget(frame.tbsRemoteParameters);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_FALSE(frame.Timer1->isActive());

    // Leaves the tab again, since a tab widget reports a change only when the current page really
    // changes; selecting the page already shown would start no read.
    frame.PageControl1->setCurrentWidget(frame.tbsChunnelData);
    device.clearRequests();
    frame.DeviceOnline = true;
    frame.PageControl1->setCurrentWidget(frame.tbsRemoteParameters);
    std::vector<int> items;
    // Byte 3 of a parameter read is the item number, so this collects the items in the order they
    // were asked for.
    for (const QByteArray &r : requestsStarting(frame4Bytes({0x47, 0x47, 0x01})))
        items.push_back(quint8(r[3]));
    // The order is part of the check: ten reads, with the flags 11, 9, 12 and 10 in between the
    // numeric items.
    EXPECT_EQ(items, (std::vector<int>{1, 3, 11, 9, 2, 4, 12, 10, 14, 15}));
    // Nothing is scripted, so all ten reads time out, yet only the flags raise a box; the six
    // numeric items stay quiet.
    EXPECT_EQ(boxes.count(), 4); // the four flags had no answer
}

TEST_F(Mux4OutFrameTest, ParametersShowAndSendExactly)
{
    // Builds the answer to a read of a four-byte item, low byte first: 38001 is 0x9471 and becomes
    // 71 94 00 00. The 4 ahead of the value is its size in bytes; the flag answer scripted below
    // has a 1 there and a single value byte.
    auto itemReply = [](int item, quint32 value) {
        return frame4Bytes({0x47, 0x47, 0x01, item, 0, 1, 0, 4, 0, int(value & 0xFF), int((value >> 8) & 0xFF),
                            int((value >> 16) & 0xFF), int(value >> 24)});
    };
    device.reply(frame4Bytes({0x47, 0x47, 0x01, 1, 0}), itemReply(1, 38001));
    device.reply(frame4Bytes({0x47, 0x47, 0x01, 14, 0}), itemReply(14, 0x2A1F));
    device.reply(frame4Bytes({0x47, 0x47, 0x01, 12, 0}), frame4Bytes({0x47, 0x47, 0x01, 12, 0, 1, 0, 1, 0, 1}));
    frame.GetButton(Mux4Item::OutputRateA)->click();
    frame.GetButton(Mux4Item::OrgNetIdA)->click();
    frame.GetButton(Mux4Item::SdtInsertB)->click();
    // The rate travels in thousandths of the unit shown, so 38001 reads as 38.001, while the
    // network ID is shown as hexadecimal digits.
    EXPECT_EQ(frame.edtbOutput_stream_A->text(), QStringLiteral("38.001"));
    EXPECT_EQ(frame.edtOrg_net_id_a->text(), QStringLiteral("2A1F"));
    EXPECT_TRUE(frame.rbSDT_InsertB->isChecked());

    // A silent device changes no control; a silent flag says so.
    device.clearScript();
    frame.GetButton(Mux4Item::OutputRateA)->click();
    frame.GetButton(Mux4Item::SdtInsertB)->click();
    EXPECT_EQ(frame.edtbOutput_stream_A->text(), QStringLiteral("38.001"));
    EXPECT_TRUE(frame.rbSDT_InsertB->isChecked());
    EXPECT_EQ(boxes.count(), 1); // the flag's fault message

    struct Case {
        const char *text;
        int kbits; // -1: refused, nothing sent
    };
    // The text is scaled by 1000 and digits past the third decimal are dropped, so 54.0009 gives
    // 54000. The last case would scale to 4294967296, one more than 32 bits can hold, and is
    // refused just like text that is no number.
    for (const Case &c : {Case{"38.001", 38001}, Case{"1.234", 1234}, Case{"54.0009", 54000}, Case{"abc", -1},
                          Case{"4294967.296", -1}}) {
        SCOPED_TRACE(c.text);
        device.clearRequests();
        boxes.clear();
        frame.edtbOutput_stream_A->setText(QString::fromLatin1(c.text));
        frame.SetButton(Mux4Item::OutputRateA)->click();
        if (c.kbits < 0) {
            // A refused value should send nothing, so there is no request to wait for; the short
            // pause gives a stray datagram time to arrive before the count is checked.
            QTest::qWait(50);
            EXPECT_EQ(device.requestCount(), 0u);
            EXPECT_EQ(boxes.count(), 1);
            continue;
        }
        ASSERT_TRUE(device.waitForRequests(1));
        // The value follows its size with the low byte first, and one more zero byte closes the
        // datagram: 1234 is 0x04D2 and goes out as D2 04 00 00, then 00.
        EXPECT_EQ(device.lastRequest(), frame4Bytes({0x47, 0x47, 0x02, 1, 0, 1, 0, 4, 0, c.kbits & 0xFF,
                                                     (c.kbits >> 8) & 0xFF, c.kbits >> 16, 0, 0}));
    }
}

TEST_F(Mux4OutFrameTest, AnotherNodeEmptiesTheReadValuesAndTheirSetWaitsForAGetOrATypedValue)
{
    device.reply(frame4Bytes({0x47, 0x47, 0x01, 1, 0}),
                 frame4Bytes({0x47, 0x47, 0x01, 1, 0, 1, 0, 4, 0, 0x71, 0x94, 0, 0}));
    frame.GetButton(Mux4Item::OutputRateA)->click();
    ASSERT_EQ(frame.edtbOutput_stream_A->text(), QStringLiteral("38.001"));
    // Checks the radios from code, so that forgetting the kept state has a shown choice to clear,
    // next to the rate that was really read.
    frame.rbSDT_InsertA->setChecked(true);
    frame.rbPidMap->setChecked(true);

    ForgetKeptState(&frame); // the main window selects another node
    device.clearRequests();
    EXPECT_TRUE(frame.edtbOutput_stream_A->text().isEmpty());
    // Covers a bit rate that was read and then forgotten, two radio choices that were forgotten,
    // and a network ID that was never read. Each Set must name its own parameter in the refusal.
    const std::pair<QAbstractButton *, QString> refusals[] = {
        {frame.SetButton(Mux4Item::OutputRateA),
         QStringLiteral("Read the bit rate of output A first (Get), or type one. Nothing was sent.")},
        {frame.SetButton(Mux4Item::SdtInsertA),
         QStringLiteral("Read the SDT insertion of output A first (Get), or choose one. Nothing was sent.")},
        {frame.SetButton(Mux4Item::OrgNetIdB),
         QStringLiteral("Read the original network ID of output B first (Get), or type one. Nothing was sent.")},
        {frame.btnPidMappingSet, QStringLiteral("Read the PID remapping first (Get), or choose one. Nothing was sent.")},
    };
    for (const auto &[set, message] : refusals) {
        set->click();
        EXPECT_EQ(boxes.lastText(), message);
    }
    EXPECT_EQ(device.requestCount(), 0u);

    // A typed value is the operator's (a clicked radio too: Mux4FlagChoices).
    QTest::keyClicks(frame.edtStreamId_A, QStringLiteral("258"));
    frame.SetButton(Mux4Item::StreamIdA)->click();
    ASSERT_TRUE(device.waitForRequests(1));
    // 258 is 0x0102, so the low byte 02 goes out first. The key clicks above matter: they edit the
    // field as an operator would, which setText does not signal.
    EXPECT_EQ(device.lastRequest(), frame4Bytes({0x47, 0x47, 0x02, 3, 0, 1, 0, 4, 0, 0x02, 0x01, 0, 0, 0}));
}

// A flag's Set and the PID remapping Set carry the operator's choice alone: a frame bound to a unit it
// never read sends the radio clicked at once, to that unit's address and port, and nothing else.
TEST_F(Mux4OutFrameTest, FlagChoicesGoToAUnitNeverRead)
{
    FakeDevice b;
    // The unit answers both kinds of write with their opening bytes, so each Set below gets its
    // answer and the check for no message box is meaningful.
    b.reply(frame4Bytes({0x47, 0x47, 0x02}), frame4Bytes({0x47, 0x47, 0x02}));
    b.reply(frame4Bytes({0x47, 0x47, 0x0A, 0x01}), frame4Bytes({0x47, 0x47, 0x0A, 0x01}));
    PageTestHost hostB{b};
    TfmMux_4Out fresh{hostB};
    fresh.SetDeviceIp(b.ip());
    // A flag write carries a value size of 1, the flag and a closing zero: switching item 11 on is
    // 47 47 02 0B 00 01 00 01 00 01 00.
    const auto flag = [](int item, int on) { return frame4Bytes({0x47, 0x47, 0x02, item, 0, 1, 0, 1, 0, on, 0}); };
    struct Case {
        QRadioButton *radio;
        QAbstractButton *set;
        QByteArray sent;
    };
    // All cases run on the same frame, so choices made in earlier cases are still in place when a
    // later Set is pressed. The second case also reverses the first, which shows that the newest
    // click decides.
    const Case cases[] = {
        {fresh.rbSDT_InsertA, fresh.SetButton(Mux4Item::SdtInsertA), flag(11, 1)},
        {fresh.findChild<QRadioButton *>(QStringLiteral("rbSDT_InsertADisable")), fresh.SetButton(Mux4Item::SdtInsertA),
         flag(11, 0)},
        {fresh.findChild<QRadioButton *>(QStringLiteral("rbChA_NitInsertDi")), fresh.SetButton(Mux4Item::NitInsertA),
         flag(9, 0)},
        {fresh.rbSDT_InsertB, fresh.SetButton(Mux4Item::SdtInsertB), flag(12, 1)},
        {fresh.findChild<QRadioButton *>(QStringLiteral("rbChB_NitInsertEn")), fresh.SetButton(Mux4Item::NitInsertB),
         flag(10, 1)},
        {fresh.rbPidMap, fresh.btnPidMappingSet, frame4Bytes({0x47, 0x47, 0x0A, 0x01, 1})},
        {fresh.rbPidNotMap, fresh.btnPidMappingSet, frame4Bytes({0x47, 0x47, 0x0A, 0x01, 0})},
    };
    for (const Case &c : cases) {
        // Some radios are looked up by object name, and findChild gives null if that name is gone;
        // this stops the test before the pointer is used.
        ASSERT_NE(c.radio, nullptr);
        SCOPED_TRACE(c.radio->objectName().toStdString());
        b.clearRequests();
        device.clearRequests();
        boxes.clear();
        c.radio->click();
        c.set->click();
        ASSERT_TRUE(b.waitForRequests(1));
        // Compares the whole list and not just the last entry, so a Set that also sent another
        // flag's choice, or read something first, would fail here.
        EXPECT_EQ(b.requests(), std::vector<QByteArray>{c.sent});
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    }
    // Another node shows no choice and sends none until one is made again.
    ForgetKeptState(&fresh);
    // The frame is still bound to the same unit, so only the forgotten choices can explain the two
    // refusals, one box for each Set.
    b.clearRequests();
    fresh.SetButton(Mux4Item::SdtInsertA)->click();
    fresh.btnPidMappingSet->click();
    EXPECT_EQ(b.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(Mux4OutFrameTest, AnOutputRefreshKeepsTheProgramsOfAChannelThatDoesNotAnswer)
{
    device.reply(frame4Bytes({0x47, 0x47, 0x08}),
                 frame4Bytes({0x47, 0x47, 0x08, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x01, 0x00, 0x00, 0x01, 0x01, 0x01, 0,
                              0, 0, 4}) + QByteArray("News"));
    frame.btnRefreshCha->click();
    ASSERT_EQ(ChNodeByNumber(frame.tvOut1Program, 3)->childCount(), 1);

    // These narrower openings override the general answer for two channels: channel 3 falls
    // silent, while channel 1 answers that it has no programs.
    device.silence(frame4Bytes({0x47, 0x47, 0x08, 3}));
    device.reply(frame4Bytes({0x47, 0x47, 0x08, 1}), frame4Bytes({0x47, 0x47, 0x08, 1, 0, 0, 0, 0}));
    frame.btnRefreshCha->click();
    EXPECT_EQ(ChNodeByNumber(frame.tvOut1Program, 3)->childCount(), 1);
    // The kept program must survive in the engine's own table as well as in the tree, or the row
    // shown would have no data behind it. Channel 1 did answer, so its row goes.
    EXPECT_EQ(frame.Engine()->Programs.output(3).count, 1u);
    EXPECT_EQ(ChNodeByNumber(frame.tvOut1Program, 1)->childCount(), 0);
}

// Modify on a program of A's output A writes A's record; after the main window selects B, whose CH3
// output stays silent while its other channels answer, the same row and press send B nothing.
TEST_F(Mux4OutFrameTest, ModifySendsNothingOfAnOutputReadFromAnotherNode)
{
    // The page asks this hook for its program dialog, so it runs one the test owns and can close.
    TAboutBox13 dialog;
    frame.ProgramDialog = [&dialog] { return &dialog; };
    const auto selectNode = [&](FakeDevice &unit) {
        // The main window's selection of a node of this page: what every page kept is forgotten, then
        // the frame shows the node.
        host.select(unit);
        ForgetKeptState(&frame);
        frame.ShowNode(unit.ip(), false);
    };
    // Refreshes output A, picks the first program of channel 3 if there is one, presses Modify and
    // returns how many modify requests the unit received. With no program there, the press is made
    // with whatever selection the tree has left.
    const auto readPickAndPress = [&](FakeDevice &unit) {
        frame.btnRefreshCha->click();
        QTreeWidgetItem *channel = ChNodeByNumber(frame.tvOut1Program, 3);
        if (channel && channel->childCount() > 0)
            frame.tvOut1Program->setCurrentItem(channel->child(0));
        unit.clearRequests();
        // Queued before the click because a modal dialog holds the click until it closes; the
        // timer then fires inside the dialog's own event loop. If no dialog opens, the visibility
        // test makes the late call do nothing.
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (dialog.isVisible())
                dialog.accept();
        });
        frame.btnModifPrg->click();
        std::size_t modifies = 0;
        for (const QByteArray &r : unit.requests())
            modifies += r.startsWith(frame4Bytes({0x47, 0x47, 0x07})) ? 1 : 0;
        return modifies;
    };
    device.reply(frame4Bytes({0x47, 0x47, 0x07}), frame4Bytes({0x47, 0x47, 0x07}));
    device.reply(frame4Bytes({0x47, 0x47, 0x08}),
                 frame4Bytes({0x47, 0x47, 0x08, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x01, 0x00, 0x00, 0x01, 0x01, 0x01, 0,
                              0, 0, 4}) + QByteArray("News"));
    selectNode(device);
    // Shows that the same steps do write when the program was read from this unit; without it, the
    // zero expected from the second unit would prove nothing.
    EXPECT_EQ(readPickAndPress(device), 1u) << "no positive control on A";

    FakeDevice b;
    b.reply(frame4Bytes({0x47, 0x47, 0x07}), frame4Bytes({0x47, 0x47, 0x07}));
    b.reply(frame4Bytes({0x47, 0x47, 0x08}), frame4Bytes({0x47, 0x47, 0x08, 1, 0, 0, 0, 0}));
    b.silence(frame4Bytes({0x47, 0x47, 0x08, 3}));
    selectNode(b);
    device.clearRequests();
    // The second unit's channel 3 never answered, so a row left over from the first unit is the
    // only thing that could be modified. The check after this makes sure the write does not go to
    // the first unit either.
    EXPECT_EQ(readPickAndPress(b), 0u);
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(Mux4OutFrameTest, PassRowsOfTwoChannelsStillWriteEightDatagrams)
{
    // Set writes what a Get read: every channel answers empty first.
    device.reply(frame4Bytes({0x47, 0x47, 0x13}), frame4Bytes({0x47, 0x47, 0x13, 0, 0}));
    frame.btnGetTransparentTransmitTableClick();
    device.clearScript();
    device.clearRequests();
    // Each handler is set up before the button is clicked, because the click does not return until
    // the dialog closes. The PIDs are typed as hexadecimal.
    for (const char *channel : {"2", "7"}) {
        programs::WhenModal<TfrmTransparentTransmit>([channel](TfrmTransparentTransmit *d) {
            d->edtInChId->setText(QString::fromLatin1(channel));
            d->edtOutChId->setCurrentIndex(2); // A,B
            d->edtOldPid->setText(QStringLiteral("100"));
            d->edtNewPid->setText(QStringLiteral("1FF"));
            d->btnOk->click();
        });
        frame.btnAdd->click();
    }
    // A channel outside 1..8 is refused by the dialog, and no row is added.
    programs::WhenModal<TfrmTransparentTransmit>([](TfrmTransparentTransmit *d) {
        // OK must leave the dialog open for a refused channel, so Cancel is what closes it and
        // lets the click return. Had the row been accepted, the count below would be 3.
        d->edtInChId->setText(QStringLiteral("9"));
        d->edtOldPid->setText(QStringLiteral("100"));
        d->edtNewPid->setText(QStringLiteral("100"));
        d->btnOk->click();
        d->btnCancel->click();
    });
    frame.btnAdd->click();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 2);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(1)->text(0), QStringLiteral("0x0007"));
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(1)->text(1), QStringLiteral("A,B"));

    frame.btnSetTransparentTransmitTable->click();
    ASSERT_TRUE(device.waitForRequests(8));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 8u);
    // Routing 3 is the item A,B, followed by the old and new PID with the high byte first: 100
    // becomes 01 00 and 1FF becomes 01 FF.
    const QByteArray row = frame4Bytes({3, 0x01, 0x00, 0x01, 0xFF});
    for (int c = 1; c <= 8; ++c) {
        const bool used = c == 2 || c == 7;
        // Every channel is written, even without rows: channel 1 goes out as 47 47 12 01 00, and
        // channel 2 as 47 47 12 02 01 followed by its row.
        EXPECT_EQ(sent[std::size_t(c - 1)], frame4Bytes({0x47, 0x47, 0x12, c, used ? 1 : 0}) + (used ? row : QByteArray()));
    }

    // Get lists what the device holds, channel by channel.
    device.reply(frame4Bytes({0x47, 0x47, 0x13}), frame4Bytes({0x47, 0x47, 0x13, 0, 0}));
    device.reply(frame4Bytes({0x47, 0x47, 0x13, 3}), frame4Bytes({0x47, 0x47, 0x13, 3, 1, 2, 0x00, 0x20, 0x00, 0x21}));
    frame.btnGetTransparentTransmitTableClick();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);
    const QTreeWidgetItem *got = frame.lvTransparentTransmit->topLevelItem(0);
    EXPECT_EQ((QStringList{got->text(0), got->text(1), got->text(2), got->text(3)}),
              (QStringList{QStringLiteral("0x0003"), QStringLiteral("B"), QStringLiteral("0x0020"),
                           QStringLiteral("0x0021")}));
}

// A Modify shows a row's routing as the item carrying it; a routing no item carries (as the unit gave
// it) shows no item and goes back as read, never as the first item's.
TEST_F(Mux4OutFrameTest, AModifyKeepsTheRoutingReadWhenNoItemCarriesIt)
{
    // Routing 2 belongs to the item at index 1. Routing 7 belongs to none, so the combo box must
    // report -1, its value for no current item.
    struct Case {
        const char *name;
        int routing;
        int shown; // the dialog's output item
    };
    for (const Case &c : {Case{"a routing no item carries", 7, -1}, Case{"routing B", 2, 1}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        // The other seven channels answer empty so that they count as read; a channel that stayed
        // silent would be left out of Set, and the wait for eight requests would fail.
        device.reply(frame4Bytes({0x47, 0x47, 0x13}), frame4Bytes({0x47, 0x47, 0x13, 0, 0}));
        device.reply(frame4Bytes({0x47, 0x47, 0x13, 3}),
                     frame4Bytes({0x47, 0x47, 0x13, 3, 1, c.routing, 0x00, 0x20, 0x00, 0x21}));
        frame.btnGetTransparentTransmitTableClick();
        ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);

        frame.lvTransparentTransmit->setCurrentItem(frame.lvTransparentTransmit->topLevelItem(0));
        programs::WhenModal<TfrmTransparentTransmit>([&c](TfrmTransparentTransmit *d) {
            EXPECT_EQ(d->edtOutChId->currentIndex(), c.shown);
            // Only the old PID is changed, so the routing and the new PID 0021 in the datagram
            // must come from the row itself.
            d->edtOldPid->setText(QStringLiteral("30"));
            d->btnOk->click();
        });
        frame.btnModify_TT_Table->click();
        device.clearScript();
        device.clearRequests();
        frame.btnSetTransparentTransmitTable->click();
        ASSERT_TRUE(device.waitForRequests(8));
        // Channels are written in order from 1, so index 2 is channel 3.
        EXPECT_EQ(device.requests()[2], frame4Bytes({0x47, 0x47, 0x12, 3, 1, c.routing, 0x00, 0x30, 0x00, 0x21}));
    }
}

// A channel that does not answer keeps its rows and is left out of Set until a Get reads it.
TEST_F(Mux4OutFrameTest, ASilentPassChannelKeepsItsRowsAndIsNotWritten)
{
    device.reply(frame4Bytes({0x47, 0x47, 0x13}), frame4Bytes({0x47, 0x47, 0x13, 0, 0}));
    device.reply(frame4Bytes({0x47, 0x47, 0x13, 2}), frame4Bytes({0x47, 0x47, 0x13, 2, 1, 1, 0x00, 0x20, 0x00, 0x21}));
    device.reply(frame4Bytes({0x47, 0x47, 0x13, 5}), frame4Bytes({0x47, 0x47, 0x13, 5, 1, 2, 0x00, 0x50, 0x00, 0x51}));
    frame.btnGetTransparentTransmitTableClick();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 2);
    EXPECT_EQ(boxes.count(), 0);

    device.clearScript();
    device.reply(frame4Bytes({0x47, 0x47, 0x13}), frame4Bytes({0x47, 0x47, 0x13, 0, 0})); // channel 2 emptied
    device.silence(frame4Bytes({0x47, 0x47, 0x13, 5}));
    frame.btnGetTransparentTransmitTableClick();
    // Channel 2 answered with an empty list and loses its row; channel 5 gave no answer, so its
    // earlier row is the one that remains.
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("0x0005"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("channel 5 did not answer")));

    device.clearRequests();
    frame.btnSetTransparentTransmitTable->click();
    ASSERT_TRUE(device.waitForRequests(7));
    // Seven requests have arrived by now; the pause lets a wrongly sent eighth one arrive before
    // the exact count is checked.
    QTest::qWait(50);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 7u);
    for (const QByteArray &datagram : sent) {
        EXPECT_NE(quint8(datagram[3]), 5);
        // The seven channels that answered were all empty, so each datagram is its channel number
        // and a row count of 0.
        EXPECT_EQ(datagram, frame4Bytes({0x47, 0x47, 0x12, quint8(datagram[3]), 0}));
    }
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("channel 5 was not sent")));
}

// The output trees, the pass-through lists and the parameters read on show ask item after item,
// each waiting for its answer: each is a job with the progress form, whose Cancel ends it: nothing
// more is sent, and the trees, the list and the boxes keep what they showed.
TEST_F(Mux4OutFrameTest, ItemReadsAreJobsThatCancelEnd)
{
    // A longer wait per read than the fixture's, so that a silent read is still pending for a good
    // while when Cancel comes.
    g_4outmux_timeout = 1000;
    device.reply(frame4Bytes({0x47, 0x47, 0x08}),
                 frame4Bytes({0x47, 0x47, 0x08, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0x01, 0x00, 0x00, 0x01, 0x01, 0x01, 0,
                              0, 0, 4}) + QByteArray("News"));
    frame.RefreshOutputTrees();
    ASSERT_EQ(ChNodeByNumber(frame.tvOut1Program, 3)->childCount(), 1);
    device.clearScript(); // silent to every read from here on
    device.clearRequests();
    // 16 is the number of reads in a full run, two trees of eight channels; the calls below use 8
    // for the channels and 10 for the parameter items.
    PageJobCancel seen = ExpectPageJobCancelEnds(device, frame4Bytes({0x47, 0x47, 0x08}), 16,
                                                 [&] { frame.RefreshOutputTrees(); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the output programs"));
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(ChNodeByNumber(frame.tvOut1Program, c)->childCount(), 1) << c;

    frame.PageControl1->setCurrentWidget(frame.tbsPidTransparentTransport);
    // The row is put straight into the list, which takes ownership of it, so there is something
    // that a cancelled Get could wrongly clear.
    auto *row = new QTreeWidgetItem(frame.lvTransparentTransmit);
    row->setText(0, QStringLiteral("0x0005"));
    device.clearRequests();
    seen = ExpectPageJobCancelEnds(device, frame4Bytes({0x47, 0x47, 0x13}), 8,
                                   [&] { frame.btnGetTransparentTransmitTable->click(); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the PID pass-through lists"));
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("0x0005"));

    // The parameters tab reads only when the unit is online, so without this no job would start.
    frame.DeviceOnline = true;
    frame.edtStreamId_A->setText(QStringLiteral("7"));
    device.clearRequests();
    seen = ExpectPageJobCancelEnds(device, frame4Bytes({0x47, 0x47, 0x01}), 10,
                                   [&] { frame.PageControl1->setCurrentWidget(frame.tbsRemoteParameters); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the output parameters"));
    EXPECT_EQ(frame.edtStreamId_A->text(), QStringLiteral("7"));
    // Neither radio of the pair may be checked, as a cut-short read must not pass for a flag that
    // is off.
    EXPECT_FALSE(frame.rbSDT_InsertA->isChecked() || frame.rbSDT_InsertADisable->isChecked());
    EXPECT_EQ(boxes.count(), 0) << "no fault of a read the Cancel cut short";
}

TEST_F(Mux4OutFrameTest, MonitorShowsGoldenCounters)
{
    // The first byte after the opening is the program count, shown as 5. The second rate pair is
    // sixteen times the first, and 6.016 is likewise sixteen times 0.376.
    device.reply(frame4Bytes({0x47, 0x10}), frame4Bytes({0x47, 0x10, 5, 2, 0x01, 0x00, 0x10, 0x00}));
    frame.PageControl1->setCurrentWidget(frame.tbsRealTimeData);
    frame.Timer1Timer();
    // The tick only sends the request; the texts fill in once the answer has come through the
    // event loop, so the test keeps that loop running until then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.edtCurStream1->text().isEmpty(); }, 10000));
    EXPECT_EQ(frame.edtCurPrgCount1->text(), QStringLiteral("Number Of Programs:5"));
    EXPECT_EQ(frame.edtCurStream1->text(), QStringLiteral("Effective Bitrate:0.376Mbps"));
    EXPECT_EQ(frame.edtCurStream2->text(), QStringLiteral("Effective Bitrate:6.016Mbps"));
    EXPECT_EQ(frame.edtMaxStream2->text(), QStringLiteral("Max Bitrate: 6.016Mbps"));
    EXPECT_EQ(frame.tvOut1Program->topLevelItem(0)->text(0), QStringLiteral("Output A 0.376Mbps"));
    // Each series holds 25 points from the start, so the newest sample sits at index 24.
    ASSERT_EQ(frame.Chart1->series(1)->count(), 25);
    EXPECT_DOUBLE_EQ(frame.Chart1->series(0)->at(24).y(), 0.376);
    EXPECT_DOUBLE_EQ(frame.Chart1->series(1)->at(24).y(), 6.016);

    // A silent tick counts as zero; the maxima stay.
    frame.ShowCounters({});
    // An empty answer must bring the current rate down to zero, as a stale figure would look like
    // a running output.
    EXPECT_EQ(frame.edtCurStream2->text(), QStringLiteral("Effective Bitrate:0Mbps"));
    EXPECT_EQ(frame.edtMaxStream2->text(), QStringLiteral("Max Bitrate: 6.016Mbps"));
}

TEST_F(Mux4OutFrameTest, TimeOutEditChangesTheValueInMemory)
{
    // Setting the text is enough, with no Set press: the field is in seconds and the global in
    // milliseconds, so 25 becomes 25000.
    frame.edtMuxTimeout->setText(QStringLiteral("25"));
    EXPECT_EQ(g_4outmux_timeout, 25000);
}

} // namespace
} // namespace orvik::test
