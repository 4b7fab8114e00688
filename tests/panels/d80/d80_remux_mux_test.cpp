#include "editors/programs/frm_prg_editing_v2.h"
#include "panels/base/t_dev_infos.h"
#include "panels/core/d80_blocks.h"
#include "panels/d80/d80_test_device.h"
#include "panels/d80/d80_remux_panel.h"
#include "panels/panel_fixture.h"
#include "panels/panel_registry.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "support/tree_icons.h"
#include "toolbox/widgets/image_list.h"

#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using namespace orvik::panels;
using namespace orvik::test;

namespace {

const QByteArray kD80OutputRequest = PanelBytes({0x47, 0x80, 0x07, 0, 0});
const QByteArray kD80ConfigRead = PanelBytes({0x47, 0x80, 0x0A});

class D80MuxTest : public PanelFixture<TfmD80> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD80);
        panel->ProgramDialog = [this] { return &dialog; };
        // Plain requests are answered with their first bytes.
        for (int command : {0x08, 0x09, 0x0B, 0x0C, 0x0D})
            device.onPrefix(PanelBytes({0x47, 0x80, command}), [](const QByteArray &r) {
                return std::vector<FakeDatagram>{{r.left(3)}};
            });
        for (int c = 0; c < kD80InputChannels; ++c)
            serveInput(c, 0);
        serveOutput({});
        // The configuration reads get a reply without the values (no usable reply) until a test
        // answers them.
        device.reply(kD80ConfigRead, kD80ConfigRead);
    }
    void serveInput(int channel, int count)
    {
        D80ServeList(device, D80InputListRequestBytes(channel), D80ListId(channel), D80InputList(count));
    }
    void serveOutput(const QStringList &programs)
    {
        D80ServeList(device, kD80OutputRequest, D80ListId(0x20), D80OutputList(programs));
    }
    QTreeWidgetItem *inCh(int n) const { return panel->tvInputProgram->topLevelItem(0)->child(n - 1); }
    QTreeWidgetItem *outRoot() const { return panel->tvOut1Program->topLevelItem(0); }
    // The requests that are not chunk requests or list reads.
    std::vector<QByteArray> commands() const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.requests())
            if (r.startsWith("\x47\x80") && r.at(2) != 0x06 && r.at(2) != 0x07)
                found.push_back(r);
        return found;
    }

    TfrmPrgEditingV2 dialog;
};

TEST_F(D80MuxTest, RefreshesShowTheListsAndKeepTheSelection)
{
    serveInput(2, 3);
    panel->tvInputProgram->setCurrentItem(inCh(3));
    panel->btnRefreshInput->click();
    ASSERT_EQ(inCh(3)->childCount(), 3);
    EXPECT_EQ(inCh(3)->text(0), QStringLiteral("CH3 Program Count3"));
    EXPECT_EQ(inCh(3)->child(1)->text(0), QStringLiteral("Program 2 P2"));
    EXPECT_EQ(D80InputPrgId(inCh(3)->child(1)), 101);
    EXPECT_EQ(inCh(3)->child(1)->child(0)->text(0), QStringLiteral("Prg Num: 0x0011"));
    EXPECT_EQ(inCh(3)->child(1)->child(6)->text(0).right(6), QStringLiteral("0x0301"));
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inCh(3));
    // Program 1 is routed, program 2 not: the shell's image list draws the two marks.
    TImageList list;
    TfmDev::HandImageList(panel.get(), &list);
    EXPECT_TRUE(orvik::test::ShowDifferentIcons(inCh(3)->child(0), inCh(3)->child(1)));

    // The channel lost programs: its last remaining one is selected; with none left, the channel.
    panel->tvInputProgram->setCurrentItem(inCh(3)->child(2));
    serveInput(2, 1);
    panel->btnRefreshInput->click();
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inCh(3)->child(0));
    serveInput(2, 0);
    panel->btnRefreshInputAll->click();
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inCh(3));
    EXPECT_EQ(inCh(9)->text(0), QStringLiteral("CH9 Program Count0"));

    // The root or a detail row reads nothing and keeps the selection.
    serveInput(2, 1);
    panel->btnRefreshInput->click();
    device.clearRequests();
    for (QTreeWidgetItem *node : {panel->tvInputProgram->topLevelItem(0), inCh(3)->child(0)->child(1)}) {
        panel->tvInputProgram->setCurrentItem(node);
        panel->btnRefreshInput->click();
        EXPECT_EQ(panel->tvInputProgram->currentItem(), node);
    }
    EXPECT_EQ(device.requestCount(), 0u);

    // The output: placeholders until the first refresh, then one node per program.
    EXPECT_EQ(outRoot()->childCount(), 5);
    serveOutput({D80OutputProgram(7, 1, 3, 0, 0x20), D80OutputProgram(8, 2, 4, 1, 0x21)});
    panel->btnRefreshOut->click();
    ASSERT_EQ(outRoot()->childCount(), 2);
    EXPECT_EQ(outRoot()->child(1)->text(0), QStringLiteral("Program 2 Q2 <- CH4"));
    EXPECT_EQ(D80OutputPrgHandle(outRoot()->child(1)), 8);
    EXPECT_EQ(D80OutputPrgNumber(outRoot()->child(1)), 0x21);
    panel->tvOut1Program->setCurrentItem(outRoot()->child(1));
    serveOutput({D80OutputProgram(7, 1, 3, 0, 0x20)});
    panel->btnRefreshOut->click();
    EXPECT_EQ(panel->tvOut1Program->currentItem(), outRoot()->child(0));
}

TEST_F(D80MuxTest, FailedAndBadListsKeepTheNodesTheyHad)
{
    serveInput(0, 2);
    panel->tvInputProgram->setCurrentItem(inCh(1));
    panel->btnRefreshInput->click();
    ASSERT_EQ(inCh(1)->childCount(), 2);

    // A bad number: a message, and the nodes stay.
    D80ServeList(device, D80InputListRequestBytes(0), D80ListId(0), QStringLiteral("x;1;lbl;0;zero;0;0;:"));
    panel->btnRefreshInput->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(inCh(1)->childCount(), 2);

    // A body shorter than its framing, and a silent device: the channel keeps its programs.
    D80ServeBody(device, D80InputListRequestBytes(0), D80ListId(0), QByteArray("1234567"));
    panel->btnRefreshInput->click();
    EXPECT_EQ(inCh(1)->childCount(), 2);
    EXPECT_EQ(inCh(1)->text(0), QStringLiteral("CH1 Program Count2"));
    device.silence(D80InputListRequestBytes(0));
    panel->btnRefreshInput->click();
    EXPECT_EQ(inCh(1)->childCount(), 2);
    EXPECT_EQ(boxes.count(), 1);

    // So does the output list.
    serveOutput({D80OutputProgram(7, 1, 3, 0, 0x20)});
    panel->btnRefreshOut->click();
    ASSERT_EQ(outRoot()->childCount(), 1);
    device.silence(kD80OutputRequest);
    panel->btnRefreshOut->click();
    EXPECT_EQ(outRoot()->childCount(), 1);
}

// Refresh All reads channel after channel, each list waiting for its transfer: a job with the
// progress form, whose Cancel ends it at once: nothing more is sent, a list that came before the
// Cancel is not taken, and the Cancel is told once. A list that does not parse still ends the reads
// there, with one message, the channels before it taken.
TEST_F(D80MuxTest, RefreshAllIsAJobThatCancelEndsAndABadListStops)
{
    serveInput(0, 2);
    ReportRecorder reports;
    JobCancelled seen;
    {
        const HeldSilence held(device, D80InputListRequestBytes(1));
        seen = PressAndCancelTheJob(device, [&] { panel->btnRefreshInputAll->click(); }, {},
            [&held] { return held.holding(); });
    }
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    EXPECT_TRUE(requestsStartingWith(D80InputListRequestBytes(2)).empty());
    EXPECT_EQ(inCh(1)->childCount(), 0) << "channel 1's list is not taken";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();

    D80ServeList(device, D80InputListRequestBytes(1), D80ListId(1), QStringLiteral("x;1;lbl;0;zero;0;0;:"));
    device.clearRequests();
    panel->btnRefreshInputAll->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(inCh(1)->childCount(), 2);
    EXPECT_TRUE(requestsStartingWith(D80InputListRequestBytes(2)).empty()) << "the reads end at the bad list";
}

TEST_F(D80MuxTest, BindingAnotherUnitForgetsTheProgramsOfTheOneLeft)
{
    serveInput(0, 2);
    serveOutput({D80OutputProgram(7, 1, 3, 0, 0x20)});
    panel->tvInputProgram->setCurrentItem(inCh(1));
    panel->btnRefreshInput->click();
    panel->btnRefreshOut->click();
    ASSERT_EQ(inCh(1)->childCount(), 2);
    ASSERT_EQ(outRoot()->childCount(), 1);

    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(inCh(1)->childCount(), 0);
    EXPECT_EQ(outRoot()->childCount(), 5); // the placeholders again
    panel->tvOut1Program->setCurrentItem(outRoot()->child(0));
    panel->btnUnSelect->click();
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(D80MuxTest, SelectAndCancelSendTheirRequestsThenRefreshBothTrees)
{
    serveInput(1, 2);
    panel->tvInputProgram->setCurrentItem(inCh(2));
    panel->btnRefreshInput->click();
    device.clearRequests();
    panel->tvInputProgram->setCurrentItem(inCh(2)->child(0));
    panel->btnSelectPrg->click();
    const auto sent = device.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(Hex(sent.front()), Hex(PanelBytes({0x47, 0x80, 0x08, 0x01, 0, 0, 0, 100})));
    EXPECT_EQ(requestsStartingWith(kD80OutputRequest).size(), 1u);
    EXPECT_EQ(requestsStartingWith(PanelBytes({0x47, 0x80, 0x06})).size(), 9u);
    // The selection walked to the next program; on the last one it stays.
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inCh(2)->child(1));
    panel->btnSelectPrg->click();
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inCh(2)->child(1));

    // Cancel takes the program number; placeholders and the root send nothing.
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(outRoot());
    panel->btnUnSelect->click();
    EXPECT_EQ(device.requestCount(), 0u);
    serveOutput({D80OutputProgram(7, 1, 3, 0, 0x1234)});
    panel->btnRefreshOut->click();
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(outRoot()->child(0));
    panel->btnUnSelect->click();
    ASSERT_FALSE(device.requests().empty());
    EXPECT_EQ(Hex(device.requests().front()), Hex(PanelBytes({0x47, 0x80, 0x09, 0x00, 0, 0, 0x12, 0x34})));
    EXPECT_EQ(requestsStartingWith(PanelBytes({0x47, 0x80, 0x06})).size(), 9u);
}

TEST_F(D80MuxTest, ModifySendsTheEditedBlockOrRefusesATooLongName)
{
    serveOutput({D80OutputProgram(0x0102, 1, 3, 4, 0x20)});
    panel->btnRefreshOut->click();
    panel->tvOut1Program->setCurrentItem(outRoot()->child(0));

    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.cbAsi_out_sel->currentText(), QStringLiteral("SPTS 4"));
        EXPECT_EQ(dialog.edtPrgNum->text(), QStringLiteral("20"));
        EXPECT_EQ(dialog.edtPmtPid->text(), QStringLiteral("100"));
        ASSERT_EQ(dialog.sgPids->rowCount(), 3);
        dialog.sgPids->item(1, 1)->setText(QStringLiteral("1ff"));
        dialog.edtPrgName->setText(QStringLiteral("News"));
        dialog.cbAsi_out_sel->setCurrentIndex(0);
        dialog.done(1);
    });
    device.clearRequests();
    panel->btnModifPrg->click();
    const auto sent = requestsStartingWith(PanelBytes({0x47, 0x80, 0x0D}));
    ASSERT_EQ(sent.size(), 1u);
    const QByteArray &r = sent[0];
    ASSERT_EQ(r.size(), 346);
    EXPECT_EQ(Hex(r.left(6)), Hex(PanelBytes({0x47, 0x80, 0x0D, 0x00, 0x01, 0x02})));
    const QByteArray block = r.mid(6);
    EXPECT_EQ(Hex(block.left(12)), Hex(PanelBytes({0x20, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0})));
    EXPECT_EQ(block.mid(12, 31), QByteArray("News") + QByteArray(27, '\0'));
    EXPECT_EQ(block.mid(43, 31), QByteArray("AB") + QByteArray(29, '\0'));
    EXPECT_EQ(block.at(74), 1);
    EXPECT_EQ(Hex(block.mid(76, 4)), Hex(PanelBytes({3, 0, 0, 0})));
    EXPECT_EQ(Hex(block.mid(80, 12)), Hex(PanelBytes({0x01, 0x03, 0, 0, 0xFF, 0x01, 0, 0, 0x03, 0x03, 0, 0})));
    EXPECT_EQ(block.mid(92, 116), QByteArray(116, '\0')); // the 29 unused PIDs
    EXPECT_EQ(Hex(block.mid(208, 12)), Hex(PanelBytes({2, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0})));
    EXPECT_EQ(block.mid(220, 116), QByteArray(116, '\0'));
    EXPECT_EQ(block.at(336), 0);
    EXPECT_EQ(requestsStartingWith(kD80OutputRequest).size(), 1u);

    // A name of more than 31 characters is refused with a message: nothing is sent.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edtPrgName->setText(QString(40, QLatin1Char('N')));
        dialog.done(1);
    });
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(outRoot()->child(0));
    panel->btnModifPrg->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

// An output the program record holds that no row of the dialog is shows no row, and a Modify with
// the list untouched sends it back as read; a row picked goes out in its place.
TEST_F(D80MuxTest, ModifySendsAnOutputNoRowHoldsBackAsRead)
{
    serveOutput({D80OutputProgram(0x0102, 1, 3, 77, 0x20)});
    panel->btnRefreshOut->click();
    const struct {
        int pick; // -1: untouched
        int sent;
    } cases[] = {{-1, 77}, {2, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pick);
        panel->tvOut1Program->setCurrentItem(outRoot()->child(0));
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.cbAsi_out_sel->currentIndex(), -1);
            if (c.pick >= 0)
                dialog.cbAsi_out_sel->setCurrentIndex(c.pick);
            dialog.done(1);
        });
        device.clearRequests();
        panel->btnModifPrg->click();
        const auto sent = requestsStartingWith(PanelBytes({0x47, 0x80, 0x0D}));
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(quint8(sent[0].at(6 + 336)), c.sent);
    }
}

TEST_F(D80MuxTest, ConfigurationReadsShowTheValuesAndParseReadsItFirst)
{
    // A read without a usable reply changes neither control and leaves Set without effect.
    panel->edtTimeout->setText(QStringLiteral("60"));
    panel->btnGetMux_config->click();
    EXPECT_EQ(panel->edtTimeout->text(), QStringLiteral("60"));
    EXPECT_FALSE(panel->btnSetMux_config->isEnabled());
    panel->chkPIDMap->click();
    EXPECT_TRUE(commands().size() == 1u && commands()[0] == kD80ConfigRead);

    // Flag 3 and 30000 ms show 30 and a checked box and send nothing more.
    panel->chkPIDMap->setChecked(false);
    device.reply(kD80ConfigRead, kD80ConfigRead + PanelBytes({3, 0, 0, 0, 0x30, 0x75, 0, 0}));
    device.clearRequests();
    panel->btnGetMux_config->click();
    EXPECT_EQ(panel->edtTimeout->text(), QStringLiteral("30"));
    EXPECT_TRUE(panel->chkPIDMap->isChecked());
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kD80ConfigRead}));

    // A time-out typed sends the box not moved as read: flag 3 stays 3.
    panel->edtTimeout->setText(QStringLiteral("30"));
    emit panel->edtTimeout->textEdited(QStringLiteral("30"));
    EXPECT_EQ(Hex(device.lastRequest()), Hex(PanelBytes({0x47, 0x80, 0x0B, 3, 0, 0, 0, 0x30, 0x75, 0, 0})));

    // Unchecking sends the new flag with the stored time-out; typing 5 sends 5000 ms.
    device.clearRequests();
    panel->chkPIDMap->click();
    EXPECT_EQ(Hex(device.lastRequest()), Hex(PanelBytes({0x47, 0x80, 0x0B, 0, 0, 0, 0, 0x30, 0x75, 0, 0})));
    panel->edtTimeout->clear();
    device.clearRequests();
    emit panel->edtTimeout->textEdited(QString());
    EXPECT_EQ(device.requestCount(), 0u);
    panel->edtTimeout->setText(QStringLiteral("5"));
    emit panel->edtTimeout->textEdited(QStringLiteral("5"));
    EXPECT_EQ(Hex(device.lastRequest()), Hex(PanelBytes({0x47, 0x80, 0x0B, 0, 0, 0, 0, 0x88, 0x13, 0, 0})));

    // Parse: the configuration first, then the parse of the channel, then its list.
    serveInput(4, 1);
    panel->tvInputProgram->setCurrentItem(inCh(5));
    device.clearRequests();
    panel->btnParse->click();
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kD80ConfigRead, PanelBytes({0x47, 0x80, 0x0C, 4})}));
    EXPECT_EQ(requestsStartingWith(D80InputListRequestBytes(4)).size(), 1u);
    // With a program selected: no parse request, but its channel is read again.
    panel->tvInputProgram->setCurrentItem(inCh(5)->child(0));
    device.clearRequests();
    panel->btnParse->click();
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kD80ConfigRead}));
    EXPECT_EQ(requestsStartingWith(D80InputListRequestBytes(4)).size(), 1u);
}

// The waits of the multiplexing page on a unit that holds its answer are device jobs: a channel's
// input list, the output list, the configuration's read and write, and the parse. The progress form
// comes up, Cancel ends the job, nothing more goes (the parse reads no list after it), the Cancel is
// told once, and what the page shows stays as read.
TEST_F(D80MuxTest, WaitsOfTheMultiplexingPageAreJobsThatCancelEnds)
{
    serveInput(2, 3);
    serveOutput({D80OutputProgram(7, 1, 3, 0, 0x20)});
    device.reply(kD80ConfigRead, kD80ConfigRead + PanelBytes({3, 0, 0, 0, 0x30, 0x75, 0, 0}));
    panel->btnGetMux_config->click();
    panel->tvInputProgram->setCurrentItem(inCh(3));
    panel->btnRefreshInput->click();
    panel->btnRefreshOut->click();
    ASSERT_EQ(inCh(3)->childCount(), 3);
    ASSERT_EQ(outRoot()->childCount(), 1);
    ASSERT_EQ(panel->edtTimeout->text(), QStringLiteral("30"));
    struct Case {
        const char *name;
        QByteArray held; // the request whose answer the unit holds when Cancel is pressed
        QString told;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Refresh Input", D80InputListRequestBytes(2), ReadJobCancelText(), [&] { panel->btnRefreshInput->click(); }},
        {"Refresh Output", kD80OutputRequest, ReadJobCancelText(), [&] { panel->btnRefreshOut->click(); }},
        {"GetMux_config", kD80ConfigRead, ReadJobCancelText(), [&] { panel->btnGetMux_config->click(); }},
        {"SetMux_config", PanelBytes({0x47, 0x80, 0x0B}),
         QStringLiteral("cancelled; the unit may hold the new mux configuration"),
         [&] { panel->btnSetMux_config->click(); }},
        {"Parse", PanelBytes({0x47, 0x80, 0x0C}), QStringLiteral("cancelled; the unit may hold a parse under way"),
         [&] { panel->btnParse->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->tvInputProgram->setCurrentItem(inCh(3));
        device.clearRequests();
        const HeldAnswer held(device, c.held, {});
        ExchangeFailureRecorder told;
        const JobCancelled cancel = PressAndCancelTheJob(device, c.act, {}, [&] { return held.holding(); });
        ExpectCancelToldOnce(cancel, device, told.rows, c.told);
        EXPECT_TRUE(device.lastRequest().startsWith(c.held)) << "nothing after the request held";
        EXPECT_TRUE(requestsStartingWith(D80InputListRequestBytes(2)).size() <= (c.held == D80InputListRequestBytes(2) ? 1u : 0u));
        EXPECT_EQ(inCh(3)->childCount(), 3);
        EXPECT_EQ(outRoot()->childCount(), 1);
        EXPECT_EQ(panel->edtTimeout->text(), QStringLiteral("30"));
    }
}

TEST(D80Registration, TheRowMakesTheLazyPanel)
{
    if (g_DevInfos.Count() == 0)
        RegisterAllDevicePanels();
    const TDevInfo *info = g_DevInfos.FindByType(0x80);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->lazy);
    std::unique_ptr<TfmDev> made(info->factory(nullptr));
    EXPECT_NE(dynamic_cast<TfmD80 *>(made.get()), nullptr);
}

} // namespace
