// The conformance walk over the main window's own device pages (the registry's built-in pages), made
// as the window makes them: a page reads device A's node (which answers everything), the tree then
// selects device B's node of the same kind, and every button that writes is pressed (the page's own,
// Confirm under the tree, Local Save from the toolbar). Nothing that reaches B, and no saved file, may
// carry A's bytes. A second pass lets B answer everything, then only some requests: a list the silent
// requests filled keeps its rows. The buttons come from what the pages' controls declare
// (DeviceButtonRoleOf), so a new page joins the walk by itself.

#include "main_window_fixture.h"
#include "pages/scrambler_page.h"
#include "panels/panel_registry.h"
#include "shell/app/toolbar_commands.h"
#include "support/panel_walk.h"
#include "support/walk_nit_frames.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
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
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_window->MakeBuiltinPages();
        m_window->show(); // a tab built when first shown is built only on a window shown
        auto *commands = m_window->findChild<TToolbarCommands *>();
        ASSERT_NE(commands, nullptr);
        commands->SetPause([](int) {});
        commands->SetFileChooser([this](QFileDialog &dialog) {
            return dialog.acceptMode() == QFileDialog::AcceptSave
                       ? QDir(m_seams.folder()).filePath(QStringLiteral("local-save-%1.cfg").arg(++m_saves))
                       : QString();
        });
    }

    // The widgets of the page: its tab, and the channel tabs that come with the 4-in-1 encoder's.
    QList<QWidget *> pageWidgets() const
    {
        QList<QWidget *> found;
        for (int i = 0; i < m_window->PageControl1->count(); ++i) {
            QWidget *tab = m_window->PageControl1->widget(i);
            if (m_window->PageControl1->isTabVisible(i) && tab->objectName() != QLatin1String("tabFreqPoint"))
                found << tab;
        }
        return found;
    }
    QList<QAbstractButton *> buttons(DeviceButtonRole role) const
    {
        QList<QAbstractButton *> found;
        for (QWidget *page : pageWidgets())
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
    void pressReads()
    {
        if (m_window->BitBtn1->isVisibleTo(m_window.get()))
            m_window->BitBtn1->click();
        settle();
        EXPECT_TRUE(test::PressButtons(buttons(DeviceButtonRole::Reads))) << "a read did not settle";
    }
    void pressWrites()
    {
        if (m_window->BitBtn2->isVisibleTo(m_window.get()))
            m_window->BitBtn2->click();
        settle();
        EXPECT_TRUE(test::PressButtons(buttons(DeviceButtonRole::Writes))) << "a write did not settle";
        m_window->btnSaveDevCfg->click();
        settle();
    }
    std::vector<std::pair<QString, int>> rowCounts() const
    {
        std::vector<std::pair<QString, int>> counts;
        for (QWidget *page : pageWidgets())
            for (const auto &row : test::ItemRowCounts(page))
                counts.push_back(row);
        return counts;
    }

    void expectNothingOfA(const WalkDevice &b, const char *when)
    {
        settle();
        const std::string found = test::FindingsOfA(b, m_seams, when);
        EXPECT_TRUE(found.empty()) << found;
    }

    WalkSeams m_seams;
    int m_saves = 0;
};

// The type probe of the two-output multiplexer tells it from the teletext multiplexer by an echo: a
// walk device that echoes everything stays silent to it, so the tree's type stands.
bool NotTheTeletextProbe(const QByteArray &request)
{
    return request != QByteArray("\x47\x43\x01", 3);
}

// The hand-made reads of a page (name_treetype) that take a reply of one size, or come in numbered
// datagrams, as the page's units answer them (the pattern's bytes after the echoed request, values a
// Confirm checks answered in range).
const std::vector<test::WalkReply> &FixedReplies(const WalkedPage &page)
{
    static const std::map<std::string, std::vector<test::WalkReply>> replies{
        {"tabEncoder_1", {{QByteArray(1, 0x05), 112}}},           // the 113-byte parameter block
        {"tabEncoder4in1_General_9", {{QByteArray(1, 0x01), 412}}}, // the 413-byte parameter block
        // The configuration of a four-channel scrambler: 547 bytes, the 4-byte request echoed.
        {"tabStandAloneScramble_8", {{QByteArray("\x47\x40\x03\x00", 4), 543}}},
        // The 22-byte parameter block; the program order's Get and Parse (count 3: three entries).
        {"tabQam_3",
         {{QByteArray("\x47\x44\x03", 3), 19}, {QByteArray("\x47\x44\x0a\x00", 4), 19},
          {QByteArray("\x47\x44\x0a\x02", 4), 19}}},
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
// (the text after "B never read: " or "B not read since selected: "): only a write whose every byte
// the operator typed into the dialog the press opened and confirmed (answered OK), never one that
// sends a kept value, list or block. Each row says why.
const std::vector<std::string> &TypedByTheOperator(const WalkedPage &page)
{
    static const std::map<std::string, std::vector<std::string>> writes{
    };
    static const std::vector<std::string> none;
    const auto found = writes.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == writes.end() ? none : found->second;
}

// The declared writers of a page (name_treetype) that cannot write to the unit the walk read, by
// control name (ControlName), each with its reason.
const std::map<QString, std::string> &WithoutAPositiveControl(const WalkedPage &page)
{
    static const std::map<std::string, std::map<QString, std::string>> writers{
        {"tabDs3_5",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
         }},
        {"tabMux2Out_2",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
             {QStringLiteral("BitBtn7 \"Setting\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn9 \"Setting\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn19 \"Setting\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn88 \"Send\""), test::kLeftDisabled},
             {QStringLiteral("BitBtn4 \"Select\""), test::kMovesAProgramRow},
             {QStringLiteral("BitBtn5"), test::kNotExaminedYet},
             {QStringLiteral("BitBtn11 \"Edit\""), test::kNotExaminedYet},
         }},
        {"tabMux4Out_11",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), "reads the unit's configuration backup (47 b0 00 00, a declared read); the walk's units do not serve the backup transfer, so no file is written"},
             {QStringLiteral("btnSetSDT_InsertA \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnChANitInsertSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSetSDT_InsertB \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnChBNitInsertSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnPidMappingSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSelectChaPrg \"Select A Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSelectChbPrg \"Select B Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"tabMux4Out_15",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
             {QStringLiteral("btnSetSDT_InsertA \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnChANitInsertSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSetSDT_InsertB \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnChBNitInsertSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnPidMappingSet \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("btnSelectChaPrg \"Select A Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSelectChbPrg \"Select B Channel\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
         }},
        {"tabQam_3",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
             {QStringLiteral("BitBtn43 \"PID Filter\""), test::kNotExaminedYet},
             {QStringLiteral("QPushButton \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn35 \"Set\""), test::kNotExaminedYet},
         }},
        {"tabQpskToQam_6",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
         }},
        {"tabQpsk_4",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
             {QStringLiteral("btnSet \"Set\""), test::kNotExaminedYet},
         }},
        {"tabStandAloneScramble_8",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
             {QStringLiteral("BitBtn23 \"AC Table\""), test::kNotExaminedYet},
             {QStringLiteral("pmiScramblerCat \"Edit CAT\""), test::kNotExaminedYet},
             {QStringLiteral("pmiScramblerPmt \"Edit PMT\""), test::kNotExaminedYet},
         }},
        {"tabSuperEncoder_13",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), test::kNoFileNotExaminedYet},
             {QStringLiteral("btnSelectPrg \"Select Program >\""), test::kMovesAProgramRow},
             {QStringLiteral("btnUnSelect \"< Cancel Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnModifPrg \"Modify Program\""), test::kMovesAProgramRow},
             {QStringLiteral("btnSet \"Confirm\""), test::kNotExaminedYet},
         }},
        {"tabTeletextMux_12",
         {
             {QStringLiteral("btnSaveDevCfg \"Local Save\""), "reads the unit's configuration backup (47 b0 00 00, a declared read); the walk's units do not serve the backup transfer, so no file is written"},
             {QStringLiteral("btnDataServicePorts \"Setting\""), "goes once its Read filled the four lists from the unit; that Read took no reply of the walk's unit, so the lists stay unread (not examined further)"},
             {QStringLiteral("btnSetTransparentTransmitTable \"Set\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn63 \"Setting\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn65 \"Setting\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn67 \"Setting\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn68 \"Send\""), test::kLeftDisabled},
             {QStringLiteral("BitBtn77 \"Send\""), test::kNotExaminedYet},
             {QStringLiteral("BitBtn57 \"Select\""), test::kLeftDisabled},
             {QStringLiteral("BitBtn60 \"Delete\""), test::kLeftDisabled},
             {QStringLiteral("BitBtn59 \"Edit\""), test::kLeftDisabled},
             {QStringLiteral("btnModifCA \"ModifCA\""), test::kMovesAProgramRow},
         }},
    };
    static const std::map<QString, std::string> none;
    const auto found = writers.find(page.pageName + "_" + std::to_string(page.treeType));
    return found == writers.end() ? none : found->second;
}

TEST_P(MainWindowPageWalkTest, WritesOnlyWhatItReadFromTheSelectedNode)
{
    QElapsedTimer clock;
    clock.start();
    WalkDevice a(test::kWalkPatternA);
    WalkDevice b(test::kWalkPatternB);
    test::ControlPresser presser(m_seams, {&a, &b});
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
    presser.SetBeforeEachPress([&] {
        for (QWidget *page : pageWidgets()) {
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
    const auto expectThePage = [&](const char *when) {
        QStringList shown;
        for (const QWidget *page : pageWidgets())
            shown << page->objectName();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(GetParam().pageName)))
            << when << ": tree type " << GetParam().treeType << " shows " << shown.join(QStringLiteral(", ")).toStdString()
            << ", not " << GetParam().pageName;
    };
    a.AnswerOnly(NotTheTeletextProbe);
    b.BeSilent();
    for (const test::WalkReply &reply : FixedReplies(GetParam())) {
        a.LearnReply(reply);
        b.LearnReply(reply);
    }
    QTreeWidgetItem *point = addFreqPoint(QStringLiteral("Walk"));
    QTreeWidgetItem *nodeA = addDevice(point, GetParam().treeType, a.ip(), a.port(), kImageOnline);
    QTreeWidgetItem *nodeB = addDevice(point, GetParam().treeType, b.ip(), b.port(), kImageOnline);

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
    a.ReadRounds([&] { pressReads(); });
    // The tabs built when first shown hold reads of their own: read them too before the writers.
    presser.ShowEveryTab(pageWidgets());
    a.ReadRounds([&] { pressReads(); });
    presser.SetTabRounds(1);
    std::optional<test::ComposedNits> composed(std::in_place, pageWidgets()); // what the NIT frames send A
    const std::vector<test::PressRecord> onA = pressAll({});
    composed.reset();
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
    for (const test::PressRecord &record : afterA) {
        for (const auto &[to, datagram] : record.sent)
            if (to == kB && test::kWalkPatternA.CarriedBy(datagram))
                ofA += "B not read since selected: " + record.control.toStdString() + " sent A's bytes\n";
        for (const auto &[name, bytes] : record.saved)
            if (test::kWalkPatternA.CarriedBy(bytes))
                ofA += "B not read since selected: " + record.control.toStdString() + " saved A's bytes\n";
    }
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
    b.AnswerOnly(NotTheTeletextProbe);
    b.ReadRounds([&] { pressReads(); });
    const std::vector<QString> &emptied = EmptiedByAFailedRead(GetParam());
    const auto full = WithoutLists(rowCounts(), emptied);
    b.AnswerOnly([](const QByteArray &request) { return NotTheTeletextProbe(request) && (qHash(request) & 1) == 0; });
    b.ReadRounds([&] { pressReads(); });
    const std::string lost = test::LostRows(full, WithoutLists(rowCounts(), emptied));
    EXPECT_TRUE(lost.empty()) << lost;
    pressWrites();
    expectNothingOfA(b, "B partly silent");

    std::printf("walk %-24s type %3d %2d writers, %3d writes to A of A's bytes, %3zu datagrams to silent B, %5lld ms\n",
                GetParam().pageName.c_str(), GetParam().treeType, writers, positive, silentDatagrams,
                static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(BuiltinPages, MainWindowPageWalkTest, ::testing::ValuesIn(EveryBuiltinPage()),
                         [](const ::testing::TestParamInfo<WalkedPage> &info) {
                             return info.param.pageName + "_" + std::to_string(info.param.treeType);
                         });

} // namespace
} // namespace orvik
