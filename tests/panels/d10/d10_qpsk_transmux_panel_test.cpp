#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/fm_program_order.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d10_blocks.h"
#include "panels/d10/d10_qpsk_transmux_panel.h"
#include "panels/panel_fixture.h"
#include "panels/transmux/transmux_mux_page.h"
#include "support/fake_selection.h"
#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/dialogs/frm_moodify_ca.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

const QByteArray kD10Get("\x47\x52\x03", 3);
const QByteArray kD10Set("\x47\x52\x04", 3);
const QByteArray kD10Status("\x47\x0f", 2);

class D10Panel : public orvik::test::PanelFixture<TfmQpskToTransMux>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmQpskToTransMux);
        device.clearRequests();
    }

    void answerVariant(unsigned variant)
    {
        QByteArray status(36, '\0');
        status[6] = char(variant & 0xFF);
        status[7] = char(variant >> 8);
        device.reply(kD10Status, kD10Status + status);
    }

    // A satellite unit's block: 11700 / 10600 MHz, 27.5 Msymbol/s in; 474.25 MHz, 6.875 Msymbol/s,
    // 7.5 dB, 64 QAM, Annex B, 36.15 MHz, horizontal, 22 kHz on out; lock flags 0x05 and markers in
    // the bytes the page does not show.
    static QByteArray satelliteBlock()
    {
        return QByteArray::fromHex("b42d0000 68290000 6c6b0000 41b90000 db1a0000 01 00 4b 02 01 01 01 01 05 a9 aa ab");
    }

    void leave(QLineEdit *edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    // The node selected in the tree has another port: every request must go to the bound one.
    FakeSelection selection{device.ip(), 9, 16};
};

TPrgInfo d10Program(quint16 number, quint8 routing)
{
    TPrgInfo p;
    p.setName("P");
    p.programNumber = number;
    p.pmtPid = quint16(0x100 + number);
    p.routing = routing;
    p.serviceType = 1;
    return p;
}

// One fragment with a whole program list (and the channel's CA list): the request's first four
// bytes, three bytes of the device's own and the count, part 1 of 1, the entries.
QByteArray d10ListReply(const QByteArray &request, const std::vector<TPrgInfo> &programs, const TCaList &ca)
{
    QByteArray reply = request.left(4);
    reply.append(3, '\0');
    reply.append(char(programs.size()));
    reply.append("\x01\x01\x01", 3);
    for (const TPrgInfo &p : programs)
        WritePrgTlvFull(p, reply);
    if (ca.count > 0)
        WriteCaListTlv(ca, reply);
    return reply;
}

// Runs `act` on the modal dialog of type D as soon as it is up.
template <typename D>
void d10WhenModal(std::function<void(D *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

// The Mux page's device: input and output lists per channel, the selection table, and a quick
// answer to the apply.
class D10MuxPanel : public D10Panel
{
protected:
    void SetUp() override
    {
        D10Panel::SetUp();
        g_TransMux_Timeout = 500;
        table = QByteArray(512, '\0');
        table[7] = 1; // an unrelated program of channel 1 is on
        device.onPrefix(QByteArray::fromHex("475207"), [this](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{d10ListReply(request, inputs[request[3]], {})};
        });
        device.onPrefix(QByteArray::fromHex("475209"), [this](const QByteArray &request) {
            const bool apply = request.size() > 4 && request[4] == 1;
            return std::vector<orvik::test::FakeDatagram>{
                d10ListReply(request, apply ? std::vector<TPrgInfo>{} : outputs[request[3]], apply ? TCaList{} : ca)};
        });
        device.onPrefix(QByteArray::fromHex("4752010200"), [this](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{request + QByteArray::fromHex("01000002") + table};
        });
        device.reply(QByteArray::fromHex("475202"), QByteArray::fromHex("475202"));
    }

    QTreeWidgetItem *channelNode(QTreeWidget *tree, int channel) { return ChNodeByNumber(tree, channel); }

    std::map<int, std::vector<TPrgInfo>> inputs;
    std::map<int, std::vector<TPrgInfo>> outputs;
    TCaList ca;
    QByteArray table;
};

} // namespace

TEST_F(D10Panel, SatelliteFormGetThenSetSendsTheBlockBackAndChecksTheLnbRule)
{
    EXPECT_TRUE(panel->pgcMain->isTabVisible(panel->pgcMain->indexOf(panel->tabParameters)));
    EXPECT_FALSE(panel->pgcMain->isTabVisible(panel->pgcMain->indexOf(panel->tabPidFilter)));
    EXPECT_FALSE(panel->pgcMain->isTabVisible(panel->pgcMain->indexOf(panel->fmProgram_order1)));

    answerVariant(1);
    device.echoWith(kD10Get, satelliteBlock());
    device.reply(kD10Set, kD10Set);
    panel->SetActive(true);
    const std::vector<QByteArray> asked{kD10Status, kD10Get, kD10Status};
    EXPECT_EQ(device.requests(), asked);
    EXPECT_FALSE(panel->gbInTuner->isHidden());
    EXPECT_TRUE(panel->gbInQam->isHidden());
    const std::pair<const char *, const char *> filled[] = {
        {"edtTunerFreq1", "11700"}, {"edtTunerFreq2", "10600"}, {"edtTunerSymbolRate", "27.5"},
        {"edtFreq", "474.25"},      {"edtSymbol_rate", "6.875"}, {"edtRf", "7.5"},
        {"cbQamMode", "64 QAM"},    {"cbCenterFreqMode", "36.15 MHz"}};
    for (const auto &[name, text] : filled)
        EXPECT_EQ(shown(name), QString::fromLatin1(text)) << name;
    EXPECT_EQ(panel->rbTunerVolLnb->itemText(panel->rbTunerVolLnb->itemIndex()), QStringLiteral("Horizontal (18V)"));

    device.clearRequests();
    panel->btnSetInput->click();
    EXPECT_EQ(device.lastRequest(), kD10Set + satelliteBlock()) << Hex(device.lastRequest());

    // The LNB rule: 950 and 2150 apart are sent, 940 is refused with a message.
    const struct {
        const char *satellite, *lnb;
        bool sent;
    } cases[] = {{"11690", "10750", false}, {"11700", "10750", true}, {"12900", "10750", true}, {"12000", "10750", true},
                 {"8600", "10750", true}, {"12901", "10750", false}};
    for (const auto &c : cases) {
        device.clearRequests();
        boxes.clear();
        enter("edtTunerFreq1", c.satellite);
        enter("edtTunerFreq2", c.lnb);
        panel->btnSetInput->click();
        EXPECT_EQ(requestsStartingWith(kD10Set).size(), c.sent ? 1u : 0u) << c.satellite;
        if (!c.sent) {
            EXPECT_EQ(boxes.lastText(),
                      QStringLiteral("The difference between the Sat.Freq and the LNB Freq must be from 950 to 2150MHz"));
        }
    }

    // Exact decimals, finer digits dropped; the RF edit clamps to 0..16 in steps of 0.5 on exit.
    enter("edtTunerFreq1", "12000");
    enter("edtFreq", "474.256");
    enter("edtSymbol_rate", "6.875");
    for (const auto &[typed, repaired] : {std::pair{"16.3", "16"}, std::pair{"7.3", "7"}}) {
        enter("edtRf", typed);
        leave(panel->edtRf);
        EXPECT_EQ(shown("edtRf"), QString::fromLatin1(repaired));
    }
    device.clearRequests();
    panel->btnSetInput->click();
    QByteArray expected = satelliteBlock();
    expected.replace(0, 8, QByteArray::fromHex("e02e0000 fe290000")); // 12000 and 10750 MHz
    expected[22] = 70;
    EXPECT_EQ(device.lastRequest(), kD10Set + expected) << Hex(device.lastRequest());
}

TEST_F(D10Panel, QamInputVariantShowsItsGroupAndWritesItsOwnFields)
{
    answerVariant(kD10QamInputVariant);
    QByteArray block = satelliteBlock();
    block.replace(0, 12, QByteArray::fromHex("03000000 e2b80000 db1a0000")); // 128 QAM, 473.3 MHz, 6.875
    block[29] = 3;                                                          // pass-through: Tuner
    device.echoWith(kD10Get, block);
    device.reply(kD10Set, kD10Set);
    panel->SetActive(true);
    ASSERT_TRUE(panel->qamInputForm());
    EXPECT_TRUE(panel->gbInTuner->isHidden());
    EXPECT_FALSE(panel->gbInQam->isHidden());
    EXPECT_EQ(shown("cbInQamMode"), QStringLiteral("128 QAM"));
    EXPECT_EQ(shown("edtInQamFreq"), QStringLiteral("473.3"));
    EXPECT_EQ(shown("edtInQamSymbol_rate"), QStringLiteral("6.875"));
    EXPECT_EQ(shown("cbpassthroughCtrl"), QStringLiteral("Tuner"));

    enter("cbpassthroughCtrl", "ASI3");
    enter("edtInQamFreq", "474.256");
    device.clearRequests();
    panel->btnSetInput->click();
    QByteArray expected = block;
    expected.replace(4, 4, QByteArray::fromHex("41b90000"));
    expected[29] = 4;
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(device.requests()[1], kD10Set + expected) << Hex(device.requests()[1]);
}

// The variant chooses the input form; the panel asks it at activation, after the Get and before a
// Set. Whether a QAM-input unit's variant comes before the Get or only at the Set (lost until
// then), a Set with nothing edited sends the block as read, byte for byte: a form the variant
// chooses late shows the block read before its controls are collected. Never answered, the
// satellite form reads the QAM fields as frequencies its LNB rule refuses: nothing is sent.
TEST_F(D10Panel, ALateOrLostVariantSendsTheBlockAsRead)
{
    QByteArray block = satelliteBlock();
    block.replace(0, 12, QByteArray::fromHex("03000000 e2b80000 db1a0000")); // 128 QAM, 473.3 MHz, 6.875
    block[29] = 3;
    enum class Variant { BeforeGet, AtSet, NeverAnswered };
    const struct {
        Variant when;
        const char *name;
    } cases[] = {{Variant::BeforeGet, "variant before the Get"},
                 {Variant::AtSet, "variant lost until the Set"},
                 {Variant::NeverAnswered, "variant never answered"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        device.clearScript();
        device.echoWith(kD10Get, block);
        device.reply(kD10Set, kD10Set);
        if (c.when == Variant::BeforeGet)
            answerVariant(kD10QamInputVariant);
        panel->SetActive(true);
        EXPECT_EQ(panel->qamInputForm(), c.when == Variant::BeforeGet);
        if (c.when == Variant::AtSet)
            answerVariant(kD10QamInputVariant);
        device.clearRequests();
        panel->btnSetInput->click();
        EXPECT_EQ(panel->qamInputForm(), c.when != Variant::NeverAnswered);
        const std::vector<QByteArray> sets = requestsStartingWith(kD10Set);
        if (c.when == Variant::NeverAnswered) {
            EXPECT_TRUE(sets.empty());
            continue;
        }
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(Hex(sets[0]), Hex(kD10Set + block));
    }
}

TEST_F(D10Panel, SilentDeviceChangesNothingASetWritesBack)
{
    answerVariant(1);
    device.echoWith(kD10Get, satelliteBlock());
    panel->btnGetInput->click();
    device.clearScript();

    // A short reply: the form, the fields and the kept block stay.
    device.reply(kD10Get, kD10Get + satelliteBlock().left(20));
    enter("edtFreq", "500");
    panel->btnGetInput->click();
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("500"));
    EXPECT_EQ(panel->satelliteBlock()->kept(), satelliteBlock());

    // A block from another device never goes to this one: rebinding forgets both forms' blocks, and
    // a Set then is told why and writes nothing.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_EQ(panel->satelliteBlock()->kept(), QByteArray(kD10BlockSize, '\0'));
    EXPECT_EQ(panel->qamInputBlock()->kept(), QByteArray(kD10BlockSize, '\0'));
    EXPECT_FALSE(panel->satelliteBlock()->item()->IsFilled());
    EXPECT_FALSE(panel->qamInputBlock()->item()->IsFilled());
    device.clearRequests();
    boxes.clear();
    panel->btnSetInput->click();
    EXPECT_TRUE(requestsStartingWith(kD10Set).empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
}

TEST_F(D10Panel, StatusPollLightsTheLockLampsOffTheGuiThread)
{
    device.echoWith(kD10Get, satelliteBlock()); // lock flags 0x05
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->pollBusy(); }, 10000));
    const auto &lamps = panel->tabMux->lockLamps;
    const QColor lime = lamps[0]->brushColor();
    EXPECT_EQ(lamps[2]->brushColor(), lime);
    EXPECT_NE(lamps[1]->brushColor(), lime);
    EXPECT_EQ(lamps[1]->brushColor(), lamps[3]->brushColor());
    EXPECT_EQ(panel->satelliteBlock()->kept(), QByteArray(kD10BlockSize, '\0')) << "the poll is not a Get";
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{kD10Get}) << "no monitor request while its page is hidden";
}

TEST_F(D10Panel, SystemPageReadsWhenShownAndKeepsItsEditsWithoutAReply)
{
    const QByteArray tsId = QByteArray::fromHex("4752010600");
    const QByteArray onid = QByteArray::fromHex("4752010700");
    const QByteArray mapping = QByteArray::fromHex("47520a00");
    device.silence(tsId);
    device.silence(mapping);
    device.reply(onid, onid); // 5 bytes: no value
    panel->edtStreamId->setText(QStringLiteral("77"));
    panel->edtOrgNetworkId->setText(QStringLiteral("88"));
    panel->rbPidNotMap->setChecked(true);
    panel->pgcMain->setCurrentWidget(panel->tabSystem);
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{tsId, mapping, onid})) << "not the SDT flag";
    EXPECT_EQ(panel->edtStreamId->text(), QStringLiteral("77"));
    EXPECT_EQ(panel->edtOrgNetworkId->text(), QStringLiteral("88"));
    EXPECT_TRUE(panel->rbPidNotMap->isChecked());

    device.clearScript();
    device.reply(tsId, tsId + QByteArray::fromHex("01000400 2c010000"));
    device.reply(onid, onid + QByteArray::fromHex("01000400 1a000000"));
    device.reply(mapping, mapping + QByteArray::fromHex("00"));
    const QByteArray sdt = QByteArray::fromHex("4752010500");
    device.reply(sdt, sdt + QByteArray::fromHex("01000100 00"));
    for (QPushButton *get : {panel->btnGetStreamId, panel->btnOrgNetworkIdGet, panel->btnPidMappingGet, panel->btnGetSDT})
        get->click();
    EXPECT_EQ(panel->edtStreamId->text(), QStringLiteral("300"));
    EXPECT_EQ(panel->edtOrgNetworkId->text(), QStringLiteral("26"));
    EXPECT_TRUE(panel->rbPidMap->isChecked());
    EXPECT_TRUE(panel->rbSDT_Not_Send->isChecked());

    device.clearRequests();
    panel->edtOrgNetworkId->setText(QStringLiteral("4660"));
    panel->rbSDT_Send->setChecked(true);
    panel->rbPidNotMap->setChecked(true);
    for (QPushButton *set : {panel->btnSetStreamId, panel->btnOrgNetworkIdSet, panel->btnPidMappingSet, panel->btnSetSDT})
        set->click();
    const std::vector<QByteArray> sent{QByteArray::fromHex("475202060001000400 2c010000"),
                                       QByteArray::fromHex("475202070001000400 34120000"),
                                       QByteArray::fromHex("47520a01 01"), QByteArray::fromHex("475202050001000100 01")};
    EXPECT_EQ(device.requests(), sent);

    // Bound to another unit and back, the network ID shown is no longer one read from this unit:
    // its Set sends nothing until a Get or a typed value.
    panel->SetDevice(device.ip(), device.port() + 1);
    panel->SetDevice(device.ip(), device.port());
    EXPECT_TRUE(panel->edtOrgNetworkId->text().isEmpty());
    device.clearRequests();
    boxes.clear();
    panel->btnOrgNetworkIdSet->click();
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the original network ID first")));
}

TEST_F(D10Panel, PassThroughReadsEightChannelsWritesFourAndRefusesOtherChannels)
{
    device.onPrefix(QByteArray::fromHex("475213"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{
            request + (request[3] == 2 ? QByteArray::fromHex("01 0100 0200") : QByteArray::fromHex("00"))};
    });
    device.onPrefix(QByteArray::fromHex("475212"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request.left(5)};
    });
    TfmTransparentTransmit *frame = panel->fmTransparentTransmit1;
    panel->pgcMain->setCurrentWidget(frame); // showing the page reads the tables
    const auto asked = requestsStartingWith(QByteArray::fromHex("475213"));
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked.back(), QByteArray::fromHex("47521308"));
    ASSERT_EQ(frame->Items().size(), 1);
    EXPECT_EQ(frame->Items()[0].inputChannel, 2);

    // The entry editor takes channels 1..4 only.
    int channel = 5;
    panel->passEntryDialog = [&channel](TTransparentTransmitItem &item) {
        item.inputChannel = std::uint8_t(channel);
        item.oldPid = 0x30;
        item.newPid = 0x40;
        return true;
    };
    frame->btnAdd->click();
    EXPECT_EQ(frame->Items().size(), 1);
    EXPECT_EQ(boxes.count(), 1);
    channel = 4;
    frame->btnAdd->click();
    ASSERT_EQ(frame->Items().size(), 2);

    device.clearRequests();
    frame->btnSetTransparentTransmitTable->click();
    const std::vector<QByteArray> sent{QByteArray::fromHex("47521201 00"), QByteArray::fromHex("47521202 01 0100 0200"),
                                       QByteArray::fromHex("47521203 00"), QByteArray::fromHex("47521204 01 0030 0040")};
    EXPECT_EQ(device.requests(), sent);
}

TEST_F(D10MuxPanel, SelectSetsTheProgramsByteOfItsChannelAndAFailedTableReadWritesNothing)
{
    EXPECT_EQ(channelNode(panel->tvInputProgram, 3)->text(0), QStringLiteral("QPSK IN"));
    EXPECT_EQ(channelNode(panel->tvOut1Program, 3)->text(0), QStringLiteral("QPSK OUT"));
    for (quint16 n = 1; n <= 6; ++n)
        inputs[3].push_back(d10Program(n, 0));
    panel->tvInputProgram->setCurrentItem(channelNode(panel->tvInputProgram, 3));
    panel->tabMux->btnRefreshInput->click();
    QTreeWidgetItem *channel = channelNode(panel->tvInputProgram, 3);
    ASSERT_EQ(channel->childCount(), 6);

    panel->tvInputProgram->setCurrentItem(channel->child(5)); // program index 5, the last one
    device.clearRequests();
    panel->tabMux->btnSelectPrg->click();
    QByteArray written = table;
    written[2 * 128 + 5] = 1;
    const std::vector<QByteArray> expected{
        QByteArray::fromHex("4752010200"),        QByteArray::fromHex("475202020002000002") + written,
        QByteArray::fromHex("4752090301"),        QByteArray::fromHex("4752090100"),
        QByteArray::fromHex("4752090200"),        QByteArray::fromHex("4752090300"),
        QByteArray::fromHex("4752090400")};
    EXPECT_EQ(device.requests(), expected);
    EXPECT_EQ(panel->tvInputProgram->currentItem(), channel->child(5)) << "the last program stays selected";

    // A table that does not arrive whole stops Select: nothing is written or applied.
    device.reply(QByteArray::fromHex("4752010200"), QByteArray::fromHex("4752010200 01000002") + table.left(511));
    device.clearRequests();
    panel->tabMux->btnSelectPrg->click();
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{QByteArray::fromHex("4752010200")});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("could not be read"))) << "the failed read is told";

    // A node the table has no byte for is refused with a message.
    AddTreeChild(panel->tvInputProgram, channel, QStringLiteral("Program 200"), kImageNotRouted, 200);
    panel->tvInputProgram->setCurrentItem(channel->child(6));
    device.clearRequests();
    panel->tabMux->btnSelectPrg->click();
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(D10MuxPanel, TakeOutOfTheOnlyProgramLeavesNoSelectionAndASilentListKeepsItsNodes)
{
    outputs[2] = {d10Program(9, 1)};
    table[128] = 1;
    panel->tabMux->btnRefreshOut->click();
    QTreeWidgetItem *channel = channelNode(panel->tvOut1Program, 2);
    ASSERT_EQ(channel->childCount(), 1);
    panel->tvOut1Program->setCurrentItem(channel->child(0));
    outputs[2].clear();
    device.clearRequests();
    panel->tabMux->btnUnSelect->click();
    const auto writes = requestsStartingWith(QByteArray::fromHex("475202"));
    ASSERT_EQ(writes.size(), 1u);
    QByteArray written = table;
    written[128] = 0;
    EXPECT_EQ(writes[0].mid(9), written);
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("4752090201")).size(), 1u);
    EXPECT_EQ(channel->childCount(), 0);
    EXPECT_EQ(panel->tvOut1Program->currentItem(), nullptr);

    // A list read without a reply leaves the channel's programs and nodes as they were.
    inputs[1] = {d10Program(1, 0), d10Program(2, 0)};
    QTreeWidgetItem *input = channelNode(panel->tvInputProgram, 1);
    panel->tvInputProgram->setCurrentItem(input);
    panel->tabMux->btnRefreshInput->click();
    ASSERT_EQ(input->childCount(), 2);
    device.silence(QByteArray::fromHex("475207"));
    panel->tabMux->btnRefreshInput->click();
    EXPECT_EQ(input->childCount(), 2);
    EXPECT_EQ(panel->inputPrograms(1).count, 2u);
}

TEST_F(D10MuxPanel, ModifyCaSendsTheOutputChannelsEditedList)
{
    ca.count = 1;
    ca.emmPid = {0x0101};
    ca.caSystemId = {0x0B00};
    TPrgInfo scrambled = d10Program(1, 1);
    scrambled.scrambled = 1; // the CA list travels after the programs of a list with a scrambled one
    scrambled.ecmCount = 1;
    scrambled.ecmPids[0] = 0x1FF;
    outputs[1] = {scrambled};
    panel->tabMux->btnRefreshOut->click();
    QTreeWidgetItem *program = channelNode(panel->tvOut1Program, 1)->child(0);
    panel->tvOut1Program->setCurrentItem(program);
    emit panel->tvOut1Program->itemClicked(program, 0); // shows the channel's CA list
    ASSERT_EQ(panel->tabMux->lvOutCa->topLevelItemCount(), 1);
    device.reply(QByteArray::fromHex("475208"), QByteArray::fromHex("475208"));
    d10WhenModal<TfrmMoodifyCA>([](TfrmMoodifyCA *dialog) {
        QTreeWidgetItem *row = dialog->lvCa->topLevelItem(0);
        QTest::mouseClick(dialog->lvCa->viewport(), Qt::LeftButton, {}, dialog->lvCa->visualItemRect(row).center());
        dialog->edtEmmPid->setText(QStringLiteral("0200"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dialog->edtEmmPid, &out);
        dialog->btnOk->click();
    });
    device.clearRequests();
    panel->tabMux->btnModifCA->click();
    const auto sent = requestsStartingWith(QByteArray::fromHex("475208"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toHex(' '), QByteArray("47 52 08 01 00 06 00 00 a4 04 0b 00 02 00"));
    EXPECT_EQ(panel->tabMux->outputCaList(1).emmPid[0], 0x0200);
}

TEST_F(D10MuxPanel, ModifyCaStartsFromTheReadListAndEditsGoOnlyToTheUnitThatGaveIt)
{
    ca.count = 1;
    ca.emmPid = {0x0101};
    ca.caSystemId = {0x0B00};
    TPrgInfo scrambled = d10Program(1, 1);
    scrambled.scrambled = 1;
    scrambled.ecmCount = 1;
    scrambled.ecmPids[0] = 0x1FF;
    outputs[1] = {scrambled};
    panel->tabMux->btnRefreshOut->click();
    QTreeWidgetItem *program = channelNode(panel->tvOut1Program, 1)->child(0);
    panel->tvOut1Program->setCurrentItem(program); // not clicked: the CA view shows no list yet
    device.reply(QByteArray::fromHex("475208"), QByteArray::fromHex("475208"));
    int rows = -1;
    d10WhenModal<TfrmMoodifyCA>([&rows](TfrmMoodifyCA *dialog) {
        rows = dialog->lvCa->topLevelItemCount();
        dialog->btnOk->click();
    });
    device.clearRequests();
    panel->tabMux->btnModifCA->click();
    // Confirmed unchanged, the channel's list goes back as read, not an empty one.
    EXPECT_EQ(rows, 1);
    const auto sent = requestsStartingWith(QByteArray::fromHex("475208"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toHex(' '), QByteArray("47 52 08 01 00 06 00 00 a4 04 0b 00 01 01"));

    // Bound to another unit, its outputs never read: the program and CA list still shown are the
    // first unit's, and neither Modify sends them; each says why.
    orvik::test::FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(panel->tabMux->lvOutCa->topLevelItemCount(), 0);
    QTimer confirm; // a dialog that opens anyway is confirmed as shown
    confirm.setInterval(10);
    QObject::connect(&confirm, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    confirm.start();
    boxes.clear();
    panel->tvOut1Program->setCurrentItem(program);
    panel->tabMux->btnModifCA->click();
    panel->tabMux->btnModifPrg->click();
    confirm.stop();
    EXPECT_TRUE(other.requests().empty());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Mux"))) << boxes.lastText().toStdString();
}

TEST_F(D10Panel, OwnNitSectionAdvancesItsVersionOnlyWhenBuilt)
{
    panel->pgcMain->setCurrentWidget(panel->tabNitParameters); // the page is made on first show
    ASSERT_TRUE(panel->fmNIT1);
    panel->cbPutDescriptorUnderTheFirstTSloop->setChecked(true);
    panel->fmNIT1->cbReplaceNitTable->click(); // enables Send
    // the NIT as typed for the bound unit (its texts unchanged): only such a NIT is sent
    Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());
    const auto versions = [this] {
        QList<int> found;
        for (const QByteArray &d : requestsStartingWith(QByteArray::fromHex("47520c01")))
            found << ((std::uint8_t(d.at(6 + 5 + 5)) >> 1) & 0x1F); // datagram head, TS head and pointer, byte 5
        return found;
    };
    panel->fmNIT1->btnSend->click();
    // A network id past 16 bits is refused: nothing is sent and the version stays.
    panel->fmNIT1->edtNetworkId->setText(QStringLiteral("65536"));
    panel->fmNIT1->btnSend->click();
    EXPECT_EQ(boxes.count(), 1);
    panel->fmNIT1->edtNetworkId->setText(QStringLiteral("1"));
    panel->fmNIT1->edtDescriptor_tag->setText(QStringLiteral("A5"));
    panel->fmNIT1->edtDescriptor_Content->setText(QStringLiteral("123"));
    panel->fmNIT1->btnSend->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return versions().size() == 2; }, 5000));
    const QList<int> seen = versions();
    EXPECT_EQ(seen[1], (seen[0] + 1) % 32);
    EXPECT_EQ(panel->fmNIT1->edtDescriptor_Content->text(), QStringLiteral("1230"));
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("47520c01"))[1].mid(6 + 5 + 10, 4).toHex(' '),
              QByteArray("a5 02 12 30"));
}
