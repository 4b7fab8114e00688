#include "panels/d69/d69_ip_gateway_mux_panel.h"

#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/ipgw/ip_gateway_test_util.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "panels/base/dev_mange.h"
#include "panels/ipgw/ip_gateway_mul.h"
#include "panels/ipgw/ip_gateway_pages.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtTest/QTest>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using namespace orvik::test;

namespace {

QByteArray D69Bytes(std::initializer_list<int> values)
{
    return PanelBytes(values);
}

class D69Panel : public PanelFixture<TfmD69> {
protected:
    void SetUp() override
    {
        IpgwQuickTables();
        makePanel(&CreateTfmD69);
    }

    // Every program-table read of the output side answers with the table given for its channel
    // (empty when none is given).
    void answerOutputTables(std::map<int, std::vector<TPrgInfo>> tables)
    {
        device.onPrefix(D69Bytes({'G', 0x69, 0x06}), [tables](const QByteArray &request) {
            const int n = quint8(request[3]);
            const auto found = tables.find(n);
            return std::vector<FakeDatagram>{
                IpgwTableReply(request, found == tables.end() ? std::vector<TPrgInfo>{} : found->second)};
        });
    }

    QTreeWidgetItem *inputChannel(int n) const { return ChNodeByNumber(panel->tabMul->tvInputProgram, n); }
    QTreeWidgetItem *outputChannel(int n) const { return ChNodeByNumber(panel->tabMul->tvOut1Program, n); }

    void readInputChannel(int n, const std::vector<TPrgInfo> &programs)
    {
        device.reply(D69Bytes({'G', 0x69, 0x03, n}), IpgwTableReply(D69Bytes({'G', 0x69, 0x03, n}), programs));
        device.reply(D69Bytes({'G', 0x69, 0x04, n}), IpgwTableReply(D69Bytes({'G', 0x69, 0x04, n}), programs));
        panel->tabMul->tvInputProgram->setCurrentItem(inputChannel(n));
        panel->tabMul->btnRefreshInput->click();
    }
};

TEST_F(D69Panel, IpSettingsGetShowsRowsAndSetWritesEveryRowBack)
{
    QByteArray block;
    for (int n = 1; n <= 13; ++n)
        block += panels::TIpChannelEntry{0xEF000000u + quint32(n), quint16(1000 + n),
                                         quint8(n == 2 ? 0 : n == 3 ? 5 : 1), 7}
                     .encode();
    device.echoWith(D69Bytes({'G', 0x69, 0x01}), block);
    panel->ipSettings->btnGetIps->click();

    const auto &row1 = panel->ipSettings->rows[0];
    const auto &row2 = panel->ipSettings->rows[1];
    EXPECT_EQ(row1.ipEdit->GetIP(), 0xEF000001u);
    EXPECT_EQ(row1.edtPort->text(), QStringLiteral("1001"));
    EXPECT_TRUE(row1.rbMulticast->isChecked());
    EXPECT_TRUE(row1.ipEdit->isEnabled());
    EXPECT_TRUE(row2.rbUnicast->isChecked());
    EXPECT_FALSE(row2.ipEdit->isEnabled());
    EXPECT_EQ(panel->ipSettings->entries().size(), 13u);

    // Set: one datagram per shown row; the unicast row's address still goes back, byte 7 as read, and
    // a cast pair not moved sends its byte as read.
    device.clearRequests();
    device.echoWith(D69Bytes({'G', 0x69, 0x02}), {});
    panel->ipSettings->btnSetIps->click();
    const auto sent = requestsStartingWith(D69Bytes({'G', 0x69, 0x02}));
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_EQ(Hex(sent[1]), Hex(D69Bytes({'G', 0x69, 0x02, 2}) + block.mid(8, 8)));
    EXPECT_EQ(Hex(sent[2]), Hex(D69Bytes({'G', 0x69, 0x02, 3}) + block.mid(16, 8))); // a cast byte of 5 as read
    EXPECT_EQ(Hex(sent[11]), Hex(D69Bytes({'G', 0x69, 0x02, 12}) + block.mid(88, 8)));
}

TEST_F(D69Panel, IpSettingsSetChecksEveryPortFirstAndSilentGetChangesNothing)
{
    for (auto &row : panel->ipSettings->rows)
        row.edtPort->setText(QStringLiteral("1"));
    for (const char *bad : {"70000", "12x", "-1"}) {
        SCOPED_TRACE(bad);
        device.clearRequests();
        boxes.clear();
        panel->ipSettings->rows[4].edtPort->setText(QString::fromLatin1(bad));
        panel->ipSettings->btnSetIps->click();
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
    }

    panel->ipSettings->rows[0].edtPort->setText(QStringLiteral("4321"));
    panel->ipSettings->rows[0].ipEdit->SetIP(0xC0000201);
    device.silence(D69Bytes({'G', 0x69, 0x01}));
    panel->ipSettings->btnGetIps->click();
    EXPECT_EQ(panel->ipSettings->rows[0].edtPort->text(), QStringLiteral("4321"));
    EXPECT_EQ(panel->ipSettings->rows[0].ipEdit->GetIP(), 0xC0000201u);
}

TEST_F(D69Panel, ServiceAddressSetWaitsForASuccessfulGetOfTheBoundDevice)
{
    TServiceAddressGroup *service = panel->ipSettings->service;
    EXPECT_FALSE(service->btnSet->isEnabled());
    service->btnGet->click(); // silent
    EXPECT_FALSE(service->btnSet->isEnabled());

    device.reply(D69Bytes({'G', 0x69, 0x0A}), D69Bytes({'G', 0x69, 0x0A, 0x0A, 0x02, 0x00, 0xC0, 0, 0xFF, 0xFF, 0xFF}));
    service->btnGet->click();
    EXPECT_EQ(service->ipEdit->GetIP(), 0xC000020Au);
    EXPECT_EQ(service->maskEdit->GetIP(), 0xFFFFFF00u);
    ASSERT_TRUE(service->btnSet->isEnabled());
    device.clearRequests();
    service->btnSet->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D69Bytes({'G', 0x69, 0x0B, 0x0A, 0x02, 0x00, 0xC0, 0, 0xFF, 0xFF, 0xFF})));

    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(service->btnSet->isEnabled());
}

TEST_F(D69Panel, InputRefreshShowsRoutingAndASilentReadKeepsTheChannel)
{
    readInputChannel(2, {IpgwProgram(" News ", 1, 0), IpgwProgram("Sport", 2, 3)});
    QTreeWidgetItem *channel = inputChannel(2);
    ASSERT_EQ(channel->childCount(), 2);
    EXPECT_TRUE(channel->child(0)->text(0).endsWith(QStringLiteral("News"))) << channel->child(0)->text(0).toStdString();
    EXPECT_TRUE(channel->child(1)->text(0).endsWith(QStringLiteral("Sport --> 3")));
    EXPECT_EQ(NodeData(channel->child(1)), 1);
    EXPECT_EQ(channel->text(0), QStringLiteral("CH2 Program Count2"));

    device.clearScript();
    panel->tabMul->btnRefreshInput->click();
    EXPECT_EQ(inputChannel(2)->childCount(), 2);
    EXPECT_EQ(panel->mul()->GetInCh(2)->count, 2u);
    EXPECT_EQ(panel->mul()->GetOutCh(14), nullptr);
}

TEST_F(D69Panel, SelectWritesTheFlagsBackWithTheOneFlagSetThenRefreshes)
{
    readInputChannel(3, {IpgwProgram("A", 1), IpgwProgram("B", 2)});
    panel->tabMul->tvInputProgram->setCurrentItem(inputChannel(3)->child(1));
    answerOutputTables({});

    // A failed flag read writes nothing.
    device.clearRequests();
    panel->tabMul->btnSelectPrg->click();
    EXPECT_TRUE(requestsStartingWith(D69Bytes({'G', 0x69, 0x14})).empty());
    EXPECT_TRUE(requestsStartingWith(D69Bytes({'G', 0x69, 0x06})).empty());

    // The device counts fewer flags than the program index: nothing is written either.
    device.reply(D69Bytes({'G', 0x69, 0x13, 3}), D69Bytes({'G', 0x69, 0x13, 3, 1, 0}));
    panel->tabMul->btnSelectPrg->click();
    EXPECT_TRUE(requestsStartingWith(D69Bytes({'G', 0x69, 0x14})).empty());

    device.reply(D69Bytes({'G', 0x69, 0x13, 3}), D69Bytes({'G', 0x69, 0x13, 3, 3, 1, 0, 0}));
    device.clearRequests();
    panel->tabMul->btnSelectPrg->click();
    const auto sent = device.requests();
    ASSERT_GE(sent.size(), 4u + 12u);
    EXPECT_EQ(Hex(sent[0]), Hex(D69Bytes({'G', 0x69, 0x13, 3})));
    EXPECT_EQ(Hex(sent[1]), Hex(D69Bytes({'G', 0x69, 0x14, 3, 3, 1, 1, 0})));
    EXPECT_EQ(Hex(sent[2]), Hex(D69Bytes({'G', 0x69, 0x06, 3, 1})));
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(Hex(sent[std::size_t(2 + n)]), Hex(D69Bytes({'G', 0x69, 0x06, n, 0}))) << n;
    EXPECT_EQ(Hex(sent.back()), Hex(D69Bytes({'G', 0x69, 0x04, 3})));
}

TEST_F(D69Panel, CancelAsksWhichInputProgramAndClearsItsFlag)
{
    answerOutputTables({{4, {IpgwProgram("Off", 1, 0), IpgwProgram("On", 2, 1)}}});
    panel->tabMul->btnRefreshOut->click();
    QTreeWidgetItem *channel = outputChannel(4);
    ASSERT_EQ(channel->childCount(), 1); // routing byte 0 is not shown
    panel->tabMul->tvOut1Program->setCurrentItem(channel->child(0));

    device.reply(D69Bytes({'G', 0x69, 0x15, 4, 2}), D69Bytes({'G', 0x69, 0x15, 4, 2, 7, 2}));
    device.reply(D69Bytes({'G', 0x69, 0x13, 7}), D69Bytes({'G', 0x69, 0x13, 7, 2, 1, 1}));
    device.clearRequests();
    panel->tabMul->btnUnSelect->click();
    const auto written = requestsStartingWith(D69Bytes({'G', 0x69, 0x14}));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(Hex(written[0]), Hex(D69Bytes({'G', 0x69, 0x14, 7, 2, 1, 0})));
}

// The output refresh asks channel after channel, each waiting for its answer: a job with the
// progress form, whose Cancel ends it at once: nothing more is sent, every output node keeps its
// programs and the Cancel is told once.
TEST_F(D69Panel, OutputRefreshIsAJobThatCancelEnds)
{
    answerOutputTables({{1, {IpgwProgram("On", 1, 1)}}, {2, {IpgwProgram("On", 2, 1)}}});
    panel->tabMul->btnRefreshOut->click();
    ASSERT_EQ(outputChannel(1)->childCount(), 1);
    ASSERT_EQ(outputChannel(2)->childCount(), 1);

    device.clearScript();
    IpgwAnswerTablesLate(device, D69Bytes({'G', 0x69, 0x06}), 250);
    device.clearRequests();
    ExpectReadJobCancelled(device, [this] { panel->tabMul->btnRefreshOut->click(); });
    EXPECT_LT(requestsStartingWith(D69Bytes({'G', 0x69, 0x06})).size(), 12u);
    EXPECT_EQ(outputChannel(1)->childCount(), 1);
    EXPECT_EQ(outputChannel(2)->childCount(), 1);
}

TEST_F(D69Panel, ModifySendsTheRecordAndRereadsTheChannelWithEveryProgram)
{
    boxes.clear();
    panel->tabMul->btnModifPrg->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Select Program Number"));

    answerOutputTables({{2, {IpgwProgram("Off", 1, 0), IpgwProgram("On", 2, 1)}}});
    panel->tabMul->btnRefreshOut->click();
    panel->tabMul->tvOut1Program->setCurrentItem(outputChannel(2)->child(0));
    panel->mul()->editProgram = [](TPrgInfo &program) {
        program.setName("Edited");
        return true;
    };
    // The unit echoes the record a while after it came: that is no failure.
    device.replyLate(D69Bytes({'G', 0x69, 0x05}), D69Bytes({'G', 0x69, 0x05}), 20);
    device.clearRequests();
    panel->tabMul->btnModifPrg->click();

    TPrgInfo edited = IpgwProgram("On", 2, 1);
    edited.setName("Edited");
    edited.channel = 2;
    edited.index = 1;
    QByteArray entry;
    WritePrgTlvFull(edited, entry);
    const int length = int(entry.size()) + 2;
    ASSERT_TRUE(device.waitForRequests(2));
    const auto sent = device.requests();
    EXPECT_EQ(Hex(sent[0]), Hex(D69Bytes({'G', 0x69, 0x05, 2, length >> 8, length & 0xFF, 0, 2}) + entry));
    EXPECT_EQ(Hex(sent[1]), Hex(D69Bytes({'G', 0x69, 0x06, 2, 1})));
    EXPECT_EQ(outputChannel(2)->childCount(), 2); // after a modify every program is listed
}

// Each program writer on its own: after A's program tables it writes A. Bound to B, which answers
// every read with values of its own but one, each case leaving out another (one at a time, so that no
// check hides behind another), the operator picks the same row where it is still shown and presses: a
// writer that needs the silent read sends nothing, the others write B's own values, and nothing of A
// reaches B.
TEST_F(D69Panel, ProgramWritersSendNothingOfAProgramTableReadFromAnotherUnit)
{
    struct Writer
    {
        const char *name;
        QTreeWidget *TIpGatewayMuxPage::*tree;
        int channel, row, write;
    };
    const Writer writers[] = {
        {"btnSelectPrg", &TIpGatewayMuxPage::tvInputProgram, 3, 1, 0x14},
        {"btnUnSelect", &TIpGatewayMuxPage::tvOut1Program, 4, 0, 0x14},
        {"btnModifPrg", &TIpGatewayMuxPage::tvOut1Program, 4, 0, 0x05},
    };
    panel->mul()->editProgram = [](TPrgInfo &program) {
        program.setName("Edited");
        return true;
    };
    // A unit's reads: input 3's program table and flags, output 4's program table and the owner of its
    // programs (input 3, program `owner`); its writes are echoed.
    const auto scriptUnit = [](FakeDevice &unit, const std::vector<TPrgInfo> &programs, const QByteArray &flags,
                               int owner) {
        for (int command : {0x03, 0x04})
            unit.reply(D69Bytes({'G', 0x69, command, 3}), IpgwTableReply(D69Bytes({'G', 0x69, command, 3}), programs));
        unit.onPrefix(D69Bytes({'G', 0x69, 0x06}), [programs](const QByteArray &request) {
            return std::vector<FakeDatagram>{
                IpgwTableReply(request, quint8(request[3]) == 4 ? programs : std::vector<TPrgInfo>{})};
        });
        unit.reply(D69Bytes({'G', 0x69, 0x13, 3}), D69Bytes({'G', 0x69, 0x13, 3, int(flags.size())}) + flags);
        for (int p : {1, 2})
            unit.reply(D69Bytes({'G', 0x69, 0x15, 4, p}), D69Bytes({'G', 0x69, 0x15, 4, p, 3, owner}));
        for (int command : {0x14, 0x05})
            unit.reply(D69Bytes({'G', 0x69, command}), D69Bytes({'G', 0x69, command}));
    };
    TPrgInfo editedOfB = IpgwProgram("B1", 5, 1);
    editedOfB.setName("Edited");
    editedOfB.channel = 4;
    editedOfB.index = 0;
    QByteArray entryOfB;
    WritePrgTlvFull(editedOfB, entryOfB);
    const int length = int(entryOfB.size()) + 2;
    const QByteArray modifyOfB = D69Bytes({'G', 0x69, 0x05, 4, length >> 8, length & 0xFF, 0, 1}) + entryOfB;
    // B's flags of input 3 are 0 1 0: Select (row 2, program 2) sets program 2's, Cancel (owner program
    // 3) clears program 3's; either writes the three flags back as B holds them.
    const QByteArray flagsOfB = D69Bytes({'G', 0x69, 0x14, 3, 3, 0, 1, 0});
    const struct {
        const char *silentRead;
        QByteArray silent;
        QByteArray select, cancel, modify; // what each writes to B; empty: nothing
    } cases[] = {
        {"input 3's program table", D69Bytes({'G', 0x69, 0x03, 3}), {}, flagsOfB, modifyOfB},
        {"output 4's program table", D69Bytes({'G', 0x69, 0x06, 4}), flagsOfB, {}, {}},
        {"input 3's flags", D69Bytes({'G', 0x69, 0x13, 3}), {}, {}, modifyOfB},
        {"the owner of output 4's programs", D69Bytes({'G', 0x69, 0x15, 4}), flagsOfB, {}, modifyOfB},
        {"none", {}, flagsOfB, flagsOfB, modifyOfB},
    };
    for (const auto &c : cases) {
        for (const Writer &w : writers) {
            SCOPED_TRACE(std::string(c.silentRead) + " silent / " + w.name);
            QTreeWidget *tree = panel->tabMul->*w.tree;
            auto *writer = panel->findChild<QAbstractButton *>(QLatin1String(w.name));
            ASSERT_TRUE(writer);
            const auto pickAndPress = [&](FakeDevice &unit) {
                QTreeWidgetItem *channel = ChNodeByNumber(tree, w.channel);
                if (channel && channel->childCount() > w.row)
                    tree->setCurrentItem(channel->child(w.row));
                unit.clearRequests();
                writer->click();
                std::vector<QByteArray> writes;
                for (const QByteArray &r : unit.requests())
                    if (r.startsWith(D69Bytes({'G', 0x69, w.write})))
                        writes.push_back(r);
                return writes;
            };

            panel->SetDevice(device.ip(), device.port());
            device.clearScript();
            scriptUnit(device, {IpgwProgram("A1", 1, 1), IpgwProgram("A2", 2, 1)}, D69Bytes({1, 1}), 2);
            panel->tabMul->tvInputProgram->setCurrentItem(inputChannel(3));
            panel->tabMul->btnRefreshInput->click();
            panel->tabMul->btnRefreshOut->click();
            EXPECT_EQ(pickAndPress(device).size(), 1u) << "no positive control on A";

            FakeDevice b(QStringLiteral("127.0.0.3"));
            scriptUnit(b, {IpgwProgram("B1", 5, 1), IpgwProgram("B2", 6, 1), IpgwProgram("B3", 7, 1)},
                       D69Bytes({0, 1, 0}), 3);
            if (!c.silent.isEmpty())
                b.silence(c.silent);
            panel->SetDevice(b.ip(), b.port());
            panel->tabMul->tvInputProgram->setCurrentItem(inputChannel(3));
            panel->tabMul->btnRefreshInput->click();
            panel->tabMul->btnRefreshOut->click();
            const QByteArray &expected = w.write == 0x05 ? c.modify : std::string(w.name) == "btnSelectPrg" ? c.select : c.cancel;
            const std::vector<QByteArray> writes = pickAndPress(b);
            ExpectOnlyWrite(writes, expected);
        }
    }
}

TEST_F(D69Panel, RemoteParametersMoveAsOneBlockAndASilentReadKeepsThem)
{
    // Before a read of the unit the rows show zeros: Set sends nothing and says why.
    boxes.clear();
    panel->remoteSet[2]->click();
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();
    device.echoWith(D69Bytes({'G', 0x69, 0x0C}), D69Bytes({0x10, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
    panel->remoteGet[1]->click();
    device.clearScript();
    device.clearRequests();

    enter("edtOutput_stream", "38.5");
    enter("edtStreamId", "7");
    panel->gbSDT_InsertA->setItemIndex(0);  // Enable
    panel->rgChaNitInsert->setItemIndex(1); // Disable
    panel->remoteSet[2]->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(Hex(device.lastRequest()),
              Hex(D69Bytes({'G', 0x69, 0x0D, 0x64, 0x96, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})));

    // A rate past 32 bits of kbit/s is refused, not cut.
    enter("edtOutput_stream", "4294968");
    device.clearRequests();
    boxes.clear();
    panel->remoteSet[0]->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u);

    device.echoWith(D69Bytes({'G', 0x69, 0x0C}), D69Bytes({0x64, 0x96, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}));
    panel->remoteGet[0]->click();
    EXPECT_EQ(shown("edtOutput_stream"), QStringLiteral("38.5"));
    EXPECT_EQ(shown("edtStreamId"), QStringLiteral("9"));
    EXPECT_EQ(panel->gbSDT_InsertA->itemIndex(), 1);
    EXPECT_EQ(panel->rgChaNitInsert->itemIndex(), -1); // 5 is in no row: none shown, and it goes back as read

    device.clearScript();
    enter("edtOutput_stream", "12");
    panel->remoteGet[3]->click();
    EXPECT_EQ(shown("edtOutput_stream"), QStringLiteral("12"));
    EXPECT_EQ(panel->gbSDT_InsertA->itemIndex(), 1);
    EXPECT_EQ(panel->rgChaNitInsert->itemIndex(), -1);
    device.clearRequests();
    panel->remoteSet[3]->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(Hex(device.lastRequest()),
              Hex(D69Bytes({'G', 0x69, 0x0D, 0xE0, 0x2E, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0})));

    panel->rbPidNotMap->setChecked(true);
    panel->btnPidMappingGet->click(); // silent: stays "No"
    EXPECT_TRUE(panel->rbPidNotMap->isChecked());
    device.reply(D69Bytes({'G', 0x69, 0x07}), D69Bytes({'G', 0x69, 0x07, 1}));
    panel->btnPidMappingGet->click();
    EXPECT_TRUE(panel->rbPidMap->isChecked());
}

// The PID mapping Set carries the operator's choice alone: on a unit never read, the radio clicked
// goes at once to the bound unit, and nothing else; another unit shows no choice and sends none
// until one is clicked or read.
TEST_F(D69Panel, PidMappingChoiceGoesToAUnitNeverRead)
{
    device.echoWith(D69Bytes({'G', 0x69, 0x08}), {});
    for (const auto &[radio, value] : {std::pair{panel->rbPidNotMap, 0}, std::pair{panel->rbPidMap, 1}}) {
        SCOPED_TRACE(value);
        device.clearRequests();
        boxes.clear();
        radio->click();
        panel->btnPidMappingSet->click();
        ASSERT_TRUE(device.waitForRequests(1));
        EXPECT_EQ(device.requests(), std::vector<QByteArray>{D69Bytes({'G', 0x69, 0x08, value})});
        EXPECT_EQ(boxes.count(), 0);
    }

    panel->SetDevice(device.ip(), device.port() + 1);
    device.clearRequests();
    panel->btnPidMappingSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              ReadFirstMessage(QStringLiteral("Remote Parameters"),
                               QStringLiteral("%1:%2").arg(device.ip()).arg(device.port() + 1))
                  + QStringLiteral(" Not read: Pid Mapping."));
}

// The pair left as the read showed it sends the byte read (5 shows "No" and stays 5); the operator's
// "Yes" sends 1.
TEST_F(D69Panel, APidMappingByteNotMovedGoesBackAsRead)
{
    device.echoWith(D69Bytes({'G', 0x69, 0x08}), {});
    device.reply(D69Bytes({'G', 0x69, 0x07}), D69Bytes({'G', 0x69, 0x07, 5}));
    panel->btnPidMappingGet->click();
    ASSERT_TRUE(panel->rbPidNotMap->isChecked());
    for (const auto &[radio, value] : {std::pair{static_cast<QRadioButton *>(nullptr), 5}, std::pair{panel->rbPidMap, 1}}) {
        SCOPED_TRACE(value);
        if (radio)
            radio->click();
        device.clearRequests();
        panel->btnPidMappingSet->click();
        ASSERT_TRUE(device.waitForRequests(1));
        EXPECT_EQ(device.requests(), std::vector<QByteArray>{D69Bytes({'G', 0x69, 0x08, value})});
    }
}

TEST_F(D69Panel, PassThroughSetSendsThirteenTablesAndGetNeedsEveryChannel)
{
    TransparentTransmitList *list = panel->fmTransparentTransmit1;
    for (int n = 1; n <= 13; ++n)
        device.reply(D69Bytes({'G', 0x69, 0x10, n}), D69Bytes({'G', 0x69, 0x10, n, 0}));
    list->btnGetTransparentTransmitTable->click(); // every table empty
    device.clearScript();
    for (int i = 0; i < 4; ++i)
        list->AddItem({3, 0, 1, quint16(0x100 + i), quint16(0x200 + i)});
    list->AddItem({13, 0, 2, 0x0030, 0x0031}); // the ASI input
    device.echoWith(D69Bytes({'G', 0x69, 0x09}), {});
    list->btnSetTransparentTransmitTable->click();
    const auto sent = requestsStartingWith(D69Bytes({'G', 0x69, 0x09}));
    ASSERT_EQ(sent.size(), 13u);
    for (int n = 1; n <= 13; ++n) {
        const int count = n == 3 ? 4 : n == 13 ? 1 : 0;
        EXPECT_EQ(Hex(sent[std::size_t(n - 1)].left(5)), Hex(D69Bytes({'G', 0x69, 0x09, n, count}))) << n;
        EXPECT_EQ(sent[std::size_t(n - 1)].size(), 5 + 5 * count) << n;
    }
    EXPECT_EQ(Hex(sent[12].mid(5)), Hex(D69Bytes({2, 0x00, 0x30, 0x00, 0x31})));

    // Get: channel 5 is silent, so the list stays as it was.
    for (int n = 1; n <= 13; ++n)
        if (n != 5)
            device.reply(D69Bytes({'G', 0x69, 0x10, n}), D69Bytes({'G', 0x69, 0x10, n, 0}));
    boxes.clear();
    list->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(list->Items().size(), 5);

    device.reply(D69Bytes({'G', 0x69, 0x10, 5}), D69Bytes({'G', 0x69, 0x10, 5, 1, 1, 0x01, 0x00, 0x02, 0x00}));
    list->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(list->Items().size(), 1);
    EXPECT_EQ(list->lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("5"));
    EXPECT_EQ(list->lvTransparentTransmit->topLevelItem(0)->text(1), QStringLiteral("0x0100"));
}

// Get asks channel after channel, each waiting for its answer: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the list keeps its rows and the Cancel is told once.
TEST_F(D69Panel, PassThroughGetIsAJobThatCancelEnds)
{
    TransparentTransmitList *list = panel->fmTransparentTransmit1;
    for (int n = 1; n <= 13; ++n)
        device.reply(D69Bytes({'G', 0x69, 0x10, n}), D69Bytes({'G', 0x69, 0x10, n, 1, 1, 0x01, 0x00, 0x02, 0x00}));
    list->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(list->Items().size(), 13);

    device.clearScript();
    device.silence(D69Bytes({'G', 0x69, 0x10}));
    device.clearRequests();
    boxes.clear();
    ExpectReadJobCancelled(device, [list] { list->btnGetTransparentTransmitTable->click(); });
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{D69Bytes({'G', 0x69, 0x10, 1})});
    EXPECT_EQ(list->Items().size(), 13) << "the list keeps its rows";
    EXPECT_EQ(boxes.count(), 0);
}

// Bound to B after A was read, the lists of A are gone and the pass-through Set waits for a Get of
// B. B answers that Get but for one channel, each case leaving out another (one at a time, so that no
// check hides behind another): Set sends B nothing and says why. With every channel answered, B's own
// tables go, and none of A's rows.
TEST_F(D69Panel, BoundToAnotherUnitItsListsAreForgottenAndThePassThroughSetWaitsForAGet)
{
    TransparentTransmitList *list = panel->fmTransparentTransmit1;
    for (int silent : {1, 7, 13, 0}) {
        SCOPED_TRACE(silent == 0 ? std::string("every channel answered") : "channel " + std::to_string(silent) + " silent");
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        answerOutputTables({{2, {IpgwProgram("Routed", 1, 1)}}});
        panel->tabMul->btnRefreshOut->click();
        ASSERT_EQ(outputChannel(2)->childCount(), 1);
        for (int n = 1; n <= 13; ++n)
            device.reply(D69Bytes({'G', 0x69, 0x10, n}),
                         n == 2 ? D69Bytes({'G', 0x69, 0x10, 2, 1, 1, 0x01, 0x00, 0x02, 0x00})
                                : D69Bytes({'G', 0x69, 0x10, n, 0}));
        list->btnGetTransparentTransmitTable->click();
        ASSERT_EQ(list->Items().size(), 1);

        FakeDevice other(QStringLiteral("127.0.0.3"));
        panel->SetDevice(other.ip(), other.port());
        const QString refusal =
            ReadFirstMessage(QStringLiteral("Transparent"), QStringLiteral("%1:%2").arg(other.ip()).arg(other.port()))
            + QStringLiteral(" Not read: pass-through list.");
        EXPECT_TRUE(list->Items().isEmpty());
        EXPECT_EQ(outputChannel(2)->childCount(), 0);
        EXPECT_EQ(panel->mul()->GetOutCh(2)->count, 0u);
        boxes.clear();
        list->btnSetTransparentTransmitTable->click();
        EXPECT_EQ(boxes.lastText(), refusal);
        EXPECT_EQ(other.requestCount(), 0u);

        // Cleared or edited by the operator, the list still waits for a Get: its Set replaces every
        // table of the unit, the ones it was never shown too.
        other.echoWith(D69Bytes({'G', 0x69, 0x09}), {});
        list->btnClear->click();
        list->AddItem({3, 0, 1, 0x100, 0x200});
        boxes.clear();
        list->btnSetTransparentTransmitTable->click();
        EXPECT_EQ(boxes.lastText(), refusal);
        EXPECT_EQ(other.requestCount(), 0u);

        // B's Get: channel 4 holds B's row 0x0300 -> 0x0400, the others are empty.
        for (int n = 1; n <= 13; ++n)
            other.reply(D69Bytes({'G', 0x69, 0x10, n}),
                        n == 4 ? D69Bytes({'G', 0x69, 0x10, 4, 1, 1, 0x03, 0x00, 0x04, 0x00})
                               : D69Bytes({'G', 0x69, 0x10, n, 0}));
        if (silent != 0)
            other.silence(D69Bytes({'G', 0x69, 0x10, silent}));
        list->btnClear->click();
        list->btnGetTransparentTransmitTable->click();
        other.clearRequests();
        boxes.clear();
        list->btnSetTransparentTransmitTable->click();
        if (silent != 0) {
            EXPECT_EQ(boxes.lastText(), refusal);
            EXPECT_EQ(other.requestCount(), 0u);
            continue;
        }
        std::vector<QByteArray> sent;
        for (const QByteArray &r : other.requests())
            if (r.startsWith(D69Bytes({'G', 0x69, 0x09})))
                sent.push_back(r);
        ASSERT_EQ(sent.size(), 13u);
        for (int n = 1; n <= 13; ++n)
            EXPECT_EQ(Hex(sent[std::size_t(n - 1)]),
                      Hex(n == 4 ? D69Bytes({'G', 0x69, 0x09, 4, 1, 1, 0x03, 0x00, 0x04, 0x00})
                                 : D69Bytes({'G', 0x69, 0x09, n, 0})))
                << n;
    }
}

TEST_F(D69Panel, PassThroughRowsOutsideTheChannelsAreRefusedAtEntry)
{
    TransparentTransmitList *list = panel->fmTransparentTransmit1;
    for (int channel : {0, 14}) {
        panel->passEntryDialog = [channel](TTransparentTransmitItem &item) {
            item.inputChannel = quint8(channel);
            return true;
        };
        boxes.clear();
        list->btnAdd->click();
        EXPECT_EQ(boxes.count(), 1) << channel;
        EXPECT_TRUE(list->Items().isEmpty()) << channel;
    }
    panel->passEntryDialog = [](TTransparentTransmitItem &item) {
        item.inputChannel = 13;
        return true;
    };
    for (int i = 0; i < 64; ++i)
        list->btnAdd->click();
    EXPECT_EQ(list->Items().size(), 64);
    boxes.clear();
    list->btnAdd->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(list->Items().size(), 64);
}

TEST_F(D69Panel, MonitorAddsOneLabelledPointPerPollOnlyOnItsPage)
{
    QByteArray rates(108, '\0');
    rates[56] = char(0xA0), rates[57] = 0x0F; // channel 1: 4000 kbit/s
    rates[104] = char(0x10), rates[105] = 0x27; // total: 10000
    device.echoWith(D69Bytes({'G', 0x69, 0x12}), rates);

    // One poll, waited for: the rates are read off the window's thread, whose reply always posts
    // back (with or without rates), so waiting for the next event does not hang.
    auto poll = [&] {
        panel->PollStatus();
        QDeadlineTimer deadline(5000);
        while (panel->monitor->pollBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_FALSE(panel->monitor->pollBusy());
    };
    poll(); // the Mux page is shown
    EXPECT_EQ(device.requestCount(), 0u);

    panel->pgcMain->setCurrentWidget(panel->monitor);
    poll();
    EXPECT_EQ(panel->monitor->labels().size(), TIpGatewayMonitor::kPoints);
    EXPECT_EQ(panel->monitor->labels().last(), QStringLiteral("26"));
    EXPECT_EQ(panel->monitor->points(0).size(), TIpGatewayMonitor::kPoints);
    EXPECT_DOUBLE_EQ(panel->monitor->points(0).last().y(), 10.0);
    EXPECT_DOUBLE_EQ(panel->monitor->points(1).last().y(), 4.0);
    EXPECT_DOUBLE_EQ(panel->monitor->points(2).last().y(), 0.0);

    for (int i = 0; i < 973; ++i)
        poll();
    EXPECT_EQ(panel->monitor->labels().last(), QStringLiteral("999"));
    poll();
    EXPECT_EQ(panel->monitor->labels().last(), QStringLiteral("1000"));
    poll();
    EXPECT_EQ(panel->monitor->labels().last(), QStringLiteral("1"));

    device.clearScript();
    const QStringList before = panel->monitor->labels();
    poll();
    EXPECT_EQ(panel->monitor->labels(), before);
}

TEST_F(D69Panel, TimerPollsWhileTheDeviceIsOnlineUnderItsOwnType)
{
    device.echoWith(D69Bytes({'G', 0x69, 0x12}), QByteArray(108, '\0'));
    panel->pgcMain->setCurrentWidget(panel->monitor);
    panel->SetActive(true);
    GetDevMange()->Add(device.ip(), 0x69);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !requestsStartingWith(D69Bytes({'G', 0x69, 0x12})).empty(); }, 10000));
    EXPECT_FALSE(panel->IsOnline()); // no online presentation: the base's tick did not run
    panel->SetActive(false);
    GetDevMange()->Clear();
}

TEST_F(D69Panel, NitGoesOutAsOneDatagramCountingItsPackets)
{
    panel->fmNIT1->edtNetworkName->setText(QStringLiteral("Net"));
    for (int ts = 1; ts <= 20; ++ts)
        panel->fmNIT1->lvCable->appendRow({QString::number(ts), QStringLiteral("1"), QStringLiteral("474"),
                                           QStringLiteral("6.875"), 3});
    panel->fmNIT1->cbReplaceNitTable->click();
    panel->fmNIT1->btnSend->click();
    ASSERT_TRUE(device.waitForRequests(1)) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    const QByteArray sent = device.lastRequest();
    ASSERT_GT(sent.size(), 4);
    const int packets = quint8(sent[3]);
    EXPECT_EQ(Hex(sent.left(3)), Hex(D69Bytes({'G', 0x69, 0x0E})));
    EXPECT_GE(packets, 2);
    EXPECT_EQ(sent.size(), 4 + 188 * packets);
    EXPECT_EQ(Hex(sent.mid(4, 3)), Hex(D69Bytes({0x47, 0x40, 0x10})));
}

TEST_F(D69Panel, TableTimeoutIsStoredInMillisecondsForEveryGatewayPanel)
{
    QLineEdit *edit = panel->tabMul->edtTransMux_Timeout;
    EXPECT_EQ(edit->text(), QStringLiteral("0")); // 300 ms, as the fixture set it
    edit->setText(QStringLiteral("25"));
    emit edit->editingFinished();
    EXPECT_EQ(ReadRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName)), 25000);
    edit->setText(QStringLiteral("2x"));
    emit edit->editingFinished();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(ReadRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName)), 25000);
    IpgwQuickTables();
}

} // namespace
