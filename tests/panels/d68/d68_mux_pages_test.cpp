/*
 * Clicks the buttons of the D68 panel's multiplex and pass-through pages while a fake device
 * answers, then compares the exact request bytes, the trees and fields, and the problems reported.
 * Answers are scripted by command prefix and the requests are logged; clearing the log leaves the
 * answers in force, so a test first brings a page into a known state, clears the log and then
 * clicks the button it is about. The scripted lists do not react to commands: a test that expects
 * a list to change after a write must script the new list itself before the click.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d68_mux_blocks.h"
#include "panels/d68/d68_dtmb_modulator_panel.h"
#include "panels/d68/d68_mux_pages.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_list.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"

#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::SameBytes;

namespace {

// The lengths are given explicitly because two of these prefixes end in a zero byte, which a
// QByteArray built from a plain C string would drop. They serve both to script the device by
// prefix and to build the expected requests.
const QByteArray kD68tInputPart("\x47\x68\x50\x01", 4);
const QByteArray kD68tOutputPart("\x47\x68\x50\x05", 4);
const QByteArray kD68tParse("\x47\x68\x50\x02", 4);
const QByteArray kD68tSelect("\x47\x68\x50\x03", 4);
const QByteArray kD68tUnselect("\x47\x68\x50\x04", 4);
const QByteArray kD68tModify("\x47\x68\x50\x07", 4);
const QByteArray kD68tMuxGet("\x47\x68\x50\x10\x00", 5);
const QByteArray kD68tMuxSet("\x47\x68\x50\x11\x00", 5);
const QByteArray kD68tModeGet("\x47\x68\x51", 3);
const QByteArray kD68tModeSet("\x47\x68\x52", 3);
const QByteArray kD68tPassGet("\x47\x68\x50\x12", 4);
const QByteArray kD68tPassSet("\x47\x68\x50\x13", 4);
const QByteArray kD68tPassDel("\x47\x68\x50\x14", 4);

// Builds one program record with 16-bit values in little-endian order and distinct numbers per
// program, so that a mixed-up record or field shows in a byte comparison. Program 8 gets 08 00 at
// offset 8, 08 01 at offset 10 and 08 02 at offset 18.
QByteArray d68tProgram(int number, quint8 routing, const QByteArray &name)
{
    QByteArray r(panels::kD68ProgramRecordSize, '\0');
    qToLittleEndian<quint16>(quint16(number), r.data() + 8);
    qToLittleEndian<quint16>(quint16(0x100 + number), r.data() + 10);
    r[14] = 1;
    r[16] = 2;
    qToLittleEndian<quint16>(quint16(0x200 + number), r.data() + 18);
    r[58] = char(routing);
    // Replaces as many bytes as the name has, so the record keeps its fixed size and the rest of
    // the name field stays zero. The name has to fit in the record behind offset 60.
    r.replace(60, name.size(), name);
    return r;
}

// The list data of the given programs, (number, routing) each, named "P<number>".
QByteArray d68tListData(const QList<std::pair<int, quint8>> &programs)
{
    QByteArray d(panels::kD68ListHeaderSize, '\0');
    // The program count sits at offset 4 of the header, little-endian, and the records follow the
    // header without gaps.
    qToLittleEndian<quint16>(quint16(programs.size()), d.data() + 4);
    for (auto [number, routing] : programs)
        d += d68tProgram(number, routing, "P" + QByteArray::number(number));
    // Zero padding brings the data to 5000 bytes, which serveList cuts into five parts of 1000.
    // Header and records together must not exceed that, or the padding length would go negative.
    return d + QByteArray(5000 - d.size(), '\0');
}

using D68tReports = orvik::test::ReportRecorder;

// Gives each test a fresh panel bound to its own fake device, with reports caught in a recorder
// and the program editor replaced by a function, so that no test waits for an operator.
class D68Pages : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // The device manager is reached through a global accessor and outlives the fixture, so it
        // is emptied before the panel is built and again in TearDown; otherwise one test's devices
        // could be seen by the next.
        GetDevMange()->Clear();
        panel = std::make_unique<TfmD68>();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->InitUI();
        // The page pointers are taken once InitUI has run, and the panel keeps the ownership.
        mul = panel->mulPage;
        pass = panel->passPage;
        // A small timeout keeps the tests with silent devices short; the cancel test raises it.
        mul->edtTimeout->setText(QStringLiteral("1"));
        // Takes the place of the editor dialog: it renames the program and returns true, which the
        // page takes as accepted. A test can assign another function, as the one with too many
        // streams does.
        mul->programEditor = [this](TPrgInfo &program) {
            ++edits;
            program.setName("Edited");
            return true;
        };
    }
    void TearDown() override { GetDevMange()->Clear(); }

    // Answers the part requests of one list command from `data` (1000 bytes a part).
    void serveList(const QByteArray &command, const QByteArray &data)
    {
        // The data is captured by value, because the handler answers long after the caller's
        // temporary list is gone.
        device.onPrefix(command, [data](const QByteArray &request) {
            // Byte 5 of a request is the part number, after the four command bytes and one zero
            // byte. The answer repeats the 6-byte request and adds that part's slice: part 2 gets
            // bytes 2000 to 2999, 1006 bytes in all.
            const int part = quint8(request[5]);
            return std::vector<FakeDatagram>{FakeDatagram(request + data.mid(part * 1000, 1000))};
        });
    }

    // Counts the logged requests since the log was last cleared, so a test clears it just before
    // the click it wants to measure.
    int countStarting(const QByteArray &prefix) const
    {
        int n = 0;
        for (const QByteArray &r : device.requests())
            n += r.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // The channel is the first child of the tree's first top-level item, and programs hang below
    // it. Both lookups go through the tree anew at each call, so they stay right after a refresh
    // has rebuilt the items.
    QTreeWidgetItem *inputChannel() const { return mul->tvInputProgram->topLevelItem(0)->child(0); }
    QTreeWidgetItem *outputChannel() const { return mul->tvOut1Program->topLevelItem(0)->child(0); }
    QStringList names(QTreeWidgetItem *channel) const
    {
        QStringList out;
        for (int i = 0; i < channel->childCount(); ++i)
            out << ProgramTreeNode::from(channel->child(i))->text(0);
        return out;
    }
    QTreeWidget *passList() const { return pass->fmTransparentTransmit1->lvTransparentTransmit; }

    // Members are destroyed in reverse order, so the panel goes first, while the device it talks
    // to and the recorder it holds a pointer to still exist. Keep the panel declared after both.
    FakeDevice device;
    D68tReports reports;
    std::unique_ptr<TfmD68> panel;
    TD68MulPage *mul = nullptr;
    TD68PassPage *pass = nullptr;
    int edits = 0;
};

} // namespace

TEST_F(D68Pages, RefreshInputParsesThenReadsFivePartsAndListsEveryProgram)
{
    device.echoWith(kD68tParse, QByteArray(1, '\0'));
    // The routings 1, 0 and 2 tell a test for non-zero from a test for exactly 1: the third
    // program must get the routed icon too.
    serveList(kD68tInputPart, d68tListData({{1, 1}, {2, 0}, {3, 2}}));
    // Refresh acts only with the channel node selected.
    mul->btnRefreshInput->click();
    EXPECT_TRUE(device.requests().empty());

    mul->tvInputProgram->setCurrentItem(inputChannel());
    mul->btnRefreshInput->click();
    const auto sent = device.requests();
    // One parse and five parts make six requests. The parse must come first, since it is what the
    // part reads depend on.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_TRUE(SameBytes(sent[0], QByteArray("\x47\x68\x50\x02\x00", 5)));
    for (int part = 0; part < 5; ++part)
        EXPECT_TRUE(SameBytes(sent[size_t(part) + 1], kD68tInputPart + char(0) + char(part)));
    ASSERT_EQ(inputChannel()->childCount(), 3);
    // Routed (any non-zero routing) or not.
    EXPECT_EQ(ProgramTreeNode::from(inputChannel()->child(0))->image(), kImageRouted);
    EXPECT_EQ(ProgramTreeNode::from(inputChannel()->child(1))->image(), kImageNotRouted);
    EXPECT_EQ(ProgramTreeNode::from(inputChannel()->child(2))->image(), kImageRouted);
    EXPECT_TRUE(reports.rows.isEmpty());
}

TEST_F(D68Pages, AMissingOrForeignPartKeepsTheProgramsShownAndIsReported)
{
    // A complete read comes first, so that there are programs on show which a failed read could
    // wrongly remove.
    serveList(kD68tOutputPart, d68tListData({{1, 1}, {2, 1}}));
    mul->btnRefreshOut->click();
    ASSERT_EQ(outputChannel()->childCount(), 2);
    const QStringList shown = names(outputChannel());

    struct Case {
        const char *what;
        std::function<void()> script;
    };
    // Each case spoils a different part of an otherwise complete list. The foreign answer has the
    // 1006 bytes of a genuine one, so its length alone does not give it away; the wrong part
    // answers the request for part 2 with the header of part 4.
    const Case cases[] = {
        {"silent part", [this] { device.silence(kD68tOutputPart + char(0) + char(3)); }},
        {"foreign sender",
         [this] { device.replyFrom(kD68tOutputPart + char(0) + char(1), QByteArray(1006, 'x'), QStringLiteral("127.0.0.2")); }},
        {"wrong part", [this] { device.reply(kD68tOutputPart + char(0) + char(2), kD68tOutputPart + char(0) + char(4)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.clearScript();
        // The full list is scripted again before the case's own answer, so that only the one part
        // goes wrong and the other parts can still be read.
        serveList(kD68tOutputPart, d68tListData({{1, 1}, {2, 1}}));
        c.script();
        reports.rows.clear();
        mul->btnRefreshOut->click();
        EXPECT_EQ(names(outputChannel()), shown);
        // One failed refresh gives one report, however many parts were left to read.
        EXPECT_EQ(reports.rows.size(), 1);
    }
}

// A list is read part after part (the input's after the device's parse), each waiting for its
// answer: a job with the progress form, whose Cancel ends it at once: nothing more is asked, the
// channel keeps the programs it showed and the Cancel is told once (never as a part missing).
TEST_F(D68Pages, ListReadsAreJobsThatCancelEnds)
{
    serveList(kD68tInputPart, d68tListData({{1, 1}}));
    serveList(kD68tOutputPart, d68tListData({{1, 1}, {2, 1}}));
    device.echoWith(kD68tParse, QByteArray(1, '\0'));
    // Both channels are filled first, one program in the input and two in the output, so that the
    // counts after a Cancel show that nothing was dropped.
    mul->tvInputProgram->setCurrentItem(inputChannel());
    mul->btnRefreshInput->click();
    mul->btnRefreshOut->click();
    ASSERT_EQ(inputChannel()->childCount(), 1);
    ASSERT_EQ(outputChannel()->childCount(), 2);
    // The wait for an answer has to outlast the moment the Cancel is pressed; with a short timeout
    // the read could fail by itself and be reported as a missing part.
    mul->edtTimeout->setText(QStringLiteral("5"));

    struct Case {
        const char *what;
        QPushButton *button;
        QByteArray silent; // the unit answers none of these
        QByteArray never;  // what the read would ask next
    };
    // The two cases stop a read at different depths: the input's before any part is asked for, the
    // output's after parts 0 and 1 have arrived, when a partly read list could already replace the
    // one shown.
    const Case cases[] = {
        {"Refresh Input: the parse", mul->btnRefreshInput, kD68tParse, kD68tInputPart},
        {"Refresh Output: the third part", mul->btnRefreshOut, kD68tOutputPart + char(0) + char(2),
         kD68tOutputPart + char(0) + char(3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.silence(c.silent);
        device.clearRequests();
        orvik::test::ExpectReadJobCancelled(device, [&c] { c.button->click(); });
        // The unanswered request went out once and was not repeated, and the one that would follow
        // it never went out.
        EXPECT_EQ(countStarting(c.silent), 1);
        EXPECT_EQ(countStarting(c.never), 0);
        EXPECT_EQ(inputChannel()->childCount(), 1);
        EXPECT_EQ(outputChannel()->childCount(), 2);
        EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(D68Pages, SelectWalksDownTheInputAndRebuildsTheOutputTwice)
{
    device.echoWith(kD68tParse, QByteArray(1, '\0'));
    serveList(kD68tInputPart, d68tListData({{1, 0}, {2, 0}, {3, 0}}));
    // The routings 1, 0 and 3 differ from the input list's on purpose: the output tree must take 1
    // alone, where the input's icon accepts any non-zero value.
    serveList(kD68tOutputPart, d68tListData({{1, 1}, {2, 0}, {3, 3}}));
    device.reply(kD68tSelect, kD68tSelect);
    mul->tvInputProgram->setCurrentItem(inputChannel());
    mul->btnRefreshInput->click();

    device.clearRequests();
    mul->btnSelectPrg->click(); // the channel node: nothing
    EXPECT_TRUE(device.requests().empty());

    mul->tvInputProgram->setCurrentItem(inputChannel()->child(1));
    mul->btnSelectPrg->click();
    const auto sent = device.requests();
    // One select plus two output reads of five parts makes eleven, which leaves no request for the
    // input list. The routed icon checked below therefore comes from the page itself, as the
    // scripted input list still says routing 0 for that program.
    ASSERT_EQ(sent.size(), 11u);
    // The last two bytes carry the row in the input channel, low byte first: row 1 gives 01 00.
    EXPECT_TRUE(SameBytes(sent[0], QByteArray("\x47\x68\x50\x03\x00\x01\x00", 7)));
    EXPECT_EQ(countStarting(kD68tOutputPart), 10);
    EXPECT_EQ(ProgramTreeNode::from(inputChannel()->child(1))->image(), kImageRouted);
    // The selection moves on to the next program, so repeated clicks route one program after
    // another.
    EXPECT_EQ(mul->tvInputProgram->currentItem(), inputChannel()->child(2));
    // Only routing byte 1 reaches the output tree.
    ASSERT_EQ(outputChannel()->childCount(), 1);
    EXPECT_TRUE(outputChannel()->child(0)->text(0).contains(QStringLiteral("P1")));
    EXPECT_TRUE(reports.rows.isEmpty());
}

TEST_F(D68Pages, UnselectSelectsTheSamePositionOrTheLastOrNothing)
{
    device.reply(kD68tUnselect, kD68tUnselect);
    serveList(kD68tInputPart, d68tListData({}));
    struct Case {
        int before, at, after;
        int selected; // -1: nothing
    };
    // Removing row 1 of three leaves a row 1 to select. Removing row 2 of three leaves rows 0 and
    // 1, so the selection falls back to 1. Removing the sole row leaves nothing to select.
    const Case cases[] = {{3, 1, 2, 1}, {3, 2, 2, 1}, {1, 0, 0, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        QList<std::pair<int, quint8>> before, after;
        // Every program gets routing 1, as the output tree would not show it otherwise and the row
        // counts would not match.
        for (int i = 0; i < c.before; ++i)
            before.append({i + 1, 1});
        for (int i = 0; i < c.after; ++i)
            after.append({i + 1, 1});
        serveList(kD68tOutputPart, d68tListData(before));
        mul->btnRefreshOut->click();
        ASSERT_EQ(outputChannel()->childCount(), c.before);
        mul->tvOut1Program->setCurrentItem(outputChannel()->child(c.at));
        // The shorter list is put in place before the click, because the page reads the output
        // again after the unselect and the fake device does not remove the program by itself.
        serveList(kD68tOutputPart, d68tListData(after));
        device.clearRequests();
        mul->btnUnSelect->click();
        EXPECT_TRUE(SameBytes(device.requests().front(), QByteArray("\x47\x68\x50\x04\x00", 5) + char(c.at) + char(0)));
        EXPECT_EQ(countStarting(kD68tInputPart), 5); // the input list read again, without a parse
        EXPECT_EQ(countStarting(kD68tParse), 0);
        QTreeWidgetItem *current = mul->tvOut1Program->currentItem();
        // With the channel empty the tree may have no current item or may fall back to a node
        // above the programs; both count as no program selected.
        if (c.selected < 0)
            EXPECT_TRUE(current == nullptr || current->parent() != outputChannel());
        else
            EXPECT_EQ(current, outputChannel()->child(c.selected));
    }
}

TEST_F(D68Pages, ModifySendsTheEditedRecordAndRefusesTooManyStreams)
{
    serveList(kD68tOutputPart, d68tListData({{7, 1}, {8, 1}}));
    device.reply(kD68tModify, kD68tModify);
    mul->btnRefreshOut->click();
    // Row 1 holds program 8, so a page that sent the first row's record would be caught by the
    // number.
    mul->tvOut1Program->setCurrentItem(outputChannel()->child(1));
    device.clearRequests();
    mul->btnModifPrg->click();
    ASSERT_GE(device.requests().size(), 1u);
    const QByteArray sent = device.requests().front();
    // The request is a 7-byte header followed by one whole program record. For row 1 the header
    // ends in 00 01, whereas select and unselect end in 01 00 for the same row.
    ASSERT_EQ(sent.size(), 147);
    EXPECT_TRUE(SameBytes(sent.left(7), QByteArray("\x47\x68\x50\x07\x00\x00\x01", 7)));
    // Only the name may differ from the record that was read. Comparing the whole record shows
    // that the fields the editor left alone went back unchanged.
    QByteArray expected = d68tProgram(8, 1, "Edited");
    EXPECT_TRUE(SameBytes(sent.mid(7), expected));
    EXPECT_EQ(countStarting(kD68tOutputPart), 5); // refreshed

    MessageBoxRecorder boxes;
    // This editor also returns true, so the refusal must come from the page's own check of the
    // stream count and not from a cancelled edit.
    mul->programEditor = [](TPrgInfo &program) {
        program.esCount = 11;
        return true;
    };
    mul->tvOut1Program->setCurrentItem(outputChannel()->child(0));
    device.clearRequests();
    mul->btnModifPrg->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(D68Pages, MuxGetShowsTheDevicesSettingsAndAFailedReadChangesNothing)
{
    // Three little-endian 32-bit words: 2a 00 00 00 is 0x2A, ab 0f 00 00 is 0xFAB, and the last
    // word, 1, checks the remap button. The spaces are for the reader; fromHex skips them.
    device.echoWith(kD68tMuxGet, QByteArray::fromHex("2a000000 ab0f0000 01000000"));
    device.echoWith(kD68tModeGet, QByteArray::fromHex("01000000"));
    mul->btnMulGet->click();
    EXPECT_EQ(mul->edtTransport_stream_id->text(), QStringLiteral("2A"));
    EXPECT_EQ(mul->edtOriginal_network_id->text(), QStringLiteral("FAB"));
    EXPECT_TRUE(mul->rbPidMap->isChecked());
    EXPECT_TRUE(mul->rbPortModePass->isChecked());
    EXPECT_TRUE(reports.rows.isEmpty());

    struct Case {
        const char *what;
        std::function<void()> script;
    };
    // Each case scripts both reads, since the answers of the case before stay in force. The
    // refusal has the 17 bytes of a good answer, 5 of command and 12 of settings, but not its
    // command; the short answers lack one byte of 12 and three bytes of 4.
    const Case cases[] = {
        {"refused", [this] { device.reply(kD68tMuxGet, QByteArray(17, '\xFF')); device.silence(kD68tModeGet); }},
        {"silent", [this] { device.silence(kD68tMuxGet); device.silence(kD68tModeGet); }},
        {"short", [this] { device.reply(kD68tMuxGet, kD68tMuxGet + QByteArray(11, '\0')); device.reply(kD68tModeGet, kD68tModeGet + char(0)); }},
        {"foreign", [this] {
             // These answers are complete and carry zeros. Had either been taken, the ids would
             // turn to 0 or the buttons would change, so the unchanged fields show that the sender
             // was checked.
             device.replyFrom(kD68tMuxGet, kD68tMuxGet + QByteArray(12, '\0'), QStringLiteral("127.0.0.2"));
             device.replyFrom(kD68tModeGet, kD68tModeGet + QByteArray(4, '\0'), QStringLiteral("127.0.0.2"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.script();
        reports.rows.clear();
        mul->btnMulGet->click();
        EXPECT_EQ(mul->edtTransport_stream_id->text(), QStringLiteral("2A"));
        EXPECT_EQ(mul->edtOriginal_network_id->text(), QStringLiteral("FAB"));
        EXPECT_TRUE(mul->rbPidMap->isChecked());
        EXPECT_TRUE(mul->rbPortModePass->isChecked());
        // One report for each read: the port mode is still asked for after the settings read has
        // failed.
        EXPECT_EQ(reports.rows.size(), 2);
    }
    EXPECT_TRUE(reports.rows.first().contains(QStringLiteral("no usable answer")));
}

TEST_F(D68Pages, MuxSetSendsBothWritesAndABadIdSendsNothing)
{
    device.echoWith(kD68tMuxGet, QByteArray::fromHex("2a000000 ab0f0000 01000000"));
    device.echoWith(kD68tModeGet, QByteArray::fromHex("01000000"));
    // Set works on settings that were read from the device, so the Get has to come first. The
    // script is then cleared, which leaves both writes without an answer.
    mul->btnMulGet->click();
    device.clearRequests();
    device.clearScript();
    mul->edtTransport_stream_id->setText(QStringLiteral("2A"));
    mul->edtOriginal_network_id->setText(QString());
    mul->rbPidMap->setChecked(true);
    mul->rbPortModeMux->setChecked(true);
    mul->btnMulSet->click();
    auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    // An empty id is sent as 0 and not refused, and the ids travel as little-endian words, so 2A
    // becomes 2a 00 00 00.
    EXPECT_TRUE(SameBytes(sent[0], kD68tMuxSet + QByteArray::fromHex("2a000000 00000000 01000000")));
    EXPECT_TRUE(SameBytes(sent[1], kD68tModeSet + QByteArray(4, '\0')));
    // The port mode is written even though the settings write before it got no answer, and each
    // failure is reported on its own.
    EXPECT_EQ(reports.rows.size(), 2); // neither write was answered

    MessageBoxRecorder boxes;
    // The first text is not hexadecimal; the second is, but its nine digits do not fit in 32 bits.
    // The port mode write must be held back as well, although nothing is wrong with it.
    for (const char *bad : {"xyz", "123456789"}) {
        device.clearRequests();
        mul->edtOriginal_network_id->setText(QLatin1String(bad));
        mul->btnMulSet->click();
        EXPECT_TRUE(device.requests().empty()) << bad;
    }
    EXPECT_EQ(boxes.count(), 2);
}

// The remap word and the port mode word go back as read while their pairs show what the read showed
// (only 1 shows "map" or "pass": a 5 or a 7 stays); once clicked, they send 1 or 0.
TEST_F(D68Pages, MuxSetSendsTheWordsTheOperatorLeftAsRead)
{
    const QByteArray settings = QByteArray::fromHex("2a000000 ab0f0000 05000000");
    device.echoWith(kD68tMuxGet, settings);
    device.echoWith(kD68tModeGet, QByteArray::fromHex("07000000"));
    mul->btnMulGet->click();
    // The words 5 and 7 show as not mapped and as multiplexing. Without this the test could not
    // tell a word kept from the read from one rebuilt out of the buttons, which would be 0.
    ASSERT_TRUE(mul->rbPidNotMap->isChecked());
    ASSERT_TRUE(mul->rbPortModeMux->isChecked());
    device.clearScript();
    device.clearRequests();
    mul->btnMulSet->click();
    auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(SameBytes(sent[0], kD68tMuxSet + settings));
    EXPECT_TRUE(SameBytes(sent[1], kD68tModeSet + QByteArray::fromHex("07000000")));

    // Now both choices differ from what the read showed, so both words become 1, while the ids
    // still go out as they were read.
    mul->rbPidMap->setChecked(true);
    mul->rbPortModePass->setChecked(true);
    device.clearRequests();
    mul->btnMulSet->click();
    sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(SameBytes(sent[0], kD68tMuxSet + QByteArray::fromHex("2a000000 ab0f0000 01000000")));
    EXPECT_TRUE(SameBytes(sent[1], kD68tModeSet + QByteArray::fromHex("01000000")));
}

TEST_F(D68Pages, PassThroughChangesGoToTheDeviceOneEntryAtATime)
{
    // Get: five announced, two held.
    device.echoWith(kD68tPassGet, QByteArray::fromHex("05000000 0001 0002 0003 0004"));
    pass->fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
    // The answer announces five entries but has bytes for two, and the list follows the bytes.
    // Each entry is two little-endian words, so 00 01 00 02 is old PID 0x0100 and new PID 0x0200.
    ASSERT_EQ(passList()->topLevelItemCount(), 2);
    EXPECT_EQ(passList()->topLevelItem(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(passList()->topLevelItem(1)->text(1), QStringLiteral("0x0300"));

    auto entry = [](quint16 oldPid, quint16 newPid) { return panels::D68PassTableOfOne({oldPid, newPid}); };
    // Add.
    int opened = 0;
    pass->passEntryDialog = [&](TTransparentTransmitItem &item) {
        ++opened;
        item.oldPid = 0x123;
        item.newPid = 0x456;
        item.inputChannel = 9; // not the operator's to change
        return true;
    };
    device.clearRequests();
    pass->fmTransparentTransmit1->btnAdd->click();
    ASSERT_EQ(passList()->topLevelItemCount(), 3);
    // The dialog's input channel 9 is dropped: the new row shows channel 1 in this column.
    EXPECT_EQ(passList()->topLevelItem(2)->text(0), QStringLiteral("0x0001"));
    // An add sends one table holding the new entry alone, not the whole list. The row stays
    // although this write gets no answer, and Clear below still deletes it.
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_TRUE(SameBytes(device.requests()[0], kD68tPassSet + entry(0x123, 0x456)));

    // Only the add went unanswered; the device answers the rest.
    device.reply(kD68tPassSet, kD68tPassSet);
    device.reply(kD68tPassDel, kD68tPassDel);
    // Modify cancelled still sends the row as it is.
    pass->passEntryDialog = [](TTransparentTransmitItem &) { return false; };
    passList()->setCurrentItem(passList()->topLevelItem(0));
    device.clearRequests();
    pass->fmTransparentTransmit1->btnModify->click();
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_TRUE(SameBytes(device.requests()[0], kD68tPassSet + entry(0x100, 0x200)));

    // Clear: one delete per row, last row first.
    device.clearRequests();
    pass->fmTransparentTransmit1->btnClear->click();
    EXPECT_EQ(passList()->topLevelItemCount(), 0);
    const auto sent = device.requests();
    // The rows are now 0x100, 0x300 and the added 0x123, so the deletes run in the opposite order,
    // each with a one-entry table.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(SameBytes(sent[0], kD68tPassDel + entry(0x123, 0x456)));
    EXPECT_TRUE(SameBytes(sent[1], kD68tPassDel + entry(0x300, 0x400)));
    EXPECT_TRUE(SameBytes(sent[2], kD68tPassDel + entry(0x100, 0x200)));
    // The sole report is the unanswered add. The dialog that counts its openings ran once, as it
    // was replaced before Modify.
    EXPECT_EQ(reports.rows.size(), 1);
    EXPECT_EQ(opened, 1);
}

// Clear sends a delete a row, each waiting up to a second: a job whose Cancel ends it. Nothing more
// is sent, the Cancel is told once, and the list keeps the rows whose delete did not go: the row the
// unit took the delete of before the Cancel is gone, as it is from the unit.
TEST_F(D68Pages, PassThroughClearIsAJobThatCancelEnds)
{
    device.echoWith(kD68tPassGet, QByteArray::fromHex("02000000 0001 0002 0003 0004"));
    pass->fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(passList()->topLevelItemCount(), 2);
    device.reply(kD68tPassDel, kD68tPassDel);
    device.clearRequests();
    const QByteArray lastRow = kD68tPassDel + panels::D68PassTableOfOne({0x300, 0x400});
    const QByteArray firstRow = kD68tPassDel + panels::D68PassTableOfOne({0x100, 0x200});
    // Clear starts with the last row, whose delete is answered; the Cancel falls on the delete of
    // the first row. Both requests are therefore expected in the log, but only the last row may
    // leave the list.
    orvik::test::ExpectWriteJobCancelled(
        device, firstRow, [this] { pass->fmTransparentTransmit1->btnClear->click(); }, {}, {lastRow, firstRow},
        QStringLiteral("part of the PID pass-through table"));
    ASSERT_EQ(passList()->topLevelItemCount(), 1);
    EXPECT_EQ(passList()->topLevelItem(0)->text(1), QStringLiteral("0x0100"));
}

// Bound to another unit, the page forgets what it read: the trees show bare channels, the ids are
// empty and the pass-through list is gone; Set says to read first and sends nothing until the new
// unit's settings were read, and then writes what it read. The new unit answers its Get but one of
// the two reads Set needs, each case leaving out another: Set sends it nothing and says what.
TEST_F(D68Pages, BoundToAnotherUnitTheSettingsWaitForItsGet)
{
    const struct {
        const char *name;
        QByteArray silent; // the read the new unit leaves unanswered; empty: none
        const char *notRead;
    } cases[] = {
        {"settings silent", kD68tMuxGet, "multiplex settings"},
        {"port mode silent", kD68tModeGet, "port mode"},
        {"every read answered", {}, nullptr},
    };
    MessageBoxRecorder boxes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the first unit, since the round before left the panel bound to a
        // device that went away with the end of the loop body.
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        device.echoWith(kD68tMuxGet, QByteArray::fromHex("2a000000 ab0f0000 01000000"));
        device.echoWith(kD68tModeGet, QByteArray::fromHex("01000000"));
        device.echoWith(kD68tPassGet, QByteArray::fromHex("01000000 0001 0002"));
        serveList(kD68tOutputPart, d68tListData({{1, 1}}));
        mul->btnMulGet->click();
        mul->btnRefreshOut->click();
        pass->fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
        // The page must really hold data from the first unit, or the empty trees after the change
        // of device would prove nothing.
        ASSERT_EQ(outputChannel()->childCount(), 1);
        ASSERT_EQ(passList()->topLevelItemCount(), 1);

        FakeDevice other;
        panel->SetDevice(other.ip(), other.port());
        EXPECT_EQ(outputChannel()->childCount(), 0);
        EXPECT_TRUE(mul->edtTransport_stream_id->text().isEmpty());
        EXPECT_TRUE(mul->edtOriginal_network_id->text().isEmpty());
        EXPECT_EQ(passList()->topLevelItemCount(), 0);

        boxes.clear();
        // Text in the id field alone must not count as settings read from the unit; the box asks
        // for a read all the same.
        mul->edtTransport_stream_id->setText(QStringLiteral("2A")); // typed: still not read
        mul->btnMulSet->click();
        EXPECT_TRUE(other.requests().empty());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

        // The ids 7 and 8 and the zero words all differ from the first unit's values, so a write
        // that still carried anything of the old unit would show.
        other.echoWith(kD68tMuxGet, QByteArray::fromHex("07000000 08000000 00000000"));
        other.echoWith(kD68tModeGet, QByteArray::fromHex("00000000"));
        // Silencing comes after the answers are scripted, so that it takes one of the two reads
        // away and leaves the other working.
        if (!c.silent.isEmpty())
            other.silence(c.silent);
        mul->btnMulGet->click();
        other.clearRequests();
        boxes.clear();
        mul->btnMulSet->click();
        if (c.notRead) {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
            // The box must name the read that is missing, although the other of the two succeeded.
            EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.notRead))) << boxes.lastText().toStdString();
            // Requests reach the fake device a little later than they are sent, so a short wait
            // comes before concluding that none went out.
            QTest::qWait(20);
            EXPECT_TRUE(other.requests().empty());
        } else {
            ASSERT_TRUE(other.waitForRequests(2));
            EXPECT_TRUE(SameBytes(other.requests()[0], kD68tMuxSet + QByteArray::fromHex("07000000 08000000 00000000")));
            EXPECT_TRUE(SameBytes(other.requests()[1], kD68tModeSet + QByteArray(4, '\0')));
            EXPECT_EQ(boxes.count(), 0);
        }
    }
}
