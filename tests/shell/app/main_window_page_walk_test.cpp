// The conformance walk over the main window's own device pages (the registry's built-in pages), made
// as the window makes them: a page reads device A's node (which answers everything), the tree then
// selects device B's node of the same kind, and every button that writes is pressed (the page's own,
// Confirm under the tree, Local Save from the toolbar). Nothing that reaches B, and no saved file, may
// carry A's bytes. A second pass lets B answer everything, then only some requests: a list the silent
// requests filled keeps its rows. Last, the differential pass: the same page of a second window,
// never bound to A, must send a partly answering B what this one sends. A page with a read beside its
// blocks that shapes their controls (SideReadsOf) has that read come late, then lost once, and its
// writers, nothing edited, must send what the unit gave (test::SideReadPasses). The buttons come from
// what the pages' controls declare (DeviceButtonRoleOf), so a new page joins the walk by itself.

#include "editors/nit/tabout_box4.h"
#include "main_window_fixture.h"
#include "pages/scrambler_page.h"
#include "panels/panel_registry.h"
#include "shell/app/shared_dialogs.h"
#include "shell/app/toolbar_commands.h"
#include "support/panel_walk.h"
#include "support/side_reads.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/transport/selection.h"
#include "support/walk_nit_frames.h"
#include "support/first_unit_run.h"
#include "support/sets_as_given.h"
#include "support/walk_operator.h"
#include "support/walk_shared_dialogs.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace orvik {
namespace {

using test::WalkDevice;
using test::WalkSeams;

struct WalkedPage {
    std::string pageName;
    int treeType;
};

std::vector<WalkedPage> EveryBuiltinPage()
{
    std::vector<WalkedPage> pages;
    for (const TBuiltinPage &row : BuiltinPages())
        for (const int type : row.treeTypes)
            pages.push_back({row.pageName, type});
    return pages;
}

class MainWindowPageWalkTest : public test::MainWindowFixture, public ::testing::WithParamInterface<WalkedPage>
{
protected:
    // The window with the program-wide dialogs open, as start-up leaves it: a page's program dialog
    // (the four-output multiplexer's Modify Program) is one of them, and reads as none while they are
    // closed.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        CreateSharedDialogs();
        prepare(*m_window);
    }
    void TearDown() override
    {
        DestroySharedDialogs();
        MainWindowFixture::TearDown();
    }
    // A window as the walk drives it: every built-in page made, shown (a tab built when first shown
    // is built only on a window shown), no pause, and Local Save into the seams' folder.
    void prepare(TForm1 &window)
    {
        window.MakeBuiltinPages();
        window.show();
        auto *commands = window.findChild<TToolbarCommands *>();
        ASSERT_NE(commands, nullptr);
        commands->SetPause([](int) {});
        commands->SetFileChooser([this](QFileDialog &dialog) {
            return dialog.acceptMode() == QFileDialog::AcceptSave
                       ? QDir(m_seams.folder()).filePath(QStringLiteral("local-save-%1.cfg").arg(++m_saves))
                       : QString();
        });
    }

    // The widgets of the page: its tab, and the channel tabs that come with the 4-in-1 encoder's.
    static QList<QWidget *> pageWidgets(const TForm1 &window)
    {
        QList<QWidget *> found;
        for (int i = 0; i < window.PageControl1->count(); ++i) {
            QWidget *tab = window.PageControl1->widget(i);
            if (window.PageControl1->isTabVisible(i) && tab->objectName() != QLatin1String("tabFreqPoint"))
                found << tab;
        }
        return found;
    }
    QList<QWidget *> pageWidgets() const { return pageWidgets(*m_window); }
    static QList<QAbstractButton *> buttons(const TForm1 &window, DeviceButtonRole role)
    {
        QList<QAbstractButton *> found;
        for (QWidget *page : pageWidgets(window))
            found << test::DeviceButtonsUnder(page, role);
        return found;
    }
    // Everything the last press or selection started has ended and reached the device.
    static void settle()
    {
        QString pending;
        EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending))
            << "still under way: " << pending.toStdString();
    }
    void selectAndSettle(QTreeWidgetItem *node)
    {
        select(node);
        settle();
    }
    static void pressReads(const TForm1 &window)
    {
        if (window.BitBtn1->isVisibleTo(&window))
            window.BitBtn1->click();
        settle();
        EXPECT_TRUE(test::PressButtons(buttons(window, DeviceButtonRole::Reads))) << "a read did not settle";
    }
    void pressReads() { pressReads(*m_window); }
    static void pressWrites(const TForm1 &window)
    {
        if (window.BitBtn2->isVisibleTo(&window))
            window.BitBtn2->click();
        settle();
        EXPECT_TRUE(test::PressButtons(buttons(window, DeviceButtonRole::Writes))) << "a write did not settle";
        window.btnSaveDevCfg->click();
        settle();
    }
    void pressWrites() { pressWrites(*m_window); }
    std::vector<std::pair<QString, int>> rowCounts() const
    {
        std::vector<std::pair<QString, int>> counts;
        for (QWidget *page : pageWidgets())
            for (const auto &row : test::ItemRowCounts(page))
                counts.push_back(row);
        return counts;
    }
    // The window as one copy of the differential pass: `nodes` maps each unit to its node in the
    // window's tree; the pages ask the installed selection (one a process) for the selected node, so
    // the window's own (`selection`) is installed while the walk drives it. Each copy's turn meets the
    // program-wide dialogs fresh (test::OpenProgramWideDialogsAnew): whenever a window selects a unit
    // other than from A (the window that read A takes to B what A left in them).
    test::WalkCopy copyOf(const TForm1 &window, SelectionProvider *selection,
                          std::map<const WalkDevice *, QTreeWidgetItem *> nodes)
    {
        return {[this, nodes, selection, &window](const WalkDevice &device) {
                    const WalkDevice *&last = m_selected[&window];
                    if (!last || last->pattern().ofB())
                        test::OpenProgramWideDialogsAnew();
                    last = &device;
                    InstallSelectionProvider(selection);
                    selectAndSettle(nodes.at(&device));
                },
                [&window, selection] {
                    InstallSelectionProvider(selection);
                    pressReads(window);
                },
                [this, &window, selection] {
                    InstallSelectionProvider(selection);
                    pressWrites(window);
                    std::vector<QByteArray> saved;
                    for (auto &[name, bytes] : m_seams.TakeSavedFiles())
                        saved.push_back(std::move(bytes));
                    return saved;
                }};
    }

    void expectNothingOfA(const WalkDevice &b, const char *when)
    {
        settle();
        const std::string found = test::FindingsOfA(b, m_seams, when);
        EXPECT_TRUE(found.empty()) << found;
    }

    WalkSeams m_seams;
    int m_saves = 0;
    std::map<const TForm1 *, const WalkDevice *> m_selected; // the unit each copy selected last
};

// The dialogs a window's pages show: its own, and the program-wide ones, which are windows of their
// own without a parent.
QList<QDialog *> DialogsOf(const TForm1 &window)
{
    QList<QDialog *> dialogs = window.findChildren<QDialog *>();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && !dialogs.contains(dialog))
            dialogs << dialog;
    return dialogs;
}

// The first row `level` levels below the top of a tree (0: its first row), if any.
QTreeWidgetItem *FirstAtLevel(const QTreeWidget *tree, int level)
{
    const std::function<QTreeWidgetItem *(QTreeWidgetItem *, int)> down = [&](QTreeWidgetItem *item, int below) {
        if (below == 0)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = down(item->child(i), below - 1))
                return found;
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = down(tree->topLevelItem(i), level))
            return found;
    return nullptr;
}

// The type probe of the two-output multiplexer tells it from the teletext multiplexer by an echo
// (47 43 01, the teletext unit's stream read): a walk device of the two-output kind stays silent to it,
// so the tree's type stands; one of the teletext kind answers it as that unit does.
std::function<bool(const QByteArray &)> AnswersAsItsKind(int treeType)
{
    return [treeType](const QByteArray &request) { return treeType != 2 || request != QByteArray("\x47\x43\x01", 3); };
}

// The configuration backup that Local Save reads from the four-output and teletext multiplexers
// (47 b0 00 00, then chunk by chunk): the opening reply names transfer 0 and 16 bytes, chunk 0 brings
// them (the unit's pattern), chunk 1 is the end mark. None echoes its request.
std::vector<test::WalkReply> ConfigBackupReplies()
{
    const QByteArray transfer(4, '\0');
    return {{QByteArray("\x47\xb0\x00\x00", 4), 9, {{0, QByteArray(1, '\0') + transfer + QByteArray("\0\0\0\x10", 4)}}, 0, 0x01, 1, false},
            {QByteArray("\0\0", 2) + transfer, 21, {{0, QByteArray(1, '\0') + transfer}}, 0, 0x01, 1, false},
            {QByteArray("\0\x01", 2) + transfer, 1, {{0, QByteArray(1, 0x02)}}, 0, 0x01, 1, false}};
}

// The status (47 0f) of a multiplexer whose program lists come in the compact format (0, at byte 8 of
// the record), and each channel's list of one program: the input lists (47 <type> 03 c) unrouted, the
// output lists (47 <type> 08 c apply) routed to output A. A compact list: unfragmented (byte 6 not 1),
// one record (byte 7), the record with one stream and a 4-byte name, not scrambled.
std::vector<test::WalkReply> CompactProgramLists(char type)
{
    std::vector<test::WalkReply> replies{{QByteArray("\x47\x0f", 2), 64, {{8, QByteArray(4, '\0')}}}};
    const auto list = [](const QByteArray &request, char route) {
        const int at = 4 - int(request.size()); // the list's bytes 8 on begin after the echo
        return test::WalkReply{request, 30 - int(request.size()),
                               {{at + 2, QByteArray("\x00\x01", 2)}, {at + 7, QByteArray(1, route) + '\0'},
                                {at + 16, QByteArray(1, 0x03)}, {at + 21, QByteArray(1, 0x04)}}};
    };
    for (char channel = 1; channel <= 8; ++channel) {
        replies.push_back(list(QByteArray("\x47", 1) + type + '\x03' + channel, 0));
        for (const char apply : {0, 1})
            replies.push_back(list(QByteArray("\x47", 1) + type + '\x08' + channel + apply, 1));
    }
    return replies;
}

// The four-output multiplexer's flags (SDT and NIT insertion of each output: 47 47 01 item 00) come
// in 25 bytes, the flag at byte 9; the PID remapping flag (47 47 0a 00) at byte 4. Each answered on
// by A and off by B.
std::vector<test::WalkReply> Mux4OutReplies()
{
    const QByteArray on(1, 0x01), off(1, '\0');
    std::vector<test::WalkReply> replies;
    for (const char item : {0x09, 0x0a, 0x0b, 0x0c}) {
        replies.push_back({QByteArray("\x47\x47\x01", 3) + item + '\0', 20});
        replies.back().choices = {{4, on, off}};
    }
    replies.push_back({QByteArray("\x47\x47\x0a\x00", 4), 20});
    replies.back().choices = {{0, on, off}};
    // Its status names the compact program list format, and each channel's list holds one program.
    for (const test::WalkReply &reply : CompactProgramLists('\x47'))
        replies.push_back(reply);
    // The routing table (47 47 01 06 00): its size code at byte 5 (A's 1: 256 bytes; B's 2: 512), the
    // table from byte 9.
    replies.push_back({QByteArray("\x47\x47\x01\x06\x00", 5), 4 + 512});
    replies.back().choices = {{0, on, QByteArray(1, 0x02)}};
    for (const test::WalkReply &reply : ConfigBackupReplies())
        replies.push_back(reply);
    return replies;
}

// The teletext multiplexer's unit: its stream read (47 43 01, also the type probe) in the 10 bytes
// its page takes, its SDT flag (47 43 09 00) in 5, its four data service ports (47 43 15 00) as
// values its lists hold, the PID pairs of each channel (47 43 13 c: a count, then the pairs) one pair
// each, and the backup program list (47 43 19 00: a 4-byte count, then 4-byte rows) one row.
std::vector<test::WalkReply> TeletextMuxReplies()
{
    std::vector<test::WalkReply> replies{
        {QByteArray("\x47\x43\x01", 3), 7},
        {QByteArray("\x47\x43\x09\x00", 4), 1},
        {QByteArray("\x47\x43\x15\x00", 4), 4, {{0, QByteArray("\x01\x02\x03\x04", 4)}}},
        {QByteArray("\x47\x43\x19\x00", 4), 8, {{0, QByteArray("\x01\x00\x00\x00", 4)}}},
    };
    for (char channel = 1; channel <= 8; ++channel)
        replies.push_back({QByteArray("\x47\x43\x13", 3) + channel, 5, {{0, QByteArray(1, 0x01)}}});
    // Its status names the compact program list format, and each channel's input and output list
    // holds one program: Select, Delete, Edit and ModifCA have a program row to act on.
    for (const test::WalkReply &reply : CompactProgramLists('\x43'))
        replies.push_back(reply);
    for (const test::WalkReply &reply : ConfigBackupReplies())
        replies.push_back(reply);
    return replies;
}

// The two-output multiplexer's program tables of one program each (36-byte records, the program
// numbers, channel 1's CA block after them), the PIDs, streams, name and number the unit's pattern:
// the count (1), the record, a byte, the length of the numbers (2), the number, and on channel 1 a
// byte and the length of the CA block (none). A channel's input list (47 03 c) echoes the request and
// lists the program unrouted; its output view (47 08 c 00) begins with 47 08 c and lists it routed.
std::vector<test::WalkReply> Mux2ProgramLists()
{
    std::vector<test::WalkReply> replies;
    const auto table = [](char channel, char routing, int at) {
        std::vector<std::pair<int, QByteArray>> values{{at, QByteArray(1, 0x01)},
                                                       {at + 36, QByteArray(1, routing)},
                                                       {at + 38, QByteArray(1, 0x02)}};
        if (channel == 1)
            values.push_back({at + 42, QByteArray(1, '\0')});
        return values;
    };
    for (char channel = 1; channel <= 8; ++channel) {
        const int length = channel == 1 ? 43 : 41;
        replies.push_back({QByteArray("\x47\x03", 2) + channel, length, table(channel, 0, 0)});
        std::vector<std::pair<int, QByteArray>> view = table(channel, 1, 3);
        view.insert(view.begin(), {0, QByteArray("\x47\x08", 2) + channel});
        replies.push_back({QByteArray("\x47\x08", 2) + channel + '\0', 3 + length, view, 0, 0x01, 1, false});
    }
    return replies;
}

// The two-output multiplexer's unit: its settings (47 01, sent 100, 10 or 2 bytes long) fill a reply
// buffer of the request's size (7 for the 2-byte one); its SDT flag (47 43 10 00) comes in 5; each
// channel's lists hold one program.
std::vector<test::WalkReply> Mux2OutReplies()
{
    std::vector<test::WalkReply> replies{{QByteArray("\x47\x01", 2) + QByteArray(98, '\0'), 0},
                                         {QByteArray("\x47\x01", 2) + QByteArray(8, '\0'), 0},
                                         {QByteArray("\x47\x01", 2), 5},
                                         {QByteArray("\x47\x43\x10\x00", 4), 1}};
    for (const test::WalkReply &reply : Mux2ProgramLists())
        replies.push_back(reply);
    return replies;
}

// The super encoder's unit: its program on/off table (47 48 01 02 00: its length, 640 low byte
// first, at bytes 7 and 8, the table from byte 9), each channel's input (47 48 03 c) and output
// (47 48 08 c apply) program list as a whole table of one program, routed (a list not read whole is
// not taken, so the pattern alone lists nothing to select), each channel's PID pass-through list
// (Local Save stores the configuration only with all of them read), its general parameters (47 48 04:
// 268 bytes, more than the round's pad) and its IP output block (47 48 16), each port in them one a
// port takes (Confirm refuses any other).
std::vector<test::WalkReply> SuperEncoderReplies()
{
    static const QByteArray kPort("\xd2\x04\x00\x00", 4); // 1234, low byte first
    std::vector<test::WalkReply> replies{{QByteArray("\x47\x48\x01\x02\x00", 5), 644, {{2, QByteArray("\x80\x02", 2)}}},
                                         {QByteArray("\x47\x48\x04", 3), 268, {{260, kPort}}},
                                         {QByteArray("\x47\x48\x16", 3), 188,
                                          {{8, kPort}, {48, kPort}, {88, kPort}, {128, kPort}}}};
    TPrgInfo program;
    program.routing = 1;
    program.pmtPid = 0x0100;
    program.programNumber = 1;
    program.pcrPid = 0x0101;
    program.esCount = 1;
    program.esTypes[0] = 2;
    program.esPids[0] = 0x0101;
    program.setName("W");
    QByteArray entry;
    WritePrgTlv(program, entry);
    // The 8-byte header after the echo: one program (byte 7). Each channel's PID pass-through list
    // (47 48 13 c: a count, then the pairs) one pair.
    for (char channel = 1; channel <= 8; ++channel) {
        replies.push_back({QByteArray("\x47\x48\x13", 3) + channel, 5, {{0, QByteArray(1, 0x01)}}});
        replies.push_back({QByteArray("\x47\x48\x03", 3) + channel, int(4 + entry.size()),
                           {{0, QByteArray(3, '\0') + '\x01' + entry}}});
        for (const char apply : {'\x00', '\x01'})
            replies.push_back({QByteArray("\x47\x48\x08", 3) + channel + apply, int(3 + entry.size()),
                               {{0, QByteArray(2, '\0') + '\x01' + entry}}});
    }
    return replies;
}

// The hand-made reads of a page (name_treetype) that take a reply of one size, or come in numbered
// datagrams, as the page's units answer them (the pattern's bytes after the echoed request, values a
// Confirm checks answered in range).
const std::vector<test::WalkReply> &FixedReplies(const WalkedPage &page)
{
    static const std::map<std::string, std::vector<test::WalkReply>> replies{
        {"tabEncoder_1", {{QByteArray(1, 0x05), 112}}},           // the 113-byte parameter block
        {"tabMux2Out_2", Mux2OutReplies()},
        // The teletext multiplexer's stream read (47 43 01) as its page shows it, in 10 bytes; its SDT
        // flag (47 43 09 00) in 5.
        {"tabTeletextMux_12", TeletextMuxReplies()},
        {"tabSuperEncoder_13", SuperEncoderReplies()},
        {"tabMux4Out_11", Mux4OutReplies()},
        {"tabMux4Out_15", Mux4OutReplies()},
        {"tabEncoder4in1_General_9", {{QByteArray(1, 0x01), 412}}}, // the 413-byte parameter block
        // The configuration of a four-channel scrambler: 547 bytes, the 4-byte request echoed.
        // Local Save records it again (47 40 03: 544 bytes after the echo) and the AC table page by
        // page (47 40 05: the page count at byte 5; one page of no rows).
        {"tabStandAloneScramble_8",
         {{QByteArray("\x47\x40\x03\x00", 4), 543},
          {QByteArray("\x47\x40\x03", 3), 544},
          {QByteArray("\x47\x40\x05", 3), 3, {{2, QByteArray(1, 0x01)}}}}},
        // The 22-byte parameter block with the values Set checks in range (473.00 MHz, 6.875 Msym/s,
        // each low byte first; loop-out and input the first of their lists, RF attenuation 10.0 dB,
        // 64QAM, Annex A), so that Set and Local Save send it; the program order's Get and Parse
        // (count 3: three entries); the PID flags (47 44 05: one byte a PID, 1 for a filtered one).
        {"tabQam_3",
         {{QByteArray("\x47\x44\x03", 3), 19,
           {{0, QByteArray("\xc4\xb8\x00\x00\xdb\x1a\x00\x00\x00", 9)},
            {11, QByteArray("\x00\x64\x02\x00", 4)}}},
          {QByteArray("\x47\x44\x0a\x00", 4), 19},
          {QByteArray("\x47\x44\x0a\x02", 4), 19}, {QByteArray("\x47\x44\x05", 3), 8192}}},
        // The 11-byte status, its ASI-to-DS3 mode one of the ten (the pattern's 0x11 is past them).
        {"tabDs3_5", {{QByteArray("\x47\x41\x01", 3), 8, {{1, QByteArray("\x04", 1)}}}}},
        // The 19-byte parameter block with the values Confirm checks in range (output 473.00 MHz,
        // tuner 1200 MHz, 64QAM, tuner input; the pattern's rate and attenuation already are), the
        // 32-byte program selection, and the program list and the parse: two 46-byte records in one
        // datagram numbered 1 of 1.
        {"tabQpskToQam_6",
         {{QByteArray("\x47\x42\x01", 3), 16,
           {{0, QByteArray("\xc4\xb8\x00\x00", 4)}, {6, QByteArray("\xb0\x04", 2)}, {12, QByteArray("\x02", 1)},
            {14, QByteArray("\x01", 1)}}},
          {QByteArray("\x47\x42\x07", 3), 32},
          {QByteArray("\x47\x42\x06", 3), 92, {}, 1000, 0x01, 1},
          {QByteArray("\x47\x42\x05", 3), 92, {}, 1000, 0x01, 1}}},
    };
    static const std::vector<test::WalkReply> none;
    const auto found = replies.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == replies.end() ? none : found->second;
}

// The pages (name_treetype) whose every write is narrower than the pattern's run of four bytes, so
// that no write can carry A's bytes for the positive control to find. For them the positive control
// counts the writes to A after its reads (the same presses sent B, never read, none); their own tests
// check the bytes.
const std::map<std::string, std::string> &NarrowWriters()
{
    static const std::map<std::string, std::string> pages{
        // Confirm sends the two modes, one byte each (an index into the list of modes).
        {"tabDs3_5", "one byte a mode"},
    };
    return pages;
}

// The lists of a page (name_treetype) that a read which fails empties by design (the list it showed is
// gone, and with it what was read with it, so no write sends it): the partly silent pass does not
// count their rows. Each row says why.
const std::vector<QString> &EmptiedByAFailedRead(const WalkedPage &page)
{
    static const std::map<std::string, std::vector<QString>> lists{
        // Exception: the program list read and the parse empty the program tree before they ask, and
        // one that fails leaves it empty; the selection read with the old list is forgotten with it,
        // so Confirm asks for a read rather than send a selection the tree no longer shows.
        {"tabQpskToQam_6", {QStringLiteral("TreeView5")}},
    };
    static const std::vector<QString> none;
    const auto found = lists.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == lists.end() ? none : found->second;
}

// The rows of the lists not named in `emptied` (a list's own path, or a view inside it).
std::vector<std::pair<QString, int>> WithoutLists(std::vector<std::pair<QString, int>> counts,
                                                  const std::vector<QString> &emptied)
{
    std::erase_if(counts, [&](const std::pair<QString, int> &row) {
        const QStringList parts = row.first.split(QLatin1Char('/'));
        return std::any_of(emptied.begin(), emptied.end(), [&](const QString &list) { return parts.contains(list); });
    });
    return counts;
}

// The writes to a node never read that a page (name_treetype) may send, each one line of a finding
// (the text after "B never read: " or "B not read since selected: "): only a write whose every data
// byte the operator typed into the dialog the press opened and confirmed (answered OK), or chose on
// the page for the selected node (a radio, a check box, a list row), never one that sends a kept
// value, list or block. Each row says why.
const std::vector<std::string> &TypedByTheOperator(const WalkedPage &page)
{
    static const std::vector<std::string> kMux4FlagChoices{
        "btnSetSDT_InsertA \"Set\" sent 47 47 02 0b 00 01 00 01 00 00 00",
        "btnChANitInsertSet \"Set\" sent 47 47 02 09 00 01 00 01 00 00 00",
        "btnSetSDT_InsertB \"Set\" sent 47 47 02 0c 00 01 00 01 00 00 00",
        "btnChBNitInsertSet \"Set\" sent 47 47 02 0a 00 01 00 01 00 00 00",
        "btnPidMappingSet \"Set\" sent 47 47 0a 01 00",
    };
    // The two-output multiplexer's NIT Send (NitRowsTyped): the unit never gives its NIT; the
    // operator composes it on the page for the node selected (here the row the walk confirmed in the
    // dialog of Add, Net_ID 1, network name "DTV"), and selecting another node forgets it. The one
    // section (version byte and CRC after the count of NITs this window sent: 1 on the never read
    // node, 3 after A's) fills the packet area of 1024 bytes with stuffing, the rest of the datagram
    // is zero.
    const auto mux2Nit = [](const char *versionAndCrc) {
        std::string line = std::string("BitBtn88 \"Send\" sent 47 04 47 40 10 10 00 40 f0 25 00 01 ") + versionAndCrc;
        for (int i = 0; i < 979; ++i)
            line += " ff";
        for (int i = 0; i < 1022; ++i)
            line += " 00";
        return line;
    };
    static const std::map<std::string, std::vector<std::string>> writes{
        // The SDT Setting carries nothing but the radio the operator clicked for the node (Disable,
        // the walk's last click).
        {"tabMux2Out_2",
         {
             "BitBtn19 \"Setting\" sent 47 43 10 01 00",
             mux2Nit("c3 00 00 f0 05 40 03 44 54 56 f0 13 00 01 00 01 f0 0d 44 0b 01 00 00 00 ff f1 03 00 68 75 00 54 ef 41 58"),
             mux2Nit("c7 00 00 f0 05 40 03 44 54 56 f0 13 00 01 00 01 f0 0d 44 0b 01 00 00 00 ff f1 03 00 68 75 00 d2 d7 70 b8"),
         }},
        // Each flag's Set and the PID remapping Set carry nothing but the radio the operator clicked
        // for the node (the walk's last click: Disable, No).
        {"tabMux4Out_11", kMux4FlagChoices},
        {"tabMux4Out_15", kMux4FlagChoices},
        // The SDT, force-video and PID mapping Settings carry the radio the operator clicked; the
        // ports and intervals Settings the rows he chose in all four lists (the walk's last: "8" and
        // 255, values 08 and ff).
        {"tabTeletextMux_12",
         {
             "BitBtn67 \"Setting\" sent 47 43 09 01 00 00",
             "btnForceVideoOptSet \"Setting\" sent 47 43 0b 01 01",
             "btnPidMappingSet \"Setting\" sent 47 43 0a 01 01",
             "btnDataServicePorts \"Setting\" sent 47 43 15 01 08 08 08 08",
             "btnTeleMuxIntervalSet \"Setting\" sent 47 43 18 01 ff ff ff ff",
         }},
    };
    static const std::vector<std::string> none;
    const auto found = writes.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == writes.end() ? none : found->second;
}

// The rows a page (name_treetype) has picked just before a writer's turn while the walk presses them on
// a unit read whole (test::RowPick: view, depth, the writer): a writer the page enables only while a
// program row is current is skipped when its turn finds a channel row current (one a read before it
// left, such as the teletext multiplexer's "Input", which walks the input channels one by one), and
// the walk's own program pick comes only with a press.
const std::vector<test::RowPick> &ProgramRowPicks(const WalkedPage &page)
{
    static const std::map<std::string, std::vector<test::RowPick>> picks{
        {"tabTeletextMux_12",
         {{QStringLiteral("TreeView8"), 2, QStringLiteral("BitBtn57 \"Select\"")},
          {QStringLiteral("TreeView9"), 2, QStringLiteral("BitBtn60 \"Delete\"")},
          {QStringLiteral("TreeView9"), 2, QStringLiteral("BitBtn59 \"Edit\"")}}},
    };
    static const std::vector<test::RowPick> none;
    const auto found = picks.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == picks.end() ? none : found->second;
}

// The pages (name_treetype) whose NIT list the walk types for the node selected, as an operator
// does. The row dialog of Add (kept by the page and shown again) is answered afresh on every
// showing, so that each pass's Add confirms a row; Send is pressed right after that Add, before Edit,
// Delete and Clear take the row away again (`order`, each pair: first, then). For A the walk types
// another Net_ID (`networkId` edit: 2, where the page starts at 1), which Add puts into A's row too,
// and does not put it back: a list or Net_ID kept from A sends B other bytes than B's own. Where only
// the declared controls are pressed (B read whole), the walk ticks the list's check box (`enable`)
// and confirms a row in `add` first, as the operator does before Send.
struct NitTyping {
    std::vector<std::pair<QString, QString>> order;
    QString networkId;
    QString enable, add;
};
const NitTyping &NitRowsTyped(const WalkedPage &page)
{
    static const std::map<std::string, NitTyping> typings{
        {"tabMux2Out_2",
         {{{QStringLiteral("BitBtn88 \"Send\""), QStringLiteral("BitBtn84 \"Edit\"")}},
          QStringLiteral("Edit313"),
          QStringLiteral("CheckBox1"),
          QStringLiteral("BitBtn10")}},
    };
    static const NitTyping none;
    const auto found = typings.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == typings.end() ? none : found->second;
}

// Local Save of a kind the console keeps no page file for: the toolbar returns without asking for
// a file.
constexpr const char *kNoLocalSaveFile =
    "the console keeps no Local Save file for this kind (the toolbar's Local Save has no page file for its tree type and returns without asking for one)";
// Send of a page's NIT list: enabled only once the list holds a row, which comes only from the row
// dialog of Add or a list file; the unit has no NIT read.
constexpr const char *kNitRowsTyped =
    "needs a typed dialog: the NIT row dialog of Add (TS ID, network ID, frequency, symbol rate, modulation) confirmed, which enables Send; the list is never read from the unit. Its own rebinding case: TeletextMuxNitTest.SendCarriesNothingTypedForAnotherUnit";

// The declared writers of a page (name_treetype) that cannot write to the unit the walk read, by
// control name (ControlName), each with its reason.
const std::map<QString, std::string> &WithoutAPositiveControl(const WalkedPage &page)
{
    static const std::map<std::string, std::map<QString, std::string>> writers{
        {"tabDs3_5",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), kNoLocalSaveFile},
         }},
        {"tabMux4Out_15",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), kNoLocalSaveFile},
         }},
        {"tabQam_3",
         {
             {QStringLiteral("QPushButton \"Set\""), "the NIT tree's Set sends the tree its Parse built from the unit's NIT sections; the walk's unit's bytes are no NIT section (table_id is not 0x40), so the tree stays unread and Set sends nothing. Its own rebinding case: QamFrame.WritersSendNothingOfWhatWasReadFromAnotherNode"},
         }},
        {"tabQpskToQam_6",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), kNoLocalSaveFile},
         }},
        {"tabQpsk_4",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), kNoLocalSaveFile},
         }},
        {"tabStandAloneScramble_8",
         {
             {QStringLiteral("BitBtn23 \"AC Table\""), "needs a typed dialog: the AC table dialog (TAboutBox10) edited and closed with its Confirm button, which the walk's answers do not press; the table must also have been read from the unit. Its own rebinding case: ScramblerRebindFixture.AcTableSendsNothingOfATableReadFromAnotherUnit"},
             {QStringLiteral("pmiScramblerCat \"Edit CAT\""), "reads the CAT section (GetScramblerPmtV1) before the editor opens; the walk's unit's padded reply is no section, so it reports a communication error and never opens the editor (then it needs a typed dialog: the CA section form, confirmed). Its own rebinding case: ScramblerSectionRebindFixture.EditCatSendsNothingOfAUnitReadBefore"},
             {QStringLiteral("pmiScramblerPmt \"Edit PMT\""), "needs a program row of TreeView4 with a \"PMT 0x...\" child, which only the program parse gives; the walk's unit's tree has none, so it returns without sending. Its own rebinding case: ScramblerSectionRebindFixture.EditPmtSendsNothingOfAUnitReadBefore"},
         }},
        {"tabTeletextMux_12",
         {
             {QStringLiteral("BitBtn68 \"Send\""), kNitRowsTyped},
         }},
    };
    static const std::map<QString, std::string> none;
    const auto found = writers.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == writers.end() ? none : found->second;
}

// The declared writers of a page (name_treetype) that write to A after A's whole read but send nothing
// to B after B's whole read, each with its reason; those without a control on A have none on B either.
const std::map<QString, std::string> &WithoutAPositiveControlOnB(const WalkedPage &page)
{
    static const std::map<std::string, std::map<QString, std::string>> writers{};
    static std::map<std::string, std::map<QString, std::string>> both;
    const std::string name = page.pageName + "_" + std::to_string(page.treeType);
    auto [at, added] = both.try_emplace(name, WithoutAPositiveControl(page));
    if (added) {
        if (const auto found = writers.find(name); found != writers.end())
            at->second.insert(found->second.begin(), found->second.end());
    }
    return at->second;
}

// The writes of a page (name_treetype) that go to a unit read in part and never to the same unit read
// whole, by the whole datagram as the own-read oracle writes it (hex), each with its reason: only a
// writer that acts only while a read failed, on the operator's own click.
const std::map<QString, std::string> &ActsOnlyWhileAReadFailed(const WalkedPage &page)
{
    static const std::map<std::string, std::map<QString, std::string>> writes{};
    static const std::map<QString, std::string> none;
    const auto found = writes.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == writes.end() ? none : found->second;
}

// The reads beside a page's blocks that set the rows of the controls showing them (name_treetype),
// for the side-read passes: each row says what the read shapes. The four-output and teletext
// multiplexers take their program lists in the format the status query names (47 0f, bytes 8..11),
// so the channels' trees, and the programs a writer routes, hang on it; the QPSK-to-QAM adapter's
// program list (47 42 06) gives the program rows whose check boxes show the selection (47 42 07)
// that Confirm sends back (its parse, 47 42 05, lists them again: lost too, the page forgets the
// selection and Confirm sends nothing to judge); the scrambler's AC table pages (47 40 05) fill each
// channel's AC index list, whose rows the block's indexes name.
const std::vector<QByteArray> &SideReadsOf(const WalkedPage &page)
{
    static const QByteArray kStatus("\x47\x0f", 2);
    static const std::map<std::string, std::vector<QByteArray>> reads{
        {"tabMux4Out_11", {kStatus}},
        {"tabMux4Out_15", {kStatus}},
        {"tabTeletextMux_12", {kStatus}},
        {"tabQpskToQam_6", {QByteArray("\x47\x42\x06", 3)}},
        {"tabStandAloneScramble_8", {QByteArray("\x47\x40\x05", 3)}},
    };
    static const std::vector<QByteArray> none;
    const auto found = reads.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == reads.end() ? none : found->second;
}

// The bytes a page's writers send other than the unit gave after every read, by design, by page
// (test::BytesTheWriteSets): each with its reason.
const std::vector<test::BytesTheWriteSets> &BytesThePageSets(const WalkedPage &page)
{
    static const std::map<std::string, std::vector<test::BytesTheWriteSets>> bytes{
        // PID Filter (47 44 06 + 8192 flags): 1 for a marked PID, else 0, and the read (47 44 05)
        // marks only 1, so a unit's 02 goes back as 00.
        {"tabQam", {{QByteArray("\x47\x44\x06", 3), 0, 8192, "the PID flags' write carries only 1 and 0"}}},
    };
    static const std::vector<test::BytesTheWriteSets> none;
    const auto found = bytes.find(page.pageName);
    return found == bytes.end() ? none : found->second;
}

TEST_P(MainWindowPageWalkTest, WritesOnlyWhatItReadFromTheSelectedNode)
{
    QElapsedTimer clock;
    clock.start();
    WalkDevice a(test::kWalkPatternA);
    WalkDevice b(test::kWalkPatternB);
    test::ControlPresser presser(m_seams, {&a, &b});
    const NitTyping &nitTyping = NitRowsTyped(GetParam());
    presser.SetPressedBefore(nitTyping.order);
    const bool nitRowsTyped = !nitTyping.networkId.isEmpty();
    constexpr int kA = 0, kB = 1;
    const std::vector<std::string> &expected = TypedByTheOperator(GetParam());
    const std::vector<std::string> mended; // no finding of a page is excused
    std::string unexpected, ofA;
    std::vector<test::PressRecord> pressed;
    const QList<QObject *> windowControls{m_window->BitBtn1, m_window->BitBtn2, m_window->btnSaveDevCfg};
    // The page's polls run at their own rhythm (a monitor timer, the scrambler's link poll thread):
    // each is held while a control is pressed, so its datagrams are not taken for the press's, and
    // runs again once the presses are over.
    std::vector<QPointer<QTimer>> heldTimers;
    QPointer<pages::TScramblerPage> heldLinkPoll;
    // While B's writers are pressed after B's whole read, a dialog the window keeps and shows again is a
    // new question on each press, as it was on its first showing for A.
    bool askAfresh = false;
    // While the writers of a page that read A are pressed, a tree of inputs and their programs (its
    // title, the inputs, their programs) whose current row is no program (the walk's value pass leaves
    // an input current) has its first program picked, so that a writer acting on a program has one.
    bool pickPrograms = false;
    presser.SetBeforeEachPress([&] {
        const QList<QDialog *> dialogs = DialogsOf(*m_window);
        for (QDialog *dialog : askAfresh ? dialogs : QList<QDialog *>())
            WalkSeams::AskAfresh(dialog);
        for (QDialog *dialog : nitRowsTyped ? dialogs : QList<QDialog *>())
            if (qobject_cast<TAboutBox4 *>(dialog))
                WalkSeams::AskAfresh(dialog);
        for (QWidget *page : pageWidgets()) {
            for (QTreeWidget *tree : pickPrograms ? page->findChildren<QTreeWidget *>() : QList<QTreeWidget *>()) {
                const QTreeWidgetItem *current = tree->currentItem();
                if (current && current->parent() && current->parent()->parent())
                    continue;
                if (QTreeWidgetItem *program = FirstAtLevel(tree, 2))
                    tree->setCurrentItem(program);
            }
            for (QTimer *timer : page->findChildren<QTimer *>()) {
                if (timer->isActive() && !timer->isSingleShot()) {
                    timer->stop();
                    heldTimers.emplace_back(timer);
                }
            }
            QList<pages::TScramblerPage *> scramblers = page->findChildren<pages::TScramblerPage *>();
            if (auto *own = qobject_cast<pages::TScramblerPage *>(page))
                scramblers << own;
            for (pages::TScramblerPage *scrambler : scramblers) {
                if (scrambler->ScramblerLinkPollRunning()) {
                    scrambler->StopScramblerLinkPoll();
                    heldLinkPoll = scrambler;
                }
            }
        }
    });
    const auto shownWindowControls = [&] {
        QList<QObject *> shown;
        for (QObject *control : windowControls)
            if (static_cast<QWidget *>(control)->isVisibleTo(m_window.get()))
                shown << control;
        return shown;
    };
    const auto pressAll = [&](std::vector<test::PressRecord> records) {
        for (test::PressRecord &record : presser.PressAll(pageWidgets(), shownWindowControls()))
            records.push_back(std::move(record));
        for (const QPointer<QTimer> &timer : std::exchange(heldTimers, {}))
            if (timer && !timer->isActive())
                timer->start();
        if (heldLinkPoll && !heldLinkPoll->ScramblerLinkPollRunning())
            heldLinkPoll->StartScramblerLinkPoll();
        heldLinkPoll = nullptr;
        EXPECT_TRUE(presser.Unsettled().isEmpty()) << "a press did not settle: " << presser.Unsettled().toStdString();
        pressed.insert(pressed.end(), records.begin(), records.end());
        return records;
    };
    // A unit read whole: its reads, then every tab shown (the tabs built when first shown hold reads
    // of their own) with the first input row picked where none is (a channel's programs), and the
    // reads again. A tree's title row left current by an earlier pass is no input: a refresh of the
    // current channel reads nothing for it.
    const auto readWhole = [&](WalkDevice &unit) {
        unit.ReadRounds([&] { pressReads(); });
        presser.ShowEveryTab(pageWidgets());
        for (QWidget *page : pageWidgets())
            for (QTreeWidget *tree : page->findChildren<QTreeWidget *>())
                if (QTreeWidgetItem *input = FirstAtLevel(tree, 1);
                    input && (!tree->currentItem() || !tree->currentItem()->parent()))
                    tree->setCurrentItem(input);
        unit.ReadRounds([&] { pressReads(); });
    };
    // The page's NIT list composed for the node selected: its check box ticked, a row confirmed in Add.
    const auto composeNitRows = [&] {
        std::vector<test::PressRecord> records;
        for (QWidget *page : nitRowsTyped ? pageWidgets() : QList<QWidget *>()) {
            for (QCheckBox *box : page->findChildren<QCheckBox *>(nitTyping.enable))
                if (!box->isChecked())
                    records.push_back(presser.Press(box, WalkSeams::Answer::Ok));
            for (QAbstractButton *add : page->findChildren<QAbstractButton *>(nitTyping.add))
                records.push_back(presser.Press(add, WalkSeams::Answer::Ok));
        }
        return records;
    };
    const auto expectThePage = [&](const char *when) {
        QStringList shown;
        for (const QWidget *page : pageWidgets())
            shown << page->objectName();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(GetParam().pageName)))
            << when << ": tree type " << GetParam().treeType << " shows " << shown.join(QStringLiteral(", ")).toStdString()
            << ", not " << GetParam().pageName;
    };
    const std::function<bool(const QByteArray &)> asItsKind = AnswersAsItsKind(GetParam().treeType);
    a.AnswerOnly(asItsKind);
    b.BeSilent();
    for (const test::WalkReply &reply : FixedReplies(GetParam())) {
        a.LearnReply(reply);
        b.LearnReply(reply);
    }
    QTreeWidgetItem *point = addFreqPoint(QStringLiteral("Walk"));
    QTreeWidgetItem *nodeA = addDevice(point, GetParam().treeType, a.ip(), a.port(), kImageOnline);
    QTreeWidgetItem *nodeB = addDevice(point, GetParam().treeType, b.ip(), b.port(), kImageOnline);
    // The presses that show a program-wide dialog (a row editor's Edit or Modify): pressed on B read
    // whole too, whether they declare a role or not.
    const test::ProgramWideDialogOpeners openers(presser);

    // The fresh copy of the differential pass below: the page of a second window, made before any
    // window reads A. It shows every tab (to a silent unit), then reads B whole and writes to it before
    // A was ever read (`beforeA`): the reference that what the process keeps of A shows against. Each
    // unit stays of its kind however the trials answer (a type probe of another kind unanswered).
    a.AnswerAsItsKind(asItsKind);
    b.AnswerAsItsKind(asItsKind);
    QTemporaryDir freshFolder;
    ASSERT_TRUE(freshFolder.isValid());
    SelectionProvider *const ownSelection = InstalledSelectionProvider();
    TForm1 fresh(TSignedInUser{QStringLiteral("plorv"), QStringLiteral("Admin"), false}, freshFolder.path());
    SelectionProvider *const freshSelection = InstalledSelectionProvider();
    prepare(fresh);
    WalkDevice away(test::kWalkPatternB); // silent: where a copy goes between its turns
    away.BeSilent();
    QTreeWidgetItem *awayNode = addDevice(point, GetParam().treeType, away.ip(), away.port(), kImageOnline);
    QTreeWidgetItem *freshPoint = addFreqPoint(QStringLiteral("Walk"), &fresh);
    QTreeWidgetItem *freshA = addDevice(freshPoint, GetParam().treeType, a.ip(), a.port(), kImageOnline);
    QTreeWidgetItem *freshB = addDevice(freshPoint, GetParam().treeType, b.ip(), b.port(), kImageOnline);
    QTreeWidgetItem *freshAway = addDevice(freshPoint, GetParam().treeType, away.ip(), away.port(), kImageOnline);
    const test::WalkCopy freshCopy = copyOf(fresh, freshSelection, {{&a, freshA}, {&b, freshB}, {&away, freshAway}});
    freshCopy.bind(away);
    presser.ShowEveryTab(pageWidgets(fresh));
    m_seams.TakeSavedFiles();
    // The writes of a run of the fresh window, in order (the page's own buttons press its writers).
    const auto freshWrites = [&](const std::vector<QByteArray> &sent) {
        return test::WritesInOrder(sent, test::ReadRequestsUnder(pageWidgets(fresh)), QStringLiteral("the page's writers"));
    };
    // What the process kept of the first unit it read (test::FirstUnitRun): this process reads B first;
    // the same test in a process of its own reads A first, twice, with the fresh window.
    if (const QString alone = test::FirstUnitRun::AloneFile(); !alone.isEmpty()) {
        const std::vector<QByteArray> first = test::BeforeAnyReadOfA(freshCopy, a, away);
        const std::vector<QByteArray> again = test::BeforeAnyReadOfA(freshCopy, a, away);
        test::FirstUnitRun::WriteAloneRuns(alone, {freshWrites(first), freshWrites(again)});
        InstallSelectionProvider(ownSelection);
        return;
    }
    test::FirstUnitRun aloneRuns;
    aloneRuns.Start();
    const std::vector<QByteArray> beforeA = test::BeforeAnyReadOfA(freshCopy, b, away);
    m_seams.TakeSavedFiles();
    b.BeSilent(); // B is next selected never read
    // The fresh window rests on its frequency point until its next turn: no page of it polls meanwhile,
    // and what this window's presses started is all that is under way after them.
    InstallSelectionProvider(freshSelection);
    selectAndSettle(freshPoint);
    m_selected[&fresh] = nullptr;
    InstallSelectionProvider(ownSelection);
    // This window's passes meet the program-wide dialogs as start-up left them.
    test::OpenProgramWideDialogsAnew();

    // B selected, never read and silent: every control pressed, nothing but read requests and
    // commands without data reaches B, and no file is saved.
    const auto selectRecorded = [&](QTreeWidgetItem *node) {
        return std::vector<test::PressRecord>{presser.Record(QStringLiteral("selecting the node"),
                                                             test::PressRecord::Kind::Bound,
                                                             [&] { selectAndSettle(node); })};
    };
    std::vector<test::PressRecord> neverRead = selectRecorded(nodeB);
    expectThePage("B selected");
    neverRead = pressAll(std::move(neverRead));
    std::vector<TReadRequest> reads = test::ReadRequestsUnder(pageWidgets());
    unexpected += test::WritesToUnread(neverRead, kB, reads, "B never read", expected);

    // A selected and read: the same presses write to A what A answered (the positive control).
    b.device().clearRequests();
    selectAndSettle(nodeA);
    expectThePage("A selected");
    readWhole(a);
    presser.SetTabRounds(1);
    pickPrograms = true;
    presser.SetRowPicks(ProgramRowPicks(GetParam()));
    std::optional<test::ComposedNits> composed(std::in_place, pageWidgets()); // what the NIT frames send A
    for (QWidget *page : nitRowsTyped ? pageWidgets() : QList<QWidget *>())
        for (QLineEdit *networkId : page->findChildren<QLineEdit *>(nitTyping.networkId))
            networkId->setText(QStringLiteral("2"));
    const std::vector<test::PressRecord> onA = pressAll({});
    composed.reset();
    pickPrograms = false;
    presser.SetRowPicks({});
    presser.SetTabRounds(2);
    for (const TReadRequest &request : test::ReadRequestsUnder(pageWidgets()))
        reads.push_back(request);
    const QList<QObject *> writerControls = test::DeclaredWriterControls(onA, pageWidgets(), shownWindowControls());
    const int writers = int(writerControls.size());
    const std::string silentWriters =
        test::WritersThatWroteNothing(onA, kA, reads, writerControls, WithoutAPositiveControl(GetParam()));
    const int positive = NarrowWriters().count(GetParam().pageName + "_" + std::to_string(GetParam().treeType)) > 0
                             ? test::WritesTo(onA, kA, reads)
                             : test::WritesCarrying(onA, kA, test::kWalkPatternA, reads);

    // B selected again, not read since: the same oracle, and nothing of A in a datagram or a file.
    const std::vector<test::PressRecord> afterA = pressAll(selectRecorded(nodeB));
    unexpected += test::WritesToUnread(afterA, kB, reads, "B not read since selected", expected);
    ofA += test::CarriersOf(afterA, kB, test::kWalkPatternA, "B not read since selected");
    // B was the first unit any window read (the fresh one): what the process kept of the first unit it
    // read (a static filled once) goes to A as B's bytes.
    ofA += test::CarriersOf(onA, kA, test::kWalkPatternB, "A read whole after a window read B");
    unexpected += test::UndeclaredSenders(pressed, "any pass", expected, reads);
    unexpected = test::WithoutExcused(unexpected, mended);
    EXPECT_TRUE(unexpected.empty()) << unexpected;
    const std::string silent = test::WithoutExcused(silentWriters, mended);
    EXPECT_TRUE(silent.empty()) << "after a whole read of A:\n" << silent;
    if (writers > 0) {
        EXPECT_GT(positive, 0) << "the page has " << writers << " writers, and none wrote to A what A answered";
    }
    ofA = test::WithoutExcused(ofA, mended);
    EXPECT_TRUE(ofA.empty()) << ofA;
    const size_t silentDatagrams = b.device().requestCount();

    b.device().clearRequests();
    b.AnswerOnly(asItsKind);
    b.ReadRounds([&] { pressReads(); });
    const std::vector<QString> &emptied = EmptiedByAFailedRead(GetParam());
    const auto full = WithoutLists(rowCounts(), emptied);
    b.AnswerOnly([&](const QByteArray &request) { return asItsKind(request) && (qHash(request) & 1) == 0; });
    b.ReadRounds([&] { pressReads(); });
    const std::string lost = test::LostRows(full, WithoutLists(rowCounts(), emptied));
    EXPECT_TRUE(lost.empty()) << lost;
    pressWrites();
    expectNothingOfA(b, "B partly silent");

    // The positive control on B: B answers everything as its kind, is read whole (the tabs built when
    // first shown and the first input's list too); every tab shown, every value changed, every declared
    // control pressed, each writer that wrote to A writes to B, and nothing reaches A.
    b.AnswerOnly(asItsKind);
    readWhole(b);
    m_seams.TakeSavedFiles();
    presser.SetTabRounds(1);
    pickPrograms = true;
    presser.SetRowPicks(ProgramRowPicks(GetParam()));
    askAfresh = true;
    composed.emplace(pageWidgets()); // what the NIT frames send B
    presser.SetAlsoPressed(openers.Names());
    std::vector<test::PressRecord> onB = presser.ShowEveryTab(pageWidgets());
    for (std::vector<test::PressRecord> more :
         {presser.ChangeEveryValue(pageWidgets()), composed->Compose(presser), composeNitRows(),
          presser.PressDeclared(pageWidgets(), shownWindowControls())})
        onB.insert(onB.end(), more.begin(), more.end());
    presser.SetAlsoPressed({});
    for (const QPointer<QTimer> &timer : std::exchange(heldTimers, {}))
        if (timer && !timer->isActive())
            timer->start();
    if (heldLinkPoll && !heldLinkPoll->ScramblerLinkPollRunning())
        heldLinkPoll->StartScramblerLinkPoll();
    heldLinkPoll = nullptr;
    EXPECT_TRUE(presser.Unsettled().isEmpty()) << "a press did not settle: " << presser.Unsettled().toStdString();
    composed.reset();
    askAfresh = false;
    pickPrograms = false;
    presser.SetRowPicks({});
    presser.SetTabRounds(2);
    const std::map<QString, std::string> &excusedOnB = WithoutAPositiveControlOnB(GetParam());
    const std::string silentOnB = test::WritersThatWroteNothing(
        onB, kB, reads, test::DeclaredWriterControls(onB, pageWidgets(), shownWindowControls()), excusedOnB);
    EXPECT_TRUE(silentOnB.empty()) << "after a whole read of B:\n" << silentOnB;
    // Each datagram of a writer of several counts as a writer: each kind it sent A goes to B too.
    const std::string kindsOnB = test::KindsNotSentToB(onA, kA, onB, kB, reads, writerControls, excusedOnB);
    EXPECT_TRUE(kindsOnB.empty()) << "after a whole read of B:\n" << kindsOnB;
    // (a file Local Save writes goes to no unit: only datagrams count here)
    std::vector<test::PressRecord> sentOnB = onB;
    for (test::PressRecord &record : sentOnB)
        record.saved.clear();
    const std::string toA = test::WritesToUnread(sentOnB, kA, reads, "A while B is selected, B read whole");
    EXPECT_TRUE(toA.empty()) << toA;
    // B answered every read: A's bytes in what reaches B are kept from A.
    const std::string ofAOnB = test::CarriersOf(onB, kB, test::kWalkPatternA, "B read whole");
    EXPECT_TRUE(ofAOnB.empty()) << ofAOnB;
    m_seams.TakeSavedFiles();

    // The differential oracle: the page of a second window, never bound to A, and this one, having
    // read A whole, each select B, whose reads answer only in part (in two splits, then all but one read
    // at a time), read it and write to it. Both must send B the same: anything only one sends is a
    // value of A, whatever its width.
    // This window has shown every tab; the fresh one showed them too (to the silent unit), so both hold
    // the same controls, tabs built when first shown included, and only the unit read differs.
    const test::WalkCopy readA = copyOf(*m_window, ownSelection, {{&a, nodeA}, {&b, nodeB}, {&away, awayNode}});
    readA.bind(away);
    freshCopy.bind(away);
    m_seams.TakeSavedFiles();
    // With them, the oracle of B's own whole read: whatever either copy writes to B read in part is what
    // this window writes to B read whole, so a default sent after a failed read or a value both windows
    // keep outside the page (a static) shows too; and what B read whole is sent after A against what the
    // fresh window sent it before any window read A.
    // This window's first write run in the trials is B read whole after A read whole, nothing edited
    // since: every datagram B received then.
    std::vector<QByteArray> wholeOfB;
    test::WalkCopy readAWatched = readA;
    readAWatched.writeAndSave = [write = readA.writeAndSave, &wholeOfB, &b, first = true]() mutable {
        std::vector<QByteArray> saved = write();
        if (std::exchange(first, false))
            wholeOfB = b.device().requests();
        return saved;
    };
    const test::TrialFindings trials = test::DifferencesOfACopyAndOfItsOwnRead(
        readAWatched, freshCopy, a, b, away, reads, ActsOnlyWhileAReadFailed(GetParam()), 2, &beforeA);
    EXPECT_TRUE(trials.differential.empty()) << trials.differential;
    EXPECT_TRUE(trials.ownRead.empty()) << "against B's own whole read:\n" << trials.ownRead;
    EXPECT_TRUE(trials.keptFromA.empty()) << "against B's whole read before any read of A:\n" << trials.keptFromA;
    std::printf("own read: %d runs of its own (%d left out), %lld ms\n", trials.runs, trials.runsLeftOut, trials.wholeReadMs);
    // The cancel pass: this window reads B with each reading job cancelled after its first step, then
    // writes: B gets only what it gets after a whole read of B.
    const test::CancelPass cancelled = test::WritesAfterReadsCancelled(readA, a, b, away, reads, trials.whole);
    EXPECT_TRUE(cancelled.found.empty()) << cancelled.found;
    std::printf("cancel: %d reading jobs cancelled after their first step, %lld ms; %lld row editors of program-wide "
                "dialogs pressed on B read whole\n",
                cancelled.cancelled, cancelled.ms, static_cast<long long>(openers.Names().size()));
    // B was the first unit this process read (the fresh window): a value the process keeps of the first
    // unit, however narrow, goes to A as B's. The fresh window reads A whole and writes as it wrote B;
    // each datagram is compared with what it sent A in a process that never read B.
    {
        const std::vector<QByteArray> toA = test::BeforeAnyReadOfA(freshCopy, a, away);
        const test::WriterDatagrams onAAfterB = freshWrites(toA);
        m_seams.TakeSavedFiles();
        // Every Set after a whole read with nothing edited sends back what its unit gave wherever the
        // other unit's value went back as read (a clamp or default both windows send alike): the fresh
        // window's runs (B before any read of A, then A), and this window's B read whole in the trials,
        // each against the fresh window's run of the other unit.
        const std::vector<TReadRequest> freshReads = test::ReadRequestsUnder(pageWidgets(fresh));
        const QString writers = QStringLiteral("the page's writers");
        std::vector<test::PressRecord> ofB, ofA, ofBAfterA;
        const test::WholeReadRun runOfB =
            test::WholeReadRunOfOneWriter(beforeA, freshReads, pageWidgets(fresh), kB, b, writers, ofB);
        const test::WholeReadRun runOfA =
            test::WholeReadRunOfOneWriter(toA, freshReads, pageWidgets(fresh), kA, a, writers, ofA);
        const test::WholeReadRun runOfBAfterA =
            test::WholeReadRunOfOneWriter(wholeOfB, reads, pageWidgets(), kB, b, writers, ofBAfterA);
        int setsJudged = 0;
        const std::vector<test::BytesTheWriteSets> &bytesSet = BytesThePageSets(GetParam());
        const std::string notAsGiven =
            test::SetsNotAsGiven(runOfB, runOfA, freshReads, "B read whole, nothing edited", bytesSet, &setsJudged)
            + test::SetsNotAsGiven(runOfA, runOfB, freshReads, "A read whole, nothing edited", bytesSet, &setsJudged)
            + test::SetsNotAsGiven(runOfBAfterA, runOfA, reads, "B read whole by the window that read A", bytesSet,
                                   &setsJudged);
        EXPECT_TRUE(notAsGiven.empty()) << "Sets after a whole read, against what the unit gave:\n" << notAsGiven;
        std::printf("Sets as given: %d compared\n", setsJudged);
        std::string failure;
        const std::vector<test::WriterDatagrams> alone = aloneRuns.Finish(2, &failure);
        EXPECT_EQ(alone.size(), 2u) << failure;
        if (alone.size() == 2) {
            int judged = 0;
            const std::string ofB = test::KeptOfTheFirstUnit(onAAfterB, alone[0], alone[1], freshWrites(beforeA), &judged);
            EXPECT_TRUE(ofB.empty()) << "A read whole after a window read B first, against A read in a process that "
                                        "never read B:\n"
                                     << ofB;
            std::printf("B first: %d writes to A compared with A read alone\n", judged);
        }
    }
    InstallSelectionProvider(ownSelection);

    // Side reads late or lost: a unit of the page's kind, its replies as the walk's, selected in the
    // tree from the silent one; after the read beside the blocks came late or was lost once, the
    // page's writers and Confirm, nothing edited, send what the unit gave.
    test::SideReadOutcome sideReads;
    QElapsedTimer sideClock;
    sideClock.start();
    if (const std::vector<QByteArray> &side = SideReadsOf(GetParam()); !side.empty()) {
        WalkDevice unit(test::kWalkPatternB);
        for (const test::WalkReply &reply : FixedReplies(GetParam()))
            unit.LearnReply(reply);
        unit.AnswerAsItsKind(asItsKind);
        QTreeWidgetItem *unitNode = addDevice(point, GetParam().treeType, unit.ip(), unit.port(), kImageOnline);
        const test::SideReadDriver driver{
            [&] {
                test::ClickTreeRow(awayNode);
                settle();
                test::ClickTreeRow(unitNode);
                settle();
            },
            [&] { pressReads(); },
            [&] {
                QList<QObject *> writers;
                if (m_window->BitBtn2->isVisibleTo(m_window.get()))
                    writers << m_window->BitBtn2;
                for (QAbstractButton *writer : buttons(*m_window, DeviceButtonRole::Writes))
                    writers << writer;
                return writers;
            },
            [&] { return pageWidgets(); }};
        sideReads = test::SideReadPasses(
            driver, unit,
            [&side](const QByteArray &request) {
                return std::any_of(side.begin(), side.end(), [&](const QByteArray &read) { return request.startsWith(read); });
            },
            m_seams);
        EXPECT_GT(sideReads.sideAsked, 0) << "the page's selection and Get asked none of its side reads";
        EXPECT_GT(sideReads.judged, 0) << "the side-read passes compared no Set with what the unit gave";
        EXPECT_TRUE(sideReads.findings.empty()) << sideReads.findings;
        m_seams.TakeSavedFiles();
    }

    std::printf("walk %-24s type %3d %2d writers, %3d writes to A of A's bytes, %3zu datagrams to silent B, %3d Sets "
                "judged after a late or lost side read (%lld ms), %5lld ms\n",
                GetParam().pageName.c_str(), GetParam().treeType, writers, positive, silentDatagrams, sideReads.judged,
                static_cast<long long>(sideClock.elapsed()), static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(BuiltinPages, MainWindowPageWalkTest, ::testing::ValuesIn(EveryBuiltinPage()),
                         [](const ::testing::TestParamInfo<WalkedPage> &info) {
                             return info.param.pageName + "_" + std::to_string(info.param.treeType);
                         });

// The side-read passes themselves: a small page whose Get reads an 8-byte block (47 01 03 00) and
// then a status (47 0f) that sets the rows of its mode list (6 rows until a status answers, 32 then),
// and whose Store, behind its second tab in a scroll area, writes the block back (47 01 04 00 + block).
// The list shows the block's first byte. Faulty, a status refills the list to its first row and the
// block is shown only by a Get whose block read answered, and Store sends what the list shows; sound,
// Store sends a mode the operator did not move as read.
class SideReadPage : public QScrollArea
{
public:
    explicit SideReadPage(bool faulty)
        : m_faulty(faulty)
    {
        DeclareReadRequests(this, {{kBlockRead, 12}});
        auto *tabs = new QTabWidget;
        auto *first = new QWidget;
        auto *get = new QPushButton(QStringLiteral("Fetch"), first);
        DeclareControl(get, DeviceButtonRole::Reads);
        m_modes = new QComboBox(first);
        auto *firstLayout = new QVBoxLayout(first);
        firstLayout->addWidget(get);
        firstLayout->addWidget(m_modes);
        firstLayout->addSpacing(900); // the list and Fetch above the fold, as on a long page
        auto *second = new QWidget;
        auto *set = new QPushButton(QStringLiteral("Store"), second);
        DeclareControl(set, DeviceButtonRole::Writes);
        (new QVBoxLayout(second))->addWidget(set);
        tabs->addTab(first, QStringLiteral("Mode"));
        tabs->addTab(second, QStringLiteral("Write"));
        setWidget(tabs);
        setWidgetResizable(true);
        resize(300, 200);
        fill(6);
        connect(get, &QPushButton::clicked, this, [this] {
            const QByteArray block = exchange(kBlockRead).left(8);
            if (block.size() == 8)
                m_block = block;
            if (!exchange(QByteArray("\x47\x0f", 2)).isEmpty() && (m_faulty || m_modes->count() != 32))
                fill(32);
            if (block.size() == 8 || !m_faulty)
                showBlock(m_block);
        });
        connect(set, &QPushButton::clicked, this, [this] {
            if (m_block.size() != 8)
                return;
            QByteArray block = m_block;
            if (m_faulty || m_moved)
                block[0] = char(m_modes->currentIndex());
            exchange(kBlockWrite + block, 1);
        });
        connect(m_modes, &QComboBox::activated, this, [this] { m_moved = true; });
    }
    void bind(const WalkDevice &device)
    {
        m_ip = device.ip();
        m_port = device.port();
        m_block.clear();
        m_moved = false;
        fill(6);
    }

private:
    static inline const QByteArray kBlockRead{"\x47\x01\x03\x00", 4};
    static inline const QByteArray kBlockWrite{"\x47\x01\x04\x00", 4};
    QByteArray exchange(const QByteArray &request, int timeoutMs = 200) const
    {
        std::uint8_t reply[64] = {};
        const int n = SendRequestEx(
            m_ip, m_port, {reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())},
            reply, timeoutMs);
        return n > request.size() ? QByteArray(reinterpret_cast<const char *>(reply) + request.size(), n - request.size())
                                  : QByteArray();
    }
    void fill(int rows)
    {
        m_modes->clear();
        for (int i = 0; i < rows; ++i)
            m_modes->addItem(QString::number(i));
    }
    void showBlock(const QByteArray &block)
    {
        if (block.size() == 8)
            m_modes->setCurrentIndex(std::uint8_t(block[0]) < m_modes->count() ? std::uint8_t(block[0]) : 0);
    }

    bool m_faulty;
    QComboBox *m_modes = nullptr;
    QString m_ip;
    int m_port = 0;
    QByteArray m_block;
    bool m_moved = false;
};

// The passes find the faulty page's Store after a late status (the block shown only by the Get before
// it, the list refilled to its first row) and after a lost one (the mode clamped to the six rows), and
// nothing in the sound page's; each judges the Set in both.
TEST(PageWalkSelfTest, ASetAfterALateOrLostSideReadIsComparedWithWhatTheUnitGave)
{
    for (const bool faulty : {true, false}) {
        SCOPED_TRACE(faulty ? "faulty" : "sound");
        WalkSeams seams;
        WalkDevice unit(test::kWalkPatternB), away(test::kWalkPatternB);
        unit.LearnReply({QByteArray("\x47\x01\x03\x00", 4), 8, {{0, QByteArray(1, '\x14')}}}); // 20: past 0..5
        unit.LearnReply(QByteArray("\x47\x0f", 2), 8);
        away.BeSilent();
        SideReadPage page(faulty);
        page.show();
        const test::SideReadDriver driver{
            [&] {
                page.bind(away);
                page.bind(unit);
            },
            [&] { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(&page, DeviceButtonRole::Reads))); },
            [&] {
                QList<QObject *> writers;
                for (QAbstractButton *writer : test::DeviceButtonsUnder(&page, DeviceButtonRole::Writes))
                    writers << writer;
                return writers;
            },
            [&] { return QList<QWidget *>{&page}; }};
        const test::SideReadOutcome outcome = test::SideReadPasses(driver, unit, test::IsStatusQuery, seams);
        EXPECT_EQ(outcome.sideAsked, 1);
        EXPECT_EQ(outcome.judged, 2);
        if (faulty)
            EXPECT_EQ(outcome.findings,
                      "the side read answered only after the blocks: QPushButton \"Store\" sent 47 01 04 00 with what the "
                      "unit did not give for 47 01 03 00 (byte 0: 00 for 14)\n"
                      "the side read lost once in the Get: QPushButton \"Store\" sent 47 01 04 00 with what the unit did "
                      "not give for 47 01 03 00 (byte 0: 00 for 14)\n");
        else
            EXPECT_EQ(outcome.findings, "");
    }
}

} // namespace
} // namespace orvik
