/*
 * Drives the mux page of the transcoder panel against a scripted fake device and checks three
 * results: the datagrams sent, the rows shown and the lines reported. The fixture scripts a
 * default set of replies, and a test then overrides single replies before it presses the panel's
 * own buttons. Requests, replies and reports pile up in shared fixture objects, so tests clear the
 * request log just before the press they measure. The helpers at the top build the program tables
 * and the four-byte requests that serve as script keys, as expected values and as replies too
 * short to hold a table.
 */
#include "editors/programs/modal_helper.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "panels/base/job_progress_seam.h"
#include "panels/base/t_main_interface.h"
#include "panels/da0/da0_transcoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;

namespace {

using DA0MuxReports = orvik::test::ReportRecorder;

// The table data of `count` programs named P1.. (routed to output A), with long providers so that
// ten programs need three datagrams.
QByteArray DA0ProgramData(int count, int channel)
{
    // Rows count from zero but names and program numbers from one: row 3 is P4 with programNumber
    // 4 and pmtPid 0x103. The expected request bytes further down rest on this offset.
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        TPrgInfo p;
        p.channel = quint32(channel);
        p.index = quint32(i);
        p.pmtPid = quint16(0x100 + i);
        p.routing = 1;
        p.programNumber = quint32(i + 1);
        p.setName("P" + QByteArray::number(i + 1));
        // Ten providers alone come to 2000 bytes, so with the other fields the data runs into a
        // third 1000-byte part.
        p.setProvider(QByteArray(200, 'v'));
        WritePrgTlvFull(p, data);
    }
    return data;
}

// The reply datagrams of command 0x23/0x24 for the channel: header, flag, program count, datagram
// count, then 1000 data bytes each.
std::vector<QByteArray> DA0TableParts(int command, int channel, int programs, int flag = 1, int announce = -1)
{
    const QByteArray data = DA0ProgramData(programs, channel);
    // Rounds up: 2300 bytes give 3299 / 1000 = 3 parts. No data would give 0, so the floor of 1
    // makes a channel without programs still answer with a bare header.
    const int parts = std::max<int>(1, int((data.size() + 999) / 1000));
    std::vector<QByteArray> out;
    for (int k = 0; k < parts; ++k) {
        // The header takes 11 bytes: 47 A0, command, channel, two zeros, flag at 6, program count
        // at 7, two zeros, datagram count at 10. It is the same in each part and carries no part
        // number, so only the order of sending places the data.
        QByteArray d("\x47\xA0", 2);
        d += char(command);
        d += char(channel);
        d += QByteArray(2, '\0');
        d += char(flag);
        d += char(programs);
        d += QByteArray(2, '\0');
        // A negative announce stands for the real number of parts; another value lets the header
        // promise a count that differs from what is sent.
        d += char(announce < 0 ? parts : announce);
        d += data.mid(k * 1000, 1000);
        out.push_back(d);
    }
    return out;
}

// The table reads are exactly these four bytes, so tests compare them whole. Longer requests, such
// as 0x21 with its 7 bytes, are matched by this prefix.
QByteArray DA0Req(int command, int channel)
{
    return QByteArray("\x47\xA0", 2) + char(command) + char(channel);
}

// Binds a real panel to the fake device and gives it a full set of answers, so a test scripts only
// what it wants different. A later script for the same request takes the place of the one set
// here.
class DA0MuxPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // Captions and reports are compared as English text, so the language is fixed before the
        // panel builds its page.
        SetLanguage(kLanguageEnglish);
        panel.SetDevice(device.ip(), device.port());
        panel.SetMainInterface(&reports);
        panel.InitUI();
        // Inputs: channel 1 three programs, the rest none; outputs: channel 2 ten programs in
        // three datagrams, channel 3 a reply without its flag.
        for (int ch = 1; ch <= 4; ++ch) {
            device.reply(DA0Req(0x21, ch), DA0Req(0x21, ch)); // no job number
            // Channels 2 to 4 get a header with a program count of 0, so a refresh finds them
            // empty instead of waiting for an answer.
            device.replyMany(DA0Req(0x23, ch), DA0TableParts(0x23, ch, ch == 1 ? 3 : 0));
            device.replyMany(DA0Req(0x24, ch), DA0TableParts(0x24, ch, ch == 2 ? 10 : 0, ch == 3 ? 0 : 1));
        }
        // These keys stop before the channel byte, so one entry per command serves the four
        // channels.
        for (int cmd : {0x25, 0x26, 0x58})
            device.echoWith(QByteArray("\x47\xA0", 2) + char(cmd), {});
    }
    // The shower outlives a test, and one test installs a lambda that holds a local by reference.
    // Resetting it keeps the next test from calling into a finished frame.
    void TearDown() override { SetJobProgressShower({}); }

    // Keeps the order of sending. A three-byte prefix gathers a command over the channels, a
    // four-byte one narrows it to a single channel.
    std::vector<QByteArray> sentWith(const QByteArray &prefix) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(prefix))
                out.push_back(r);
        return out;
    }

    QTreeWidgetItem *inputChannel(int ch) const { return ChNodeByNumber(panel.tvInputProgram, ch); }
    QTreeWidgetItem *outputChannel(int ch) const { return ChNodeByNumber(panel.tvOut1Program, ch); }

    // The panel keeps pointers into this fixture, so it is declared after the device and the
    // recorder: members die in reverse order, and the panel goes before what it uses.
    FakeDevice device;
    DA0MuxReports reports;
    TfmDA0 panel;
    MessageBoxRecorder boxes;
};

} // namespace

TEST_F(DA0MuxPage, RefreshOutputAssemblesTablesAndNamesTheChannels)
{
    // The device's own parts, among a stranger's and another channel's.
    const auto parts = DA0TableParts(0x24, 2, 10);
    ASSERT_EQ(parts.size(), 3u);
    const auto foreign = DA0TableParts(0x24, 4, 10);
    // Three parts are announced and five datagrams arrive. Were either stray counted as one of the
    // three, the table would fill early and leave out parts[2], where the last record ends.
    device.onPrefix(DA0Req(0x24, 2), [&](const QByteArray &) {
        return std::vector<FakeDatagram>{{parts[0]}, {foreign[1]}, {parts[1], 0, QStringLiteral("127.0.0.2")},
                                         {parts[1]}, {parts[2]}};
    });
    QTest::mouseClick(panel.btnRefreshOut, Qt::LeftButton);

    // One request for each of the four channels: neither the strays nor the flagless reply causes
    // a repeat.
    EXPECT_EQ(sentWith(QByteArray("\x47\xA0\x24", 3)).size(), 4u);
    ASSERT_EQ(outputChannel(2)->childCount(), 10);
    EXPECT_TRUE(outputChannel(2)->child(9)->text(0).contains(QStringLiteral("P10")));
    EXPECT_EQ(outputChannel(3)->childCount(), 0); // a reply without its flag
    const QStringList captions{QStringLiteral("ASI1"), QStringLiteral("ASI2"), QStringLiteral("EN CODER"),
                               QStringLiteral("IP IN")};
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(outputChannel(ch)->text(0), captions[ch - 1]);
        EXPECT_EQ(inputChannel(ch)->text(0), captions[ch - 1]);
    }
    // The flagless reply of channel 3 counts as an empty table, not as a failure, so nothing is
    // reported.
    EXPECT_TRUE(reports.rows.isEmpty());
}

// A table whose count passes the room is not taken (a table only whole): what the page held stays,
// and the operator is told.
TEST_F(DA0MuxPage, ATableWhoseCountPassesTheRoomIsNotTakenAndIsReported)
{
    std::vector<QByteArray> many;
    for (int k = 0; k < 34; ++k) {
        // The count byte 200 has its top bit set. Read as a signed char it would be -56, so the
        // 200 expected in the report also proves an unsigned read.
        QByteArray d = DA0Req(0x24, 1) + QByteArray(2, '\0') + char(1) + char(0) + QByteArray(2, '\0') + char(200);
        d += QByteArray(1000, char('a' + k % 26));
        many.push_back(d);
    }
    device.replyMany(DA0Req(0x24, 1), many);
    // A marker the read must leave alone: the caller's table may be replaced only by a complete
    // one. The 34 parts hold 34000 bytes, more than the 32768 allowed below.
    QByteArray table("held");
    EXPECT_FALSE(panel.ReadOutputPrgTable(1, table, 32768));
    EXPECT_EQ(table, QByteArray("held"));
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("200"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not taken"))) << reports.rows[0].toStdString();
}

TEST_F(DA0MuxPage, SelectAndCancelSendTheirRequestsAndRefresh)
{
    QTest::mouseClick(panel.btnRefreshOut, Qt::LeftButton);
    // Refresh Input reads only the channel of the current item, so channel 1 has to be picked
    // first.
    panel.tvInputProgram->setCurrentItem(inputChannel(1));
    QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton); // no job number: no dialog, still refreshed
    ASSERT_EQ(inputChannel(1)->childCount(), 3);

    // A channel node selected: Select sends nothing.
    device.clearRequests();
    QTest::mouseClick(panel.btnSelectPrg, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);

    panel.tvInputProgram->setCurrentItem(inputChannel(1)->child(1));
    QTest::mouseClick(panel.btnSelectPrg, Qt::LeftButton);
    std::vector<QByteArray> sent = device.requests();
    // One write, one read of the input channel concerned and four output reads.
    ASSERT_EQ(sent.size(), 6u);
    // After the channel byte 01 comes 02, which is row 1 counted from one, that is P2.
    EXPECT_EQ(sent[0].toHex(), QByteArray("47a025010201"));
    EXPECT_EQ(sent[1], DA0Req(0x23, 1));
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_EQ(sent[std::size_t(1 + ch)], DA0Req(0x24, ch));

    device.clearRequests();
    panel.tvOut1Program->setCurrentItem(outputChannel(2)->child(4));
    QTest::mouseClick(panel.btnUnSelect, Qt::LeftButton);
    sent = device.requests();
    // One write, then the four output tables at 1 to 4 and the four input tables at 5 to 8. Unlike
    // Select, Cancel reads the inputs of every channel again.
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent[0].toHex(), QByteArray("47a026020501"));
    EXPECT_EQ(sent[1], DA0Req(0x24, 1));
    EXPECT_EQ(sent[5], DA0Req(0x23, 1));
    EXPECT_EQ(sent[8], DA0Req(0x23, 4));
    EXPECT_TRUE(reports.rows.isEmpty());

    // A silent select is reported once.
    device.silence(QByteArray("\x47\xA0\x25", 3));
    // The item is looked up anew, because the refresh after the Cancel has read the input tables
    // again and older item pointers may not have survived it.
    panel.tvInputProgram->setCurrentItem(inputChannel(1)->child(0));
    QTest::mouseClick(panel.btnSelectPrg, Qt::LeftButton);
    EXPECT_EQ(reports.rows.size(), 1);
}

TEST_F(DA0MuxPage, RefreshInputOpensTheJobDialogOnlyForTheDevicesAnswer)
{
    std::vector<std::uint32_t> jobs;
    // Takes the place of the job dialog: it notes the job number and returns at once, so the press
    // does not block.
    SetJobProgressShower([&](QWidget *, std::uint32_t job, const QString &, int) {
        jobs.push_back(job);
        return 1;
    });
    panel.tvInputProgram->setCurrentItem(inputChannel(1));
    // Same job bytes, but command 0x22 instead of 0x21. It must open no dialog, while the table
    // read that follows still has to fill the tree.
    device.reply(DA0Req(0x21, 1), QByteArray("\x47\xA0\x22\x01\x78\x56\x34\x12", 8)); // another command's
    QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(inputChannel(1)->childCount(), 3);

    // The job number sits after the four header bytes, lowest byte first: 78 56 34 12 is
    // 0x12345678.
    device.reply(DA0Req(0x21, 1), QByteArray("\x47\xA0\x21\x01\x78\x56\x34\x12", 8));
    QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
    // Exactly one entry, so the earlier reply with the wrong command added none.
    EXPECT_EQ(jobs, std::vector<std::uint32_t>{0x12345678u});
    EXPECT_EQ(sentWith(DA0Req(0x21, 1)).front().size(), 7);
}

TEST_F(DA0MuxPage, ModifySendsTheRecordThenRefreshesTheOutput)
{
    QTest::mouseClick(panel.btnRefreshOut, Qt::LeftButton);
    panel.tvOut1Program->setCurrentItem(outputChannel(2)->child(3));
    device.clearRequests();
    // Set up before the press, since the modal dialog holds the click until it is closed. Without
    // this the test would hang there.
    test::programs::WhenModal<QWidget>([](QWidget *modal) {
        if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
            ok->click();
    });
    QTest::mouseClick(panel.btnModifPrg, Qt::LeftButton);
    // The record plus one output read for each of the four channels.
    ASSERT_TRUE(device.waitForRequests(5));
    const std::vector<QByteArray> sent = device.requests();
    const QByteArray record = sent[0];
    EXPECT_TRUE(record.startsWith(QByteArray::fromHex("47a02202")));
    // Bytes 4 and 5 hold a big-endian length that is 2 more than the entry; a length of 232 gives
    // entry 230 and a datagram of 242 bytes. The casts keep a byte above 0x7F from turning
    // negative.
    const int entry = (std::uint8_t(record[4]) << 8 | std::uint8_t(record[5])) - 2;
    EXPECT_EQ(record.size(), entry + 12);
    // The 04 is row 3 counted from one, the P4 picked above.
    EXPECT_EQ(record.mid(6, 2).toHex(), QByteArray("0104"));
    EXPECT_EQ(sent[1], DA0Req(0x24, 1));
}

// Each program writer on its own: after A's tables it writes to A; bound to B, whose table feeding
// that writer ends short (a failed read) while B's other reads answer, the operator picks the same
// row where it is still shown and presses: nothing of A's programs reaches B.
TEST_F(DA0MuxPage, ProgramWritersSendNothingOfATableReadFromAnotherUnit)
{
    struct Case
    {
        const char *writer;
        QTreeWidget *TfmDA0::*tree;
        // silentRead is the table command that B answers with a bare four-byte header, and write
        // is the command byte looked for after the press. The row counts from zero within the
        // channel.
        int channel, row, silentRead, write;
    };
    const Case cases[] = {
        {"btnSelectPrg", &TfmDA0::tvInputProgram, 1, 1, 0x23, 0x25},
        {"btnUnSelect", &TfmDA0::tvOut1Program, 2, 4, 0x24, 0x26},
        {"btnModifPrg", &TfmDA0::tvOut1Program, 2, 3, 0x24, 0x22},
    };
    FakeDevice b(QStringLiteral("127.0.0.3"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer);
        QTreeWidget *tree = panel.*c.tree;
        auto *writer = panel.findChild<QPushButton *>(QLatin1String(c.writer));
        ASSERT_TRUE(writer);
        // Reads both trees from the bound unit, picks the row, presses the writer and returns only
        // that writer's datagrams. The log is cleared after the reads, so just the press is
        // counted.
        const auto readAndPress = [&](FakeDevice &unit) {
            panel.tvInputProgram->setCurrentItem(inputChannel(1));
            QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
            QTest::mouseClick(panel.btnRefreshOut, Qt::LeftButton);
            QTreeWidgetItem *channel = ChNodeByNumber(tree, c.channel);
            // On B the short read may leave no such row. Then nothing is picked here and the press
            // acts on whatever the tree still has as its current item.
            if (channel && channel->childCount() > c.row)
                tree->setCurrentItem(channel->child(c.row));
            unit.clearRequests();
            test::programs::WhenModal<QWidget>([](QWidget *modal) {
                if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
                    ok->click();
            });
            QTest::mouseClick(writer, Qt::LeftButton);
            std::vector<QByteArray> writes;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(QByteArray("\x47\xA0", 2) + char(c.write)))
                    writes.push_back(r);
            return writes;
        };

        panel.SetDevice(device.ip(), device.port());
        // Exactly one write shows that row, button and dialog work for this case. Without it, an
        // empty result on B could come from a press that never sends anything.
        EXPECT_EQ(readAndPress(device).size(), 1u) << "no positive control on A";

        // B answers as A does, but the read behind the writer ends short of a table.
        b.clearScript();
        // B is scripted again for each case because the read that ends short changes between 0x23
        // and 0x24.
        for (int ch = 1; ch <= 4; ++ch) {
            b.reply(DA0Req(0x21, ch), DA0Req(0x21, ch));
            // The short reply stops before the flag and the counts. The other command gets whole
            // tables, so B is clearly reachable and only the writer's own tree lacks its data.
            for (int command : {0x23, 0x24})
                if (command == c.silentRead)
                    b.reply(DA0Req(command, ch), DA0Req(command, ch));
                else
                    b.replyMany(DA0Req(command, ch), DA0TableParts(command, ch, ch == 1 || ch == 2 ? 3 : 0));
        }
        for (int cmd : {0x25, 0x26, 0x58})
            b.echoWith(QByteArray("\x47\xA0", 2) + char(cmd), {});
        panel.SetDevice(b.ip(), b.port());
        EXPECT_TRUE(readAndPress(b).empty());
    }
}

// Every loop that waits per channel runs as a job with the progress form: the output tables (Refresh
// Output), the input tables read after a Cancel Program, and the pass-through tables. To a unit
// silent to them, Cancel ends the job at once: nothing more is sent, the trees and the list keep what
// they showed and the Cancel is told once, naming the unit.
TEST_F(DA0MuxPage, EveryReadOfTheChannelsIsAJobThatCancelEnds)
{
    // After the channel come a count of 1 and one five-byte entry: outputs 03, old PID 0x0011, new
    // PID 0x0012.
    device.reply(DA0Req(0x4B, 1), QByteArray::fromHex("47a04b0101" "0300110012"));
    for (int ch = 2; ch <= 4; ++ch)
        device.reply(DA0Req(0x4B, ch), QByteArray("\x47\xa0\x4b", 3) + char(ch) + char(0));
    QTest::mouseClick(panel.btnRefreshOut, Qt::LeftButton);
    panel.tvInputProgram->setCurrentItem(inputChannel(1));
    QTest::mouseClick(panel.btnRefreshInput, Qt::LeftButton);
    QTest::mouseClick(panel.btnGetTransparentTransmitTable, Qt::LeftButton);
    // Folds the three views into one text of row counts: 3 inputs on channel 1, 10 outputs on
    // channel 2 and 1 pass-through row read "3/10/1".
    const auto shown = [&] {
        return QString::number(inputChannel(1)->childCount()) + QLatin1Char('/')
               + QString::number(outputChannel(2)->childCount()) + QLatin1Char('/')
               + QString::number(panel.lvTransparentTransmit->topLevelItemCount());
    };
    ASSERT_EQ(shown(), QStringLiteral("3/10/1"));
    struct Case
    {
        const char *name;
        QByteArray silent; // the requests the unit does not answer
        std::function<void()> press;
        QByteArray first; // the request under way at the Cancel
        const char *job;  // the job cancelled
    };
    // The order matters: a command once silenced stays silent for the later cases. Cancel Program
    // needs its output tables (0x24) answered, so the case that silences 0x24 comes last.
    const Case cases[] = {
        // The unselect and the output tables are answered; the input tables are not.
        {"all inputs (Cancel Program)", QByteArray("\x47\xA0\x23", 3),
         [&] {
             panel.tvOut1Program->setCurrentItem(outputChannel(2)->child(4));
             QTest::mouseClick(panel.btnUnSelect, Qt::LeftButton);
         },
         DA0Req(0x23, 1), "Reading the input programs"},
        {"pass-through Get", QByteArray("\x47\xA0\x4B", 3),
         [&] { QTest::mouseClick(panel.btnGetTransparentTransmitTable, Qt::LeftButton); }, DA0Req(0x4B, 1),
         "Reading the PID pass-through list"},
        {"output (Refresh Output)", QByteArray("\x47\xA0\x24", 3),
         [&] { QTest::mouseClick(panel.btnRefreshOut, Qt::LeftButton); }, DA0Req(0x24, 1),
         "Reading the output programs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.silence(c.silent);
        device.clearRequests();
        // Cleared per case, so the single report expected below belongs to this Cancel.
        reports.rows.clear();
        const test::JobCancelled seen =
            test::PressAndCancelTheJob(device, c.press, QString::fromLatin1(c.job));
        ASSERT_TRUE(seen.formUp);
        EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
        ASSERT_FALSE(device.requests().empty());
        // The last datagram sent is the read that was waiting. Only its first bytes are compared,
        // so the check does not depend on what may follow the channel.
        EXPECT_EQ(device.requests().back().left(c.first.size()), c.first);
        // A loop that went on after the Cancel would have asked channel 2 as well and made this 2.
        EXPECT_EQ(sentWith(c.silent).size(), 1u) << "the first channel's read only";
        EXPECT_EQ(shown(), QStringLiteral("3/10/1")) << "the trees and the list keep what they showed";
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed")))
            << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
    }
}

// ---- PID pass-through -------------------------------------------------------------------------------

TEST_F(DA0MuxPage, PidPassGetAndSet)
{
    device.reply(DA0Req(0x4B, 1), QByteArray::fromHex("47a04b0100"));
    device.reply(DA0Req(0x4B, 2), QByteArray::fromHex("47a04b0200"));
    // Two entries of five bytes: 03 0100 0200 goes to A and B, 01 0031 0041 to A alone. The first
    // byte is a bit set, 1 for A and 2 for B.
    device.reply(DA0Req(0x4B, 3), QByteArray::fromHex("47a04b0302" "0301000200" "0100310041"));
    device.reply(DA0Req(0x4B, 4), QByteArray::fromHex("47a04b0403" "0200500060")); // announces more than it carries
    QTest::mouseClick(panel.btnGetTransparentTransmitTable, Qt::LeftButton);
    // Two rows from channel 3 and one from channel 4. The cut table keeps the entry that arrived
    // whole, and the shortfall is reported once.
    ASSERT_EQ(panel.lvTransparentTransmit->topLevelItemCount(), 3);
    const QTreeWidgetItem *first = panel.lvTransparentTransmit->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("0x0003"));
    EXPECT_EQ(first->text(1), QStringLiteral("A,B"));
    EXPECT_EQ(first->text(2), QStringLiteral("0x0100"));
    EXPECT_EQ(panel.lvTransparentTransmit->topLevelItem(1)->text(0), QStringLiteral("0x0003"));
    EXPECT_EQ(panel.lvTransparentTransmit->topLevelItem(2)->text(1), QStringLiteral("B"));
    EXPECT_EQ(reports.rows.size(), 1); // the cut table

    // Rows for channels 2 and 4 only: four requests, channels 1 and 3 empty.
    panel.lvTransparentTransmit->clear();
    // Stands in for the dialog. The fields are input channel, output bits, old PID and new PID, in
    // the order the request carries them after its count.
    panel.editPassRow = [](const PidPassEntry *) { return PidPassEntry{2, 1, 0x0101, 0x0102}; };
    QTest::mouseClick(panel.btnAdd, Qt::LeftButton);
    // 0x1FFF is the highest value a 13-bit PID can take.
    panel.editPassRow = [](const PidPassEntry *) { return PidPassEntry{4, 3, 0x1FFF, 0x0020}; };
    QTest::mouseClick(panel.btnAdd, Qt::LeftButton);
    device.clearRequests();
    QTest::mouseClick(panel.btnSetTransparentTransmitTable, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(4));
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 4u);
    // A channel without rows is still written, with a count of 0, so the request sets its table to
    // empty instead of skipping it.
    EXPECT_EQ(sent[0].toHex(), QByteArray("47a04a0100"));
    // Channel 02, count 01, then the entry: outputs 01, old PID 0101, new PID 0102.
    EXPECT_EQ(sent[1].toHex(), QByteArray("47a04a02010101010102"));
    EXPECT_EQ(sent[2].toHex(), QByteArray("47a04a0300"));
    EXPECT_EQ(sent[3].toHex(), QByteArray("47a04a0401031fff0020"));
}

TEST_F(DA0MuxPage, PidPassSilentOrShortRepliesChangeNoRow)
{
    // A row entered by hand, never read from the unit: a Get that fails must not wipe it.
    panel.editPassRow = [](const PidPassEntry *) { return PidPassEntry{1, 1, 0x10, 0x20}; };
    QTest::mouseClick(panel.btnAdd, Qt::LeftButton);
    // The empty array stands for no answer at all. The second reply ends after the channel, before
    // the count byte, so it must not pass for an empty table.
    for (const QByteArray &channel1 : {QByteArray(), QByteArray::fromHex("47a04b01")}) {
        SCOPED_TRACE(channel1.size());
        if (channel1.isEmpty())
            device.silence(DA0Req(0x4B, 1));
        else
            device.reply(DA0Req(0x4B, 1), channel1);
        device.reply(DA0Req(0x4B, 2), QByteArray::fromHex("47a04b0200"));
        QTest::mouseClick(panel.btnGetTransparentTransmitTable, Qt::LeftButton);
        ASSERT_EQ(panel.lvTransparentTransmit->topLevelItemCount(), 1);
        EXPECT_EQ(panel.lvTransparentTransmit->topLevelItem(0)->text(2), QStringLiteral("0x0010"));
    }
}

TEST_F(DA0MuxPage, PidPassDialogTakesHexPidsAndRefusesWhatDoesNotFit)
{
    // The real dialog: channel 5 and PID 2000 are refused there; 4, 100 and 1FF are taken.
    QStringList refused;
    // Runs while the Add press further down is held by the dialog. A refused OK leaves the dialog
    // open, so the three tries go through the same one.
    test::programs::WhenModal<TfrmTransparentTransmit>([&](TfrmTransparentTransmit *dialog) {
        EXPECT_FALSE(dialog->edtOutChId->isEnabled());
        EXPECT_EQ(dialog->lblInputRange->text(), QStringLiteral("1~4"));
        // The PIDs are hex: 2000 is 8192, one past the limit of 0x1FFF. std::pair turns the
        // literals into const char*, so entries of different lengths share the one type this list
        // needs.
        for (const auto &[channel, pid] : {std::pair{"5", "100"}, std::pair{"4", "2000"}, std::pair{"4", "100"}}) {
            dialog->edtInChId->setText(QLatin1String(channel));
            dialog->edtOldPid->setText(QLatin1String(pid));
            dialog->edtNewPid->setText(QStringLiteral("1FF"));
            // A refusal shows a message box, so a higher count after OK marks the try as refused;
            // the accepted one must add none.
            const qsizetype before = boxes.count();
            dialog->btnOk->click();
            if (boxes.count() > before)
                refused << QLatin1String(channel);
        }
    });
    QTest::mouseClick(panel.btnAdd, Qt::LeftButton);
    EXPECT_EQ(refused, (QStringList{QStringLiteral("5"), QStringLiteral("4")}));
    ASSERT_EQ(panel.lvTransparentTransmit->topLevelItemCount(), 1);
    const QTreeWidgetItem *row = panel.lvTransparentTransmit->topLevelItem(0);
    EXPECT_EQ(row->text(0), QStringLiteral("0x0004"));
    // The typed 100 becomes 0x0100; read as decimal it would show 0x0064.
    EXPECT_EQ(row->text(2), QStringLiteral("0x0100"));
    EXPECT_EQ(row->text(3), QStringLiteral("0x01FF"));

    // At most 64 rows per input channel.
    panel.editPassRow = [](const PidPassEntry *) { return PidPassEntry{4, 1, 0x10, 0x20}; };
    // One row for channel 4 is already there, so 63 presses fill the 64 places and the last is
    // refused with a box that names the limit. The rows are identical, so duplicates are accepted
    // and counted.
    for (int i = 0; i < 64; ++i)
        QTest::mouseClick(panel.btnAdd, Qt::LeftButton);
    EXPECT_EQ(panel.lvTransparentTransmit->topLevelItemCount(), 64);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("64")));
}
