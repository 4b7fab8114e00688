/*
 * Runs the multiplexer panel against a scripted fake device and judges it mainly by the bytes that
 * reach that device. A test scripts replies by request prefix, works the panel's buttons and trees
 * as an operator would, then compares the recorded requests, the widgets or both. The fixture
 * builds a bound panel for each test and starts it with an empty request log, so request counts
 * cover the test's own actions. The last test needs no device: it checks that the panel registry
 * makes this panel type for key 96.
 */
#include "panels/base/dev_mange.h"
#include "panels/d60/d60_ip_multiplexer_panel.h"
#include "panels/d79/d79_ip_mux_device.h"
#include "panels/panel_fixture.h"
#include "panels/panel_registry.h"
#include "support/fake_selection.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/shared_timeouts.h"

#include "editors/nit/dvb_nit_frame.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::test;

namespace {

class M60PanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The language is set before the panel builds its widgets, because tests compare English
        // captions such as "Read".
        SetLanguage(kLanguageEnglish);
        panel = std::make_unique<TfmMul12In2Out>();
        panel->InitUI();
        panel->SetDevice(device.dev.ip(), device.dev.port());
        g_4outmux_timeout = 300;
        // Cleared last, so that nothing sent while the panel was being bound is counted by a test.
        device.dev.clearRequests();
    }
    // The timeout is a global shared with other suites, so the short value must not outlive the
    // test.
    void TearDown() override { g_4outmux_timeout = 10000; }

    // Copies the matching requests in the order they were recorded; tests index the result, so
    // that order matters.
    std::vector<QByteArray> sent(const QByteArray &prefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.dev.requests())
            if (r.startsWith(prefix))
                found.push_back(r);
        return found;
    }

    // Members are built in this order and destroyed in reverse: the selection needs the device's
    // address, and the panel goes first, while the device still exists.
    IpMuxDevice device{0x60};
    FakeSelection selection{device.dev.ip(), 9, 96}; // requests go to the bound port, not this one
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmMul12In2Out> panel;
};

TEST_F(M60PanelTest, TheRoutingTableGoesBackAsReadWithoutACrc)
{
    panel->SetActive(true);
    device.dev.reply(QByteArray::fromHex("47600303"), IpMuxListBytes(0x60, 0x03, 3, {IpMuxProgram(0, 0, "A"),
                                                                                     IpMuxProgram(1, 0, "B")}));
    panel->tvInputProgram->setCurrentItem(ChNodeByNumber(panel->tvInputProgram, 3));
    panel->btnRefreshInput->click();

    QByteArray table(1540, '\0');
    // The table is 12 * 128 + 4 bytes. A nonzero last byte shows that the four trailing bytes
    // return as read instead of being recomputed.
    table[1539] = 9;
    const QByteArray head = QByteArray::fromHex("476004000000000000");
    // The table arrives in two parts, 1000 and 540 bytes, each behind the same 9-byte head. The
    // write is split likewise, hence 1009 and 549 below.
    device.dev.replyMany(QByteArray::fromHex("4760040000"), {head + table.left(1000), head + table.mid(1000)});
    // The program node exists only once the refresh has listed channel 3, so this selection must
    // follow it.
    panel->tvInputProgram->setCurrentItem(PrgNodeAt(panel->tvInputProgram, 3, 1));
    panel->btnSelectChbPrg->click();
    const auto writes = sent(QByteArray::fromHex("476005"));
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].size(), 1009);
    EXPECT_EQ(writes[1].size(), 549);
    EXPECT_EQ(writes[0].left(9), QByteArray::fromHex("476005060400640102"));
    QByteArray expected = table;
    // Channel 3 is row 2 counted from zero and the program has index 1, so byte 2 * 128 + 1 = 257
    // is the one that changes.
    expected[2 * 128 + 1] = 2;
    EXPECT_EQ(writes[0].mid(9) + writes[1].mid(9), expected);
    // Counted since SetUp, so this request may be sent once in the whole test, the earlier refresh
    // included.
    EXPECT_EQ(sent(QByteArray::fromHex("4760080301")).size(), 1u);
}

TEST_F(M60PanelTest, RefreshBLeavesTheRowsOfAChannelThatDoesNotAnswer)
{
    panel->SetActive(true);
    const QByteArray channel4 = QByteArray::fromHex("4760080400");
    device.dev.reply(channel4, IpMuxListBytes(0x60, 0x08, 4, {IpMuxProgram(0, 2, "B0"), IpMuxProgram(1, 2, "B1")}));
    panel->btnRefreshChb->click();
    // Replaces the scripted answer, so the second refresh gets none for channel 4 and both the
    // tree and the stored list must keep the two rows of the first.
    device.dev.silence(channel4);
    panel->btnRefreshChb->click();
    EXPECT_EQ(ChNodeByNumber(panel->tvOut2Program, 4)->childCount(), 2);
    EXPECT_EQ(panel->outputList(4).count, 2u);
}

TEST_F(M60PanelTest, PassThroughCoversEightChannelsAndShowsHexChannels)
{
    panel->btnGetTransparentTransmitTable->click(); // every table empty: the Set may replace them
    // Supplies the edited row in place of operator input. Input channel 9 is refused with a
    // message.
    panel->editPassRow = [](const panels::TPassThroughRow *) { return panels::TPassThroughRow{9, 1, 1, 2}; };
    panel->btnAdd->click();
    EXPECT_EQ(boxes.count(), 1); // input channels 1 to 8 only
    panel->editPassRow = [](const panels::TPassThroughRow *) { return panels::TPassThroughRow{8, 2, 0x10, 0x11}; };
    panel->btnAdd->click();
    EXPECT_EQ(panel->lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("0x0008"));

    device.dev.clearRequests();
    panel->btnSetTransparentTransmitTable->click();
    ASSERT_TRUE(device.dev.waitForRequests(8));
    const auto tables = sent(QByteArray::fromHex("476012"));
    ASSERT_EQ(tables.size(), 8u);
    // Table 8 carries the accepted row: its 2, 0x10 and 0x11 end the datagram as 02 0010 0011,
    // high byte first.
    EXPECT_EQ(Hex(tables[7]), Hex(QByteArray::fromHex("47601208010200100011")));

    device.dev.clearRequests();
    panel->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(sent(QByteArray::fromHex("476013")).size(), 8u);
}

TEST_F(M60PanelTest, TheNitGoesThroughTheFramesOwnSendToTheBoundPort)
{
    FakeSelection elsewhere(device.dev.ip(), 9, 96); // the selected node's port is not the device's
    panel->fmNIT1->cbReplaceNitTable->click();
    panel->fmNIT1->edtNetworkId->setText(QStringLiteral("1"));
    // QLineEdit emits textEdited for typing but not for setText, so the signal is raised by hand.
    Q_EMIT panel->fmNIT1->edtNetworkId->textEdited(QStringLiteral("1")); // typed for the bound unit
    panel->fmNIT1->rbToCh1->setChecked(true);
    panel->fmNIT1->btnSend->click();
    const auto nit = sent(QByteArray::fromHex("47470207"));
    ASSERT_EQ(nit.size(), 1u);
    // Nine bytes precede the payload, which must be a whole number of 188-byte transport stream
    // packets.
    EXPECT_EQ((nit[0].size() - 9) % 188, 0);
}

TEST_F(M60PanelTest, TheMonitorShowsTheOlderRateUnits)
{
    device.dev.reply(QByteArray::fromHex("47100000"), QByteArray::fromHex("4710050301000080"));
    panel->SetActive(true);
    panel->PollStatus();
    // PollStatus leaves the answer to the event loop, so the labels are read only after the
    // monitor is no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->monitorBusy(); }, 5000));
    EXPECT_EQ(panel->monitorB[1]->text(), QStringLiteral("B Current Bitrate: 1.504Mbps"));
    EXPECT_EQ(panel->maxRateB(), 188);
    // No undo on this type.
    EXPECT_FALSE(panel->CanUndo());
}

TEST_F(M60PanelTest, ActivationOnlineReadsTheOutputsAndTheIpOutputsOnly)
{
    // The unit is listed only while the panel is activated, and removed before the checks so that
    // the global list does not carry it into other tests.
    GetDevMange()->Add(device.dev.ip(), 96);
    panel->SetActive(true);
    GetDevMange()->Remove(device.dev.ip(), 96);
    EXPECT_EQ(sent(QByteArray::fromHex("476008")).size(), 24u);
    EXPECT_EQ(sent(QByteArray::fromHex("476001")).size(), 6u);
    EXPECT_TRUE(sent(QByteArray::fromHex("47B0")).empty());
    // The pass-through tables, which their own Get button requests with this prefix, are not read
    // on activation.
    EXPECT_TRUE(sent(QByteArray::fromHex("476013")).empty());
    EXPECT_EQ(panel->findChild<QPushButton *>(QStringLiteral("btnGetStreamId_A"))->text(), QStringLiteral("Read"));
}

TEST(M60Registration, TheMainWindowMakesTheBuiltPanel)
{
    for (const TBuiltinPanel &row : BuiltinPanels())
        if (row.key == 96) {
            // The factory hands over a raw pointer; the unique_ptr owns the panel and frees it
            // after the type check.
            std::unique_ptr<TfmDev> made(row.factory(nullptr));
            EXPECT_NE(dynamic_cast<TfmMul12In2Out *>(made.get()), nullptr);
        }
}

} // namespace
