/*
 * Drives the layer page and the pass-through page of a TfmD83 panel through their buttons and
 * checks the exact bytes that reach a fake device. The fixture binds one panel to one FakeDevice;
 * the tests script the device's answers, click, and then compare the requests, the lists, the
 * message boxes and the report rows. One rule shapes the order of calls: a write goes out only
 * after a read of the same unit, and binding the panel to another unit drops what was read. A read
 * that is cut, cancelled or not answered has to leave the earlier contents in place.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d83_programs.h"
#include "panels/d83/d83_isdbt_modulator_panel.h"
#include "panels/d83/d83_layer_pages.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/radio_group.h"
#include "panels/panel_fixture.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

// Requests and scripted replies both begin with one of these three-byte prefixes, and only the
// third byte tells one command from another.
const QByteArray kD83lSummary("\x47\x83\x11", 3);
const QByteArray kD83lRecord("\x47\x83\x13", 3);
const QByteArray kD83lSiLayer("\x47\x83\x12", 3);
const QByteArray kD83lLayers("\x47\x83\x20", 3);
const QByteArray kD83lPassGet("\x47\x83\x16", 3);
const QByteArray kD83lPassSet("\x47\x83\x17", 3);

// Builds the eight-byte answer to the summary read: the prefix, the SI layer code in byte 3 and
// the program count in bytes 4 to 7, low byte first. Layer 3 with three programs gives 47 83 11 03
// 03 00 00 00. The four zero bytes are appended first because qToLittleEndian writes into existing
// memory and does not grow the array.
QByteArray d83lSummaryReply(quint8 siLayer, quint32 count)
{
    QByteArray r = kD83lSummary + char(siLayer) + QByteArray(4, '\0');
    qToLittleEndian<quint32>(count, r.data() + 4);
    return r;
}

// Lays out one program record at fixed offsets over a zeroed buffer. The number at 0, the 0x100 at
// 2 and the 0x200 at 10 are what the tree later shows as PRGNUM, PMTPID and Elem PID; the layer
// code sits at 49.
QByteArray d83lRecordBytes(quint16 number, quint8 layer, const QByteArray &name)
{
    QByteArray r(panels::kD83ProgramRecordSize, '\0');
    qToLittleEndian<quint16>(number, r.data());
    qToLittleEndian<quint16>(0x100, r.data() + 2);
    qToLittleEndian<quint16>(0x101, r.data() + 4);
    qToLittleEndian<quint16>(0x1B, r.data() + 8);
    qToLittleEndian<quint16>(0x200, r.data() + 10);
    r[48] = 1;
    r[49] = char(layer);
    // Replaces exactly as many bytes as the name has, so the record keeps its fixed size:
    // "Prog101" covers bytes 52 to 58.
    r.replace(52, name.size(), name);
    return r;
}

using D83lReports = orvik::test::ReportRecorder;

// Gives each test a newly built panel bound to its own fake device. The device manager outlives
// the fixture, so SetUp and TearDown both empty it and no node passes from one test to the next.
class D83Pages : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare English captions such as "Layer A" and "Error", so the language is set
        // before the panel is built.
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        panel = std::make_unique<TfmD83>();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->InitUI();
        layer = panel->layerPage;
        pass = panel->passPage;
    }
    void TearDown() override { GetDevMange()->Clear(); }

    // Programs (number, layer code) each answered by its index; `shortAt` answers short.
    void servePrograms(quint8 siLayer, const QList<std::pair<quint16, quint8>> &programs, int shortAt = -1)
    {
        device.reply(kD83lSummary, d83lSummaryReply(siLayer, quint32(programs.size())));
        // The list is captured by value because the handler runs after servePrograms has returned,
        // when the caller's temporary list is gone.
        device.onPrefix(kD83lRecord, [programs, shortAt](const QByteArray &request) {
            // A record request is the prefix plus a four-byte little-endian index, so 02 00 00 00
            // asks for the third program. The index counts from zero and is not the program
            // number.
            const int i = int(qFromLittleEndian<quint32>(request.constData() + 3));
            if (i == shortAt)
                return std::vector<FakeDatagram>{FakeDatagram(request + QByteArray(100, '\x11'))};
            // value() yields a pair of zeros for an index outside the list.
            const auto [number, code] = programs.value(i);
            // The answer repeats the whole request, adds one zero byte and then the record.
            return std::vector<FakeDatagram>{
                FakeDatagram(request + char(0) + d83lRecordBytes(number, code, "Prog" + QByteArray::number(number)))};
        });
    }

    QStringList rootTexts() const
    {
        QStringList texts;
        for (int i = 0; i < layer->TreeView1->topLevelItemCount(); ++i)
            texts << layer->TreeView1->topLevelItem(i)->text(0);
        return texts;
    }

    // Members are destroyed in reverse order, so the panel goes first, while the recorder whose
    // address it holds still exists. Keep panel below both.
    FakeDevice device;
    D83lReports reports;
    std::unique_ptr<TfmD83> panel;
    TD83LayerPage *layer = nullptr;
    TD83PassPage *pass = nullptr;
};

} // namespace

// Runs three reads against one tree: a whole one, one cut in the middle and one without a summary.
// The later two must leave the three programs of the first as they were, so the steps depend on
// their order.
TEST_F(D83Pages, ProgramReadListsEveryProgramAndACutReadReplacesNothing)
{
    // Program layer codes are bit sets with A as 1, B as 2 and C as 4: 5 is 1 + 4 and lists as
    // "Layer A,C". The SI layer is a plain number from 1 instead, so 3 selects row 2 of the radio
    // group.
    servePrograms(3, {{101, 1}, {102, 5}, {103, 7}});
    layer->btnGetPrgInf->click();
    ASSERT_EQ(device.requests().size(), 4u);
    EXPECT_TRUE(SameBytes(device.requests()[3], kD83lRecord + QByteArray::fromHex("02000000")));
    EXPECT_EQ(rootTexts(), (QStringList{QStringLiteral("Prog101->Layer A"), QStringLiteral("Prog102->Layer A,C"),
                                        QStringLiteral("Prog103->Layer A,B,C")}));
    QTreeWidgetItem *first = layer->TreeView1->topLevelItem(0);
    EXPECT_EQ(first->child(0)->text(0), QStringLiteral("PRGNUM:0101"));
    EXPECT_EQ(first->child(1)->text(0), QStringLiteral("PMTPID:0x0100"));
    EXPECT_EQ(first->child(3)->child(0)->child(0)->text(0), QStringLiteral("Elem PID:0x0200"));
    // The first program is selected and its layers shown; the SI layer is selected silently.
    EXPECT_EQ(layer->TreeView1->currentItem(), first);
    EXPECT_TRUE(layer->chkbLayerA->isChecked());
    EXPECT_FALSE(layer->chkbLayerB->isChecked());
    EXPECT_EQ(layer->rgSiTableLayerSelect->itemIndex(), 2);
    EXPECT_TRUE(reports.rows.isEmpty());

    // A short record ends the read, which replaces nothing: a program listed without its record
    // would have its other layers written from a blank one.
    servePrograms(1, {{201, 0}, {202, 0}, {203, 0}}, 1);
    device.clearRequests();
    layer->btnGetPrgInf->click();
    // The summary, record 0 and the short record 1 make three requests; record 2 is not asked for
    // any more.
    ASSERT_EQ(device.requests().size(), 3u);
    EXPECT_EQ(rootTexts().first(), QStringLiteral("Prog101->Layer A"));
    EXPECT_EQ(rootTexts().size(), 3);
    // The summary of the cut read said SI layer 1, which would be row 0. Row 2 shows that even the
    // part that did arrive was not taken over.
    EXPECT_EQ(layer->rgSiTableLayerSelect->itemIndex(), 2);
    EXPECT_EQ(reports.rows.size(), 1); // the cut read is told

    // A summary that does not come shows "Error" and keeps the tree.
    MessageBoxRecorder boxes;
    device.silence(kD83lSummary);
    layer->btnGetPrgInf->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Error"));
    EXPECT_EQ(rootTexts().size(), 3);
}

// The read asks program after program, each waiting for its answer: a job with the progress form,
// whose Cancel ends it at once: nothing more is sent, the tree keeps its programs and the Cancel is
// told once.
TEST_F(D83Pages, ProgramReadIsAJobThatCancelEndsAndReplacesNothing)
{
    servePrograms(3, {{101, 1}, {102, 5}});
    layer->btnGetPrgInf->click();
    ASSERT_EQ(rootTexts().size(), 2);

    device.clearScript();
    // Three programs and SI layer 1 are announced, but the record requests get no answer, so the
    // job is still waiting for record 0 when the Cancel comes.
    device.reply(kD83lSummary, d83lSummaryReply(1, 3));
    device.silence(kD83lRecord);
    device.clearRequests();
    reports.rows.clear();
    {
        orvik::test::CancelJobOnceFormShows cancel(device);
        layer->btnGetPrgInf->click();
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_TRUE(SameBytes(device.requests()[1], kD83lRecord + QByteArray::fromHex("00000000")));
    EXPECT_EQ(rootTexts(), (QStringList{QStringLiteral("Prog101->Layer A"), QStringLiteral("Prog102->Layer A,C")}));
    EXPECT_EQ(layer->rgSiTableLayerSelect->itemIndex(), 2);
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

// The limit shortens the list without failing the read: unlike after a short record, the 64
// programs are shown, and one report row is written.
TEST_F(D83Pages, ASummaryOfMoreThanSixtyFourProgramsListsSixtyFour)
{
    QList<std::pair<quint16, quint8>> many;
    for (int i = 0; i < 70; ++i)
        many.append({quint16(i + 1), 0});
    servePrograms(1, many);
    layer->btnGetPrgInf->click();
    EXPECT_EQ(layer->TreeView1->topLevelItemCount(), 64);
    EXPECT_EQ(reports.rows.size(), 1);
}

// A layer write names its program by the index in the list: 102 is the second one, so its writes
// carry 01000000 and then the new code.
TEST_F(D83Pages, ALayerChangeSendsItsCodeAndKeepsTheProgramSelected)
{
    servePrograms(1, {{101, 1}, {102, 0}});
    device.reply(kD83lLayers, kD83lLayers);
    layer->btnGetPrgInf->click();
    EXPECT_TRUE(layer->chkbLayerA->isChecked()); // 101, selected after the read
    layer->TreeView1->setCurrentItem(layer->TreeView1->topLevelItem(1));
    EXPECT_FALSE(layer->chkbLayerA->isChecked());
    // A detail row changes no box; the change goes to its program.
    layer->TreeView1->setCurrentItem(layer->TreeView1->topLevelItem(0)->child(0));
    EXPECT_FALSE(layer->chkbLayerA->isChecked());
    // Leaves a detail row of 102 as the current item, so the clicks below have to find the program
    // through its parent.
    layer->TreeView1->setCurrentItem(layer->TreeView1->topLevelItem(1)->child(0));

    // The device now reports the new code for 102.
    servePrograms(1, {{101, 1}, {102, 5}});
    device.clearRequests();
    // Ticking A sends code 1; ticking C on top of it sends 1 + 4 = 5.
    layer->chkbLayerA->click();
    layer->chkbLayerC->click();
    const auto sent = device.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(SameBytes(sent[0], kD83lLayers + QByteArray::fromHex("01000000 01")));
    // The clicks may send requests of other kinds too, so the loop goes through them all and keeps
    // the last layer write.
    QByteArray last;
    for (const QByteArray &r : sent)
        if (r.startsWith(kD83lLayers))
            last = r;
    EXPECT_TRUE(SameBytes(last, kD83lLayers + QByteArray::fromHex("01000000 05")));
    // The current row ends on the program itself, not on the detail row chosen before.
    EXPECT_EQ(layer->TreeView1->currentItem(), layer->TreeView1->topLevelItem(1));
    EXPECT_EQ(layer->TreeView1->topLevelItem(1)->text(0), QStringLiteral("Prog102->Layer A,C"));
    EXPECT_TRUE(layer->chkbLayerA->isChecked());
    EXPECT_TRUE(layer->chkbLayerC->isChecked());
    EXPECT_TRUE(reports.rows.isEmpty());
}

TEST_F(D83Pages, TheSiTableLayerIsSentWhenChosenOnceTheProgramsWereRead)
{
    // Not read: nothing is sent, and the operator is told why.
    MessageBoxRecorder boxes;
    layer->rgSiTableLayerSelect->button(3)->click();
    EXPECT_TRUE(device.requests().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));
    // The refused choice is taken back, so no button looks chosen while the device's SI layer is
    // unknown.
    EXPECT_EQ(layer->rgSiTableLayerSelect->itemIndex(), -1);

    servePrograms(2, {{101, 1}});
    layer->btnGetPrgInf->click();
    device.clearRequests();
    // Button indexes start at 0 and SI layer codes at 1, so button 3 goes out as 4.
    layer->rgSiTableLayerSelect->button(3)->click();
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_TRUE(SameBytes(device.requests()[0], kD83lSiLayer + char(4)));
    EXPECT_EQ(reports.rows.size(), 1); // not answered

    // Bound to another unit: neither the SI layer nor a program's layers go to it.
    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(layer->rgSiTableLayerSelect->itemIndex(), -1);
    EXPECT_EQ(layer->TreeView1->topLevelItemCount(), 0);
    // Both clicks are made on a unit that was not read, with an empty tree. Together they add one
    // message box, from 1 to 2.
    layer->rgSiTableLayerSelect->button(1)->click();
    layer->chkbLayerB->click();
    EXPECT_TRUE(other.requests().empty());
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(D83Pages, PassThroughRowsBelongToTheirLayerTab)
{
    // Ten announced, three held.
    device.reply(kD83lPassGet, kD83lPassGet + QByteArray::fromHex("02 0a000000 1100 2200 3300 4400 5500 6600"));
    // Tab index 1 goes out as layer 2, the byte after the prefix.
    pass->TabSet1->setCurrentIndex(1);
    pass->btn_tt_get->click();
    EXPECT_TRUE(SameBytes(device.requests()[0], kD83lPassGet + char(2)));
    // The reply holds twelve bytes of pairs at four bytes each, so three rows are listed whatever
    // its count says. A pair is two little-endian words: 5500 6600 becomes 0055 and 0066.
    ASSERT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 3);
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItem(2)->text(1), QStringLiteral("0066"));

    // Rows are edited in the list only; Set sends them for the current tab.
    MessageBoxRecorder boxes;
    pass->edtOldPid->setText(QStringLiteral("xyz"));
    pass->edtNewPid->setText(QStringLiteral("1FFF"));
    pass->btnAdd->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 3);
    pass->edtOldPid->setText(QStringLiteral("1ff"));
    pass->btnAdd->click();
    ASSERT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 4);
    // The added row becomes the current one and keeps its text as typed, without padding to four
    // digits.
    EXPECT_EQ(pass->lvTransparentTransmit->currentItem()->text(0), QStringLiteral("1ff"));
    // Selecting a row copies it into the edit fields, and btnDel then removes it, here the pair
    // 0011 and 0022. The single request counted afterwards is still the read.
    pass->lvTransparentTransmit->setCurrentItem(pass->lvTransparentTransmit->topLevelItem(0));
    EXPECT_EQ(pass->edtOldPid->text(), QStringLiteral("0011"));
    pass->btnDel->click();
    EXPECT_EQ(device.requests().size(), 1u);

    device.reply(kD83lPassSet, kD83lPassSet);
    device.clearRequests();
    pass->btn_tt_set->click();
    ASSERT_EQ(device.requests().size(), 1u);
    // The count is that of the rows now in the list, 3 + 1 - 1 = 3, not the ten announced. The
    // typed pair goes out low byte first: 1ff as ff 01 and 1FFF as ff 1f.
    EXPECT_TRUE(SameBytes(device.requests()[0],
                          kD83lPassSet + QByteArray::fromHex("02 03000000 3300 4400 5500 6600 ff01 ff1f")));

    // Another tab empties the list; that layer's table is not written (emptied) until it was read.
    pass->TabSet1->setCurrentIndex(0);
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 0);
    device.clearRequests();
    boxes.clear();
    pass->btn_tt_set->click();
    EXPECT_TRUE(device.requests().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));
    // The scripted reply still carries layer byte 2, yet the write below goes out with 01: the
    // layer comes from the current tab.
    pass->btn_tt_get->click();
    device.clearRequests();
    pass->btn_tt_set->click();
    EXPECT_TRUE(SameBytes(device.requests().at(0), kD83lPassSet + QByteArray::fromHex("01 03000000 1100 2200 3300 4400 5500 6600")));

    // More rows than one request holds are refused.
    for (int i = 0; i < panels::kD83PassMaxEntries + 1; ++i)
        new QTreeWidgetItem(pass->lvTransparentTransmit, {QStringLiteral("10"), QStringLiteral("20")});
    // With the three rows already there, the list is now four over the limit.
    boxes.clear();
    device.clearRequests();
    pass->btn_tt_set->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(D83Pages, OnlyMfnTsLeavesTheMultiplexingControlsLive)
{
    auto *net = panel->findChild<QComboBox *>(QStringLiteral("cbchNetMode"));
    // Index 0 is the one mode of the three that leaves these controls enabled. No device answer is
    // scripted, so the change of index alone has to switch them.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        net->setCurrentIndex(mode);
        for (QWidget *w : std::initializer_list<QWidget *>{layer->GroupBox1, layer->btnGetPrgInf, layer->btnParse,
                                                           pass->btn_tt_set, pass->edtOldPid, pass->btnClear})
            EXPECT_EQ(w->isEnabled(), mode == 0) << w->objectName().toStdString();
    }
}

// Bound to another unit the rows go and Set waits for a read of the new unit; a read that does not
// come leaves the list as it was.
TEST_F(D83Pages, PassThroughRowsBelongToTheUnitTheyWereReadFrom)
{
    device.reply(kD83lPassGet, kD83lPassGet + QByteArray::fromHex("01 01000000 1100 2200"));
    pass->btn_tt_get->click();
    ASSERT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 1);

    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 0);
    MessageBoxRecorder boxes;
    pass->edtOldPid->setText(QStringLiteral("11"));
    pass->edtNewPid->setText(QStringLiteral("22"));
    pass->btnAdd->click();
    pass->btn_tt_set->click();
    EXPECT_TRUE(other.requests().empty());
    // A row typed by hand does not stand in for a read of the unit, so Set is still refused.
    EXPECT_EQ(boxes.count(), 1);

    other.silence(kD83lPassGet);
    pass->btn_tt_get->click();
    EXPECT_EQ(pass->lvTransparentTransmit->topLevelItemCount(), 1); // the row typed stays
    other.clearRequests();
    pass->btn_tt_set->click();
    EXPECT_TRUE(other.requests().empty());
    // The unanswered read left the new unit unread, so the second Set is refused like the first.
    EXPECT_EQ(boxes.count(), 2);
}
