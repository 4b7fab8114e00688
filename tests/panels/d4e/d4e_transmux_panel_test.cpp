#include "editors/frames/tfm_monitor1_out.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/fm_program_order.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/dev_mange.h"
#include "panels/d4e/d4e_input_frames.h"
#include "panels/d4e/d4e_transmux_panel.h"
#include "panels/panel_fixture.h"
#include "panels/transmux/transmux_mux_page.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_selection.h"
#include "support/test_env.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "support/tree_icons.h"
#include "toolbox/widgets/image_list.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <QtTest/QTest>

#include <map>

#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

const QByteArray kD4EGetBlock("\x47\x4e\x03", 3);
const QByteArray kD4ESetHeader("\x47\x4e\x04", 3);

class D4EPanel : public orvik::test::PanelFixture<TfmD4E>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD4E);
        device.clearRequests();
    }
    void TearDown() override { GetDevMange()->Remove(device.ip(), kD4EDeviceType); }

    // Every byte a marker, then sound values in the fields the page shows: inputs DVB-C, DVB-S,
    // DVB-T and IP; 500 MHz, 6.875 Msymbol/s, 8 MHz, -0.5 dB, 64QAM under J.83A.
    static QByteArray deviceBlock()
    {
        QByteArray block(kD4ESettingsSize, '\0');
        for (int i = 0; i < kD4ESettingsSize; ++i)
            block[i] = char(0xA0 ^ i);
        const auto put = [&block](int offset, const char *hex) {
            const QByteArray bytes = QByteArray::fromHex(hex);
            block.replace(offset, bytes.size(), bytes);
        };
        put(0, "02030501");
        put(8, "34120000 0000 0000 db1a0000 02");        // DVB-C: 46.6 MHz, 6875, 64 QAM
        put(24, "b42d0000 68290000 6c6b0000 01 00");     // DVB-S: 11700, 10600, 27500, H, off
        put(40, "903a0700 00000000 00000000 02 01");     // DVB-T: 474 MHz, 8M, 8K
        put(88, "50c30000 db1a0000 00000000 fbff 02 01"); // out: 50000, 6875, 8 MHz, -5, 64QAM, NIT
        put(108, "01000100");
        put(186, "00");
        return block;
    }

    // The node selected in the tree has another port: requests must go to the bound one.
    FakeSelection selection{device.ip(), 9, kD4EDeviceType};
};

TPrgInfo d4eProgram(const char *name, quint16 number, quint8 routing)
{
    TPrgInfo p;
    p.setName(name);
    p.programNumber = number;
    p.pmtPid = quint16(0x100 + number);
    p.routing = routing;
    p.serviceType = 1;
    return p;
}

// One fragment with a whole program list: the request's first four bytes, three bytes of the
// device's own and the count, then part 1 of 1 and the entries.
QByteArray d4eListReply(const QByteArray &request, const std::vector<TPrgInfo> &programs)
{
    QByteArray reply = request.left(4);
    reply.append(3, '\0');
    reply.append(char(programs.size()));
    reply.append("\x01\x01\x01", 3);
    for (const TPrgInfo &p : programs)
        WritePrgTlvFull(p, reply);
    return reply;
}

// The Mux page's device: input and output lists per channel, the on/off table, and a quick answer
// to the output rebuild.
class D4EMuxPanel : public D4EPanel
{
protected:
    void SetUp() override
    {
        D4EPanel::SetUp();
        g_TransMux_Timeout = 500;
        onOff = QByteArray(kD4EOnOffSize, '\0');
        onOff[5] = 1; // an unrelated program of channel 1 is on
        device.onPrefix(QByteArray::fromHex("474e07"), [this](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{d4eListReply(request, inputs[request[3]])};
        });
        device.onPrefix(QByteArray::fromHex("474e09"), [this](const QByteArray &request) {
            const bool rebuild = request.size() > 4 && request[4] == 1;
            return std::vector<orvik::test::FakeDatagram>{
                d4eListReply(request, rebuild ? std::vector<TPrgInfo>{} : outputs[request[3]])};
        });
        device.onPrefix(QByteArray::fromHex("474e010200"), [this](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{request + QByteArray::fromHex("01000002") + onOff};
        });
        device.reply(QByteArray::fromHex("474e02"), QByteArray::fromHex("474e02"));
        inputs[2] = {d4eProgram("One", 1, 0), d4eProgram("Two", 2, 1), d4eProgram("Three", 3, 0)};
    }

    QTreeWidgetItem *channelNode(QTreeWidget *tree, int channel) { return ChNodeByNumber(tree, channel); }

    std::map<int, std::vector<TPrgInfo>> inputs;
    std::map<int, std::vector<TPrgInfo>> outputs;
    QByteArray onOff;
};

QStringList d4eTreeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree->topLevelItem(i);
        texts << root->text(0);
        for (int j = 0; j < root->childCount(); ++j)
            texts << root->child(j)->text(0);
    }
    return texts;
}

} // namespace

TEST_F(D4EPanel, ActivationReadsTheBlockOnlyWhenTheDeviceIsOnline)
{
    panel->SetActive(true);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_FALSE(panel->settingsRead());
    const QStringList channels{QStringLiteral("Channel 1"), QStringLiteral("Channel 2"), QStringLiteral("Channel 3"),
                               QStringLiteral("Channel 4")};
    EXPECT_EQ(d4eTreeTexts(panel->tvInputProgram), QStringList{QStringLiteral("Input Program Information")} + channels);
    EXPECT_EQ(d4eTreeTexts(panel->tvOut1Program), QStringList{QStringLiteral("Output Program Information")} + channels);

    panel->SetActive(false);
    GetDevMange()->Add(device.ip(), kD4EDeviceType);
    device.echoWith(kD4EGetBlock, deviceBlock());
    panel->SetActive(true);
    ASSERT_TRUE(panel->settingsRead());
    EXPECT_EQ(panel->settingsBlock()->kept(), deviceBlock());
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("500"));
}

TEST_F(D4EPanel, QamSetOnlyAfterAReadSendsTheBlockBackWithTheEdits)
{
    device.reply(kD4ESetHeader, kD4ESetHeader);
    EXPECT_FALSE(panel->btnSetInput->isEnabled());
    panel->btnSetInputClick();
    EXPECT_TRUE(device.requests().empty()) << "an all-zero block must never reach the device";

    // A failed or short read keeps Set disabled.
    for (const QByteArray &reply : {QByteArray(), kD4EGetBlock + deviceBlock().left(150)}) {
        device.clearScript();
        if (!reply.isEmpty())
            device.reply(kD4EGetBlock, reply);
        panel->btnGetInput->click();
        EXPECT_FALSE(panel->btnSetInput->isEnabled());
    }

    device.clearScript();
    device.echoWith(kD4EGetBlock, deviceBlock());
    device.reply(kD4ESetHeader, kD4ESetHeader);
    panel->btnGetInput->click();
    ASSERT_TRUE(panel->btnSetInput->isEnabled());
    EXPECT_FALSE(panel->inputFrames[1][1]->isHidden()) << "channel 2 is DVB-S";
    EXPECT_TRUE(panel->inputFrames[1][0]->isHidden());
    EXPECT_TRUE(panel->inputFrames[3][0]->isHidden()) << "channel 4 is IP: no frame";
    device.clearRequests();
    panel->btnSetInput->click();
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(device.lastRequest(), kD4ESetHeader + deviceBlock()) << "Get then Set sends the same block";

    enter("edtFreq", "474");
    panel->inputFrames[0][0]->findChild<QLineEdit *>(QStringLiteral("edtdvbcFreq"))->setText(QStringLiteral("100.3"));
    panel->inputFrames[3][0]->findChild<QLineEdit *>(QStringLiteral("edtdvbcFreq"))->setText(QStringLiteral("1"));
    panel->btnSetInput->click();
    QByteArray expected = deviceBlock();
    expected.replace(88, 4, QByteArray::fromHex("28b90000"));
    expected.replace(8, 4, QByteArray::fromHex("2e270000")); // 100.3 MHz in 10 kHz
    EXPECT_EQ(device.lastRequest(), kD4ESetHeader + expected) << Hex(device.lastRequest());

    // A bad text, or another standard chosen with no constellation picked from its list, sends
    // nothing.
    device.clearRequests();
    enter("edtin_attenuation", "4000"); // 40000 does not fit 16 bits signed
    panel->btnSetInput->click();
    enter("edtin_attenuation", "1");
    panel->cbStandard->setCurrentIndex(panel->cbStandard->findData(1));
    panel->cbStandardChange();
    ASSERT_EQ(panel->cbConstellation->currentIndex(), -1);
    panel->btnSetInput->click();
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Please select a constellation."))) << boxes.lastText().toStdString();

    // Bound to another device, the block read from this one is not written there.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->btnSetInput->isEnabled());
}

TEST_F(D4EPanel, AConstellationNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    // Standard and constellation read, row picked (-1 none), row shown after the Get, byte sent.
    const struct {
        char standard;
        char read;
        int pick;
        int shown;
        char sent;
    } cases[] = {{0, 9, -1, -1, 9}, {1, 4, -1, -1, 4}, {0, 2, -1, 2, 2}, {0, 9, 4, -1, 4}, {1, 1, 0, 1, 0}};
    device.reply(kD4ESetHeader, kD4ESetHeader);
    for (const auto &c : cases) {
        QByteArray block = deviceBlock();
        block[kD4EStandardOffset] = c.standard;
        block[kD4EConstellationOffset] = c.read;
        device.echoWith(kD4EGetBlock, block);
        panel->btnGetInput->click();
        EXPECT_EQ(panel->cbConstellation->currentIndex(), c.shown) << int(c.standard) << " " << int(c.read);
        if (c.pick >= 0)
            panel->cbConstellation->setCurrentIndex(c.pick);
        device.clearRequests();
        panel->btnSetInput->click();
        QByteArray expected = block;
        expected[kD4EConstellationOffset] = c.sent;
        ASSERT_EQ(device.requests().size(), 1u) << int(c.standard) << " " << int(c.read);
        EXPECT_EQ(device.lastRequest(), kD4ESetHeader + expected) << int(c.standard) << " " << int(c.read);
    }
}

TEST_F(D4EPanel, QamEditsRepairOnExitAndTheStandardDrivesTheConstellation)
{
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"900", "870"}, {"100.3", "100.25"}, {"30", "48"}};
    for (const auto &c : cases) {
        panel->edtFreq->setText(QString::fromLatin1(c.typed));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(panel->edtFreq, &out);
        EXPECT_EQ(panel->edtFreq->text(), QString::fromLatin1(c.shown)) << c.typed;
    }

    panel->edtSymbol_rate->clear();
    QTest::keyClicks(panel->edtSymbol_rate, QStringLiteral(".1.2a.3"));
    EXPECT_EQ(panel->edtSymbol_rate->text(), QStringLiteral("1.23"));

    panel->cbStandard->setCurrentIndex(panel->cbStandard->findData(1));
    panel->cbStandardChange();
    EXPECT_EQ(panel->cbConstellation->count(), 2);
    panel->cbConstellation->setCurrentIndex(panel->cbConstellation->findText(QStringLiteral("256QAM")));
    panel->cbConstellationChange();
    EXPECT_EQ(panel->edtSymbol_rate->text(), QStringLiteral("5.361"));

    // Standard 1 in the block: its two-row list, the device's value selected.
    QByteArray block = deviceBlock();
    block[186] = 1;
    block[102] = 1;
    device.echoWith(kD4EGetBlock, block);
    panel->btnGetInput->click();
    EXPECT_EQ(panel->cbConstellation->currentText(), QStringLiteral("256QAM"));
    EXPECT_EQ(shown("edtSymbol_rate"), QStringLiteral("6.875")) << "the device's rate, not the standard's";
}

TEST_F(D4EPanel, StreamParametersKeepTheirControlsWithoutAValue)
{
    const QByteArray tsId = QByteArray::fromHex("474e010600");
    device.reply(tsId, tsId); // exactly 5 bytes: no value
    device.silence(QByteArray::fromHex("474e0a00"));
    panel->edtStreamId->setText(QStringLiteral("77"));
    panel->rbPidMap->setChecked(true);
    panel->pgcMain->setCurrentWidget(panel->tabSystem); // reads TS id, PID mapping, ONID in turn
    EXPECT_EQ(panel->edtStreamId->text(), QStringLiteral("77"));
    EXPECT_TRUE(panel->rbPidMap->isChecked());
    const std::vector<QByteArray> asked{tsId, QByteArray::fromHex("474e0a00"), QByteArray::fromHex("474e010700")};
    EXPECT_EQ(device.requests(), asked);

    device.clearScript();
    device.reply(tsId, tsId + QByteArray::fromHex("01000400 1a000000"));
    panel->btnGetStreamId->click();
    EXPECT_EQ(panel->edtStreamId->text(), QStringLiteral("1A"));

    device.clearRequests();
    for (const char *typed : {"0x1A", "1A"}) {
        panel->edtStreamId->setText(QString::fromLatin1(typed));
        panel->btnSetStreamId->click();
    }
    panel->edtStreamId->setText(QStringLiteral("1G"));
    panel->btnSetStreamId->click();
    const std::vector<QByteArray> sent(2, QByteArray::fromHex("474e02060001000400 1a000000"));
    EXPECT_EQ(device.requests(), sent);
    EXPECT_EQ(boxes.count(), 1);
}

// The PID mapping and SDT Sets carry the operator's choice alone: on a unit never read, the radio
// clicked goes at once to the bound address and port, and nothing else. Rebinding shows no SDT
// choice, and activation's start value of the PID mapping is no choice either: both wait for a read
// or a click again.
TEST_F(D4EPanel, PidMappingAndSdtChoicesGoToAUnitNeverRead)
{
    device.reply(QByteArray::fromHex("474e0a01"), QByteArray::fromHex("474e0a01"));
    device.reply(QByteArray::fromHex("474e0205"), QByteArray::fromHex("474e0205"));
    struct Case {
        QRadioButton *radio;
        QPushButton *set;
        const char *sent; // hex
    };
    const Case cases[] = {
        {panel->rbPidNotMap, panel->btnPidMappingSet, "474e0a0101"},
        {panel->rbPidMap, panel->btnPidMappingSet, "474e0a0100"},
        {panel->rbSDT_Not_Send, panel->btnSetSDT, "474e0205000100010000"},
        {panel->rbSDT_Send, panel->btnSetSDT, "474e0205000100010001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        device.clearRequests();
        boxes.clear();
        c.radio->click();
        c.set->click();
        ASSERT_TRUE(device.waitForRequests(1));
        EXPECT_EQ(device.requests(), std::vector<QByteArray>{QByteArray::fromHex(c.sent)});
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    }

    panel->rbPidNotMap->click();
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_TRUE(panel->rbPidMap->isChecked());
    device.clearRequests();
    boxes.clear();
    panel->btnPidMappingSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    panel->SetDevice(device.ip(), device.port() + 1);
    panel->SetDevice(device.ip(), device.port());
    EXPECT_FALSE(panel->rbSDT_Send->isChecked() || panel->rbSDT_Not_Send->isChecked());
    panel->btnSetSDT->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 2);
}

// The PID mapping and SDT pairs left as the read showed them send the bytes read (5 shows no mapping,
// 7 shows "not send": each stays); a pair the operator moved sends his 0 or 1.
TEST_F(D4EPanel, PidMappingAndSdtBytesNotMovedGoBackAsRead)
{
    device.reply(QByteArray::fromHex("474e0a01"), QByteArray::fromHex("474e0a01"));
    device.reply(QByteArray::fromHex("474e0205"), QByteArray::fromHex("474e0205"));
    device.reply(QByteArray::fromHex("474e0a00"), QByteArray::fromHex("474e0a0005"));
    device.reply(QByteArray::fromHex("474e010500"), QByteArray::fromHex("474e0105000100010007"));
    panel->btnPidMappingGet->click();
    panel->btnGetSDT->click();
    ASSERT_TRUE(panel->rbPidNotMap->isChecked());
    ASSERT_TRUE(panel->rbSDT_Not_Send->isChecked());
    const auto sentBy = [this](QPushButton *set) {
        device.clearRequests();
        set->click();
        return device.waitForRequests(1) ? device.requests().front().toHex() : QByteArray();
    };
    EXPECT_EQ(sentBy(panel->btnPidMappingSet), QByteArray("474e0a0105"));
    EXPECT_EQ(sentBy(panel->btnSetSDT), QByteArray("474e0205000100010007"));
    panel->rbPidMap->click();
    panel->rbSDT_Send->click();
    EXPECT_EQ(sentBy(panel->btnPidMappingSet), QByteArray("474e0a0100"));
    EXPECT_EQ(sentBy(panel->btnSetSDT), QByteArray("474e0205000100010001"));
}

// The original network ID read from one unit is not sent to the next: rebinding empties it, and its
// Set waits for a read or a value typed for the unit bound now.
TEST_F(D4EPanel, OriginalNetworkIdGoesOnlyToTheUnitItWasReadFrom)
{
    const QByteArray get = QByteArray::fromHex("474e010700");
    device.reply(get, get + QByteArray::fromHex("01000400 34120000"));
    panel->btnOrgNetworkIdGet->click();
    ASSERT_EQ(panel->edtOrgNetworkId->text(), QStringLiteral("1234"));

    orvik::test::FakeDevice unitB;
    panel->SetDevice(unitB.ip(), unitB.port());
    EXPECT_TRUE(panel->edtOrgNetworkId->text().isEmpty());
    device.clearRequests();
    boxes.clear();
    panel->btnOrgNetworkIdSet->click();
    EXPECT_EQ(unitB.requestCount() + device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    QTest::keyClicks(panel->edtOrgNetworkId, QStringLiteral("2A"));
    panel->btnOrgNetworkIdSet->click();
    ASSERT_TRUE(unitB.waitForRequests(1));
    EXPECT_EQ(unitB.requests(), std::vector<QByteArray>{QByteArray::fromHex("474e0207000100040 02a000000")});
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D4EPanel, ChannelsOutsideTheUnitSendNothing)
{
    EXPECT_FALSE(panel->RefreshInput(0));
    EXPECT_FALSE(panel->RefreshOutput(5));
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(panel->inputPrograms(9).count, 0u);
}

TEST_F(D4EPanel, PassTablesReadEightChannelsAndWriteFour)
{
    // Channel 1 stays silent, channel 3 holds one pair, the others are empty.
    device.onPrefix(QByteArray::fromHex("474e13"), [](const QByteArray &request) {
        std::vector<orvik::test::FakeDatagram> answer;
        if (request.size() == 4 && request[3] == 3)
            answer.emplace_back(request + QByteArray::fromHex("01 0100 0200"));
        else if (request.size() == 4 && request[3] != 1)
            answer.emplace_back(request + QByteArray::fromHex("00"));
        return answer;
    });
    device.onPrefix(QByteArray::fromHex("474e12"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request.left(5)};
    });
    TPidPairList kept;
    kept.count = 1;
    kept.entries[0] = {0, 0x30, 0x40};
    panel->setPassTable(1, kept);

    EXPECT_EQ(panel->ReadPassTables(), 7);
    const auto asked = requestsStartingWith(QByteArray::fromHex("474e13"));
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked.back(), QByteArray::fromHex("474e1308"));
    EXPECT_EQ(panel->passTable(1), kept) << "a silent channel keeps its table";
    EXPECT_EQ(panel->passTable(3).entries[0].second, 0x200);

    device.clearRequests();
    std::array<TPidPairList, panels::kD4EChannels> tables{};
    for (int channel = 1; channel <= panels::kD4EChannels; ++channel)
        tables[std::size_t(channel - 1)] = panel->passTable(channel);
    EXPECT_TRUE(panel->WritePassTables(tables));
    const auto sent = requestsStartingWith(QByteArray::fromHex("474e12"));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], QByteArray::fromHex("474e120101 0030 0040"));
    EXPECT_EQ(sent[1], QByteArray::fromHex("474e120200"));
}

// Get asks channel after channel, each waiting up to three seconds: a job with the progress form,
// whose Cancel ends it at once: nothing more is sent, the list and the tables keep what they held and
// the Cancel is told once.
TEST_F(D4EPanel, PassGetIsAJobThatCancelEnds)
{
    TfmTransparentTransmit *frame = panel->fmTransparentTransmit1;
    device.onPrefix(QByteArray::fromHex("474e13"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request + QByteArray::fromHex("01 0100 0200")};
    });
    frame->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(frame->Items().size(), 8);

    device.clearScript();
    device.silence(QByteArray::fromHex("474e13"));
    device.clearRequests();
    orvik::test::ExchangeFailureRecorder reports;
    {
        orvik::test::CancelJobOnceFormShows cancel(device);
        frame->btnGetTransparentTransmitTable->click();
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{QByteArray::fromHex("474e1301")});
    EXPECT_EQ(frame->Items().size(), 8) << "the list keeps its rows";
    EXPECT_EQ(panel->passTable(2).entries[0].second, 0x200);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(reports.rows.size(), 1u);
    EXPECT_EQ(reports.rows[0].kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(reports.rows[0].ip, device.ip());
}

TEST_F(D4EPanel, FailedSaveKeepsThePreviousFile)
{
    const QString dir = orvik::test::testRoot() + QStringLiteral("/d4e_panel");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/transmux.cfg");
    QFile previous(file);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
    previous.write("previous");
    previous.close();

    EXPECT_FALSE(panel->SaveDevCfg(file));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous"));
    EXPECT_FALSE(device.requests().empty()) << "the download goes to the bound port";
}

TEST_F(D4EMuxPanel, SelectWritesOnlyThatProgramsByteThenRebuildsAndWalksDown)
{
    panel->tvInputProgram->setCurrentItem(channelNode(panel->tvInputProgram, 2));
    panel->tabMux->btnRefreshInput->click();
    QTreeWidgetItem *channel = channelNode(panel->tvInputProgram, 2);
    ASSERT_EQ(channel->childCount(), 3);
    // "Two" is routed, "One" not: the shell's image list draws the two marks.
    TImageList list;
    TfmDev::HandImageList(panel.get(), &list);
    EXPECT_TRUE(orvik::test::ShowDifferentIcons(channel->child(1), channel->child(0)));

    // A channel node selected: Select does nothing.
    device.clearRequests();
    panel->tabMux->btnSelectPrg->click();
    EXPECT_TRUE(device.requests().empty());

    panel->tvInputProgram->setCurrentItem(channel->child(0));
    panel->tabMux->btnSelectPrg->click();
    QByteArray table = onOff;
    table[128 + 0] = 1;
    const std::vector<QByteArray> expected{
        QByteArray::fromHex("474e010200"),
        QByteArray::fromHex("474e02020002000002") + table,
        QByteArray::fromHex("474e090201"),
        QByteArray::fromHex("474e090100"),
        QByteArray::fromHex("474e090200"),
        QByteArray::fromHex("474e090300"),
        QByteArray::fromHex("474e090400"),
    };
    EXPECT_EQ(device.requests(), expected);
    EXPECT_EQ(panel->tvInputProgram->currentItem(), channel->child(1)) << "the next sibling is selected";

    // A failed or short on/off read writes nothing and rebuilds nothing.
    for (const QByteArray &answer : {QByteArray(), QByteArray::fromHex("474e010200 0100 0002") + QByteArray(511, '\0')}) {
        device.clearScript();
        if (!answer.isEmpty())
            device.reply(QByteArray::fromHex("474e010200"), answer);
        device.clearRequests();
        panel->tabMux->btnSelectPrg->click();
        EXPECT_EQ(device.requests(), std::vector<QByteArray>{QByteArray::fromHex("474e010200")});
    }
}

TEST_F(D4EMuxPanel, CancelOfTheLastProgramSelectsThePreviousOne)
{
    TPrgInfo hidden = d4eProgram("Off", 7, 0);
    outputs[3] = {d4eProgram("A", 1, 1), hidden, d4eProgram("C", 3, 1)};
    panel->tabMux->btnRefreshOut->click();
    QTreeWidgetItem *channel = channelNode(panel->tvOut1Program, 3);
    ASSERT_EQ(channel->childCount(), 2) << "only routed programs are listed";

    // An input node selected: Cancel does nothing.
    device.clearRequests();
    panel->tabMux->btnUnSelect->click();
    EXPECT_TRUE(device.requests().empty());

    panel->tvOut1Program->setCurrentItem(channel->child(1)); // program index 2, the last one
    panel->tabMux->btnUnSelect->click();
    const auto writes = requestsStartingWith(QByteArray::fromHex("474e02"));
    ASSERT_EQ(writes.size(), 1u);
    QByteArray table = onOff;
    table[2 * 128 + 2] = 0;
    EXPECT_EQ(writes[0].mid(9), table);
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("474e090301")).size(), 1u);
    QTreeWidgetItem *current = panel->tvOut1Program->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(PrgNodeData(current), 0);
    EXPECT_EQ(ChNumberOfNode(current), 3);
}

TEST_F(D4EMuxPanel, ModifyProgramSendsTheEditedRecordUnderItsOwnChannelAndIndex)
{
    panel->tabMux->btnModifPrg->click();
    EXPECT_EQ(boxes.lastText(), Text(TextId::PleaseSelectProgramNumber));

    outputs[1] = {d4eProgram("A", 1, 1), d4eProgram("B", 2, 1)};
    panel->tabMux->btnRefreshOut->click();
    panel->tvOut1Program->setCurrentItem(channelNode(panel->tvOut1Program, 1)->child(1));
    TPrgInfo sent;
    panel->tabMux->editProgram = [&sent](TPrgInfo &program) {
        program.setName("Renamed");
        sent = program;
        return true;
    };
    device.clearRequests();
    panel->tabMux->btnModifPrg->click();
    QByteArray entry;
    WritePrgTlvFull(sent, entry);
    const auto modify = requestsStartingWith(QByteArray::fromHex("474e08"));
    ASSERT_EQ(modify.size(), 1u);
    const int length = int(entry.size());
    EXPECT_EQ(modify[0], QByteArray::fromHex("474e0801") + orvik::test::PanelBytes({length >> 8, length & 0xFF, 0, 2})
                             + entry);
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("474e090100")).size(), 1u) << "the output is read again";

    // The time-out edit sets the shared list time-out in whole seconds.
    panel->tabMux->edtTransMux_Timeout->setText(QString());
    QTest::keyClicks(panel->tabMux->edtTransMux_Timeout, QStringLiteral("10"));
    EXPECT_EQ(g_TransMux_Timeout, 10000);
}

TEST_F(D4EPanel, PassPageKeepsTheRowsOfASilentChannelAndSetsFourChannels)
{
    bool oneAnswers = false;
    device.onPrefix(QByteArray::fromHex("474e13"), [&oneAnswers](const QByteArray &request) {
        std::vector<orvik::test::FakeDatagram> answer;
        if (request[3] == 3)
            answer.emplace_back(request + QByteArray::fromHex("01 0100 0200"));
        else if (request[3] == 1 && oneAnswers)
            answer.emplace_back(request + QByteArray::fromHex("01 0030 0040"));
        else if (request[3] != 1)
            answer.emplace_back(request + QByteArray::fromHex("00"));
        return answer;
    });
    device.onPrefix(QByteArray::fromHex("474e12"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request.left(5)};
    });
    TfmTransparentTransmit *frame = panel->fmTransparentTransmit1;
    frame->AddItem({1, 0, 0, 0x30, 0x40});
    frame->AddItem({6, 0, 0, 0x50, 0x60});

    panel->pgcMain->setCurrentWidget(frame); // showing the page reads the tables
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("474e13")).size(), 8u);
    const QList<TTransparentTransmitItem> rows = frame->Items();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].oldPid, 0x30) << "channel 1 did not answer: its row stays";
    EXPECT_EQ(rows[1].inputChannel, 3);
    EXPECT_EQ(boxes.count(), 1);

    // A Set sends every channel's table: not before each of them was read from this device.
    device.clearRequests();
    frame->btnSetTransparentTransmitTable->click();
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 2);
    oneAnswers = true;
    frame->btnGetTransparentTransmitTable->click();

    frame->AddItem({9, 0, 0, 0x70, 0x80}); // beyond the four channels: kept, never sent
    device.clearRequests();
    frame->btnSetTransparentTransmitTable->click();
    const std::vector<QByteArray> sent{QByteArray::fromHex("474e120101 0030 0040"), QByteArray::fromHex("474e120200"),
                                       QByteArray::fromHex("474e120301 0100 0200"), QByteArray::fromHex("474e120400")};
    EXPECT_EQ(device.requests(), sent);
    EXPECT_EQ(frame->Items().size(), 3);
}

TEST_F(D4EPanel, PassEntryRefusesASixtyFifthRowForOneChannel)
{
    TfmTransparentTransmit *frame = panel->fmTransparentTransmit1;
    for (int i = 0; i < TPidPairList::kMaxEntries; ++i)
        frame->AddItem({2, 0, 0, quint16(0x100 + i), quint16(0x100 + i)});
    panel->passEntryDialog = [](TTransparentTransmitItem &item) {
        item.inputChannel = 2;
        return true;
    };
    frame->btnAdd->click();
    EXPECT_EQ(frame->Items().size(), TPidPairList::kMaxEntries);
    EXPECT_EQ(boxes.count(), 1);

    // Changing a row of that channel in place is not a new row.
    frame->lvTransparentTransmit->setCurrentItem(frame->lvTransparentTransmit->topLevelItem(0));
    frame->btnModify->click();
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(D4EPanel, ProgramOrderUsesTheTypeByteAndTheBoundPort)
{
    panel->fmProgram_order1->btnGet->click();
    ASSERT_FALSE(device.requests().empty());
    EXPECT_TRUE(device.requests().front().startsWith(QByteArray::fromHex("474e"))) << Hex(device.requests().front());
}

// The program order goes back only to the unit it was read from: after rebinding to a unit whose
// read fails, Set sends nothing (not the order of the unit left behind, which would renumber this
// unit's services) and says so once. A whole read of that unit, padded past the block as units do,
// fills the list, and its own order goes back.
TEST_F(D4EPanel, ProgramOrderGoesBackOnlyToTheUnitItWasReadFrom)
{
    TfmProgram_order *order = panel->fmProgram_order1;
    const QByteArray read = QByteArray::fromHex("474e0a02");
    const QByteArray setHeader = QByteArray::fromHex("474e0a");
    device.reply(setHeader, setHeader);
    device.reply(read, read + QByteArray::fromHex("0001 0000 0101 0101")); // unit A: one program
    order->btnGet->click();
    ASSERT_EQ(order->lvProgram->topLevelItemCount(), 1);

    orvik::test::FakeDevice unitB;
    panel->SetDevice(unitB.ip(), unitB.port());
    EXPECT_EQ(order->lvProgram->topLevelItemCount(), 0);
    unitB.reply(setHeader, setHeader);
    const QByteArray blockB = QByteArray::fromHex("0002 0001 0202 0302 0100 0303 0403");
    const struct {
        const char *name;
        QByteArray reply; // empty: silent
    } reads[] = {{"not echoed", QByteArray::fromHex("474e0a00") + blockB}}; // silence waits the frame's 10 s
    for (const auto &failed : reads) {
        SCOPED_TRACE(failed.name);
        if (failed.reply.isEmpty())
            unitB.silence(read);
        else
            unitB.reply(read, failed.reply);
        order->btnGet->click();
        unitB.clearRequests();
        device.clearRequests();
        boxes.clear();
        order->btnSet->click();
        QTest::qWait(50);
        EXPECT_EQ(unitB.requestCount(), 0u);
        EXPECT_EQ(device.requestCount(), 0u);
        orvik::test::ExpectRefusedOnce(boxes, unitB, {QStringLiteral("Program Order"), QStringLiteral("Not read: program order.")});
    }

    const QByteArray padded = blockB + QByteArray(256, '\xAB');
    unitB.reply(read, read + padded);
    order->btnGet->click();
    ASSERT_EQ(order->lvProgram->topLevelItemCount(), 2);
    unitB.clearRequests();
    order->btnSet->click();
    ASSERT_TRUE(unitB.waitForRequests(1));
    QByteArray expected = setHeader + padded.left(194); // the block as read, the pad past it dropped
    expected[3] = 1;                                   // the set flag
    EXPECT_EQ(Hex(unitB.lastRequest()), Hex(expected));
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D4EPanel, StatusPollLightsTheLampsAndShowsTheSelectorForVariantTwo)
{
    QByteArray block = deviceBlock();
    block[104] = 0x05;
    block[112] = 1; // channel 1 TS locked
    block[116] = 0; // no overflow
    block[72] = 40; // channel 1 signal strength
    device.echoWith(kD4EGetBlock, block);
    QByteArray status(36, '\0');
    status[6] = 2; // word 3: variant 2
    device.reply(QByteArray::fromHex("470f"), QByteArray::fromHex("470f") + status);
    const QByteArray monitor = QByteArray::fromHex("474e10");
    device.reply(monitor, monitor + QByteArray::fromHex("07 e8030000"));

    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->cbStandard->isHidden() && !panel->pollBusy(); }, 10000));
    const QColor lime = panel->tabMux->lockLamps[0]->brushColor();
    EXPECT_EQ(panel->tabMux->lockLamps[2]->brushColor(), lime);
    EXPECT_NE(panel->tabMux->lockLamps[1]->brushColor(), lime);
    EXPECT_EQ(panel->tabMux->lockLamps[1]->brushColor(), panel->tabMux->lockLamps[3]->brushColor());
    EXPECT_EQ(panel->inputFrames[0][0]->ggeSignalStrenth->value(), 40);
    EXPECT_TRUE(requestsStartingWith(monitor).empty()) << "no monitor request while its page is hidden";
    EXPECT_EQ(panel->settingsBlock()->kept(), QByteArray(kD4ESettingsSize, '\0')) << "the poll is not a Get";

    panel->pgcMain->setCurrentWidget(panel->tabMonitor);
    status[6] = 1;
    device.reply(QByteArray::fromHex("470f"), QByteArray::fromHex("470f") + status);
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->cbStandard->isHidden() && !panel->pollBusy(); }, 10000));
    EXPECT_EQ(requestsStartingWith(monitor).size(), 1u);
    EXPECT_EQ(panel->fmMonitor->maxRateKbps(), 1000);
    EXPECT_EQ(panel->fmMonitor->Chart1->valueAxis()->max(), 70); // 0x4E, 0x85 and 0x10 alike
}

TEST_F(D4EPanel, NitUnderTheFirstLoopCountsItsOwnVersionsAndPadsTheContent)
{
    panel->pgcMain->setCurrentWidget(panel->tabNitParameters); // the page is made on first show
    ASSERT_TRUE(panel->fmNIT1);
    panel->cbPutDescriptorUnderTheFirstTSloop->setChecked(true);
    panel->fmNIT1->cbReplaceNitTable->click(); // enables Send
    // the NIT as typed for the bound unit (its texts unchanged): only such a NIT is sent
    Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());
    panel->fmNIT1->chkDesc->click();
    panel->fmNIT1->edtDescriptor_tag->setText(QStringLiteral("80"));
    panel->fmNIT1->edtDescriptor_Content->setText(QStringLiteral("ABC"));
    const auto versions = [this] {
        QList<int> found;
        for (const QByteArray &d : requestsStartingWith(QByteArray::fromHex("474e0c01")))
            found << ((std::uint8_t(d.at(6 + 5 + 5)) >> 1) & 0x1F); // datagram head, TS head and pointer, byte 5
        return found;
    };
    for (int build = 1; build <= 33; ++build)
        panel->fmNIT1->btnSend->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return versions().size() == 33; }, 5000));
    const QList<int> seen = versions();
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[31], 0);
    EXPECT_EQ(seen[32], 1);
    EXPECT_EQ(panel->fmNIT1->edtDescriptor_Content->text(), QStringLiteral("ABC0"));
}

// "Put descriptor under the first TS loop" is chosen for the unit bound: the next unit's NIT, typed
// for it, carries the network's descriptors in the network loop, as a new panel sends it.
TEST_F(D4EPanel, TheNitFormChosenForOneUnitIsNotTheNextOnes)
{
    panel->pgcMain->setCurrentWidget(panel->tabNitParameters); // the page is made on first show
    ASSERT_TRUE(panel->fmNIT1);
    panel->cbPutDescriptorUnderTheFirstTSloop->click();
    panel->fmNIT1->cbReplaceNitTable->click();

    orvik::test::FakeDevice unitB;
    panel->SetDevice(unitB.ip(), unitB.port());
    QTest::keyClicks(panel->fmNIT1->edtNetworkId, QStringLiteral("1"));
    QTest::keyClicks(panel->fmNIT1->edtNetworkName, QStringLiteral("B"));
    panel->fmNIT1->btnSend->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return unitB.requestCount() > 0; }, 5000))
        << boxes.texts().join(QLatin1Char('\n')).toStdString();
    const QByteArray nit = unitB.requests().front();
    ASSERT_TRUE(nit.startsWith(QByteArray::fromHex("474e0c01"))) << nit.toHex(' ').toStdString();
    // datagram head (6), TS head and pointer (5), then the section: its network loop length at 8
    const int networkLoop = (std::uint8_t(nit.at(11 + 8)) & 0x0F) << 8 | std::uint8_t(nit.at(11 + 9));
    EXPECT_EQ(networkLoop, 3) << nit.toHex(' ').toStdString(); // the name descriptor: 40 01 'B'
}

TEST_F(D4EMuxPanel, ACancelDuringTheRebuildWaitSendsNothingMoreAndMarksNothing)
{
    panel->tvInputProgram->setCurrentItem(channelNode(panel->tvInputProgram, 2));
    panel->tabMux->btnRefreshInput->click();
    QTreeWidgetItem *program = channelNode(panel->tvInputProgram, 2)->child(0);
    ASSERT_TRUE(program);
    const QVariant before = program->data(0, ProgramTreeNode::kImageRole);
    // The device never ends the rebuild: the wait would last its whole time-out.
    device.silence(QByteArray::fromHex("474e090201"));
    panel->tabMux->setRebuildTimeoutMs(60000);
    panel->tvInputProgram->setCurrentItem(program);
    device.clearRequests();
    InstallDeviceJobWatcher([this](const TDeviceJobView &view) {
        const auto requests = device.requests();
        if (!requests.empty() && requests.back().startsWith(QByteArray::fromHex("474e090201")))
            view.cancel();
    });
    orvik::test::ExchangeFailureRecorder told;
    panel->tabMux->btnSelectPrg->click();
    InstallDeviceJobWatcher({});
    EXPECT_FALSE(device.waitForRequests(4, 300)) << "no output list is read after the Cancel";
    const std::vector<QByteArray> expected{QByteArray::fromHex("474e010200"),
                                           QByteArray::fromHex("474e02020002000002") + [&] {
                                               QByteArray table = onOff;
                                               table[128 + 0] = 1;
                                               return table;
                                           }(),
                                           QByteArray::fromHex("474e090201")};
    EXPECT_EQ(device.requests(), expected);
    EXPECT_EQ(program->data(0, ProgramTreeNode::kImageRole), before) << "nothing half-done is shown as done";
    EXPECT_EQ(panel->tvInputProgram->currentItem(), program);
    // The table went out before the Cancel: one row tells the operator what the unit may now hold.
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; the unit may hold program 1 of channel 2 as selected, "
                                                       "its output not rebuilt (Refresh shows it)"));
}
