#include "editors/nit/tfrm_prg_editing.h"
#include "editors/programs/program_tree.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d9a_programs.h"
#include "panels/core/d9a_status.h"
#include "panels/d9a/d9a_four_channel_enc_mux_panel.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;
using orvik::test::PanelBytes;

namespace {

using D99PrgReports = orvik::test::ReportRecorder;

TPrgInfo d99PrgProgram(int number, int routing)
{
    TPrgInfo p;
    p.programNumber = quint32(number);
    p.pmtPid = quint16(0x100 + number);
    p.pcrPid = quint16(0x200 + number);
    p.routing = quint8(routing);
    p.esCount = 1;
    p.esTypes[0] = 2;
    p.esPids[0] = quint16(0x300 + number);
    p.setName("Prg");
    return p;
}

// A program list reply: 'G' t command channel, three bytes, the count, then the entries.
QByteArray d99PrgList(int command, int channel, const std::vector<TPrgInfo> &programs)
{
    QByteArray reply = PanelBytes({0x47, 0x9A, command, channel, 0, 0, 0, int(programs.size())});
    for (const TPrgInfo &p : programs)
        WritePrgTlv(p, reply);
    return reply;
}

QByteArray d99OnOffReply(int lengthLow, int lengthHigh, const QByteArray &table)
{
    return PanelBytes({0x47, 0x9A, 0x01, 0x02, 0x00, 0, 0, lengthLow, lengthHigh}) + table;
}

const QByteArray kD99OnOffRead = PanelBytes({0x47, 0x9A, 0x01, 0x02, 0x00});
const QByteArray kD99OnOffWrite = PanelBytes({0x47, 0x9A, 0x02, 0x02, 0x00});

class TfmD99ProgramsTest : public orvik::test::PanelFixture<TfmD99> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD99);
        panel->SetMainInterface(&reports);
        panel->ProgramDialog = [this] { return &dialog; };
        table = QByteArray(kD9ATableBytesForTest, '\0');
        table[0] = 1; // CH1 program 0 is on
        device.reply(kD99OnOffRead, d99OnOffReply(0x80, 0x02, table));
        device.reply(kD99OnOffWrite, PanelBytes({0x47, 0x9A, 0x02}));
        device.reply(PanelBytes({0x47, 0x9A, 0x03, 0x02}),
                     d99PrgList(0x03, 2, {d99PrgProgram(1, 0), d99PrgProgram(2, 0), d99PrgProgram(3, 0)}));
        device.reply(PanelBytes({0x47, 0x9A, 0x08, 0x02}),
                     d99PrgList(0x08, 2, {d99PrgProgram(1, 1), d99PrgProgram(2, 1), d99PrgProgram(3, 1)}));
    }

    QTreeWidgetItem *inCh(int c) const { return ChNodeByNumber(panel->tvInputProgram, c); }
    QTreeWidgetItem *outCh(int c) const { return ChNodeByNumber(panel->tvOut1Program, c); }

    static constexpr int kD9ATableBytesForTest = 640;
    QByteArray table;
    D99PrgReports reports;
    TfrmPrgEditing dialog;
};

TEST_F(TfmD99ProgramsTest, SelectCancelAndModifySendTheTableAndRecordAndListTheTreesAgain)
{
    panel->tvInputProgram->setCurrentItem(inCh(2));
    panel->btnRefreshInput->click();
    ASSERT_EQ(inCh(2)->childCount(), 3);
    EXPECT_EQ(device.lastRequest(), PanelBytes({0x47, 0x9A, 0x03, 0x02}));

    // Select the last program: it goes on, and the selection stays on it.
    device.clearRequests();
    panel->tvInputProgram->setCurrentItem(inCh(2)->child(2));
    panel->btnSelectPrg->click();
    ASSERT_EQ(device.requestCount(), 3u);
    EXPECT_EQ(device.requests()[0], kD99OnOffRead);
    QByteArray expected = table;
    expected[128 + 2] = 1;
    EXPECT_EQ(Hex(device.requests()[1]), Hex(PanelBytes({0x47, 0x9A, 0x02, 0x02, 0x00, 0x01, 0x00, 0x80, 0x02}) + expected));
    EXPECT_EQ(device.requests()[2], PanelBytes({0x47, 0x9A, 0x08, 0x02, 0x01}));
    EXPECT_EQ(ProgramTreeNode::from(inCh(2)->child(2))->image(), kImageRouted);
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inCh(2)->child(2));
    ASSERT_EQ(outCh(2)->childCount(), 3);
    EXPECT_EQ(EncMuxStore(0x9A).outputs[1].count, 3u);

    // Cancel the last of three output programs: the selection moves to the new last one.
    device.reply(PanelBytes({0x47, 0x9A, 0x08, 0x02}),
                 d99PrgList(0x08, 2, {d99PrgProgram(1, 1), d99PrgProgram(2, 1), d99PrgProgram(3, 0)}));
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(outCh(2)->child(2));
    panel->btnUnSelect->click();
    ASSERT_EQ(device.requestCount(), 3u);
    EXPECT_EQ(std::uint8_t(device.requests()[1][9 + 128 + 2]), 0);
    ASSERT_EQ(outCh(2)->childCount(), 2);
    EXPECT_EQ(panel->tvOut1Program->currentItem(), outCh(2)->child(1));

    // Modify: the typed hexadecimal texts go into the record, index + 1 in its head, then a refresh.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.edtPrgNum->text(), QStringLiteral("2"));
        EXPECT_EQ(dialog.sgPids->item(0, 0)->text(), QStringLiteral("VideoPid"));
        dialog.edtPrgNum->setText(QStringLiteral("1A"));
        dialog.edtPrgName->setText(QString(40, QLatin1Char('N')));
        dialog.done(1);
    });
    // The unit echoes the record a while after it came: that is no failure.
    device.replyLate(QByteArray("\x47\x9A\x07", 3), QByteArray("\x47\x9A\x07", 3), 20);
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(outCh(2)->child(1));
    panel->btnModifPrg->click();
    ASSERT_GE(device.requestCount(), 2u);
    TPrgInfo edited = d99PrgProgram(2, 1);
    edited.channel = 2;
    edited.index = 1;
    edited.programNumber = 0x1A;
    edited.setName(QByteArray(32, 'N'));
    QByteArray entry;
    WritePrgTlv(edited, entry);
    EXPECT_EQ(Hex(device.requests()[0]), Hex(PanelBytes({0x47, 0x9A, 0x07, 0x02, 0x00, int(entry.size() + 2), 0x00, 0x02})
                                              + entry + QByteArray(4, char(0xFF))));
    EXPECT_EQ(device.requests()[1], PanelBytes({0x47, 0x9A, 0x08, 0x02, 0x00}));

    // A program-number text with a prefix does not convert: nothing is sent.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.edtPrgNum->setText(QStringLiteral("0x1A"));
        dialog.done(1);
    });
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(outCh(2)->child(1));
    panel->btnModifPrg->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

// A channel picked for one unit is no pick for the next: once another unit is bound, Refresh Input
// sends nothing until a channel of it is picked (the channel a departed program left current is none).
TEST_F(TfmD99ProgramsTest, AfterRebindingRefreshInputWaitsForAChannelPickedForTheNewUnit)
{
    panel->tvInputProgram->setCurrentItem(inCh(2));
    panel->btnRefreshInput->click();
    ASSERT_EQ(inCh(2)->childCount(), 3);
    panel->tvInputProgram->setCurrentItem(inCh(2)->child(1));
    ForgetKeptState(panel.get());
    ASSERT_EQ(inCh(2)->childCount(), 0);
    device.clearRequests();
    panel->btnRefreshInput->click();
    EXPECT_EQ(device.requestCount(), 0u) << Hex(device.lastRequest());

    panel->tvInputProgram->setCurrentItem(inCh(2));
    panel->btnRefreshInput->click();
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest(), PanelBytes({0x47, 0x9A, 0x03, 0x02}));
}

TEST_F(TfmD99ProgramsTest, AFailedOrRefusedTableReadWritesNothingAndLeavesOneReportRow)
{
    panel->tvInputProgram->setCurrentItem(inCh(2));
    panel->btnRefreshInput->click();
    ASSERT_EQ(inCh(2)->childCount(), 3);
    const QByteArray accepted = d99OnOffReply(0x80, 0x02, table);
    for (const QByteArray &reply : {d99OnOffReply(0x81, 0x02, table + QByteArray(1, '\0')),
                                    accepted.left(100), PanelBytes({0x47, 0x9A, 0x02, 0x02, 0x00, 0, 0, 0x10, 0x00})}) {
        SCOPED_TRACE(Hex(reply.left(9)));
        device.reply(kD99OnOffRead, reply);
        device.clearRequests();
        reports.rows.clear();
        panel->tvInputProgram->setCurrentItem(inCh(2)->child(0));
        panel->btnSelectPrg->click();
        EXPECT_EQ(device.requests(), (std::vector<QByteArray>{kD99OnOffRead}));
        EXPECT_EQ(reports.rows.size(), 1);
        EXPECT_EQ(ProgramTreeNode::from(inCh(2)->child(0))->image(), kImageNotRouted);
    }
}

// Bound to another unit, the programs listed for the first are gone, and a record Refresh Output read
// from it never goes to the second: Modify refuses, naming the page, until B's list is read.
TEST_F(TfmD99ProgramsTest, ModifySendsOnlyARecordReadFromTheBoundUnit)
{
    for (int c : {1, 3, 4, 5})
        device.reply(PanelBytes({0x47, 0x9A, 0x08, c}), d99PrgList(0x08, c, {}));
    panel->btnRefreshOut->click();
    ASSERT_EQ(outCh(2)->childCount(), 3);

    orvik::test::FakeDevice b;
    b.reply(PanelBytes({0x47, 0x9A, 0x07}), PanelBytes({0x47, 0x9A, 0x07}));
    panel->SetDevice(b.ip(), b.port());
    EXPECT_EQ(outCh(2)->childCount(), 0);
    EXPECT_EQ(EncMuxStore(0x9A).outputs[1].count, 0u);

    // Even with the tree showing a program again (the walk's worst case), nothing reaches B.
    panel->SetDevice(device.ip(), device.port());
    panel->btnRefreshOut->click();
    ASSERT_EQ(outCh(2)->childCount(), 3);
    QTreeWidgetItem *stale = outCh(2)->child(1)->clone(); // a row of A's, put back by hand below
    panel->SetDevice(b.ip(), b.port());
    outCh(2)->addChild(stale);
    QTimer::singleShot(0, &dialog, [&] { dialog.done(1); }); // closes the dialog, should it open
    boxes.clear();
    panel->tvOut1Program->setCurrentItem(stale);
    panel->btnModifPrg->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(b.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: Program Control")))
        << boxes.lastText().toStdString();
}

// An output list not read whole keeps the store and the tree, is told once, and leaves the channel
// not read: Modify Program refuses to send a record of it until a read brings it whole.
TEST_F(TfmD99ProgramsTest, AnOutputListNotReadWholeIsKeptToldAndRefusesModify)
{
    for (int c : {1, 3, 4, 5})
        device.reply(PanelBytes({0x47, 0x9A, 0x08, c}), d99PrgList(0x08, c, {}));
    device.reply(PanelBytes({0x47, 0x9A, 0x07}), PanelBytes({0x47, 0x9A, 0x07}));
    const QByteArray whole = d99PrgList(0x08, 2, {d99PrgProgram(1, 1), d99PrgProgram(2, 1), d99PrgProgram(3, 1)});
    QByteArray countPastEntries = whole;
    countPastEntries[7] = char(4);
    struct Case {
        const char *name;
        QByteArray reply;
    };
    // Every program of this list is in the clear: the entries end the table.
    const Case cases[] = {
        {"cut inside an entry", whole.left(whole.size() - 5)},
        {"count larger than the entries", countPastEntries},
        {"empty: the echo only", whole.left(5)},
    };
    const QByteArray request = PanelBytes({0x47, 0x9A, 0x08, 0x02});
    const auto modifySends = [&] {
        QTimer::singleShot(0, &dialog, [&] { dialog.done(1); }); // closes the dialog, should it open
        device.clearRequests();
        panel->tvOut1Program->setCurrentItem(outCh(2)->child(1));
        panel->btnModifPrg->click();
        QCoreApplication::processEvents();
        for (const QByteArray &r : device.requests())
            if (r.startsWith(PanelBytes({0x47, 0x9A, 0x07})))
                return true;
        return false;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.reply(request, whole);
        panel->btnRefreshOut->click();
        ASSERT_EQ(outCh(2)->childCount(), 3);
        ASSERT_TRUE(modifySends()) << "read whole, Modify sends";
        const TPrgInfoList kept = EncMuxStore(0x9A).outputs[1];

        device.reply(request, c.reply);
        reports.rows.clear();
        panel->btnRefreshOut->click();
        EXPECT_EQ(outCh(2)->childCount(), 3);
        EXPECT_TRUE(EncMuxStore(0x9A).outputs[1] == kept);
        ASSERT_EQ(reports.rows.size(), 1);
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("Program Control")) && reports.rows[0].contains(device.ip())
                    && reports.rows[0].contains(QStringLiteral("(output programs of channel 2)")))
            << reports.rows[0].toStdString();
        boxes.clear();
        EXPECT_FALSE(modifySends()) << "a record of a channel not read whole is not sent";
        EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first"))) << boxes.lastText().toStdString();
    }
}

// Refresh Output reads the channels one after another, each waiting for its list: a job whose Cancel
// ends the whole read. Nothing more is sent, the Cancel is told once, and the list read before it is
// not taken.
TEST_F(TfmD99ProgramsTest, RefreshOutputIsAJobWhoseCancelEndsItAndTakesNoList)
{
    device.reply(PanelBytes({0x47, 0x9A, 0x08, 0x01}), d99PrgList(0x08, 1, {d99PrgProgram(4, 1), d99PrgProgram(5, 1)}));
    const TPrgInfoList before = EncMuxStore(0x9A).outputs[0];
    const int rowsBefore = outCh(1)->childCount();
    device.clearRequests();
    std::size_t sentAtCancel = 0;
    {
        const test::HeldSilence held(device, PanelBytes({0x47, 0x9A, 0x08, 0x02}));
        sentAtCancel = test::ExpectReadJobCancelled(device, [this] { panel->btnRefreshOut->click(); }, {},
                                                    [&held] { return held.holding(); });
    }
    const std::vector<QByteArray> requests = device.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(sentAtCancel, 2u);
    EXPECT_EQ(requests[0], PanelBytes({0x47, 0x9A, 0x08, 0x01, 0x00}));
    EXPECT_EQ(requests[1], PanelBytes({0x47, 0x9A, 0x08, 0x02, 0x00}));
    EXPECT_TRUE(EncMuxStore(0x9A).outputs[0] == before) << "a cancelled read takes no list";
    EXPECT_EQ(outCh(1)->childCount(), rowsBefore);
    EXPECT_EQ(boxes.count(), 0);
}

// Refresh Input waits up to the typed time-out (60 s as the page starts): a job whose Cancel ends it.
// Nothing more is sent, the Cancel is told once, and the channel keeps the rows it showed.
TEST_F(TfmD99ProgramsTest, RefreshInputIsAJobWhoseCancelEndsItAndTakesNoList)
{
    panel->tvInputProgram->setCurrentItem(inCh(2));
    panel->btnRefreshInput->click();
    ASSERT_EQ(inCh(2)->childCount(), 3);
    const QStringList shown = test::ShownState(panel.get());
    device.clearRequests();
    {
        const test::HeldSilence held(device, PanelBytes({0x47, 0x9A, 0x03, 0x02}));
        test::ExpectReadJobCancelled(device, [this] { panel->btnRefreshInput->click(); }, {},
                                     [&held] { return held.holding(); });
    }
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.requests()[0]), Hex(PanelBytes({0x47, 0x9A, 0x03, 0x02})));
    EXPECT_EQ(test::ShownState(panel.get()), shown) << "a cancelled read takes no list";
    EXPECT_EQ(boxes.count(), 0);
}

TEST(TfmD9AProgramRequests, OutputRefreshAsksEveryChannelNode)
{
    SetLanguage(kLanguageEnglish);
    test::FakeDevice device;
    std::unique_ptr<TfmDev> panel(CreateTfmD99(nullptr));
    panel->InitUI();
    panel->SetDevice(device.ip(), device.port());
    auto *d99 = static_cast<TfmD99 *>(panel.get());
    for (int c = 1; c <= 5; ++c)
        device.reply(PanelBytes({0x47, 0x9A, 0x08, c, 0x00}), d99PrgList(0x08, c, {}));
    d99->btnRefreshOut->click();
    ASSERT_EQ(device.requestCount(), 5u);
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(device.requests()[std::size_t(c - 1)], PanelBytes({0x47, 0x9A, 0x08, c, 0x00}));
    EXPECT_EQ(ChNodeByNumber(d99->tvOut1Program, 5)->text(0), QStringLiteral("CH5 Program Count0"));
}

} // namespace
