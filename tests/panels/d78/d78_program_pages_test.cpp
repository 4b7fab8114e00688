#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_isdb_mul.h"
#include "panels/d78/d78_mux_trees.h"
#include "panels/d78/d78_test_device.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "support/write_job_cancel.h"
#include "support/table_cut_cases.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"

#include <QtTest/QTest>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::TableCutCase;
using orvik::test::TableCutCases;
using orvik::test::D78Device;
using orvik::test::D78Entries;
using orvik::test::D78Program;
using orvik::test::FakeDatagram;
using orvik::test::Hex;

namespace {

// A program information block in one datagram: 8-byte header (channel at 3, count at 7).
QByteArray D78ChannelReply(int command, int channel, const std::vector<TPrgInfo> &programs)
{
    return D78Device::Cmd(command) + char(channel) + QByteArray(3, '\0') + char(programs.size())
           + D78Entries(programs);
}

// The output block of 0x24 in one datagram: 9-byte header (channel at 3, count at 8).
QByteArray D78OutputReply(int channel, int output, const std::vector<TPrgInfo> &programs)
{
    return D78Device::Cmd(0x24) + char(channel) + char(output) + QByteArray(3, '\0') + char(programs.size())
           + D78Entries(programs);
}

class D78ProgramPages : public orvik::test::D78PanelFixture
{
protected:
    QStringList children(QTreeWidgetItem *node) const
    {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }
    QTreeWidgetItem *inputChannel(int n) const { return ChNodeByNumber(panel.tvInputProgram, n); }
    QTreeWidgetItem *outputChannel(int n) const { return ChNodeByNumber(panel.tvOut1Program, n); }

    void scriptOutputs()
    {
        device.reply(D78Device::Cmd(0x24) + char(1), D78OutputReply(1, 1, {D78Program(1, "News", 1)}));
        device.reply(D78Device::Cmd(0x24) + char(2), D78OutputReply(2, 1, {}));
        device.reply(D78Device::Cmd(0x24) + char(3), D78OutputReply(3, 1, {}));
    }

    void focus(QWidget *w)
    {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
    }
};

} // namespace

TEST_F(D78ProgramPages, SelectionPageGetSetAndParse)
{
    Get();
    ASSERT_EQ(panel.chkbPrgSel->count(), 3);
    EXPECT_EQ(panel.chkbPrgSel->item(0)->text(), QStringLiteral("1 News"));
    EXPECT_EQ(panel.chkbPrgSel->item(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(panel.chkbPrgSel->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(panel.chkbPrgSel->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(panel.chkbPrgSel->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(text("edtOutputBitrate"), QStringLiteral("24.5"));
    EXPECT_EQ(control<TIPEdit>("ipservice_ip")->GetIP(), 0x0A000009u);
    EXPECT_TRUE(panel.rbMultiplexing->isChecked());
    EXPECT_TRUE(panel.chkbPrgSel->isEnabled());

    // Set: one request per item, in order, then the block as read.
    panel.chkbPrgSel->item(1)->setCheckState(Qt::Checked);
    panel.chkbPrgSel->item(2)->setCheckState(Qt::Unchecked);
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    std::vector<QByteArray> selection;
    for (const QByteArray &r : device.requests())
        if (r.startsWith(D78Device::Cmd(0x25)) || r.startsWith(D78Device::Cmd(0x26)))
            selection.push_back(r);
    ASSERT_EQ(selection.size(), 3u);
    EXPECT_EQ(Hex(selection[0]), "47 78 25 01 01 01");
    EXPECT_EQ(Hex(selection[1]), "47 78 25 01 02 01");
    EXPECT_EQ(Hex(selection[2]), "47 78 26 01 03 01");
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0x1B)).at(0)), Hex(D78Device::SelectBlock()));

    // Passthrough disables the list and goes out as mode 1; the bit rate's finer digits drop.
    device.clearRequests();
    QTest::mouseClick(panel.rbPassthrough, Qt::LeftButton);
    EXPECT_FALSE(panel.chkbPrgSel->isEnabled());
    control<QLineEdit>("edtOutputBitrate")->setText(QStringLiteral("18.5009"));
    QTest::mouseClick(panel.btnSetPrgSel, Qt::LeftButton);
    QByteArray block = D78Device::SelectBlock();
    D78Device::Put(block, 0, 4, 18500);
    block[4] = 1;
    EXPECT_EQ(Hex(sent(D78Device::Cmd(0x1B)).at(0)), Hex(block));

    // Parse asks the device to parse its input, then reads the page again.
    device.clearRequests();
    device.reply(D78Device::Cmd(0x21), D78Device::Cmd(0x21));
    QTest::mouseClick(panel.btnParse, Qt::LeftButton);
    EXPECT_EQ(Hex(device.requests().at(0)), "47 78 21 01");
    EXPECT_EQ(commands().mid(1), QByteArray("\x37\x27\x1A", 3));
}

TEST_F(D78ProgramPages, ALostFlagsReplyKeepsThePageOutOfSet)
{
    script();
    device.silence(D78Device::Cmd(0x27));
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    device.clearRequests();
    reports.rows.clear(); // the Get's own row
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_TRUE(sent(D78Device::Cmd(0x25)).empty());
    EXPECT_TRUE(sent(D78Device::Cmd(0x26)).empty());
    EXPECT_TRUE(sent(D78Device::Cmd(0x1B)).empty());
    EXPECT_EQ(sent(D78Device::Cmd(0x12)).size(), 1u); // the rest of Set goes on
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("Program selection not sent")));
}

TEST_F(D78ProgramPages, ProgramsPastTheOneByteNumberCannotBeTicked)
{
    script();
    QByteArray data;
    for (int i = 0; i < 256; ++i)
        data += D78Device::Entry("P" + QByteArray::number(i + 1));
    std::vector<QByteArray> fragments;
    const int count = int((data.size() + 999) / 1000);
    for (int i = 0; i < count; ++i)
        fragments.push_back(D78Device::Cmd(0x37) + char(1) + char(i + 1) + char(count) + data.mid(i * 1000, 1000));
    device.replyMany(D78Device::Cmd(0x37), fragments);
    device.reply(D78Device::Cmd(0x27), D78Device::Flags(QByteArray(256, '\x01')));
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    ASSERT_EQ(panel.chkbPrgSel->count(), 256);
    EXPECT_TRUE(panel.chkbPrgSel->item(254)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(panel.chkbPrgSel->item(255)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(panel.chkbPrgSel->item(255)->toolTip().isEmpty());

    device.clearRequests();
    QTest::mouseClick(panel.btnSetPrgSel, Qt::LeftButton);
    const auto selected = sent(D78Device::Cmd(0x25));
    ASSERT_EQ(selected.size(), 255u);
    EXPECT_EQ(Hex(selected.back()), "01 ff 01");
}

// Every read and parse of the program pages that waits up to a minute, or the typed time-out, is a
// job: with the unit silent the form comes up, Cancel ends the job, nothing more is sent, the Cancel
// is told once and nothing the job read is taken (the pages show what they showed).
TEST_F(D78ProgramPages, ReadsAndParsesThatWaitAreJobsWhoseCancelTakesNothing)
{
    TfmD78IsdbMul &isdb = *panel.fmD78IsdbMul1;
    const QByteArray emptyIsdbChannel = D78Device::Cmd(0x52) + char(1) + QByteArray(4, '\0');
    struct Case
    {
        const char *name;
        std::function<void()> prepare; // rows picked and answers given before the press
        QPushButton *button;
        QByteArray silentTo;
        std::vector<const char *> sent; // the requests up to the one not answered
    };
    const Case cases[] = {
        {"Mux: Refresh Input parses the channel",
         [&] { panel.tvInputProgram->setCurrentItem(inputChannel(2)); },
         panel.btnRefreshInput, D78Device::Cmd(0x23), {"47 78 23 02"}},
        {"Mux: Select reads the channel again",
         [&] {
             device.reply(D78Device::Cmd(0x23) + char(2), D78ChannelReply(0x23, 2, {D78Program(1, "News", 0)}));
             panel.tvInputProgram->setCurrentItem(inputChannel(2));
             QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
             ASSERT_EQ(inputChannel(2)->childCount(), 1);
             panel.tvInputProgram->setCurrentItem(inputChannel(2)->child(0));
         },
         panel.btnSelectChaPrg, D78Device::Cmd(0x28), {"47 78 25 02 01 01", "47 78 28 02"}},
        {"Program selection: Parse", {}, panel.btnParse, D78Device::Cmd(0x21), {"47 78 21 01"}},
        {"ISDB: Parse In", [&] { isdb.tvInputProgram->setCurrentItem(ChNodeByNumber(isdb.tvInputProgram, 1)); },
         isdb.btnParseIn, D78Device::Cmd(0x4E), {"47 78 4e 01"}},
        {"ISDB: Refresh Input", [&] { isdb.tvInputProgram->setCurrentItem(ChNodeByNumber(isdb.tvInputProgram, 1)); },
         isdb.btnRefreshInput, D78Device::Cmd(0x52), {"47 78 52 01"}},
        {"ISDB: Refresh Input parses an empty channel",
         [&] {
             device.reply(D78Device::Cmd(0x52) + char(1), emptyIsdbChannel);
             isdb.tvInputProgram->setCurrentItem(ChNodeByNumber(isdb.tvInputProgram, 1));
         },
         isdb.btnRefreshInput, D78Device::Cmd(0x4E), {"47 78 52 01", "47 78 4e 01"}},
    };
    panel.edtMuxTimeout->setText(QStringLiteral("600"));
    isdb.edtTimeout->setText(QStringLiteral("600"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.reply(D78Device::Cmd(0x25), D78Device::Cmd(0x25));
        if (c.prepare)
            c.prepare();
        const QStringList shown = test::ShownState(&panel);
        reports.rows.clear();
        device.clearRequests();
        {
            const test::HeldSilence held(device, c.silentTo);
            test::ExpectReadJobCancelled(device, [&] { QTest::mouseClick(c.button, Qt::LeftButton); }, {},
                                         [&held] { return held.holding(); });
        }
        const std::vector<QByteArray> requests = device.requests();
        ASSERT_EQ(requests.size(), c.sent.size());
        for (std::size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(Hex(requests[i]), c.sent[i]);
        EXPECT_EQ(test::ShownState(&panel), shown) << "nothing read is taken";
        EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST_F(D78ProgramPages, InputRefreshSelectIntoOutputAndRefreshOutputA)
{
    device.reply(D78Device::Cmd(0x23) + char(2),
                 D78ChannelReply(0x23, 2, {D78Program(1, "News", 1), D78Program(2, "Sport", 0)}));
    device.reply(D78Device::Cmd(0x28) + char(2),
                 D78ChannelReply(0x28, 2, {D78Program(1, "News", 1), D78Program(2, "Sport", 1)}));
    device.reply(D78Device::Cmd(0x25), D78Device::Cmd(0x25));
    scriptOutputs();

    // Without a selected node nothing is read.
    QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);

    panel.tvInputProgram->setCurrentItem(inputChannel(2));
    panel.edtMuxTimeout->setText(QStringLiteral("2"));
    EXPECT_EQ(panel.muxTimeoutMs(), 2000);
    QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
    EXPECT_EQ(Hex(device.lastRequest()), "47 78 23 02");
    const QStringList listed = children(inputChannel(2));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0].contains(QStringLiteral("News")) && listed[0].contains(QStringLiteral("-->A")));
    EXPECT_FALSE(listed[1].contains(QStringLiteral("-->")));

    // Select: 0x25 with channel, program number and output A; the channel is read again without
    // parsing and output A refreshed.
    panel.tvInputProgram->setCurrentItem(inputChannel(2)->child(1));
    device.clearRequests();
    QTest::mouseClick(panel.btnSelectChaPrg, Qt::LeftButton);
    EXPECT_EQ(Hex(device.requests().at(0)), "47 78 25 02 02 01");
    EXPECT_EQ(commands().mid(1), QByteArray("\x28\x24\x24\x24", 4));
    EXPECT_EQ(Hex(device.requests().at(2)), "47 78 24 01 01");
    EXPECT_TRUE(children(inputChannel(2))[1].contains(QStringLiteral("-->A")));
    const QStringList channels = children(panel.tvOut1Program->topLevelItem(0));
    ASSERT_EQ(channels.size(), 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(channels[n - 1].startsWith(QStringLiteral("CH%1").arg(n))) << channels[n - 1].toStdString();
    EXPECT_EQ(outputChannel(1)->childCount(), 1);

    // A channel node sends no selection but re-reads its channel; the root only refreshes output A.
    panel.tvInputProgram->setCurrentItem(inputChannel(2));
    device.clearRequests();
    QTest::mouseClick(panel.btnSelectChaPrg, Qt::LeftButton);
    EXPECT_EQ(commands(), QByteArray("\x28\x24\x24\x24", 4));
    panel.tvInputProgram->setCurrentItem(panel.tvInputProgram->topLevelItem(0));
    device.clearRequests();
    QTest::mouseClick(panel.btnSelectChaPrg, Qt::LeftButton);
    EXPECT_EQ(commands(), QByteArray("\x24\x24\x24", 3));
}

TEST_F(D78ProgramPages, PartsFromAnotherSenderOrExchangeAreIgnored)
{
    std::vector<TPrgInfo> programs = {D78Program(1, "News", 0), D78Program(2, "Sport", 0),
                                      D78Program(3, "Movies", 0), D78Program(4, "Music", 0)};
    for (TPrgInfo &p : programs)
        p.setProvider(QByteArray(250, 'p'));
    const QByteArray entries = D78Entries(programs);
    ASSERT_GT(entries.size(), 1000);
    ASSERT_LE(entries.size(), 2000);
    // Two parts: the header's byte 6 flags them, byte 7 counts the programs, byte 10 the parts;
    // each part's data from byte 11.
    const QByteArray head = D78Device::Cmd(0x28) + char(1) + QByteArray("\0\0\x01\x04\x00\x01\x02", 7);
    const QByteArray first = head + entries.left(1000);
    const QByteArray second = head + entries.mid(1000);
    const QByteArray foreign = D78Device::Cmd(0x23) + char(1) + QByteArray(500, '\x55');
    device.onPrefix(D78Device::Cmd(0x28) + char(1), [=](const QByteArray &) {
        return std::vector<FakeDatagram>{{first},
                                         {foreign},
                                         {head + QByteArray(1000, '\x66'), 0, QStringLiteral("127.0.0.2")},
                                         {second}};
    });
    device.reply(D78Device::Cmd(0x25), D78Device::Cmd(0x25));
    scriptOutputs();
    panel.tvInputProgram->setCurrentItem(inputChannel(1));
    QTest::mouseClick(panel.btnSelectChaPrg, Qt::LeftButton); // a channel node: re-read with 0x28
    const QStringList listed = children(inputChannel(1));
    ASSERT_EQ(listed.size(), 4);
    EXPECT_TRUE(listed[3].contains(QStringLiteral("Music")));
}

// After a Remove every input channel is read again, each waiting up to a minute: the reads are a job
// with the progress form, and a Cancel ends it at once: nothing more is sent (output A is not
// refreshed either), the input trees keep what they listed and the Cancel is told once.
TEST_F(D78ProgramPages, RemoveReadsTheInputsAsAJobThatCancelEnds)
{
    scriptOutputs();
    device.reply(D78Device::Cmd(0x26), D78Device::Cmd(0x26));
    for (int n = 1; n <= 3; ++n)
        device.reply(D78Device::Cmd(0x28) + char(n), D78ChannelReply(0x28, n, {D78Program(n, "News", 1)}));
    QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
    ASSERT_EQ(outputChannel(1)->childCount(), 1);
    panel.tvOut1Program->setCurrentItem(outputChannel(1)->child(0));
    focus(panel.tvOut1Program);
    QTest::mouseClick(panel.btnUnSelect, Qt::LeftButton); // every reply: the inputs are listed
    for (int n = 1; n <= 3; ++n)
        ASSERT_EQ(inputChannel(n)->childCount(), 1) << n;

    // The unit now is silent to the channel reads.
    device.clearScript();
    scriptOutputs();
    device.reply(D78Device::Cmd(0x26), D78Device::Cmd(0x26));
    device.clearRequests();
    reports.rows.clear();
    std::size_t sentAtCancel = 0;
    bool formUp = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (formUp || !view.form->isVisible())
            return;
        formUp = true;
        sentAtCancel = device.requests().size();
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    focus(panel.tvOut1Program);
    QTest::mouseClick(panel.btnUnSelect, Qt::LeftButton);
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(formUp);
    EXPECT_EQ(commands(), QByteArray("\x26\x28", 2));
    EXPECT_EQ(device.requests().size(), sentAtCancel) << "nothing more after the Cancel";
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(inputChannel(n)->childCount(), 1) << "channel " << n << " keeps its list";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

// Refresh A reads output A's three channels, each waiting up to a minute: a job with the progress
// form, whose Cancel ends it at once: nothing more is sent, the tree keeps its programs and the
// Cancel is told once, naming the unit.
TEST_F(D78ProgramPages, RefreshAIsAJobThatCancelEnds)
{
    scriptOutputs();
    QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
    ASSERT_EQ(outputChannel(1)->childCount(), 1);

    device.clearScript();
    device.clearRequests();
    reports.rows.clear();
    test::JobCancelled seen;
    {
        const test::HeldSilence held(device, D78Device::Cmd(0x24));
        seen = test::PressAndCancelTheJob(device, [&] { QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton); }, {},
            [&held] { return held.holding(); });
    }
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(commands(), QByteArray("\x24", 1)) << "the first channel's read, nothing after it";
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    EXPECT_EQ(outputChannel(1)->childCount(), 1) << "the tree keeps its programs";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
}

// An output channel whose read fails keeps the programs it listed; bound to another unit, the trees
// show their bare channels.
// An output table not read whole keeps the channel's programs, is told once, and leaves the channel
// not read: Modify Program refuses to send a record of it until a read brings it whole.
TEST_F(D78ProgramPages, AnOutputTableNotReadWholeIsKeptToldAndRefusesModify)
{
    scriptOutputs();
    TPrgInfo scrambled = D78Program(1, "News", 1);
    scrambled.scrambled = 1;
    scrambled.ecmCount = 1;
    scrambled.ecmPids[0] = 0x1F00;
    const QByteArray head = D78Device::Cmd(0x24) + char(1) + char(1) + QByteArray(3, '\0') + char(2);
    const QByteArray entries = D78Entries({scrambled, D78Program(2, "Sport", 1)});
    const QByteArray whole = head + entries + QByteArray::fromHex("a4040b000050");
    const std::vector<TableCutCase> cases = TableCutCases(head, entries, QByteArray::fromHex("a4040b000050"), 8);
    panel.muxTrees()->setEditProgram([](TPrgInfo &p) {
        p.setName("Renamed");
        return true;
    });
    const auto modifySends = [&] {
        panel.tvOut1Program->setCurrentItem(outputChannel(1)->child(0));
        focus(panel.tvOut1Program);
        device.clearRequests();
        QTest::mouseClick(panel.btnModifPrg, Qt::LeftButton);
        for (const QByteArray &r : device.requests())
            if (r.startsWith(D78Device::Cmd(0x22)))
                return true;
        return false;
    };
    for (const TableCutCase &c : cases) {
        SCOPED_TRACE(c.name);
        device.reply(D78Device::Cmd(0x24) + char(1), whole);
        QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
        ASSERT_EQ(outputChannel(1)->childCount(), 2);
        ASSERT_TRUE(modifySends()) << "read whole, Modify sends";

        device.reply(D78Device::Cmd(0x24) + char(1), c.reply);
        reports.rows.clear();
        QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
        EXPECT_EQ(outputChannel(1)->childCount(), 2);
        ASSERT_EQ(reports.rows.size(), 1);
        EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("Mux, Refresh A (output A programs of channel 1)")))
            << reports.rows[0].toStdString();
        boxes.clear();
        EXPECT_FALSE(modifySends()) << "a record of a channel not read whole is not sent";
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }
}

// The output block of 0x24 in parts: every part the 9 header bytes (flag at 7, count at 8), two
// bookkeeping bytes and the part count, then 1000 bytes of the entries (the last part the rest).
std::vector<QByteArray> D78OutputParts(int channel, int count, const QByteArray &entries)
{
    const QByteArray head =
        D78Device::Cmd(0x24) + char(channel) + char(1) + QByteArray(2, '\0') + char(1) + char(count);
    const int parts = int((entries.size() + 999) / 1000);
    std::vector<QByteArray> out;
    for (int i = 0; i < parts; ++i)
        out.push_back(head + QByteArray(2, '\0') + char(parts) + entries.mid(i * 1000, 1000));
    return out;
}

// Joined, the parts put the first entry's length at bytes 10 and 11: byte 11 is a data byte, and the
// table is as long as its parts, whatever that byte holds.
TEST_F(D78ProgramPages, AnOutputTableInPartsIsAsLongAsItsParts)
{
    scriptOutputs();
    // Five clear programs of about 300 bytes; the first one's provider and name are chosen so that its
    // entry length ends in `low`.
    const auto programsEndingIn = [](int low) {
        for (int provider = 0; provider <= 250; ++provider)
            for (int name = 1; name <= 32; ++name) {
                std::vector<TPrgInfo> programs;
                for (int n = 1; n <= 5; ++n) {
                    TPrgInfo p = D78Program(n, "Program", 1);
                    p.setProvider(QByteArray(250, 'p'));
                    programs.push_back(p);
                }
                programs[0].setName(QByteArray(name, 'n'));
                programs[0].setProvider(QByteArray(provider, 'p'));
                if (std::uint8_t(D78Entries(programs)[2]) == low)
                    return programs;
            }
        return std::vector<TPrgInfo>{};
    };
    for (int low : {1, 200}) {
        SCOPED_TRACE(low);
        const std::vector<TPrgInfo> programs = programsEndingIn(low);
        ASSERT_EQ(programs.size(), 5u);
        const QByteArray entries = D78Entries(programs);
        ASSERT_GT(entries.size(), 1000);
        ASSERT_LT(entries.size(), 2000);
        device.replyMany(D78Device::Cmd(0x24) + char(1), D78OutputParts(1, 5, entries));
        reports.rows.clear();
        QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
        EXPECT_TRUE(reports.rows.empty()) << reports.rows.value(0).toStdString();
        ASSERT_EQ(outputChannel(1)->childCount(), 5);
        EXPECT_TRUE(outputChannel(1)->child(4)->text(0).contains(QStringLiteral("Program")));
    }

    // One program more than the parts hold (byte 11 as many as the parts, where padding the last
    // part would have made an empty program of the zeros): refused, told, and the channel keeps its five.
    const std::vector<TPrgInfo> programs = programsEndingIn(2);
    ASSERT_EQ(D78OutputParts(1, 6, D78Entries(programs)).size(), 2u);
    device.replyMany(D78Device::Cmd(0x24) + char(1), D78OutputParts(1, 6, D78Entries(programs)));
    reports.rows.clear();
    QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
    EXPECT_EQ(outputChannel(1)->childCount(), 5);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("output A programs of channel 1"))) << reports.rows[0].toStdString();
}

TEST_F(D78ProgramPages, AnOutputChannelThatFailsKeepsItsProgramsUntilTheUnitChanges)
{
    scriptOutputs();
    QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
    ASSERT_EQ(outputChannel(1)->childCount(), 1);
    device.reply(D78Device::Cmd(0x24) + char(1), D78Device::Cmd(0x24) + char(1)); // too short to be a block
    reports.rows.clear();
    QTest::mouseClick(panel.btnRefreshCha, Qt::LeftButton);
    EXPECT_EQ(outputChannel(1)->childCount(), 1);
    EXPECT_EQ(reports.rows.size(), 1);

    orvik::test::FakeDevice other;
    panel.SetDevice(other.ip(), other.port());
    EXPECT_EQ(outputChannel(1)->childCount(), 0);
    EXPECT_EQ(inputChannel(2)->childCount(), 0);
}
