#include "panels/core/d88_blocks.h"
#include "toolbox/widgets/list_fillers.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "panels/panel_fixture.h"
#include "support/write_job_cancel.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/programs/fr_pid_filter.h"
#include "panels/core/d88_programs.h"
#include "toolbox/transport/selection.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;

namespace {

const QByteArray kD88Get("\x47\x88\x03", 3);
const QByteArray kD88Mode("\x47\x88\x30", 3);
const QByteArray kD88SetMode("\x47\x88\x31", 3);
const QByteArray kD88SetHeader("\x47\x88\x04", 3);
const QByteArray kD88Excluded("\x47\x88\x16", 3);
const QByteArray kD88SetExcluded("\x47\x88\x17", 3);

void d88TestPutLe(QByteArray &block, int offset, std::uint32_t value, int width = 4)
{
    for (int i = 0; i < width; ++i)
        block[offset + i] = char(value >> (8 * i) & 0xFF);
}

// 802.5 MHz, 8 MHz, 6.875 Msym/s, constellation 9 (no such row), RF level offset 50, MODE 3,
// PAT on channel 1, output 2 off (value 2); inputs DVB-C, DVB-S, DVB-T and IP.
QByteArray D88DeviceBlock()
{
    QByteArray block(kD88BlockSize, '\0');
    d88TestPutLe(block, 0, 80250);
    d88TestPutLe(block, 4, 0);
    d88TestPutLe(block, 8, 6875);
    d88TestPutLe(block, 12, 10, 2);
    block[14] = char(20);
    block[kD88ConstellationOffset] = char(9);
    block[19] = char(50);
    block[20] = char(2);
    block[24] = char(1);
    block[44] = char(1);
    block[45] = char(2);
    block[46] = char(1);
    block[47] = char(1);
    PutD88TunerParams(block, 0, TTunerInputParams{47400, 0, 6875, 2, 0, 0x11, 0x22});
    PutD88TunerParams(block, 1, TTunerInputParams{11775, 10600, 27500, 1, 0, 0, 0});
    PutD88TunerParams(block, 2, TTunerInputParams{474000, 0, 0, 2, 1, 0, 0});
    block[kD88InputKindOffset + 0] = char(2);
    block[kD88InputKindOffset + 1] = char(3);
    block[kD88InputKindOffset + 2] = char(5);
    block[kD88InputKindOffset + 3] = char(1);
    d88TestPutLe(block, 208, 0xDEADBEEF);
    return block;
}

// The unit echoes the three writes of a Set: the excluded programs, the mode byte and the block.
void D88AnswerSet(orvik::test::FakeDevice &device)
{
    for (const QByteArray &head : {kD88SetExcluded, kD88SetMode, kD88SetHeader})
        device.reply(head, head);
}

// A tree selection on another node, whose port the panel must not use.
class D88OtherSelection : public SelectionProvider
{
public:
    QString selectedIp() const override { return QStringLiteral("127.0.0.1"); }
    int selectedPort() const override { return 9; }
    int selectedType() const override { return 0x12; }
    int selectedSubtype() const override { return 0; }
    int selectedTypeKey() const override { return 0x12; }
};

// The status query's hardware variant and the feature record's channel count (defined below).
void D88ReportVariant(orvik::test::FakeDevice &device, unsigned variant, int channels);

class D88Panel : public orvik::test::PanelFixture<TfmD88>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD88);
        panel->show();
    }

    // A Get answered with the block and the mode byte, no program excluded and no programs, hardware
    // variant 0 and four channels, unless `script` adds rules of its own (newer rules win).
    void get(const QByteArray &block, int mode = 2, const std::function<void()> &script = {})
    {
        D88ReportVariant(device, 0, 4);
        device.echoWith(kD88Get, block);
        device.reply(kD88Mode, kD88Mode + QByteArray(1, char(mode)));
        device.echoWith(kD88Excluded, QByteArray(8, '\0'));
        device.echoWith(QByteArray("\x47\x88\x18", 3), QByteArray(1, '\0'));
        if (script)
            script();
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        device.clearRequests();
    }

    std::vector<QByteArray> commands() const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &request : device.requests())
            if (request.startsWith("\x47\x88"))
                found.push_back(request.left(3));
        return found;
    }
};

TEST_F(D88Panel, GetWithoutReplyOnlyReadsTheModeByteAndKeepsThePage)
{
    enter("edtfrequency", "123");
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kD88Get, kD88Mode}));
    EXPECT_EQ(shown("edtfrequency"), QStringLiteral("123"));
    EXPECT_EQ(panel->block(), QByteArray(kD88BlockSize, '\0'));
}

TEST_F(D88Panel, ModeByteIsTakenOnlyFromAnEchoedReply)
{
    get(D88DeviceBlock(), 1);
    EXPECT_EQ(shown("cbsrrc"), QStringLiteral("0.13"));
    // The block comes, the mode byte does not (then a reply that is not an echo): the mode stays.
    for (const QByteArray &modeReply : {QByteArray(), QByteArray("\x47\x88\x31\x03", 4)}) {
        device.echoWith(kD88Get, D88DeviceBlock());
        device.echoWith(kD88Excluded, QByteArray(8, '\0'));
        device.echoWith(QByteArray("\x47\x88\x18", 3), QByteArray(1, '\0'));
        if (!modeReply.isEmpty())
            device.reply(kD88Mode, modeReply);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        EXPECT_EQ(panel->modeByte(), 1);
        EXPECT_EQ(shown("cbsrrc"), QStringLiteral("0.13"));
    }
}

TEST_F(D88Panel, GetShowsTheBlockAndTheInputFramesByKind)
{
    get(D88DeviceBlock());
    EXPECT_EQ(shown("edtfrequency"), QStringLiteral("802.5"));
    EXPECT_EQ(shown("edtsymbol_rate"), QStringLiteral("6.875"));
    EXPECT_EQ(shown("cbbandwith"), QStringLiteral("8MHz"));
    EXPECT_EQ(panel->cbCons->currentIndex(), -1); // 9 is no row: none shows
    EXPECT_EQ(shown("cbout_gain1"), QStringLiteral("-2"));
    EXPECT_EQ(shown("cbOut_attenuation"), QStringLiteral("-1"));
    EXPECT_EQ(shown("cbsrrc"), QStringLiteral("0.15"));
    EXPECT_EQ(shown("chkPat1"), QStringLiteral("1"));
    EXPECT_EQ(shown("chkPat2"), QStringLiteral("0"));
    EXPECT_EQ(shown("chk_output_switch_1"), QStringLiteral("1"));
    EXPECT_EQ(shown("chk_output_switch_2"), QStringLiteral("0"));

    const TD88InputFrames &in1 = panel->inputFrames(0);
    EXPECT_FALSE(in1.dvbc->isHidden());
    EXPECT_EQ(in1.dvbc->edtdvbcFreq->text(), QStringLiteral("474"));
    EXPECT_FALSE(panel->inputFrames(1).dvbs->isHidden());
    EXPECT_TRUE(panel->inputFrames(1).dvbc->isHidden());
    EXPECT_EQ(panel->inputFrames(1).dvbs->cbdvbsVolLNB->currentText(), QStringLiteral("Horizontal(18V)"));
    EXPECT_FALSE(panel->inputFrames(2).dvbt->isHidden());
    const TD88InputFrames &in4 = panel->inputFrames(3);
    for (QWidget *frame : {static_cast<QWidget *>(in4.dvbc), static_cast<QWidget *>(in4.dvbs),
                           static_cast<QWidget *>(in4.dvbt), static_cast<QWidget *>(in4.asi)})
        EXPECT_TRUE(frame->isHidden());
}

TEST_F(D88Panel, SetSendsModeAndBlockToThePanelPortWhateverTheTreeSelects)
{
    D88OtherSelection selection;
    InstallSelectionProvider(&selection);
    get(D88DeviceBlock());
    enter("cbCons", "256QAM");
    panel->inputFrames(0).dvbc->edtdvbcFreq->setText(QStringLiteral("474.5"));
    D88AnswerSet(device);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    InstallSelectionProvider(nullptr);

    const std::vector<QByteArray> order = commands();
    EXPECT_EQ(order, (std::vector<QByteArray>{kD88SetExcluded, kD88SetMode, kD88SetHeader, kD88Get, kD88Mode}));
    const std::vector<QByteArray> modes = requestsStartingWith(kD88SetMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0], kD88SetMode + QByteArray(1, char(2)));

    const std::vector<QByteArray> writes = requestsStartingWith(kD88SetHeader);
    ASSERT_EQ(writes.size(), 1u);
    QByteArray expected = D88DeviceBlock();
    expected[kD88ConstellationOffset] = char(4);
    d88TestPutLe(expected, kD88TunerOffset, 47450);
    EXPECT_EQ(Hex(writes[0]), Hex(kD88SetHeader + expected)); // RF offset 50, the output switch not moved and unshown bytes as read
}

// Set's three writes, each waiting for its echo, are a job with the progress form: the unit silent to
// the mode, Cancel sends nothing more (neither the block nor a read-back) and is told once.
TEST_F(D88Panel, SetIsAJobThatCancelEnds)
{
    get(D88DeviceBlock());
    enter("cbsrrc", "0.13");
    D88AnswerSet(device);
    orvik::test::ExpectWriteJobCancelled(
        device, kD88SetMode, [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); },
        QStringLiteral("Writing the parameters"), {kD88SetExcluded, kD88SetMode}, QStringLiteral("part of the parameters"));
    EXPECT_EQ(panel->modeByte(), 2) << "the mode as read";
}

TEST_F(D88Panel, SetRefusesBeforeAGetAndOnABadNumberWithoutSending)
{
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 1);

    get(D88DeviceBlock());
    boxes.clear();
    const struct { const char *text; const char *names; } cases[] = {
        {"abc", "Symbol Rate"},
        {"4294967.296", "Symbol Rate"}, // one unit past the 32-bit field
    };
    for (const auto &c : cases) {
        enter("edtsymbol_rate", c.text);
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_TRUE(device.requests().empty()) << c.text;
        ASSERT_EQ(boxes.count(), 1) << c.text;
        EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.names))) << boxes.lastText().toStdString();
        boxes.clear();
    }
    // A bad tuner text of the shown frame stops the Set as well.
    enter("edtsymbol_rate", "6.875");
    panel->inputFrames(1).dvbs->edtdvbsLNBFreq->setText(QStringLiteral("x"));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(boxes.count(), 1);
}

// The mode byte and the program selection go back with the block only when they came from the
// bound unit: a Get whose mode, excluded lists or any input's programs did not come sends nothing.
TEST_F(D88Panel, SetWaitsForTheModeAndTheProgramSelectionOfTheBoundUnit)
{
    const struct {
        const char *name;
        QByteArray silent;
        const char *what;
    } cases[] = {
        {"mode byte", kD88Mode, "mode byte"},
        {"excluded lists", kD88Excluded, "program selection"},
        {"programs of input 3", QByteArray("\x47\x88\x18\x03", 4), "program selection"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        get(D88DeviceBlock(), 2, [&] { device.silence(c.silent); });
        ASSERT_EQ(panel->block(), D88DeviceBlock());
        boxes.clear();
        D88AnswerSet(device);
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        EXPECT_TRUE(device.requests().empty());
        EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.what))) << boxes.lastText().toStdString();
        device.clearScript();
    }
    get(D88DeviceBlock());
    D88AnswerSet(device);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(requestsStartingWith(kD88SetHeader).size(), 1u);
}

TEST_F(D88Panel, PollShowsRatesLampsAndGaugesWithoutTouchingTheBlock)
{
    get(D88DeviceBlock());
    QByteArray status = D88DeviceBlock();
    status[kD88RateOffset + 0] = char(0x00);
    status[kD88RateOffset + 1] = char(0x48);
    status[kD88RateOffset + 2] = char(0x7A);
    status[kD88RateOffset + 3] = char(0xB0);
    status[kD88LockOffset] = char(1);
    status[kD88OverflowOffset + 1] = char(1);
    status[kD88SignalOffset + 4] = char(77);
    status[kD88SignalOffset + 5] = char(66);
    status[kD88ConstellationOffset] = char(3);
    device.echoWith(kD88Get, status);
    panel->PollStatus();
    QTRY_COMPARE(panel->rateLabels[0]->text(), QStringLiteral("38Mbps"));
    EXPECT_EQ(panel->lockLamps[0]->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(panel->overflowLamps[1]->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(panel->overflowLamps[0]->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_EQ(panel->inputFrames(1).dvbs->ggeSignalStrenth->value(), 77);
    EXPECT_EQ(panel->inputFrames(1).dvbc->ggeSignalQuality->value(), 66);
    EXPECT_EQ(panel->block(), D88DeviceBlock());
    EXPECT_EQ(panel->cbCons->currentIndex(), -1); // the block's 9, not the status's 3
}

QByteArray D88Programs(std::initializer_list<const char *> names)
{
    QByteArray reply(1, char(names.size()));
    for (const char *name : names) {
        QByteArray entry(16, '\0');
        entry[0] = char(qstrlen(name));
        entry.replace(1, int(qstrlen(name)), name);
        reply += entry;
    }
    return reply;
}

QStringList D88CheckedRows(const QListWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows << list->item(row)->text() + (list->item(row)->checkState() == Qt::Checked ? QStringLiteral(" +") : QString());
    return rows;
}

TEST_F(D88Panel, ProgramSelectionIsShownPerInputAndSentBackWithSet)
{
    get(D88DeviceBlock(), 2, [this] {
        // Input 1 leaves out index 2; input 2 declares 4 excluded of its 3 programs; input 4 (IP) has
        // programs but sends an empty list.
        device.echoWith(kD88Excluded, QByteArray::fromHex("00 01 02  01 04 00 01 02 03  02 00  03 00"));
        device.echoWith(QByteArray("\x47\x88\x18\x01", 4), D88Programs({"CCTV1", "CCTV2", "News"}));
        device.echoWith(QByteArray("\x47\x88\x18\x02", 4), D88Programs({"A", "B", "C"}));
        device.echoWith(QByteArray("\x47\x88\x18\x04", 4), D88Programs({"X"}));
    });
    const TD88InputFrames &in1 = panel->inputFrames(0);
    const QStringList expected{QStringLiteral("0 CCTV1 +"), QStringLiteral("1 CCTV2 +"), QStringLiteral("2 News")};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(D88CheckedRows(in1.programList(f)), expected) << f;
    EXPECT_EQ(D88CheckedRows(panel->inputFrames(1).dvbs->chkbPrgSel),
              (QStringList{QStringLiteral("0 A +"), QStringLiteral("1 B +"), QStringLiteral("2 C +")}));

    panel->inputFrames(1).dvbs->chkbPrgSel->item(0)->setCheckState(Qt::Unchecked);
    D88AnswerSet(device);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const std::vector<QByteArray> sent = requestsStartingWith(kD88SetExcluded);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Hex(sent[0]), Hex(kD88SetExcluded + QByteArray::fromHex("00 01 02  01 01 00  02 00  03 00")));
}

// Get reads the excluded lists and then each input's program names, each waiting for its answer:
// a job with the progress form, whose Cancel ends it at once: nothing more is sent, the lists keep
// their rows, the selection counts as unread (Set sends none of it) and the Cancel is told once.
TEST_F(D88Panel, ProgramListsReadAsAJobThatCancelEnds)
{
    get(D88DeviceBlock(), 2, [this] {
        device.echoWith(QByteArray("\x47\x88\x18\x01", 4), D88Programs({"CCTV1", "CCTV2"}));
    });
    const QStringList shown{QStringLiteral("0 CCTV1 +"), QStringLiteral("1 CCTV2 +")};
    ASSERT_EQ(D88CheckedRows(panel->inputFrames(0).programList(0)), shown);

    D88ReportVariant(device, 0, 4);
    device.echoWith(kD88Get, D88DeviceBlock());
    device.reply(kD88Mode, kD88Mode + QByteArray(1, char(2)));
    device.echoWith(kD88Excluded, QByteArray(8, '\0'));
    device.silence(QByteArray("\x47\x88\x18", 3));
    test::ReportRecorder reports;
    {
        test::CancelJobOnceFormShows cancel(device);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    EXPECT_EQ(requestsStartingWith(QByteArray("\x47\x88\x18", 3)),
              std::vector<QByteArray>{QByteArray("\x47\x88\x18\x01", 4)});
    EXPECT_EQ(D88CheckedRows(panel->inputFrames(0).programList(0)), shown) << "the lists keep their rows";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();

    device.clearScript();
    D88AnswerSet(device);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_TRUE(requestsStartingWith(kD88SetExcluded).empty()) << "a selection not read goes nowhere";
}

TEST_F(D88Panel, PidFilterRefreshAndSettingOnTheFixedPort)
{
    orvik::test::FakeDevice pidDevice;
    panel->pidFilterPort = pidDevice.port();
    TfrPidFilter *filter = panel->pidFilters[1];
    QListWidget *list = filter->cklbPidFilter;

    // Never refreshed: Setting sends nothing.
    QTest::mouseClick(filter->btnWritePidFilterTable, Qt::LeftButton);
    EXPECT_TRUE(pidDevice.requests().empty());

    QByteArray bitmap(kD88PidBitmapSize, '\0');
    bitmap[0] = char(0x01);
    bitmap[1] = char(0x80);
    pidDevice.echoWith(QByteArray("\x47\x88\x05\x02", 4), bitmap);
    QTest::mouseClick(filter->btnGetPidFilterTable, Qt::LeftButton);
    ASSERT_EQ(list->count(), kD88PidCount);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("PID:0x0000"));
    EXPECT_EQ(list->item(kD88PidCount - 1)->text(), QStringLiteral("PID:0x1FFF"));
    int checked = 0;
    for (int row = 0; row < list->count(); ++row)
        checked += list->item(row)->checkState() == Qt::Checked;
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(list->item(15)->checkState(), Qt::Checked);
    EXPECT_TRUE(device.requests().empty()); // nothing went to the panel's port
    // The view knows every row although the list was filled quietly.
    panel->pgc->setCurrentWidget(panel->tabPidFilter);
    panel->pgcCh->setCurrentIndex(1);
    list->scrollToItem(list->item(kD88PidCount - 1));
    QCoreApplication::processEvents();
    EXPECT_EQ(list->itemAt(list->visualItemRect(list->item(kD88PidCount - 1)).center()), list->item(kD88PidCount - 1));

    // A failed Refresh (no reply, then a short one) leaves the list as it was.
    list->item(3)->setCheckState(Qt::Checked);
    pidDevice.clearScript();
    QTest::mouseClick(filter->btnGetPidFilterTable, Qt::LeftButton);
    pidDevice.echoWith(QByteArray("\x47\x88\x05\x02", 4), QByteArray(100, '\0'));
    QTest::mouseClick(filter->btnGetPidFilterTable, Qt::LeftButton);
    EXPECT_EQ(list->count(), kD88PidCount);
    EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);

    pidDevice.clearRequests();
    QTest::mouseClick(filter->btnWritePidFilterTable, Qt::LeftButton);
    ASSERT_EQ(pidDevice.requests().size(), 1u);
    bitmap[0] = char(0x09);
    EXPECT_EQ(Hex(pidDevice.lastRequest()), Hex(QByteArray("\x47\x88\x06\x02", 4) + bitmap));
}

// Each channel's Setting, on its own: after a Refresh from A it writes A's list to A; bound to B, whose
// list read of that channel ends short (a failed read), Setting sends B nothing.
TEST_F(D88Panel, EachPidFilterSettingSendsNothingOfAListReadFromAnotherUnit)
{
    orvik::test::FakeDevice a, b(QStringLiteral("127.0.0.3"));
    QByteArray bitmap(kD88PidBitmapSize, '\0');
    bitmap[0] = char(0x05);
    for (std::size_t index = 0; index < panel->pidFilters.size(); ++index) {
        SCOPED_TRACE(index);
        TfrPidFilter *filter = panel->pidFilters[index];
        const QByteArray read = QByteArray("\x47\x88\x05", 3) + char(index + 1);
        const auto refreshAndSet = [&](orvik::test::FakeDevice &unit) {
            panel->SetDevice(unit.ip(), unit.port());
            panel->pidFilterPort = unit.port();
            QTest::mouseClick(filter->btnGetPidFilterTable, Qt::LeftButton);
            unit.clearRequests();
            QTest::mouseClick(filter->btnWritePidFilterTable, Qt::LeftButton);
            std::vector<QByteArray> writes;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(QByteArray("\x47\x88\x06", 3)))
                    writes.push_back(r);
            return writes;
        };
        a.echoWith(read, bitmap);
        EXPECT_EQ(refreshAndSet(a).size(), 1u) << "no positive control on A";
        b.echoWith(read, QByteArray(100, '\0'));
        EXPECT_TRUE(refreshAndSet(b).empty());
    }
}

TEST_F(D88Panel, PsiParseGoesToTheFixedPortForTheFirstInputOnly)
{
    orvik::test::FakeDevice pidDevice;
    panel->pidFilterPort = pidDevice.port();
    QTest::mouseClick(panel->btnPsiParser[0], Qt::LeftButton);
    ASSERT_EQ(pidDevice.requests().size(), 1u);
    EXPECT_EQ(Hex(pidDevice.lastRequest()), Hex(QByteArray("\x47\x88\x01\x00", 4)));
    EXPECT_EQ(commands(), (std::vector<QByteArray>{kD88Get, kD88Mode})); // then a Get

    device.clearRequests();
    QTest::mouseClick(panel->btnPsiParser[2], Qt::LeftButton);
    ASSERT_FALSE(device.requests().empty());
    EXPECT_EQ(Hex(device.requests().front()), Hex(QByteArray("\x47\x88\x01\x02", 4)));

    // The button of an input frame parses its own input, and no Get follows.
    device.clearRequests();
    QTest::mouseClick(panel->inputFrames(3).dvbt->btnPsiParser, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(Hex(device.lastRequest()), Hex(QByteArray("\x47\x88\x01\x03", 4)));
}

TEST_F(D88Panel, NitGoesToThePanelPortWithItsTarget)
{
    QToolButton *send = panel->fmQamNIT1->btnSend;
    panel->fmQamNIT1->cbReplaceNitTable->click(); // the operator's "replace NIT" enables sending
    ASSERT_TRUE(send->isEnabled());
    QTest::keyClicks(panel->fmQamNIT1->edtNetworkId, QStringLiteral("1")); // the operator types the NIT
    enter("cbNitSendTo", "CH 3");
    device.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 1u);
    const QByteArray datagram = device.lastRequest();
    EXPECT_EQ(quint8(datagram[2]), 3);
    EXPECT_EQ(quint8(datagram[3]), 0x47); // the first packet follows the header
    EXPECT_EQ((datagram.size() - 10) % 188, 0);
    EXPECT_TRUE(datagram.endsWith(QByteArray(7, '\0')));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("NIT Table send success"));

    device.clearScript();
    device.replyFrom(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2), QStringLiteral("127.0.0.2"));
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("NIT Table send failure"));
}

// The NIT is never read from the unit: nothing the operator has not typed, edited or loaded for the
// unit the panel is bound to goes to it or to a file, and binding another unit forgets the list.
TEST_F(D88Panel, NitGoesOnlyOnceTypedForTheBoundUnit)
{
    TfmQamNIT *nit = panel->fmQamNIT1;
    nit->cbReplaceNitTable->click();
    device.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    QString saved;
    nit->chooseSaveFile = [&saved] { return saved = QDir::temp().filePath(QStringLiteral("d88-nit-walk.bin")); };

    QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    QTest::mouseClick(nit->btnSave, Qt::LeftButton);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(saved.isEmpty()) << "the file name was asked for";
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("NIT"))) << boxes.lastText().toStdString();

    // A row added through the entry list counts as typed.
    nit->lvCable->appendRow(NitEntryRow{QStringLiteral("0x0001"), QStringLiteral("0x0002"), QStringLiteral("474"),
                                        QStringLiteral("6.875"), 3});
    QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_TRUE(device.lastRequest().startsWith(QByteArray("\x47\x04", 2)));

    // Another unit: the list goes, and nothing is sent until the operator types for it.
    orvik::test::FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(nit->lvCable->topLevelItemCount(), 0);
    QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    EXPECT_TRUE(other.requests().empty());
    EXPECT_EQ(device.requests().size(), 1u);
}

// The version the frame counted up for one unit is not the next unit's: its first NIT, typed for it,
// is version 1, as a new panel sends it.
TEST_F(D88Panel, NitVersionStartsAgainForTheNextUnit)
{
    TfmQamNIT *nit = panel->fmQamNIT1;
    nit->cbReplaceNitTable->click();
    device.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    const NitEntryRow row{QStringLiteral("0x0001"), QStringLiteral("0x0002"), QStringLiteral("474"),
                          QStringLiteral("6.875"), 3};
    const auto version = [](const QByteArray &d) { // datagram head (3), TS head and pointer (5), section byte 5
        return d.size() > 13 ? (std::uint8_t(d.at(13)) >> 1) & 0x1F : -1;
    };
    nit->lvCable->appendRow(row);
    for (int sent = 0; sent < 2; ++sent)
        QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(version(device.lastRequest()), 2);

    orvik::test::FakeDevice other;
    other.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    panel->SetDevice(other.ip(), other.port());
    QTest::keyClicks(nit->edtNetworkId, QStringLiteral("1"));
    nit->lvCable->appendRow(row);
    QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    ASSERT_EQ(other.requests().size(), 1u) << boxes.lastText().toStdString();
    EXPECT_EQ(version(other.requests().front()), 1);
}

// The NIT's target is chosen for the unit bound: the next unit's NIT, typed for it, goes to the
// first target, as a new panel sends it.
TEST_F(D88Panel, NitTargetOfOneUnitIsNotTheNextOnes)
{
    TfmQamNIT *nit = panel->fmQamNIT1;
    nit->cbReplaceNitTable->click();
    ASSERT_GT(panel->cbNitSendTo->count(), 1);
    const QByteArray firstTarget(1, char(SelectedObject(panel->cbNitSendTo, 255)));
    panel->cbNitSendTo->setCurrentIndex(panel->cbNitSendTo->count() - 1);

    orvik::test::FakeDevice other;
    other.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    panel->SetDevice(other.ip(), other.port());
    QTest::keyClicks(nit->edtNetworkId, QStringLiteral("1"));
    nit->lvCable->appendRow(NitEntryRow{QStringLiteral("0x0001"), QStringLiteral("0x0002"), QStringLiteral("474"),
                                        QStringLiteral("6.875"), 3});
    QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    ASSERT_EQ(other.requests().size(), 1u) << boxes.lastText().toStdString();
    EXPECT_EQ(other.requests().front().mid(2, 1).toHex(), firstTarget.toHex());
}

// Status and feature answers: the hardware variant word and the feature record's channel count.
void D88ReportVariant(orvik::test::FakeDevice &device, unsigned variant, int channels)
{
    QByteArray record(36, '\0');
    record[6] = char(variant & 0xFF);
    record[7] = char(variant >> 8);
    device.reply(QByteArray("\x47\x0F", 2), QByteArray("\x47\x0F", 2) + record);
    // Feature variant 0x40000: d[2] is the channel count.
    QByteArray features = QByteArray::fromHex("0000 00000400 01 00") + QByteArray(1, char(channels)) + QByteArray(16, '\0');
    device.reply(QByteArray("\x47\xB3", 2), QByteArray("\x47\xB3", 2) + features);
}

QStringList D88Rows(const QComboBox *combo)
{
    QStringList rows;
    for (int i = 0; i < combo->count(); ++i)
        rows << QStringLiteral("%1=%2").arg(combo->itemText(i)).arg(combo->itemData(i).toInt());
    return rows;
}

TEST_F(D88Panel, VariantOneListsAndChannelCountTabs)
{
    get(D88DeviceBlock(), 2, [this] { D88ReportVariant(device, 1, 2); });
    EXPECT_EQ(panel->hardwareVariant(), 1);
    EXPECT_EQ(panel->lblOut_attenuation->text(), QStringLiteral("Out gain(dB)"));
    EXPECT_EQ(panel->cbOut_attenuation->count(), 64);
    EXPECT_EQ(panel->cbOut_attenuation->itemText(63), QStringLiteral("-31.5"));
    EXPECT_EQ(D88Rows(panel->cbbandwith), (QStringList{QStringLiteral("6MHz=1"), QStringLiteral("8MHz=0")}));
    EXPECT_TRUE(panel->cbsrrc->isHidden());
    EXPECT_TRUE(panel->cbItu_t_j_83_->isHidden());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(panel->PageControl1->isTabVisible(k), k < 2) << k;
        EXPECT_EQ(panel->pgcCh->isTabVisible(k), k < 2) << k;
    }

    // No answers: every channel shows again, and the variant and its lists stay.
    panel->cbOut_attenuation->setCurrentIndex(5);
    panel->PollStatus();
    QTRY_VERIFY(panel->PageControl1->isTabVisible(3));
    EXPECT_TRUE(panel->pgcCh->isTabVisible(3));
    EXPECT_EQ(panel->hardwareVariant(), 1);
    EXPECT_EQ(panel->cbOut_attenuation->count(), 64);
    EXPECT_EQ(panel->cbOut_attenuation->currentIndex(), 5);
}

// Variant 4's block: annex B 64QAM (5) in 6000 kHz, values of the annex's lists, not of the first
// design's.
QByteArray D88AnnexBBlock()
{
    QByteArray block = D88DeviceBlock();
    d88TestPutLe(block, 4, 6000);
    block[kD88ConstellationOffset] = char(5);
    return block;
}

TEST_F(D88Panel, J83ModeOnVariantFour)
{
    get(D88AnnexBBlock(), 3, [this] { D88ReportVariant(device, 4, 4); });
    EXPECT_FALSE(panel->cbItu_t_j_83_->isHidden());
    EXPECT_TRUE(panel->cbsrrc->isHidden());
    EXPECT_EQ(panel->cbItu_t_j_83_->currentText(), QStringLiteral("J.83 B"));
    EXPECT_EQ(D88Rows(panel->cbCons), (QStringList{QStringLiteral("64QAM=5"), QStringLiteral("256QAM=6")}));
    EXPECT_EQ(D88Rows(panel->cbbandwith), (QStringList{QStringLiteral("6MHz=6000")}));
    EXPECT_EQ(shown("cbCons"), QStringLiteral("64QAM")); // the annex's own values show their rows
    EXPECT_EQ(shown("cbbandwith"), QStringLiteral("6MHz"));
    EXPECT_EQ(panel->cbOut_attenuation->count(), 63);
    EXPECT_EQ(shown("edtsymbol_rate"), QStringLiteral("6.875")); // the block's own rate wins

    // 256QAM of annex B puts its symbol rate in and sends mode 0 with constellation 6.
    enter("cbCons", "256QAM");
    EXPECT_EQ(shown("edtsymbol_rate"), QStringLiteral("5.361"));
    D88AnswerSet(device);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const std::vector<QByteArray> modes = requestsStartingWith(kD88SetMode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(Hex(modes[0]), Hex(kD88SetMode + QByteArray(1, '\0')));
    const std::vector<QByteArray> writes = requestsStartingWith(kD88SetHeader);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(quint8(writes[0][3 + kD88ConstellationOffset]), 6);
    EXPECT_EQ(quint8(writes[0][3 + 4]) | quint8(writes[0][3 + 5]) << 8, 6000);
}

// A mode byte no roll-off row holds shows no roll-off and no annex (never the annex a read before
// showed), and a Set with nothing edited sends it back as read: with the roll-off shown and on
// variant 4, where the annex decides the mode.
TEST_F(D88Panel, AModeNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    for (unsigned variant : {0u, 4u}) {
        SCOPED_TRACE(variant);
        get(D88AnnexBBlock(), 1, [&] { D88ReportVariant(device, variant, 4); }); // annex C
        get(D88AnnexBBlock(), 7, [&] { D88ReportVariant(device, variant, 4); });
        ASSERT_EQ(panel->modeByte(), 7);
        EXPECT_EQ(panel->cbsrrc->currentIndex(), -1);
        EXPECT_EQ(panel->cbItu_t_j_83_->currentIndex(), -1);
        D88AnswerSet(device);
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        const std::vector<QByteArray> modes = requestsStartingWith(kD88SetMode);
        ASSERT_EQ(modes.size(), 1u);
        EXPECT_EQ(Hex(modes[0]), Hex(kD88SetMode + QByteArray(1, '\x07')));
    }
}

TEST_F(D88Panel, AnnexCListsAndSixMegahertzLabels)
{
    get(D88AnnexBBlock(), 3, [this] { D88ReportVariant(device, 4, 4); });
    enter("edtfrequency", "800");
    enter("cbItu_t_j_83_", "J.83 C");
    EXPECT_EQ(D88Rows(panel->cbCons), (QStringList{QStringLiteral("64QAM=2"), QStringLiteral("256QAM=4")}));
    EXPECT_EQ(D88Rows(panel->cbbandwith), (QStringList{QStringLiteral("6MHz=6000")}));
    EXPECT_EQ(panel->lblFreq[4]->text(), QStringLiteral("824M"));
}

// On variant 4 the annex the operator picks refills the constellation and bandwidth lists with their
// first rows selected, and the Set sends those with the annex's mode; lists a read fills keep the
// values read (a constellation none of their rows holds goes back as read).
TEST_F(D88Panel, AnAnnexPickedSendsTheFirstRowsAndAReadKeepsItsValues)
{
    struct Case {
        const char *name;
        int mode;           // the mode byte read
        quint8 cons;        // the block's constellation (its bandwidth 6000)
        const char *annex;  // the operator's pick, or none
        quint8 sentCons;
        int sentBandwidth;
        char sentMode;
    };
    const Case cases[] = {
        {"B read, C picked", 3, 5, "J.83 C", 2, 6000, 1},
        {"B read, A picked", 3, 6, "J.83 A (DVB-C)", 0, 8000, 2},
        {"C read with a constellation of none of its rows", 1, 5, nullptr, 5, 6000, 1},
        {"B read as it is", 0, 6, nullptr, 6, 6000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block = D88AnnexBBlock();
        block[kD88ConstellationOffset] = char(c.cons);
        get(block, c.mode, [this] { D88ReportVariant(device, 4, 4); });
        if (c.annex)
            enter("cbItu_t_j_83_", c.annex);
        D88AnswerSet(device);
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        const std::vector<QByteArray> modes = requestsStartingWith(kD88SetMode);
        const std::vector<QByteArray> writes = requestsStartingWith(kD88SetHeader);
        ASSERT_EQ(modes.size(), 1u) << boxes.lastText().toStdString();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(Hex(modes[0]), Hex(kD88SetMode + QByteArray(1, c.sentMode)));
        EXPECT_EQ(quint8(writes[0][3 + kD88ConstellationOffset]), c.sentCons);
        EXPECT_EQ(quint8(writes[0][3 + 4]) | quint8(writes[0][3 + 5]) << 8, c.sentBandwidth);
    }
}

TEST_F(D88Panel, FrequencyPlanSlotsAndLabels)
{
    get(D88DeviceBlock()); // MODE 3, output 2 off, 802.5 MHz, 8 MHz
    const QStringList positions{QStringLiteral("CH1"), QStringLiteral("CH2"), QString(), QStringLiteral("CH3"),
                                QStringLiteral("CH4")};
    const bool inUse[5] = {true, false, false, true, true};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(panel->lblPos[std::size_t(p)]->text(), positions[p]) << p;
        const QLabel *model = inUse[p] ? panel->Image7 : panel->Image8;
        EXPECT_EQ(panel->Image[std::size_t(p)]->pixmap().cacheKey(), model->pixmap().cacheKey()) << p;
    }
    EXPECT_EQ(panel->lblFreq[0]->text(), QStringLiteral("802M"));

    enter("edtfrequency", "800");
    emit panel->edtfrequency->editingFinished();
    QStringList labels;
    for (QLabel *label : panel->lblFreq)
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("800M"), QStringLiteral("808M"), QStringLiteral("816M"),
                                   QStringLiteral("824M"), QStringLiteral("832M")}));

    // Switching output 2 on fills its slot; MODE 1 moves the empty slot to the front.
    panel->chk_output_switch[1]->click();
    EXPECT_EQ(panel->Image[1]->pixmap().cacheKey(), panel->Image7->pixmap().cacheKey());
    panel->rgFreqSet->button(0)->click();
    EXPECT_EQ(panel->lblPos[0]->text(), QString());
    EXPECT_EQ(panel->lblPos[4]->text(), QStringLiteral("CH4"));
}

// A variant that comes after the block was shown (the Get's status query unanswered, the poll's
// answered) refills the lists keeping the rows shown, and a Set with nothing edited sends the block
// as read.
TEST_F(D88Panel, VariantAfterTheReadKeepsTheRowsShown)
{
    QByteArray block = D88DeviceBlock();
    block[kD88ConstellationOffset] = char(2);
    get(block, 2, [this] { device.silence(QByteArray("\x47\x0F", 2)); });
    ASSERT_EQ(panel->hardwareVariant(), -1);
    const QStringList read{shown("cbCons"), shown("cbbandwith"), shown("cbOut_attenuation"), shown("edtsymbol_rate")};
    EXPECT_EQ(read, (QStringList{QStringLiteral("64QAM"), QStringLiteral("8MHz"), QStringLiteral("-1"), QStringLiteral("6.875")}));

    D88ReportVariant(device, 1, 4);
    device.echoWith(kD88Get, block);
    panel->PollStatus();
    QTRY_COMPARE(panel->hardwareVariant(), 1);
    EXPECT_EQ((QStringList{shown("cbCons"), shown("cbbandwith"), shown("cbOut_attenuation"), shown("edtsymbol_rate")}), read);

    device.clearRequests();
    D88AnswerSet(device);
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const std::vector<QByteArray> writes = requestsStartingWith(kD88SetHeader);
    ASSERT_EQ(writes.size(), 1u) << boxes.lastText().toStdString();
    QByteArray expected = block;
    EXPECT_EQ(Hex(writes[0]), Hex(kD88SetHeader + expected));
}

// The hardware variant and the lists it picked are values of the unit they were read from. Bound to
// B after A (variant 4: the J.83 lists), a Get of B whose status query is silent shows B's block
// through the start lists, and Set sends B nothing until B's own variant came; then it goes. The same
// holds for each read Set needs, left out one at a time (so that no check hides behind another): the
// mode byte, the excluded lists, one input's program names.
TEST_F(D88Panel, TheVariantOfAnotherUnitShapesNoWriteToThisOne)
{
    const struct {
        const char *name;
        QByteArray silent; // the read B leaves unanswered; empty: none
        const char *notRead;
    } cases[] = {
        {"status query silent", QByteArray("\x47\x0F", 2), "hardware variant"},
        {"mode byte silent", kD88Mode, "mode byte"},
        {"excluded lists silent", kD88Excluded, "program selection"},
        {"names of input 3 silent", QByteArray("\x47\x88\x18\x03", 4), "program selection"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        get(D88DeviceBlock(), 3, [this] { D88ReportVariant(device, 4, 4); });
        ASSERT_FALSE(panel->cbItu_t_j_83_->isHidden());

        orvik::test::FakeDevice b;
        panel->SetDevice(b.ip(), b.port());
        EXPECT_EQ(panel->hardwareVariant(), -1);
        EXPECT_TRUE(panel->cbItu_t_j_83_->isHidden());
        EXPECT_EQ(D88Rows(panel->cbCons).size(), 5);
        D88ReportVariant(b, 1, 4);
        b.echoWith(kD88Get, D88DeviceBlock());
        b.reply(kD88Mode, kD88Mode + QByteArray(1, char(2)));
        b.echoWith(kD88Excluded, QByteArray(8, '\0'));
        b.echoWith(QByteArray("\x47\x88\x18", 3), QByteArray(1, '\0'));
        D88AnswerSet(b);
        if (!c.silent.isEmpty())
            b.silence(c.silent);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        b.clearRequests();
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            EXPECT_TRUE(panel->cbItu_t_j_83_->isHidden());
            QTest::qWait(20);
            EXPECT_TRUE(b.requests().empty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().contains(QLatin1String("Not read: ")) &&
                        boxes.lastText().contains(QLatin1String(c.notRead)))
                << boxes.lastText().toStdString();
        } else {
            QTRY_VERIFY(!b.requests().empty());
            EXPECT_EQ(panel->hardwareVariant(), 1);
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
            for (const QByteArray &r : b.requests()) {
                if (r.startsWith(kD88SetMode)) {
                    EXPECT_EQ(Hex(r), Hex(kD88SetMode + QByteArray(1, char(2))));
                }
            }
        }
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

} // namespace
