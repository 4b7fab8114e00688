#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/dev_mange.h"
#include "panels/d17/ds3_pass_dialog.h"
#include "panels/core/ds3_modulator_blocks.h"
#include "panels/d17/ds3_qam_modulator_panel.h"
#include "panels/panel_fixture.h"
#include "panels/transmux/transmux_mux_page.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_selection.h"
#include "support/job_cancel.h"
#include "support/test_env.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "support/tree_icons.h"
#include "toolbox/widgets/image_list.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

// The timer handler is the panel's own; the probe lets the test tick it.
class Ds3Probe : public TfmDs3QamModulator
{
public:
    using TfmDs3QamModulator::Timer1Timer;
};

TfmDev *makeDs3Probe(QWidget *owner)
{
    auto *probe = new Ds3Probe;
    probe->setParent(owner);
    return probe;
}

const QByteArray kDs3Get("\x47\x58\x03", 3);
const QByteArray kDs3Set("\x47\x58\x04", 3);
// 474 MHz, 6.875 Msymbol/s, no inversion, 2.5 dB, 64 QAM, annex A, 36 MHz, lock flags 05, DS3-3, spare AB.
const QByteArray kDs3Block = QByteArray::fromHex("28b90000 db1a0000 00 19 02 00 00 05 02 ab");

class Ds3Panel : public orvik::test::PanelFixture<Ds3Probe>
{
protected:
    void SetUp() override
    {
        makePanel(&makeDs3Probe);
        g_TransMux_Timeout = 300;
        device.clearRequests();
    }
    void TearDown() override
    {
        GetDevMange()->Remove(device.ip(), kDs3TreeType);
        GetDevMange()->Remove(device.ip(), kDs3WireType);
    }

    FakeSelection selection{device.ip(), 9, kDs3TreeType};
};

QByteArray ds3ListReply(const QByteArray &request)
{
    QByteArray reply = request.left(4);
    reply.append(3, '\0');
    reply.append(char(0));
    reply.append("\x01\x01\x01", 3);
    return reply;
}

} // namespace

TEST_F(Ds3Panel, ActivationReadsTheQamBlockThenItsParametersAndTheOutputWhenOnlineUnderTreeType23)
{
    device.echoWith(kDs3Get, kDs3Block);
    device.onPrefix(QByteArray::fromHex("475809"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{ds3ListReply(request)};
    });
    GetDevMange()->Add(device.ip(), kDs3WireType); // the wire type is not what the list holds
    panel->SetActive(true);
    const std::vector<QByteArray> offline{kDs3Get, QByteArray::fromHex("4758010600"), QByteArray::fromHex("47580a00"),
                                          QByteArray::fromHex("4758010700")};
    EXPECT_EQ(device.requests(), offline);
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("474"));
    EXPECT_EQ(shown("cbds3Protocol"), QStringLiteral("DS3-3"));

    GetDevMange()->Add(device.ip(), kDs3TreeType);
    device.clearRequests();
    panel->SetActive(true);
    const auto outputs = requestsStartingWith(QByteArray::fromHex("475809"));
    EXPECT_EQ(outputs, (std::vector<QByteArray>{QByteArray::fromHex("4758090100"), QByteArray::fromHex("4758090200")}));
    EXPECT_EQ(panel->tvOut1Program->topLevelItem(0)->child(0)->text(0).left(2), QStringLiteral("CH"));
    EXPECT_EQ(panel->tvInputProgram->topLevelItem(0)->childCount(), 2);
}

// An input refresh whose routing bytes mark program 1 routed and program 2 not: the two nodes show
// different marks from the shell's image list.
TEST_F(Ds3Panel, InputRefreshDrawsTheRoutingMarks)
{
    TImageList list;
    TfmDev::HandImageList(panel.get(), &list);
    device.onPrefix(QByteArray::fromHex("475807"), [](const QByteArray &request) {
        QByteArray reply = request.left(4);
        reply.append(3, '\0');
        reply.append(char(2));
        reply.append("\x01\x01\x01", 3);
        for (quint8 routing : {1, 0}) {
            TPrgInfo p;
            p.setName(routing ? "On" : "Off");
            p.programNumber = routing ? 1 : 2;
            p.routing = routing;
            WritePrgTlvFull(p, reply);
        }
        return std::vector<orvik::test::FakeDatagram>{reply};
    });
    QTreeWidgetItem *channel = ChNodeByNumber(panel->tvInputProgram, 1);
    ASSERT_TRUE(channel);
    panel->tvInputProgram->setCurrentItem(channel);
    panel->tabMux->btnRefreshInput->click();
    ASSERT_EQ(channel->childCount(), 2);
    EXPECT_TRUE(orvik::test::ShowDifferentIcons(channel->child(0), channel->child(1)));
}

TEST_F(Ds3Panel, QamSetSendsTheReadBlockBackAndOnlyAfterARead)
{
    device.reply(kDs3Set, kDs3Set);
    panel->btnSetInputClick();
    EXPECT_TRUE(device.requests().empty());

    device.echoWith(kDs3Get, kDs3Block);
    panel->btnGetInput->click();
    device.clearRequests();
    panel->btnSetInput->click();
    ASSERT_EQ(requestsStartingWith(kDs3Set).size(), 1u);
    EXPECT_EQ(requestsStartingWith(kDs3Set)[0], kDs3Set + kDs3Block) << Hex(device.lastRequest());

    enter("edtRf", "3.5");
    enter("cbds3Protocol", "DS3-10");
    panel->btnSetInput->click();
    QByteArray edited = kDs3Block;
    edited[9] = 35;
    edited[14] = 9;
    EXPECT_EQ(device.lastRequest(), kDs3Set + edited);
}

// A block read with values between two steps or past a limit (474.10 MHz, 16.8 dB) goes back byte
// for byte on a Set without edits; typed, the same values are repaired when the operator leaves the
// edit, and the repaired value is what Set sends.
TEST_F(Ds3Panel, ReadValuesGoBackAsReadAndTypedOnesAreClampedOnLeavingTheEdit)
{
    // 474.10 MHz (47410 = 0xB932) and 16.8 dB (168) in the read block.
    const QByteArray read = QByteArray::fromHex("32b90000 db1a0000 00 a8 02 00 00 05 02 ab");
    device.reply(kDs3Set, kDs3Set);
    device.echoWith(kDs3Get, read);
    panel->btnGetInput->click();
    EXPECT_EQ(shown("edtFreq"), QStringLiteral("474.1"));
    EXPECT_EQ(shown("edtRf"), QStringLiteral("16.8"));
    device.clearRequests();
    panel->btnSetInput->click();
    ASSERT_EQ(requestsStartingWith(kDs3Set).size(), 1u);
    EXPECT_EQ(Hex(requestsStartingWith(kDs3Set)[0]), Hex(kDs3Set + read));

    struct Case {
        const char *control;
        const char *typed;
        const char *shownAfter;
        int offset;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"edtFreq", "474.10", "474", 0, QByteArray::fromHex("28b90000")},
        {"edtRf", "16.8", "16", 9, QByteArray::fromHex("a0")},
        {"edtRf", "7.3", "7", 9, QByteArray::fromHex("46")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        typeAndLeave(c.control, c.typed);
        EXPECT_EQ(shown(c.control), QLatin1String(c.shownAfter));
        device.clearRequests();
        panel->btnSetInput->click();
        ASSERT_EQ(requestsStartingWith(kDs3Set).size(), 1u);
        EXPECT_EQ(Hex(requestsStartingWith(kDs3Set)[0].mid(3 + c.offset, c.bytes.size())), Hex(c.bytes));
    }
}

TEST_F(Ds3Panel, OwnTimerPollsOnlyWhileOnlineUnderTreeType23AndLightsTheLamps)
{
    device.echoWith(kDs3Get, kDs3Block);
    GetDevMange()->Add(device.ip(), kDs3WireType);
    panel->Timer1Timer();
    QTest::qWait(100);
    EXPECT_TRUE(device.requests().empty());

    GetDevMange()->Add(device.ip(), kDs3TreeType);
    panel->Timer1Timer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !device.requests().empty() && !panel->pollBusy(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->tabMux->lockLamps[0]->brushColor() == panel->tabMux->lockLamps[2]->brushColor(); }, 10000));
    EXPECT_NE(panel->tabMux->lockLamps[1]->brushColor(), panel->tabMux->lockLamps[0]->brushColor());
    EXPECT_TRUE(requestsStartingWith(QByteArray::fromHex("475810")).empty()) << "no monitor request while hidden";
}

TEST_F(Ds3Panel, SelectMovesTheTwoRowTable)
{
    QByteArray table(256, '\0');
    device.reply(QByteArray::fromHex("4758010200"), QByteArray::fromHex("4758010200 0100 0001") + table);
    device.reply(QByteArray::fromHex("475802"), QByteArray::fromHex("475802"));
    device.onPrefix(QByteArray::fromHex("475809"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{ds3ListReply(request)};
    });
    EXPECT_TRUE(panel->tabMux->SetPrgOnOff(2, 5, true));
    table[128 + 5] = 1;
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475802")),
              std::vector<QByteArray>{QByteArray::fromHex("475802020002000001") + table});
    EXPECT_FALSE(panel->tabMux->SetPrgOnOff(3, 0, true)) << "the unit has two channels";
}

TEST_F(Ds3Panel, PassPageAsksAndSendsTheTwoChannels)
{
    device.onPrefix(QByteArray::fromHex("475813"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request + QByteArray::fromHex("01 0100 0200")};
    });
    // Each table's write is echoed with its header: the second goes only once the first was.
    device.onPrefix(QByteArray::fromHex("475812"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request.left(5)};
    });
    TfmTransparentTransmit *frame = panel->fmTransparentTransmit1;
    frame->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475813")),
              (std::vector<QByteArray>{QByteArray::fromHex("47581301"), QByteArray::fromHex("47581302")}));
    ASSERT_EQ(frame->lvTransparentTransmit->topLevelItemCount(), 2);
    EXPECT_EQ(frame->lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("ASI"));
    EXPECT_EQ(frame->lvTransparentTransmit->topLevelItem(1)->text(0), QStringLiteral("DS3"));
    EXPECT_EQ(frame->lvTransparentTransmit->topLevelItem(1)->text(2), QStringLiteral("0x0200"));

    // Rows only for "DS3": channel 1 goes out empty.
    frame->lvTransparentTransmit->clear();
    frame->AddItem({2, 0, 0, 0x31, 0x41});
    device.clearRequests();
    frame->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(device.requests(),
              (std::vector<QByteArray>{QByteArray::fromHex("4758120100"), QByteArray::fromHex("4758120201 0031 0041")}));
}

TEST_F(Ds3Panel, PassDialogTakesCheckedPids)
{
    TfrmDs3QamMulPidPass *dialog = panel->passDialog();
    TTransparentTransmitItem item{1, 0, 1, 1, 1}; // a new row, confirmed unchanged
    dialog->Load(item);
    TTransparentTransmitItem taken;
    ASSERT_TRUE(dialog->Take(taken));
    EXPECT_EQ(taken.inputChannel, 1);
    EXPECT_EQ(taken.oldPid, 1);
    EXPECT_EQ(taken.newPid, 1);

    dialog->cbInputChannel->setCurrentIndex(1);
    dialog->edtOutputPid->setText(QStringLiteral("2000")); // past 0x1FFF
    EXPECT_FALSE(dialog->Take(taken));
    EXPECT_EQ(taken.newPid, 1);
    EXPECT_EQ(boxes.count(), 1);
    dialog->edtOutputPid->setText(QStringLiteral("0x1fff"));
    ASSERT_TRUE(dialog->Take(taken));
    EXPECT_EQ(taken.inputChannel, 2);
    EXPECT_EQ(taken.newPid, 0x1FFF);

    // A channel no row holds (a row the unit gave) shows no row and goes back as it was, not as
    // "ASI"; a pick replaces it.
    dialog->Load(TTransparentTransmitItem{3, 0, 1, 0x31, 0x41});
    EXPECT_EQ(dialog->cbInputChannel->currentIndex(), -1);
    ASSERT_TRUE(dialog->Take(taken));
    EXPECT_EQ(taken.inputChannel, 3);
    dialog->cbInputChannel->setCurrentIndex(1);
    ASSERT_TRUE(dialog->Take(taken));
    EXPECT_EQ(taken.inputChannel, 2);
}

// Add opens the entry dialog on a new entry, whatever the dialog showed last (a row of the unit read
// before, modified): confirmed unchanged, the new row is the new entry.
TEST_F(Ds3Panel, AnAddedPassEntryStartsFromANewEntryNotTheRowEditedLast)
{
    TfmTransparentTransmit *frame = panel->fmTransparentTransmit1;
    frame->AddItem({2, 0, 0, 0x31, 0x41});
    frame->lvTransparentTransmit->setCurrentItem(frame->lvTransparentTransmit->topLevelItem(0));
    const auto confirmNextDialog = [] {
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<TfrmDs3QamMulPidPass *>(QApplication::activeModalWidget()))
                dialog->btnOk->click();
        });
    };
    confirmNextDialog();
    QTest::mouseClick(frame->btnModify, Qt::LeftButton);
    confirmNextDialog();
    QTest::mouseClick(frame->btnAdd, Qt::LeftButton);
    const QList<TTransparentTransmitItem> rows = frame->Items();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (TTransparentTransmitItem{2, 0, 0, 0x31, 0x41}));
    EXPECT_EQ(rows[1], (TTransparentTransmitItem{1, 0, 1, 1, 1}));
}

// What a save reads: the QAM block (by Get), both output lists and both pass-through tables.
void ds3ScriptSave(orvik::test::FakeDevice &device)
{
    device.echoWith(kDs3Get, kDs3Block);
    device.onPrefix(QByteArray::fromHex("475809"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{ds3ListReply(request)};
    });
    device.onPrefix(QByteArray::fromHex("475807"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{ds3ListReply(request)};
    });
    device.echoWith(QByteArray::fromHex("475813"), QByteArray(1, '\0')); // both tables empty
}

// The unit acknowledges the output program records and the pass-through tables of a load.
void ds3ScriptLoadAcks(orvik::test::FakeDevice &device)
{
    for (const char *prefix : {"475808", "475812"})
        device.onPrefix(QByteArray::fromHex(prefix), [](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{request};
        });
}

// A settings file with two routed programs on channel 1 and both pass-through tables.
QByteArray ds3LoadFile()
{
    TDs3SettingsFile file;
    file.qamBlock = kDs3Block;
    for (int i = 0; i < 2; ++i) {
        TPrgInfo &p = file.outputs[0].prg[std::size_t(i)];
        p.channel = 1;
        p.index = quint32(i);
        p.routing = 1;
        p.programNumber = quint32(i + 1);
    }
    file.outputs[0].count = 2;
    file.passRecords = {QByteArray::fromHex("01000200"), QByteArray()};
    return EncodeDs3SettingsFile(file);
}

// The settings file above written as `name` in the suite's folder; its path.
QString WriteDs3LoadFile(const QString &name)
{
    const QString dir = orvik::test::testRoot() + QStringLiteral("/ds3_panel");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(ds3LoadFile());
    return path;
}

TEST_F(Ds3Panel, SettingsFileSavesWhatWasReadAndLoadsInOrder)
{
    const QString dir = orvik::test::testRoot() + QStringLiteral("/ds3_panel");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/modulator.cfg");
    ds3ScriptSave(device);
    panel->btnGetInput->click();
    ASSERT_TRUE(panel->SaveDevCfg(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes.size(), kDs3FileListsEnd + 8); // two empty pass-through records: their lengths
    EXPECT_EQ(bytes.right(8), QByteArray(8, '\0'));
    EXPECT_EQ(bytes.left(4), QByteArray("MODX"));
    EXPECT_EQ(bytes.mid(8, 16), kDs3Block);

    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(ds3LoadFile());
    out.close();
    device.reply(QByteArray::fromHex("475802"), QByteArray::fromHex("475802"));
    device.reply(kDs3Set, kDs3Set);
    ds3ScriptLoadAcks(device);
    device.clearRequests();
    ASSERT_TRUE(panel->LoadDevCfg(path));
    QList<QByteArray> heads;
    for (const QByteArray &r : device.requests())
        heads << r.left(r.startsWith(QByteArray::fromHex("475808")) ? 4 : 5).toHex();
    QByteArray table(256, '\0');
    table[0] = 1;
    table[1] = 1;
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475802"))[0].mid(9), table);
    const QList<QByteArray> expected{"47580428b9", "4758070100", "4758070200", "4758020200", "4758090101",
                                     "4758090201", "47580801",   "47580801",   "4758090100", "4758090200",
                                     "4758120101", "4758120200", "47581301",   "47581302"};
    EXPECT_EQ(heads, expected);

    // A wrong magic or a cut file is refused with a message and nothing is sent.
    for (const QByteArray &bad : {QByteArray("MODY") + bytes.mid(4), bytes.left(bytes.size() - 1)}) {
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bad);
        out.close();
        device.clearRequests();
        boxes.clear();
        EXPECT_FALSE(panel->LoadDevCfg(path));
        EXPECT_TRUE(device.requests().empty());
        EXPECT_EQ(boxes.count(), 1);
    }
}

// A load is done only when the unit acknowledged every program record and pass-through table; it
// stops at the first the unit did not, and one row names what went and what did not.
TEST_F(Ds3Panel, ALoadTheUnitDidNotAcknowledgeStopsThereAndIsNotReportedDone)
{
    const QString path = WriteDs3LoadFile(QStringLiteral("unacknowledged.cfg"));
    ASSERT_TRUE(QFile::exists(path));
    struct Case {
        const char *name;
        QByteArray request;
        QByteArray answer; // empty: silence
        const char *row;
        int records; // program records sent
        int tables;  // pass-through tables sent
    };
    const Case cases[] = {
        {"no program record", QByteArray::fromHex("475808"), {},
         "program 1 of CH1: no reply; written: QAM parameters, program selection; not sent: program 2 of CH1, PID "
         "pass-through tables",
         1, 0},
        {"one pass-through table", QByteArray::fromHex("4758120200"), {},
         "PID pass-through table of CH2: no reply; written: QAM parameters, program selection, program 1 of CH1, "
         "program 2 of CH1, PID pass-through table of CH1",
         2, 2},
        // A reply that is not the record's echo does not acknowledge it.
        {"program records answered with another header", QByteArray::fromHex("475808"),
         QByteArray::fromHex("47580901"),
         "program 1 of CH1: not echoed; written: QAM parameters, program selection; not sent: program 2 of CH1, PID "
         "pass-through tables",
         1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        ds3ScriptSave(device);
        device.reply(QByteArray::fromHex("475802"), QByteArray::fromHex("475802"));
        device.reply(kDs3Set, kDs3Set);
        ds3ScriptLoadAcks(device);
        if (c.answer.isEmpty())
            device.silence(c.request); // rules are tried newest first
        else
            device.reply(c.request, c.answer);
        boxes.clear();
        device.clearRequests();
        orvik::test::ExchangeFailureRecorder told;
        EXPECT_FALSE(panel->LoadDevCfg(path));
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        QStringList rows;
        for (const TExchangeFailure &row : told.rows)
            rows << row.detail;
        EXPECT_EQ(rows, QStringList{QString::fromLatin1(c.row)});
        EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475808")).size(), std::size_t(c.records));
        EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475812")).size(), std::size_t(c.tables));
    }
}

// A save whose reads did not all succeed writes no file and names what could not be read.
TEST_F(Ds3Panel, ASettingsSaveWithAFailedReadIsRefused)
{
    const QString dir = orvik::test::testRoot() + QStringLiteral("/ds3_panel");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/refused.cfg");
    struct Case {
        const char *name;
        QByteArray silent; // the request that gets no answer (empty: no Get before the save)
        const char *named;
    };
    const Case cases[] = {
        {"the QAM block was never read", QByteArray(), "the QAM settings"},
        {"an output list", QByteArray::fromHex("47580902"), "the output programs of channel 2"},
        {"a pass-through table", QByteArray::fromHex("47581301"), "the PID pass-through list of channel 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makePanel(&makeDs3Probe);
        device.clearScript();
        ds3ScriptSave(device);
        if (!c.silent.isEmpty()) {
            panel->btnGetInput->click();
            device.silence(c.silent);
        }
        QFile::remove(path);
        boxes.clear();
        EXPECT_FALSE(panel->SaveDevCfg(path));
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QString::fromLatin1(c.named))) << boxes.lastText().toStdString();
    }
}

// The settings file's long parts run as jobs: a Cancel writes no file, sends nothing more, is never
// reported as done and is told as a cancel (the Local Save or Load then says what the file or the
// unit may hold), never as a failure: the save's pass-through reads, the load's output records and
// its pass-through tables.
TEST_F(Ds3Panel, ACancelDuringTheSettingsFileSendsNothingMore)
{
    const QString dir = orvik::test::testRoot() + QStringLiteral("/ds3_panel");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/cancelled.cfg");
    auto unwatch = qScopeGuard([] { InstallDeviceJobWatcher({}); });
    const auto cancelOnceSent = [this](const QByteArray &prefix) {
        InstallDeviceJobWatcher([this, prefix](const TDeviceJobView &view) {
            if (!requestsStartingWith(prefix).empty())
                view.cancel();
        });
    };
    orvik::test::ExchangeFailureRecorder told;
    // One row, of a cancel, saying what the file or the unit may hold.
    const auto toldAsCancel = [&](const char *job, const char *leaves) {
        SCOPED_TRACE(job);
        EXPECT_TRUE(panel->TakeTransferCancelled()) << "told as failed, not as cancelled";
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; ") + QLatin1String(leaves));
        told.rows.clear();
    };

    // The save: channel 1's pass-through list does not come.
    ds3ScriptSave(device);
    panel->btnGetInput->click();
    device.silence(QByteArray::fromHex("47581301"));
    QFile::remove(path);
    cancelOnceSent(QByteArray::fromHex("47581301"));
    EXPECT_FALSE(panel->SaveDevCfg(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(device.waitForRequests(device.requestCount() + 1, 300));
    EXPECT_TRUE(requestsStartingWith(QByteArray::fromHex("47581302")).empty());
    toldAsCancel("save: pass-through reads", "nothing was changed");

    // The load: the first output record is not answered.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(ds3LoadFile());
    out.close();
    device.reply(QByteArray::fromHex("475802"), QByteArray::fromHex("475802"));
    device.reply(kDs3Set, kDs3Set);
    device.silence(QByteArray::fromHex("475808"));
    device.clearRequests();
    cancelOnceSent(QByteArray::fromHex("475808"));
    EXPECT_FALSE(panel->LoadDevCfg(path));
    EXPECT_FALSE(device.waitForRequests(device.requestCount() + 1, 300));
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475808")).size(), 1u);
    EXPECT_TRUE(requestsStartingWith(QByteArray::fromHex("475812")).empty());
    toldAsCancel("load: output records", "the unit may hold part of the file");

    // The load again: the records are taken, channel 1's pass-through table is not answered. The
    // second table never goes, nor the re-read of the tables a finished load makes.
    ds3ScriptLoadAcks(device);
    device.silence(QByteArray::fromHex("475812"));
    device.clearRequests();
    cancelOnceSent(QByteArray::fromHex("475812"));
    EXPECT_FALSE(panel->LoadDevCfg(path));
    EXPECT_FALSE(device.waitForRequests(device.requestCount() + 1, 300));
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475808")).size(), 2u);
    EXPECT_EQ(requestsStartingWith(QByteArray::fromHex("475812")),
              std::vector<QByteArray>{QByteArray::fromHex("4758120101 0100 0200")});
    EXPECT_TRUE(requestsStartingWith(QByteArray::fromHex("475813")).empty());
    toldAsCancel("load: pass-through tables", "the unit may hold part of the file");
}

// A Local Load writes the QAM block, reads the input lists, writes the program selection and has the
// unit rebuild each output, each waiting for its answer: jobs in turn with the progress form, whose
// Cancel sends nothing more (no input read after the block, no selection table after the input
// reads, no rebuild after the selection, no program record after the rebuilds) and is told once as a
// cancel that may leave part of the file on the unit. The unit holds its answer to the first of the
// job's datagrams until the Cancel.
TEST_F(Ds3Panel, ACancelOfTheLoadsWritesInputReadsOrOutputRebuildsSendsNothingMore)
{
    const QString path = WriteDs3LoadFile(QStringLiteral("cancelled_reads.cfg"));
    ASSERT_TRUE(QFile::exists(path));
    struct Case {
        const char *job;
        QByteArray silent; // the unit holds its answer to the first of these
        QByteArray never;  // what the load would send next
    };
    const Case cases[] = {
        {"Writing the QAM parameters", kDs3Set, QByteArray::fromHex("475807")},
        {"Reading the input programs", QByteArray::fromHex("475807"), QByteArray::fromHex("475802")},
        {"Writing the program selection", QByteArray::fromHex("475802"), QByteArray::fromHex("475809")},
        {"Rebuilding the outputs", QByteArray::fromHex("475809"), QByteArray::fromHex("475808")},
        // The output lists read again after the records (channel 1's read; its rebuild ends in 01).
        {"Reading the output programs", QByteArray::fromHex("4758090100"), QByteArray::fromHex("475812")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        device.clearScript();
        ds3ScriptSave(device);
        device.reply(QByteArray::fromHex("475802"), QByteArray::fromHex("475802"));
        device.reply(kDs3Set, kDs3Set);
        ds3ScriptLoadAcks(device);
        g_TransMux_Timeout = 2000;
        device.clearRequests();
        orvik::test::ExchangeFailureRecorder told;
        orvik::test::JobCancelled cancel;
        {
            orvik::test::HeldSilence held(device, c.silent);
            cancel = orvik::test::PressAndCancelTheJob(
                device, [&] { EXPECT_FALSE(panel->LoadDevCfg(path)); }, QString::fromLatin1(c.job),
                [&held] { return held.holding(); });
        }
        ASSERT_TRUE(cancel.formUp);
        EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
        EXPECT_EQ(requestsStartingWith(c.silent).size(), 1u);
        EXPECT_TRUE(requestsStartingWith(c.never).empty());
        EXPECT_TRUE(panel->TakeTransferCancelled()) << "told as failed, not as cancelled";
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; the unit may hold part of the file"));
    }
}
