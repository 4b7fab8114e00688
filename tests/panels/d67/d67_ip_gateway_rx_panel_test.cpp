#include "panels/d67/d67_ip_gateway_rx_panel.h"

#include "editors/frames/d67_input_channels_frame.h"

#include "panels/ipgw/ip_gateway_pages.h"
#include "panels/ipgw/ip_gateway_test_util.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"

#include <QtTest/QTest>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using namespace orvik::test;

namespace {

class D67Panel : public PanelFixture<TfmD67> {
protected:
    void SetUp() override
    {
        IpgwQuickTables();
        makePanel(&CreateTfmD67);
    }
};

// The input programs read from one unit are not shown for the next one bound, whose read is silent.
TEST_F(D67Panel, InputProgramsReadFromOneUnitAreNotShownForAnother)
{
    QTreeWidget *tree = panel->tabMul->tvInputProgram;
    const QByteArray read = PanelBytes({'G', 0x67, 0x03, 2});
    device.reply(read, IpgwTableReply(read, {IpgwProgram("A1", 1)}));
    tree->setCurrentItem(ChNodeByNumber(tree, 2));
    panel->tabMul->btnRefreshInput->click();
    ASSERT_EQ(ChNodeByNumber(tree, 2)->childCount(), 1) << "no positive control on A";

    FakeDevice b(QStringLiteral("127.0.0.3"));
    panel->SetDevice(b.ip(), b.port());
    tree->setCurrentItem(ChNodeByNumber(tree, 2));
    panel->tabMul->btnRefreshInput->click();
    EXPECT_EQ(ChNodeByNumber(tree, 2)->childCount(), 0);
}

// A version no row holds shows no row and goes back as read; a picked version goes.
TEST_F(D67Panel, IgmpVersionIsShownFromByte7AndAVersionInNoRowGoesBackAsRead)
{
    QByteArray block;
    for (int n = 1; n <= 12; ++n)
        block += panels::TIpChannelEntry{0xEF000000u + quint32(n), quint16(2000 + n), 1, quint8(n == 1 ? 3 : 9)}
                     .encode();
    device.echoWith(PanelBytes({'G', 0x67, 0x01}), block);
    panel->ipSettings->btnGetIps->click();
    EXPECT_EQ(panel->ipSettings->rows[0].cbIgmp->currentText(), QStringLiteral("Ver3"));
    EXPECT_EQ(panel->ipSettings->rows[1].cbIgmp->currentIndex(), -1); // 9 is in no row
    EXPECT_EQ(panel->ipSettings->rows[1].cbIgmp->currentText(), QString());

    panel->ipSettings->rows[2].cbIgmp->setCurrentIndex(1); // the operator picks Ver2
    device.echoWith(PanelBytes({'G', 0x67, 0x02}), {});
    device.clearRequests();
    panel->ipSettings->btnSetIps->click();
    const auto sent = requestsStartingWith(PanelBytes({'G', 0x67, 0x02}));
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(quint8(sent[0][4 + 7]), 3);
    EXPECT_EQ(quint8(sent[1][4 + 7]), 9);
    EXPECT_EQ(quint8(sent[2][4 + 7]), 2);
}

// Set IPs sends twelve rows, each waiting for its echo: a job with the progress form, whose Cancel
// ends it at once: nothing more is sent, the block keeps what was read (a later Set sends it as
// read) and the Cancel is told once, saying what the unit may hold.
TEST_F(D67Panel, SetIpsIsAJobThatCancelEnds)
{
    QByteArray block;
    for (int n = 1; n <= 12; ++n)
        block += panels::TIpChannelEntry{0xEF000000u + quint32(n), quint16(2000 + n), 1, 2}.encode();
    device.echoWith(PanelBytes({'G', 0x67, 0x01}), block);
    panel->ipSettings->btnGetIps->click();
    ASSERT_EQ(panel->ipSettings->rows[0].cbIgmp->currentText(), QStringLiteral("Ver2"));

    device.silence(PanelBytes({'G', 0x67, 0x02}));
    device.clearRequests();
    ReportRecorder reports;
    std::size_t sentAtCancel = 0;
    bool formUp = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (formUp || !view.form->isVisible())
            return;
        formUp = true;
        sentAtCancel = device.requests().size();
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    panel->ipSettings->btnSetIps->click();
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(formUp);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.requests().size(), sentAtCancel) << "nothing more after the Cancel";
    EXPECT_EQ(panel->ipSettings->rows[0].cbIgmp->currentText(), QStringLiteral("Ver2"));
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; the unit may hold part of the")))
        << reports.rows[0].toStdString();
}

TEST_F(D67Panel, ParamsServiceAddressFillsItsOwnEditsAndSetWaitsForIt)
{
    TServiceAddressGroup *params = panel->gbServiceAddress;
    EXPECT_FALSE(params->btnSet->isEnabled());
    device.reply(PanelBytes({'G', 0x67, 0x0A}), PanelBytes({'G', 0x67, 0x0A, 1, 2, 0, 10, 0, 0, 255, 255}));
    params->btnGet->click();
    EXPECT_EQ(params->ipEdit->GetIP(), 0x0A000201u);
    EXPECT_EQ(params->maskEdit->GetIP(), 0xFFFF0000u);
    EXPECT_EQ(panel->ipSettings->service->ipEdit->GetIP(), 0u); // the IP settings page's group is its own
    EXPECT_FALSE(panel->ipSettings->service->btnSet->isEnabled());
    ASSERT_TRUE(params->btnSet->isEnabled());

    device.clearRequests();
    params->btnSet->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(Hex(device.lastRequest()), Hex(PanelBytes({'G', 0x67, 0x0B, 1, 2, 0, 10, 0, 0, 255, 255})));
}

// Set on the Input page after a Get the device did not answer (or after binding to another device)
// says why nothing is written, naming the page, instead of asking for the empty rows; once every
// input was read it writes them all.
TEST_F(D67Panel, InputSetAfterAFailedGetSaysReadTheDeviceFirst)
{
    TfmD67Channel_cfg *inputs = panel->fmD67Channel_cfg1;
    const QByteArray write = PanelBytes({'G', 0x67, 0x04});
    const auto refused = [&](const char *when) {
        SCOPED_TRACE(when);
        device.clearRequests();
        boxes.clear();
        inputs->btnSet->click();
        EXPECT_TRUE(requestsStartingWith(write).empty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Input was not read")))
            << boxes.lastText().toStdString();
    };
    inputs->btnGet->click(); // silent
    refused("after a silent Get");

    // The panel's inputs are card 0's.
    for (int k = 1; k <= frames::kD67InputCount; ++k)
        device.echoWith(frames::BuildD67ReadInputRequest(0, std::uint8_t(k)),
                        frames::TD67InputEntry{std::uint32_t(5000 + k), 0xEF010100u, 1, 0, 38015}.encode());
    device.onPrefix(write, [](const QByteArray &request) { return std::vector<FakeDatagram>{FakeDatagram(request.first(5))}; });
    inputs->btnGet->click();
    device.clearRequests();
    inputs->btnSet->click();
    const auto sent = requestsStartingWith(write);
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(Hex(sent[11]), Hex(frames::BuildD67WriteInputRequest(
                                 0, 12, frames::TD67InputEntry{5012, 0xEF010100u, 1, 0, 38015})));

    // Bound to another unit, which answers its Get but for one input, each case leaving out another
    // (one at a time, so that no check hides behind another): Set writes it nothing and says why; with
    // every input answered, its own rows go.
    for (int silent : {1, 6, 12, 0}) {
        SCOPED_TRACE(silent == 0 ? std::string("every input answered") : "input " + std::to_string(silent) + " silent");
        panel->SetDevice(device.ip(), device.port());
        inputs->btnGet->click();
        ASSERT_EQ(inputs->row(0).edtPort->text(), QStringLiteral("5001"));

        FakeDevice other;
        panel->SetDevice(other.ip(), other.port());
        EXPECT_TRUE(inputs->row(0).edtPort->text().isEmpty());
        for (int k = 1; k <= frames::kD67InputCount; ++k)
            other.echoWith(frames::BuildD67ReadInputRequest(0, std::uint8_t(k)),
                           frames::TD67InputEntry{std::uint32_t(7000 + k), 0xEF020200u, 1, 0, 1234}.encode());
        if (silent != 0)
            other.silence(frames::BuildD67ReadInputRequest(0, std::uint8_t(silent)));
        other.onPrefix(write, [](const QByteArray &request) { return std::vector<FakeDatagram>{FakeDatagram(request.first(5))}; });
        inputs->btnGet->click();
        other.clearRequests();
        device.clearRequests();
        boxes.clear();
        inputs->btnSet->click();
        std::vector<QByteArray> sent;
        for (const QByteArray &r : other.requests())
            if (r.startsWith(write))
                sent.push_back(r);
        EXPECT_EQ(device.requestCount(), 0u);
        if (silent != 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Input was not read")))
                << boxes.lastText().toStdString();
            continue;
        }
        ASSERT_EQ(sent.size(), 12u);
        for (int k = 1; k <= frames::kD67InputCount; ++k)
            EXPECT_EQ(Hex(sent[std::size_t(k - 1)]),
                      Hex(frames::BuildD67WriteInputRequest(
                          0, std::uint8_t(k), frames::TD67InputEntry{std::uint32_t(7000 + k), 0xEF020200u, 1, 0, 1234})))
                << k;
    }
}

// The input frame's Get reads the twelve inputs in turn, each waiting for its answer: a job whose
// Cancel ends it. Nothing more is sent, the Cancel is told once, and no input read before it is taken.
TEST_F(D67Panel, InputGetIsAJobWhoseCancelTakesNothing)
{
    TfmD67Channel_cfg *inputs = panel->fmD67Channel_cfg1;
    for (int k = 1; k <= frames::kD67InputCount; ++k)
        device.echoWith(frames::BuildD67ReadInputRequest(0, std::uint8_t(k)),
                        frames::TD67InputEntry{std::uint32_t(5000 + k), 0xEF010100u, 1, 0, 38015}.encode());
    const QStringList shown = ShownState(inputs);
    device.clearRequests();
    {
        const HeldSilence held(device, frames::BuildD67ReadInputRequest(0, 4));
        ExpectReadJobCancelled(device, [&] { inputs->btnGet->click(); }, {}, [&held] { return held.holding(); });
    }
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 4u);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(Hex(sent[std::size_t(k - 1)]), Hex(frames::BuildD67ReadInputRequest(0, std::uint8_t(k))));
    EXPECT_EQ(ShownState(inputs), shown) << "no input read before the Cancel is taken";
}

TEST_F(D67Panel, InputPageOfAnOfflineDeviceReadsNothing)
{
    panel->pgcMain->setCurrentIndex(1);
    panel->pgcMain->setCurrentWidget(panel->tabIp);
    EXPECT_EQ(device.requestCount(), 0u);
    panel->PollStatus(); // the frame's status read goes out only while its page is shown
    EXPECT_TRUE(requestsStartingWith(PanelBytes({'G', 0x67, 0x10})).empty());
}

} // namespace
