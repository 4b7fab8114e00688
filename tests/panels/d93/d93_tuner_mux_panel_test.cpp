#include "panels/d93/d93_tuner_mux_panel.h"

#include "editors/frames/rate_chart.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/fr_pid_filter.h"
#include "panels/d93/d93_tuner_mux_device.h"
#include "panels/d93/d93_tuner_mux_model.h"
#include "panels/da0/pid_pass_page.h"
#include "panels/panel_fixture.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_selection.h"
#include "support/job_cancel.h"
#include "support/table_cut_cases.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::test;

namespace {

void D93PutLe(QByteArray &block, int at, quint32 value, int width = 4)
{
    for (int i = 0; i < width; ++i)
        block[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Six tuners of every kind, with bytes the console does not use filled in.
QByteArray D93TunerFixture()
{
    QByteArray b(142, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(0xC0 + i % 32); // what no field overwrites must come back
    const auto tuner = [&](int i, quint32 freq, quint32 lnb, quint32 symbol, int sel1, int sel2, int kind) {
        const int at = 16 * (i - 1);
        D93PutLe(b, at, freq);
        D93PutLe(b, at + 4, lnb);
        D93PutLe(b, at + 8, symbol);
        b[at + 12] = char(sel1);
        b[at + 13] = char(sel2);
        b[104 + i - 1] = char(kind);
    };
    tuner(1, 47425, 0, 6875, 2, 0, 2);        // DVB-C 474.25 MHz, 64 QAM
    tuner(2, 533143, 0, 0, 0, 1, 6);          // ISDB-T
    tuner(3, 12345, 0, 0, 0, 0, 1);           // no frame
    tuner(4, 11700, 10600, 27500, 1, 1, 3);   // DVB-S
    tuner(5, 474000, 0, 0, 2, 1, 5);          // DVB-T 8M 8K
    tuner(6, 0, 0, 0, 0, 0, 0);               // ASI
    const char locks[] = {1, 0, 1, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; ++i)
        b[96 + i] = locks[i];
    return b;
}

QByteArray D93RecordFixture(quint32 onid, quint32 kbps, quint16 tsId, quint32 ip, quint16 port, char spare)
{
    QByteArray r(20, '\0');
    D93PutLe(r, 0, onid);
    D93PutLe(r, 4, kbps);
    D93PutLe(r, 8, tsId, 2);
    r[10] = 1;
    r[11] = 0;
    D93PutLe(r, 12, ip);
    D93PutLe(r, 16, port, 2);
    r[18] = 1;
    r[19] = spare;
    return r;
}

class D93PanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel.reset(static_cast<TfmD93 *>(CreateTfmD93(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.dev.ip(), device.dev.port());
        panels::g_d93MuxTimeout = 300;
        // The records' 9 s read time-out is the device's; a silent test device need not be waited for.
        for (TBlockBinding *binding : panel->findChildren<TBlockBinding *>()) {
            TBlockRequests requests = binding->requests();
            requests.readTimeoutMs = 200;
            binding->setRequests(requests);
        }
        device.setPrograms(2, {D93TestProgram(2, 0, 1), D93TestProgram(2, 1, 0), D93TestProgram(2, 2, 2)});
    }
    void TearDown() override { panels::g_d93MuxTimeout = 20000; }

    std::vector<QByteArray> sent(const char *hexPrefix) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.dev.requests())
            if (r.startsWith(QByteArray::fromHex(hexPrefix)))
                found.push_back(r);
        return found;
    }
    QLineEdit *edit(const char *name) const { return panel->findChild<QLineEdit *>(QLatin1String(name)); }
    // The operator picks a row of a tree: the focus goes into it (the panel's window shown and active).
    void pick(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        tree->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([tree] { return tree->hasFocus(); }, kConditionWaitMs));
        tree->setCurrentItem(item);
    }
    void poll()
    {
        panel->PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->pollBusy(); }, 5000));
    }
    void serveFixtures()
    {
        device.setTunerBlock(D93TunerFixture());
        device.setRecord(1, D93RecordFixture(0x2F01, 54000, 0x0102, 0xC0A80102, 1234, 0x77));
        device.setRecord(2, D93RecordFixture(0x00AB, 38015, 0xFFFF, 0xEF010203, 65535, 0x11));
        device.setService(QByteArray::fromHex("0a000007") + QByteArray(16, '\x55'));
    }

    D93TunerMuxDevice device;
    // The node selected in the tree has another port: every request must go to the bound one.
    FakeSelection selection{QStringLiteral("127.0.0.1"), 9, 0x93};
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmD93> panel;
};

} // namespace

// ---- Routing ------------------------------------------------------------------------------------------

TEST_F(D93PanelTest, SelectRoutesTheProgramThenRereadsItsInputAndOutputAndMovesOn)
{
    panel->mul().RefreshAllInputs();
    device.dev.clearRequests();
    panel->tvInputProgram->setCurrentItem(PrgNodeAt(panel->tvInputProgram, 2, 1));
    panel->btnSelectChaPrg->click();

    const std::vector<QByteArray> requests = device.dev.requests();
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests[0], QByteArray::fromHex("479305020201"));
    EXPECT_EQ(requests[1], QByteArray::fromHex("47930802"));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(requests[size_t(n + 1)], QByteArray::fromHex("479309") + char(n) + char(1));
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
    EXPECT_EQ(panel->tvInputProgram->currentItem(), PrgNodeAt(panel->tvInputProgram, 2, 2));

    // The last program: the selection goes to the one before it.
    panel->btnSelectChbPrg->click();
    EXPECT_EQ(sent("479305").back(), QByteArray::fromHex("479305020302"));
    EXPECT_EQ(panel->tvInputProgram->currentItem(), PrgNodeAt(panel->tvInputProgram, 2, 1));
}

// An output list not read whole keeps the channel's programs and rows, is told once, and leaves that
// list not read: Modify Program refuses to start from it until a read brings it whole.
TEST_F(D93PanelTest, AnOutputListNotReadWholeIsKeptToldAndRefusesModify)
{
    ExchangeFailureRecorder reports;
    TPrgInfo scrambled = D93TestProgram(2, 0, 2);
    scrambled.scrambled = 1;
    scrambled.ecmCount = 1;
    scrambled.ecmPids[0] = 0x1F00;
    QByteArray entries;
    WritePrgTlvFull(scrambled, entries);
    WritePrgTlvFull(D93TestProgram(2, 1, 2), entries);
    const QByteArray head = QByteArray::fromHex("479309020200000002");
    const QByteArray whole = head + entries + QByteArray::fromHex("a4040b000050");
    const std::vector<TableCutCase> cases = TableCutCases(head, entries, QByteArray::fromHex("a4040b000050"), 8);
    const QByteArray request = QByteArray::fromHex("4793090202");
    QTreeWidgetItem *ch2 = ChNodeByNumber(panel->tvOut2Program, 2);
    // True when Modify got as far as the program dialog (closed again without a change).
    const auto modifyOpensTheDialog = [&] {
        pick(panel->tvOut2Program, ch2->child(0));
        auto opened = std::make_shared<bool>(false);
        QTimer::singleShot(0, [opened] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                *opened = true;
                dialog->reject();
            }
        });
        panel->btnModifPrg->click();
        QCoreApplication::processEvents();
        return *opened;
    };
    for (const TableCutCase &c : cases) {
        SCOPED_TRACE(c.name);
        device.dev.reply(request, whole);
        panel->btnRefreshChb->click();
        ASSERT_EQ(ch2->childCount(), 2);
        ASSERT_TRUE(modifyOpensTheDialog()) << "read whole, Modify starts from it";

        device.dev.reply(request, c.reply);
        reports.rows.clear();
        panel->btnRefreshChb->click();
        EXPECT_EQ(ch2->childCount(), 2);
        ASSERT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(reports.rows[0].ip, device.dev.ip());
        EXPECT_EQ(reports.rows[0].page, QStringLiteral("Channel Data"));
        EXPECT_EQ(reports.rows[0].part, QStringLiteral("output B programs of channel 2"));
        boxes.clear();
        device.dev.clearRequests();
        EXPECT_FALSE(modifyOpensTheDialog()) << "a list not read whole is not edited and sent";
        EXPECT_TRUE(sent("479307").empty());
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }
}

// ---- Tuner and output parameters ------------------------------------------------------------------

TEST_F(D93PanelTest, GetShowsEachTunerByItsKindAndSetSendsEveryUnusedByteBackAsRead)
{
    serveFixtures();
    panel->btnSet->click();
    EXPECT_EQ(device.dev.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    boxes.clear();

    panel->btnGet->click();
    const auto &t1 = panel->tunerFrames(1);
    EXPECT_FALSE(t1.dvbc->isHidden());
    EXPECT_EQ(t1.dvbc->edtdvbcFreq->text(), QStringLiteral("474.25"));
    EXPECT_EQ(t1.dvbc->cbdvbcConstellation->currentText(), QStringLiteral("64 QAM"));
    const auto &t2 = panel->tunerFrames(2);
    EXPECT_FALSE(t2.dvbt->isHidden());
    EXPECT_TRUE(t2.dvbc->isHidden());
    EXPECT_FALSE(t2.dvbt->cbdvbtBandwidth->isEnabled());
    EXPECT_FALSE(t2.dvbt->cbdvbtTransMode->isEnabled());
    EXPECT_TRUE(panel->tunerFrames(5).dvbt->cbdvbtBandwidth->isEnabled());
    EXPECT_EQ(panel->tunerFrames(5).dvbt->cbdvbtBandwidth->currentText(), QStringLiteral("8M"));
    EXPECT_FALSE(panel->tunerFrames(3).dvbc->isHidden()); // kind 1 keeps the frame shown
    EXPECT_FALSE(panel->tunerFrames(4).dvbs->isHidden());
    EXPECT_EQ(panel->tunerFrames(4).dvbs->edtdvbsLNBFreq->text(), QStringLiteral("10600"));
    EXPECT_FALSE(panel->tunerFrames(6).asi->isHidden());
    EXPECT_EQ(edit("edtStreamId_A")->text(), QStringLiteral("102"));
    EXPECT_EQ(edit("edtbOutput_stream_B")->text(), QStringLiteral("38.015"));
    EXPECT_EQ(panel->pnlServiceIp->GetIP(), 0x0A000007u);

    t1.dvbc->edtdvbcFreq->setText(QStringLiteral("474"));
    device.dev.clearRequests();
    panel->btnSet2->click();
    ASSERT_TRUE(device.dev.waitForRequests(4));
    const std::vector<QByteArray> requests = device.dev.requests();
    ASSERT_EQ(requests.size(), 4u);
    QByteArray tuner = D93TunerFixture();
    D93PutLe(tuner, 0, 47400);
    EXPECT_EQ(Hex(requests[0]), Hex(QByteArray::fromHex("479302") + tuner));
    EXPECT_EQ(Hex(requests[1]), Hex(QByteArray::fromHex("47930b01") +
                                    D93RecordFixture(0x2F01, 54000, 0x0102, 0xC0A80102, 1234, 0x77)));
    EXPECT_EQ(Hex(requests[2]), Hex(QByteArray::fromHex("47930b02") +
                                    D93RecordFixture(0x00AB, 38015, 0xFFFF, 0xEF010203, 65535, 0x11)));
    EXPECT_EQ(Hex(requests[3]), Hex(QByteArray::fromHex("4793630a000007") + QByteArray(16, '\0')));

    // Values past their field are refused before anything is sent.
    for (const auto &[name, typed] : {std::pair{"edtStreamId_B", "10000"}, std::pair{"edtout_portA", "65536"}}) {
        SCOPED_TRACE(name);
        device.dev.clearRequests();
        boxes.clear();
        const QString before = edit(name)->text();
        edit(name)->setText(QString::fromLatin1(typed));
        panel->btnSet->click();
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_EQ(device.dev.requestCount(), 0u);
        edit(name)->setText(before);
    }
}

TEST_F(D93PanelTest, ATunerChoiceNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    serveFixtures();
    // Tuner, selection (1 or 2), value read, row picked (-1 none), row shown after the Get, byte sent.
    const struct {
        int tuner;
        int selection;
        int read;
        int pick;
        int shown;
        int sent;
    } cases[] = {{1, 1, 9, -1, -1, 9}, {4, 1, 0xFF, -1, -1, 0xFF}, {4, 2, 7, 1, -1, 1},
                 {5, 1, 9, -1, -1, 9}, {5, 2, 1, 0, 1, 0}};
    const auto list = [this](int tuner, int selection) -> QComboBox * {
        const auto &f = panel->tunerFrames(tuner);
        switch (tuner) {
        case 1: return f.dvbc->cbdvbcConstellation;
        case 4: return selection == 1 ? f.dvbs->cbdvbsVolLNB : f.dvbs->cbdvbs22KHz;
        default: return selection == 1 ? f.dvbt->cbdvbtBandwidth : f.dvbt->cbdvbtTransMode;
        }
    };
    QByteArray read = D93TunerFixture();
    for (const auto &c : cases)
        read[16 * (c.tuner - 1) + 11 + c.selection] = char(c.read);
    device.setTunerBlock(read);
    panel->btnGet->click();
    for (const auto &c : cases) {
        QComboBox *choice = list(c.tuner, c.selection);
        EXPECT_EQ(choice->currentIndex(), c.shown) << c.tuner << "/" << c.selection;
        if (c.pick >= 0)
            choice->setCurrentIndex(c.pick);
    }
    device.dev.clearRequests();
    panel->btnSet2->click();
    ASSERT_TRUE(device.dev.waitForRequests(4));
    QByteArray expected = read;
    for (const auto &c : cases)
        expected[16 * (c.tuner - 1) + 11 + c.selection] = char(c.sent);
    EXPECT_EQ(Hex(device.dev.requests()[0]), Hex(QByteArray::fromHex("479302") + expected));
}

TEST_F(D93PanelTest, ASilentGetLeavesTheRecordsAndTheServiceIpAndANewDeviceNeedsItsOwnGet)
{
    serveFixtures();
    panel->btnGet->click();
    device.silence(0x0A);
    device.silence(0x62);
    device.setRecord(1, QByteArray(20, '\0'));
    panel->btnGet->click();
    EXPECT_EQ(edit("edtStreamId_A")->text(), QStringLiteral("102"));
    EXPECT_EQ(panel->pnlServiceIp->GetIP(), 0x0A000007u);
    device.dev.clearRequests();
    panel->btnSet->click();
    ASSERT_TRUE(device.dev.waitForRequests(4));
    EXPECT_EQ(Hex(sent("47930b01").at(0).mid(4)), Hex(D93RecordFixture(0x2F01, 54000, 0x0102, 0xC0A80102, 1234, 0x77)));

    // Bound to another device, Set waits for that device's Get, and no program read from this one
    // stays.
    panel->btnRefreshCha->click();
    ASSERT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);
    FakeDevice other(QStringLiteral("127.0.0.3"));
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 0);
    EXPECT_EQ(panel->mul().list(TD93Mul::OutputListNumber(2, 1)).count, 0u);
    panel->btnSet->click();
    EXPECT_EQ(other.requestCount(), 0u);
}

// Bound to B after A was read whole, Set sends B only what B gave. B answers every read of its Get
// with values of its own but one, each case leaving out another (one at a time, so that no check hides
// behind another): Set sends B nothing and says so. With every read answered, B's own blocks go.
TEST_F(D93PanelTest, BoundToAnotherUnitSetSendsOnlyWhatThatUnitGave)
{
    QByteArray tunerB = D93TunerFixture();
    tunerB[15] = char(0x5A); // a byte no field overwrites
    const QByteArray recordB1 = D93RecordFixture(0x2F02, 54000, 0x0103, 0xC0A80103, 1235, 0x78);
    const QByteArray recordB2 = D93RecordFixture(0x00AC, 38015, 0xFFFE, 0xEF010204, 65534, 0x12);
    const struct {
        const char *name;
        int command, next; // the read B leaves unanswered; command 0: none
    } cases[] = {
        {"tuner block silent", 0x01, -1},
        {"output 1 record silent", 0x0A, 1},
        {"output 2 record silent", 0x0A, 2},
        {"service IP silent", 0x62, -1},
        {"every read answered", 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.dev.ip(), device.dev.port());
        serveFixtures();
        panel->btnGet->click();
        ASSERT_EQ(edit("edtStreamId_A")->text(), QStringLiteral("102"));

        D93TunerMuxDevice other;
        other.setTunerBlock(tunerB);
        other.setRecord(1, recordB1);
        other.setRecord(2, recordB2);
        other.setService(QByteArray::fromHex("0a000009") + QByteArray(16, '\0'));
        if (c.command != 0)
            other.silence(c.command, c.next);
        panel->SetDevice(other.dev.ip(), other.dev.port());
        panel->btnGet->click();
        other.dev.clearRequests();
        device.dev.clearRequests();
        boxes.clear();
        panel->btnSet->click();
        if (c.command != 0) {
            QTest::qWait(20);
            EXPECT_EQ(other.dev.requestCount(), 0u);
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
        } else {
            ASSERT_TRUE(other.dev.waitForRequests(4));
            const std::vector<QByteArray> requests = other.dev.requests();
            ASSERT_EQ(requests.size(), 4u);
            EXPECT_EQ(Hex(requests[0]), Hex(QByteArray::fromHex("479302") + tunerB));
            EXPECT_EQ(Hex(requests[1]), Hex(QByteArray::fromHex("47930b01") + recordB1));
            EXPECT_EQ(Hex(requests[2]), Hex(QByteArray::fromHex("47930b02") + recordB2));
            EXPECT_EQ(Hex(requests[3]), Hex(QByteArray::fromHex("4793630a000009") + QByteArray(16, '\0')));
        }
        EXPECT_EQ(device.dev.requestCount(), 0u);
    }
}

// ---- PID filter, pass-through and NIT --------------------------------------------------------------

TEST_F(D93PanelTest, PidFilterTabsReadTheirOutputAndWriteOnlyWhatWasReadFromIt)
{
    device.setPidFilter(1, QByteArray::fromHex("0200" "800100" "000020"));
    device.setPidFilter(2, QByteArray::fromHex("0100" "800030"));
    QPushButton *write = panel->frPidFilter1->btnWritePidFilterTable;
    write->click();
    EXPECT_EQ(device.dev.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    panel->frPidFilter1->btnGetPidFilterTable->click();
    EXPECT_EQ(device.dev.lastRequest(), QByteArray::fromHex("4793110001"));
    EXPECT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 2);

    panel->TabSet2->setCurrentIndex(1);
    EXPECT_EQ(device.dev.lastRequest(), QByteArray::fromHex("4793110002"));
    EXPECT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 1);
    write->click();
    const QByteArray written = device.dev.lastRequest();
    EXPECT_EQ(written.size(), 1024);
    EXPECT_EQ(written.left(10).toHex(), QByteArray("47931101020100800030"));

    panel->TabSet2->setCurrentIndex(0);
    device.silence(0x11, 0x00);
    panel->TabSet2->setCurrentIndex(1);
    EXPECT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 2); // output 1's rows stay
    // ...and never go to output 2.
    device.dev.clearRequests();
    boxes.clear();
    write->click();
    EXPECT_EQ(device.dev.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));

    // Bound to another unit, the table read from this one goes.
    FakeDevice other(QStringLiteral("127.0.0.3"));
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 0);
}

// The service address goes back only to the unit it was read from: a unit whose tuner block and
// records came but whose service address did not gets nothing (the shown address is another
// unit's).
TEST_F(D93PanelTest, ASetWaitsForTheServiceAddressOfTheBoundUnit)
{
    serveFixtures();
    panel->btnGet->click();
    ASSERT_EQ(panel->pnlServiceIp->GetIP(), 0x0A000007u);

    D93TunerMuxDevice other;
    other.setTunerBlock(D93TunerFixture());
    other.setRecord(1, D93RecordFixture(0x2F02, 54000, 0x0103, 0xC0A80103, 1235, 0x78));
    other.setRecord(2, D93RecordFixture(0x00AC, 38015, 0xFFFE, 0xEF010204, 65534, 0x12));
    other.silence(0x62);
    panel->SetDevice(other.dev.ip(), other.dev.port());
    EXPECT_EQ(panel->pnlServiceIp->GetIP(), 0u);
    panel->btnGet->click();
    EXPECT_EQ(edit("edtStreamId_A")->text(), QStringLiteral("103"));
    other.dev.clearRequests();
    boxes.clear();
    panel->btnSet2->click();
    EXPECT_EQ(other.dev.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("service IP"))) << boxes.lastText().toStdString();

    // Once it answers, the Set goes, with its own address.
    other.speak();
    other.setService(QByteArray::fromHex("0a000009") + QByteArray(16, '\0'));
    panel->btnGet->click();
    other.dev.clearRequests();
    panel->btnSet2->click();
    ASSERT_TRUE(other.dev.waitForRequests(4));
    EXPECT_EQ(Hex(other.dev.requests().back().left(7)), Hex(QByteArray::fromHex("4793630a000009")));
}

TEST_F(D93PanelTest, PassThroughTablesTravelPerInputAndASilentInputChangesNoRow)
{
    TPidPassPage *page = panel->fmPidPass;
    // Not read from the bound device: Set says so and empties no table.
    page->btnSetTransparentTransmitTableClick();
    EXPECT_EQ(device.dev.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();

    device.dev.onPrefix(QByteArray::fromHex("47931302"), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r + QByteArray::fromHex("02" "0300110012" "0100210022")}};
    });
    page->btnGetTransparentTransmitTableClick();
    ASSERT_EQ(page->lvTransparentTransmit->topLevelItemCount(), 2);
    EXPECT_EQ(page->lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("0x0002"));
    EXPECT_EQ(page->lvTransparentTransmit->topLevelItem(0)->text(1), QStringLiteral("A,B"));
    device.dev.clearRequests();
    page->btnSetTransparentTransmitTableClick();
    ASSERT_TRUE(device.dev.waitForRequests(8));
    for (int input : {1, 3, 8})
        EXPECT_EQ(device.dev.requests()[size_t(input - 1)], QByteArray::fromHex("479312") + char(input) + char(0));
    EXPECT_EQ(device.dev.requests()[1].left(5), QByteArray::fromHex("4793120202"));

    device.silence(0x13, 0x05);
    page->btnGetTransparentTransmitTableClick();
    EXPECT_EQ(page->lvTransparentTransmit->topLevelItemCount(), 2);
    EXPECT_EQ(boxes.count(), 1);

    // Bound to another device, the rows read from this one are gone, and Set waits for that
    // device's own tables.
    FakeDevice other(QStringLiteral("127.0.0.3"));
    other.echoWith(QByteArray::fromHex("479312"), {});
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(page->lvTransparentTransmit->topLevelItemCount(), 0);
    boxes.clear();
    page->btnSetTransparentTransmitTableClick();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(other.requestCount(), 0u);
}

TEST_F(D93PanelTest, TheNitGoesToEachCheckedOutputInOneDatagram)
{
    panel->fmNIT1->cbReplaceNitTable->click();
    // the NIT as typed for the bound unit (its texts unchanged): only such a NIT is sent
    Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());
    panel->fmNIT1->edtNetworkId->setText(QStringLiteral("12"));
    panel->fmNIT1->edtNetworkName->setText(QStringLiteral("Net"));
    panel->fmNIT1->rbToCh1->setChecked(false);
    panel->fmNIT1->rbToCh2->setChecked(false);
    panel->fmNIT1->btnSend->click();
    EXPECT_EQ(device.dev.requestCount(), 0u);

    panel->fmNIT1->rbToCh1->setChecked(true);
    panel->fmNIT1->rbToCh2->setChecked(true);
    panel->fmNIT1->btnSend->click();
    const std::vector<QByteArray> nit = sent("479304");
    ASSERT_EQ(nit.size(), 2u);
    for (int output : {1, 2}) {
        const QByteArray &d = nit[size_t(output - 1)];
        EXPECT_EQ(d[3], char(output));
        const int length = quint8(d[4]) | quint8(d[5]) << 8;
        EXPECT_EQ(length % 188, 0);
        EXPECT_EQ(d.size(), 9 + length);
        EXPECT_EQ(d.mid(6, 3).toHex(), QByteArray("474010")); // PUSI on PID 0x10
        EXPECT_EQ(d.right(3), QByteArray(3, '\0'));
    }
}

// Every loop that waits per item runs as a job with the progress form: the reads of all inputs (after
// a Cancel Program), of an output's channels, of the pass-through tables, the parameters' Set and the
// NIT's datagram per output. To a unit silent to them, Cancel ends the job at once: nothing more is sent, the trees and
// the list keep what they showed and the Cancel is told once, naming the unit.
TEST_F(D93PanelTest, EveryLongReadAndWriteIsAJobThatCancelEnds)
{
    test::ReportRecorder reports;
    panel->SetMainInterface(&reports);
    TPidPassPage *pass = panel->fmPidPass;
    device.dev.onPrefix(QByteArray::fromHex("47931302"), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r + QByteArray::fromHex("02" "0300110012" "0100210022")}};
    });
    serveFixtures();
    panel->btnGet->click();
    ASSERT_TRUE(panel->mul().RefreshAllInputs());
    ASSERT_TRUE(panel->mul().RefreshOutputA());
    pass->btnGetTransparentTransmitTableClick();
    const auto shown = [&] {
        return QString::number(ChNodeByNumber(panel->tvInputProgram, 2)->childCount()) + QLatin1Char('/')
               + QString::number(ChNodeByNumber(panel->tvOut1Program, 2)->childCount()) + QLatin1Char('/')
               + QString::number(pass->lvTransparentTransmit->topLevelItemCount());
    };
    ASSERT_EQ(shown(), QStringLiteral("3/1/2"));
    const auto prepareNit = [&] {
        panel->fmNIT1->cbReplaceNitTable->click();
        Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());
        panel->fmNIT1->edtNetworkId->setText(QStringLiteral("12"));
        panel->fmNIT1->rbToCh1->setChecked(true);
        panel->fmNIT1->rbToCh2->setChecked(true);
    };
    struct Case
    {
        const char *name;
        QByteArray held; // the request whose answer the unit holds while Cancel is pressed
        std::function<void()> press;
        std::size_t most; // the datagrams that may have gone before the Cancel
        const char *told;
    };
    const Case cases[] = {
        {"all inputs (Cancel Program)", QByteArray::fromHex("479308"),
         [&] { QTest::mouseClick(panel->btnUnSelect, Qt::LeftButton); }, 1, "cancelled; nothing was changed"},
        {"output A (Refresh A)", QByteArray::fromHex("479309"),
         [&] { QTest::mouseClick(panel->btnRefreshCha, Qt::LeftButton); }, 1, "cancelled; nothing was changed"},
        {"pass-through Get", QByteArray::fromHex("479313"),
         [&] { QTest::mouseClick(pass->btnGetTransparentTransmitTable, Qt::LeftButton); }, 1,
         "cancelled; nothing was changed"},
        {"parameters Set", QByteArray::fromHex("479302"), [&] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); },
         1, "cancelled; the unit may hold part of the parameters"},
        // Output 1 echoed late, output 2 never: the Cancel comes while output 2 waits.
        {"NIT of both outputs", QByteArray::fromHex("47930402"),
         [&] {
             device.dev.replyLate(QByteArray::fromHex("47930401"), QByteArray::fromHex("47930401"), 400);
             prepareNit();
             QTest::mouseClick(panel->fmNIT1->btnSend, Qt::LeftButton);
         },
         2, "cancelled; the unit may hold the new NIT on part of the outputs"},
    };
    panels::g_d93MuxTimeout = 20000; // each list read waits well past the form's moment
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.dev.clearRequests();
        reports.rows.clear();
        JobCancelled seen;
        {
            const HeldSilence held(device.dev, c.held);
            seen = PressAndCancelTheJob(device.dev, c.press, {}, [&held] { return held.holding(); });
        }
        ASSERT_TRUE(seen.formUp);
        EXPECT_EQ(device.dev.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
        EXPECT_GE(device.dev.requestCount(), 1u);
        EXPECT_LE(device.dev.requestCount(), c.most);
        EXPECT_EQ(shown(), QStringLiteral("3/1/2")) << "the trees and the list keep what they showed";
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QString::fromLatin1(c.told))) << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(device.dev.ip())) << reports.rows[0].toStdString();
    }
}

// What the operator chose for a NIT goes with the unit it was chosen for: the next unit's NIT, typed
// for it, goes to the first output alone, with no private descriptor and no satellite entry, as a new
// panel sends it.
TEST_F(D93PanelTest, TheNitChoicesOfOneUnitAreNotTheNextOnes)
{
    MessageBoxRecorder boxes;
    TfmNIT *nit = panel->fmNIT1;
    nit->cbReplaceNitTable->click();
    nit->rbToCh1->click(); // output 2 alone
    nit->rbToCh2->click();
    nit->chkDesc->click();
    nit->lvSatellite->appendRow({QStringLiteral("0x1"), QStringLiteral("0x1"), QStringLiteral("12.5"),
                                 QStringLiteral("27500"), 0});
    ASSERT_TRUE(nit->rbToCh2->isChecked());

    FakeDevice other(QStringLiteral("127.0.0.3"));
    panel->SetDevice(other.ip(), other.port());
    QTest::keyClicks(nit->edtNetworkId, QStringLiteral("12"));
    nit->btnSend->click();
    std::vector<QByteArray> sent;
    for (const QByteArray &r : other.requests())
        if (r.startsWith(QByteArray::fromHex("479304")))
            sent.push_back(r);
    ASSERT_EQ(sent.size(), 1u) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sent[0][3], char(1));
    EXPECT_FALSE(nit->chkDesc->isChecked());
    EXPECT_EQ(nit->lvSatellite->topLevelItemCount(), 0);
}

// ---- Status poll and monitor --------------------------------------------------------------------------

TEST_F(D93PanelTest, ThePollLightsLampsFromItsOwnReadAndAsksForRatesOnlyOnTheirPages)
{
    QByteArray block(142, '\0');
    block[96] = 1;
    block[103] = 1;
    block[104] = 5; // tuner 1 reports DVB-T
    block[118] = 70;
    block[119] = 30;
    device.setTunerBlock(block);
    device.setMonitor(QByteArray::fromHex("10270000" "a00f0000" "0503"));

    panel->PageControl1->setCurrentWidget(panel->tbsPidPass);
    poll();
    EXPECT_EQ(sent("479301").size(), 1u);
    EXPECT_TRUE(sent("479310").empty());
    EXPECT_EQ(panel->lamps[0]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(panel->lamps[1]->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->lamps[7]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(panel->tunerFrames(1).dvbt->ggeSignalStrenth->value(), 70);
    EXPECT_FALSE(panel->tunerFrames(1).dvbt->isHidden());
    EXPECT_EQ(panel->tunerBlock(), QByteArray(142, '\0')); // what Set sends back is not the poll's

    panel->PageControl1->setCurrentWidget(panel->tbsRealTimeData);
    poll();
    EXPECT_EQ(sent("479310").size(), 1u);
    EXPECT_EQ(panel->monitorA[0]->text(), QStringLiteral("Number Of Programs:5"));
    EXPECT_EQ(panel->monitorA[1]->text(), QStringLiteral("Effective Bitrate:10Mbps"));
    EXPECT_EQ(panel->monitorB[2]->text(), QStringLiteral("Max Bitrate: 4Mbps"));
    EXPECT_EQ(panel->Chart1->points(0).last().y(), 10.0);

    device.setMonitor(QByteArray::fromHex("e8030000" "00000000" "0100"));
    panel->PageControl1->setCurrentWidget(panel->tbsChunnelData);
    for (const QPointF &point : panel->Chart1->points(1))
        EXPECT_EQ(point.y(), -100.0);
    EXPECT_EQ(panel->Chart1->points(1).size(), 25);
    poll();
    EXPECT_EQ(panel->maxRateA(), 10000u);
    EXPECT_EQ(panel->monitorA[2]->text(), QStringLiteral("Max Bitrate: 10Mbps"));
    EXPECT_EQ(panel->tvOut1Program->topLevelItem(0)->text(0), QStringLiteral("Output A 1Mbps"));

    FakeDevice other(QStringLiteral("127.0.0.3"));
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(panel->maxRateA(), 0u);
    EXPECT_EQ(panel->maxRateB(), 0u);
}
