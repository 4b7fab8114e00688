#pragma once

// The device-panel walk: what a test (or a benchmark) needs to make every panel or page, bind it to
// a fake device, press the buttons that read and the buttons that write, answer whatever the
// buttons ask (message boxes, modal dialogs, file pickers) and look at what reached the device.
//
//   WalkDevice a(kWalkPatternA), b(kWalkPatternB);
//   WalkSeams seams;                           // answers boxes and dialogs while it lives
//   panel->SetDevice(a.ip(), a.port());
//   a.LearnBlocks(panel);                      // exact sizes for the panel's declared blocks
//   a.ReadRounds([&] { PressButtons(panel->DeviceButtons(DeviceButtonRole::Reads)); });
//   b.BeSilent();
//   panel->SetDevice(b.ip(), b.port());
//   PressButtons(panel->DeviceButtons(DeviceButtonRole::Writes));
//   EXPECT_TRUE(kWalkPatternA.Carriers(b.device().requests()).isEmpty());

#include "support/fake_device.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QPersistentModelIndex;
class QWidget;

namespace orvik::test {

// The bytes a walk device pads its replies with: a repeating run of 16 small values (so that counts
// and choices read from them stay plausible), different per device.
class WalkPattern
{
public:
    // `ofB`: the pattern of unit B (a choice a reply answers takes B's value, WalkChoice).
    explicit WalkPattern(std::array<std::uint8_t, 16> bytes, bool ofB = false)
        : m_bytes(bytes)
        , m_ofB(ofB)
    {
    }

    bool ofB() const { return m_ofB; }

    QByteArray Pad(int length) const;
    // True when the datagram holds four consecutive pattern bytes (at any phase).
    bool CarriedBy(const QByteArray &datagram) const;
    // The datagrams of `sent` that carry the pattern, as hex lines.
    QStringList Carriers(const std::vector<QByteArray> &sent) const;

private:
    std::array<std::uint8_t, 16> m_bytes;
    bool m_ofB = false;
};

extern const WalkPattern kWalkPatternA;
extern const WalkPattern kWalkPatternB;

// A choice a reply answers (a list's value at `offset` after the echo, as wide as the bytes): a
// value of the list other than the one its control shows before any read, another for A than for
// B, so that a choice kept from A shows in what a write sends.
struct WalkChoice {
    int offset = 0;
    QByteArray ofA, ofB;
};

// The choice of each Choice row of `layout` (a block's declared rows), in range: for A the first
// value of its table that the control does not show before a read (a block of zeros), for B the
// next one (where the table has only two, the start value: distinct from A's).
std::vector<WalkChoice> ChoicesOfLayout(const TBlockLayout &layout);

// How a walk device answers one read request it learnt: `length` bytes of its pattern after the
// echoed request, in one datagram or, as a unit sends a long block, in numbered fragments.
struct WalkReply {
    QByteArray request; // the whole request, as sent
    int length = 0;     // the bytes after the echo (of every fragment together)
    // Bytes put over the pattern at their offsets after the echo: the values a write checks against
    // its ranges (a frequency, a mode that indexes a list), answered in range so that the write goes.
    std::vector<std::pair<int, QByteArray>> values = {};
    // Above 0: each datagram is the echoed request, `marker`, its index (counted from `firstIndex`),
    // the number of datagrams, then the next `chunk` bytes.
    int chunk = 0;
    std::uint8_t marker = 0x01;
    int firstIndex = 1;
    // False: one datagram of the bytes after the echo alone (a reply that does not begin with the
    // request, as the steps of a chunked transfer).
    bool echo = true;
    // The choices answered (put over the pattern before `values`), A's or B's by the pattern.
    std::vector<WalkChoice> choices = {};
    // True: `request` is the head of a write ('G', type, command), and every request that begins with
    // it and was not learnt whole is answered with itself alone, as a unit echoes a write (the round's
    // pad after it would make the reply longer than the writer reads, and a write of several datagrams
    // would stop at its first).
    bool echoesWrites = false;

    // The datagrams of the reply, the pattern's bytes after the echo.
    std::vector<QByteArray> Datagrams(const WalkPattern &pattern) const;
};

// How a unit answers a numbered-chunk read transfer (editors/core/chunked_transfer.h) started by
// `request`: its first reply names transfer `id` (4 bytes, one per transfer a panel reads) and a
// body of `length` bytes, the pattern's but for `values` (offsets in the body); chunks of at most
// 600 bytes follow, then the end mark.
std::vector<WalkReply> ChunkedReadReplies(const QByteArray &request, const QByteArray &id, int length,
                                          std::vector<std::pair<int, QByteArray>> values = {});

// A fake device for the walk. Answering, it echoes each request and pads it with its pattern: as
// learnt for the read requests it learnt (the declared size, the values in range, the fragments),
// else to the round's pad length. Silent, it answers nothing; partly silent, it answers only the
// requests for which `answers` says so. Each mode sets the receive cap that fits it; the last device
// to go lifts the cap.
class WalkDevice
{
public:
    explicit WalkDevice(const WalkPattern &pattern);
    ~WalkDevice();
    WalkDevice(const WalkDevice &) = delete;
    WalkDevice &operator=(const WalkDevice &) = delete;

    FakeDevice &device() { return m_device; }
    const FakeDevice &device() const { return m_device; }
    QString ip() const { return m_device.ip(); }
    int port() const { return m_device.port(); }
    const WalkPattern &pattern() const { return m_pattern; }

    // Learns the read requests and block sizes of every TBlockBinding under root.
    void LearnBlocks(const QWidget *root);
    // Answers `request` with `padLength` pattern bytes after its echo (a hand-made read that takes a
    // reply of one size, which the round's pad would not fit).
    void LearnReply(const QByteArray &request, int padLength);
    void LearnReply(const WalkReply &reply);
    void AnswerEverything();
    void BeSilent();
    void AnswerOnly(std::function<bool(const QByteArray &request)> answers);
    // In every mode, the requests `asItsKind` refuses go unanswered (a type probe another kind of unit
    // answers); empty, as at the start: none.
    void AnswerAsItsKind(std::function<bool(const QByteArray &request)> asItsKind);
    // The requests no walk device answers while `requests` lives (e.g. the probe of another kind that
    // a unit of the walked kind does not know: answered, the console would take the unit for that
    // kind). Process-wide, as the probe goes to whichever unit is selected.
    class NeverAnswered
    {
    public:
        explicit NeverAnswered(std::vector<QByteArray> requests);
        ~NeverAnswered();
        NeverAnswered(const NeverAnswered &) = delete;
        NeverAnswered &operator=(const NeverAnswered &) = delete;

    private:
        std::vector<QByteArray> m_before;
    };
    // While set, runs `hold` on the device's own thread before it answers a request (or leaves it
    // unanswered): the request counts as being answered meanwhile, so the code's wait for it lasts.
    // Empty, as at the start: no hold.
    void HoldAnswers(std::function<void(const QByteArray &request)> hold);
    // The pad of requests whose block size was not learnt.
    void SetPadLength(int length);
    // Runs `press` with replies padded to 256 bytes where the block size was not learnt: long enough
    // for most hand-read blocks, short enough for every reply buffer (a longer reply would count as
    // none and cost a time-out per read).
    void ReadRounds(const std::function<void()> &press);
    // The bytes after the echo this device answers `request` with (of every fragment together, in
    // their order), as it would answer it now: what a unit gave for that read.
    QByteArray AnsweredBytes(const QByteArray &request) const;

private:
    struct State;
    FakeDevice m_device;
    WalkPattern m_pattern;
    std::shared_ptr<State> m_state;
};

// The longest a receive waits during a walk (SetReceiveTimeoutCapForTesting), set by the walk device
// that last changed its mode: a walk device answers on loopback at once, so only the requests it
// leaves unanswered wait this long. A reply that comes later still (a crowded machine) makes that
// request silent, which the walk also allows: what it checks holds for silent requests too.
inline constexpr int kWalkAnsweredCapMs = 100; // while a device answers everything
inline constexpr int kWalkSilentCapMs = 5;     // while it is silent, or answers only some requests

// The answers of everything a button may ask while it lives, stray top-level windows closed after
// each press. Mixed (the start): message boxes get Yes where offered, else OK; a save-file picker (the
// console's file choice, answered at once, or a file dialog) gets a fresh file in `folder()` and is
// accepted; every other modal dialog is rejected. Cancel: every
// question is answered No or Cancel where offered, every dialog and picker is rejected. Ok: message
// boxes get Yes or OK, a save-file picker a fresh file, every other dialog has the first row of each
// of its lists selected and its OK (or Yes, or Confirm, else its default) button pressed (rejected
// after a third refusal).
class WalkSeams
{
public:
    enum class Answer { Mixed, Cancel, Ok };

    WalkSeams();
    ~WalkSeams();
    WalkSeams(const WalkSeams &) = delete;
    WalkSeams &operator=(const WalkSeams &) = delete;

    void SetAnswer(Answer answer) { m_answer = answer; }
    // The questions answered so far: message boxes that offered a choice, and modal dialogs.
    int Questions() const { return m_questions; }

    QString folder() const { return m_folder.path(); }
    // The files written into the folder since the last call, with their contents.
    std::vector<std::pair<QString, QByteArray>> TakeSavedFiles();
    QStringList Messages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }

    // A dialog its owner keeps and shows again is answered as a new question on its next showing
    // (else the seams count it once, and after its third answer only reject it).
    static void AskAfresh(QObject *dialog);

private:
    void answerModal();

    QTemporaryDir m_folder;
    QTimer m_timer;
    QStringList m_messages;
    Answer m_answer = Answer::Mixed;
    int m_questions = 0;
    int m_fileCount = 0;
    std::function<void()> m_restoreBoxes;
};

// What a press started and has not finished yet: a device job, a task of the global thread pool (a
// read or poll off the window's thread), or a datagram that a live fake device has not yet taken in
// and answered. Empty once nothing is under way.
QString StillUnderWay();

// Runs the window's events until nothing is under way, then once more (a worker's result comes back
// as a queued call, which may start more), at most `boundMs`. False, with what was still under way in
// `pending`, when the bound ran out. A write that leaves after the press returns (from a worker, a
// queued call, a device job) has then reached the fake device.
bool WaitUntilSettled(int boundMs = kConditionWaitMs, QString *pending = nullptr);

// Runs the window's events until every single-shot timer of the process has fired (a read-back, a
// write the panel makes a moment after a press), at most `boundMs`. False when one was still pending.
bool WaitForSingleShotTimers(int boundMs);

// Presses each enabled button (hidden ones too: a tab that is not shown still holds its buttons),
// waits until the press has settled (WaitUntilSettled) and closes the windows it left open. False
// when a press did not settle within the bound.
bool PressButtons(const QList<QAbstractButton *> &buttons);

// While one lives, every press of the walk (PressButtons, ControlPresser) reaches its button as an
// operator's click does in the console: the tabs that hold the button are turned to it, every
// scroll area above it scrolls it into sight, its window is the active one, and the mouse clicks it
// (QTest::mouseClick: the press moves the focus as the platform's does, before the handler runs). A
// button no tab or scroll shows (hidden by its panel) is pressed as before, with click().
class PlatformClicks
{
public:
    PlatformClicks();
    ~PlatformClicks();
    PlatformClicks(const PlatformClicks &) = delete;
    PlatformClicks &operator=(const PlatformClicks &) = delete;
    static bool On();

private:
    bool m_before;
};

// Presses `button` as PressButtons does one button: with PlatformClicks alive, where it lives.
void ClickButton(QAbstractButton *button);
// With PlatformClicks alive: turns the tabs that hold `button` to it and scrolls it into sight, as
// an operator does before the click; true when a tab was turned.
bool RevealToClick(QAbstractButton *button);

// The buttons under root that read or write (DeviceButtonRoleOf).
QList<QAbstractButton *> DeviceButtonsUnder(const QWidget *root, DeviceButtonRole role);

// The rows of every list, tree and table under root (items at every level), by object name path.
std::vector<std::pair<QString, int>> ItemRowCounts(const QWidget *root);

// What of A's bytes reached device B, and which saved files carry them (each found one a line
// beginning with `when`); empty when nothing did.
std::string FindingsOfA(const WalkDevice &b, WalkSeams &seams, const char *when);

// The lists whose rows the partly silent read lost (ItemRowCounts before and after); empty when
// none did.
std::string LostRows(const std::vector<std::pair<QString, int>> &full,
                     const std::vector<std::pair<QString, int>> &partial);

// --- The walk of every control --------------------------------------------------------------------

// The controls under root that the walk presses: every button (push, check box, radio button) and
// every action of a menu or context menu, hidden ones too. Found by what they are, not by caption.
QList<QObject *> ControlsUnder(const QWidget *root);

// A control's name for findings: its object name (else its class) with its caption.
QString ControlName(const QObject *control);

// What one press did: the control, its declaration, what each watched device received, and the
// files it saved. Besides presses, the walk records in the same way each tab it showed, each choice,
// row, check or edit it changed, and each binding: what they send is judged as a press's is.
struct PressRecord {
    enum class Kind { Press, Shown, Changed, Bound };

    QString control;
    std::optional<DeviceButtonRole> declared;
    bool answeredOk = false; // pressed again with its questions answered OK
    std::vector<std::pair<int, QByteArray>> sent; // (index of the watched device, datagram)
    std::vector<std::pair<QString, QByteArray>> saved;
    Kind kind = Kind::Press;
    QPointer<QObject> object = {}; // the control pressed or changed
};

// One line for each record whose datagrams to `device` or whose saved files carry `pattern`:
// "<when>: <control> sent <pattern's unit>'s bytes" (or "saved").
std::string CarriersOf(const std::vector<PressRecord> &records, int device, const WalkPattern &pattern, const char *when);

// The value controls under root that the walk changes: combo boxes, lists, trees and tables (not
// those of a combo box), line edits and spin boxes, hidden ones too.
QList<QWidget *> ValueControlsUnder(const QWidget *root);

// Shows every tab of every tab widget under `roots` twice (a tab built when first shown brings its own
// tab widgets, which are shown too), then changes every value control: each choice of a combo box
// (sixteen at most, spread over the list), each row of a list (eight at most), every edit left as
// if with Tab. Then presses every enabled control under `roots` (and the `extra` ones, e.g. a
// window's own Confirm) once with every question answered Cancel and, when the press asked
// something, once more with every question answered OK. Before each press the first row of every
// list with rows and no current row is selected (in a tree, the first row under the first row), so
// that a write that needs a row or a program has one. Records what every watched device received during each tab shown, value changed and press.
// A row the walk picks before it presses a writer that acts on a picked row (a program to select,
// the output channel it goes to, an output program to cancel or edit): in every tree or list under
// the roots named `view`, the first row `depth` levels down (0: a top-level row) in the order the
// rows show, else (no row that deep yet) the deepest row down the first rows, e.g. the channel whose
// read lists its programs. The view gets the focus too (a writer that acts on the focused one of two
// trees). `before`: only before the press of the control of that ControlName; empty: before every
// press. Picks are made in the order given, before a disabled control is skipped (a pick may enable
// it); a pick for one control is put back after its press. What a pick sends is recorded and judged
// as a change's is. `within`: only the views, and only before the presses of controls, inside the
// widget of that object name (two pages of one panel whose writers and trees have the same names).
struct RowPick {
    QString view;
    int depth = 0;
    QString before = {};
    bool deepestIfNone = false;
    QString within = {};
};

class ControlPresser
{
public:
    ControlPresser(WalkSeams &seams, std::vector<const WalkDevice *> watched);

    std::vector<PressRecord> PressAll(const QList<QWidget *> &roots, const QList<QObject *> &extra = {});
    // Presses only the controls under `roots` (and the `extra` ones) that declared Reads or Writes, in
    // the order and as PressAll does (the rows picked, Cancel then, when asked, OK), without showing
    // tabs or changing values: what a copy of a panel or page sends a unit it reads and writes, a
    // program list a Refresh read before the Select that takes a program of it.
    std::vector<PressRecord> PressDeclared(const QList<QWidget *> &roots, const QList<QObject *> &extra = {});
    std::vector<PressRecord> ShowEveryTab(const QList<QWidget *> &roots);
    std::vector<PressRecord> ChangeEveryValue(const QList<QWidget *> &roots);
    // Runs `action` (a binding, a selection) and records what the watched devices received meanwhile.
    PressRecord Record(const QString &what, PressRecord::Kind kind, const std::function<void()> &action);
    // Runs `hold` before each press, then lets what was under way reach the devices before the press
    // is recorded: it stops the polls that run at their own rhythm (a page's running poll timers, a
    // poll thread), whose datagrams are not what the press sends. A poll the press itself starts
    // runs on, and what it sends counts as the press's.
    void SetBeforeEachPress(std::function<void()> hold) { m_beforePress = std::move(hold); }
    // False once a press did not settle within the bound; `Unsettled` names it.
    const QString &Unsettled() const { return m_unsettled; }
    // How often PressAll shows every tab (twice unless told): once is enough where only the
    // controls a tab builds matter, not what showing it again sends.
    void SetTabRounds(int rounds) { m_tabRounds = rounds; }
    // The rows PressAll picks before pressing a control.
    void SetRowPicks(std::vector<RowPick> picks) { m_picks = std::move(picks); }
    // Picks only down the first rows (the first program of the first channel, else none, or the
    // deepest first row where the pick says so), not the first row that deep under any row: a unit
    // read in part and the same unit read whole have the same row picked, or none (the own-read
    // oracle compares what their writers send).
    void SetPicksDownFirstRows(bool only) { m_firstRowsOnly = only; }
    // Presses the control of the first ControlName of each pair just before the control of the
    // second (where both are under the roots and the first would come later), e.g. the Send of a
    // list an Add just filled before the Edit, Delete and Clear that follow take its row away.
    void SetPressedBefore(std::vector<std::pair<QString, QString>> order) { m_pressedBefore = std::move(order); }
    // Every dialog the panel keeps and shows again is a new question on each press (WalkSeams::AskAfresh),
    // answered Cancel, then OK, as a dialog shown for the first time: two copies of a panel, one of which
    // showed its dialogs before, answer the same.
    void SetDialogsAskedAfresh(bool afresh) { m_askAfresh = afresh; }
    // Runs `watch` around each press of a control (`done` false just before it, true once it has
    // settled): what a press showed (a program-wide dialog) is told apart from what the next one does.
    void SetPressWatch(std::function<void(QObject *control, bool done)> watch) { m_pressWatch = std::move(watch); }
    // PressDeclared presses the controls of these names (ControlName) too, declared or not, in their
    // place among the others: a row editor that opens a program-wide dialog. Empty, as at the start:
    // none.
    void SetAlsoPressed(QStringList names) { m_alsoPressed = std::move(names); }
    // Presses one control as the others are pressed, a question it asks answered `answer`.
    PressRecord Press(QObject *control, WalkSeams::Answer answer) { return press(control, answer); }

private:
    PressRecord press(QObject *control, WalkSeams::Answer answer);
    void askAfresh() const;
    void pressEach(const QList<QWidget *> &roots, const QList<QObject *> &extra, bool declaredOnly,
                   std::vector<PressRecord> &records);
    // Makes `row` current in `view` (giving the view the focus when told), recorded as a change.
    PressRecord rowChange(QAbstractItemView *view, const QPersistentModelIndex &row, const QString &what, bool focus);
    // Makes the picks for the press of `control` (recorded in `records`); returns what puts back the
    // rows picked for that press alone.
    std::function<void(std::vector<PressRecord> &)> pickRows(const QList<QWidget *> &roots, const QObject *control,
                                                             std::vector<PressRecord> &records);
    PressRecord record(const QString &what, const QObject *control, WalkSeams::Answer answer,
                       const std::function<void()> &action);

    WalkSeams &m_seams;
    std::vector<const WalkDevice *> m_watched;
    std::function<void()> m_beforePress;
    QString m_unsettled;
    int m_tabRounds = 2;
    std::vector<RowPick> m_picks;
    std::vector<std::pair<QString, QString>> m_pressedBefore;
    bool m_askAfresh = false;
    bool m_firstRowsOnly = false;
    std::function<void(QObject *, bool)> m_pressWatch;
    QStringList m_alsoPressed;
};

// Every read request declared under the roots (DeclaredReadRequestsUnder).
std::vector<TReadRequest> ReadRequestsUnder(const QList<QWidget *> &roots);

// The controls that declared nothing and still sent a datagram (with its header), one a line: a
// button or action that sent anything, a tab shown, a value changed or a binding that sent anything
// but a declared read or a command without data. Lines listed in `expected` (the text after
// "when: ") are left out.
std::string UndeclaredSenders(const std::vector<PressRecord> &records, const char *when,
                              const std::vector<std::string> &expected = {},
                              const std::vector<TReadRequest> &reads = {});

// What reached watched device `device` (never read) during the presses that was neither a declared
// read request nor a command without data (each datagram whole), and the files the presses saved,
// one a line; lines listed in `expected` (the text after "when: ") are left out.
std::string WritesToUnread(const std::vector<PressRecord> &records, int device,
                           const std::vector<TReadRequest> &reads, const char *when,
                           const std::vector<std::string> &expected = {});

// Every datagram watched device `device` received during the records, read requests and commands
// without data too (each whole), one a line beginning with `when`: for a unit the panel is no longer
// bound to, which nothing may reach.
std::string AnythingSentTo(const std::vector<PressRecord> &records, int device, const char *when);

// The writes to watched device `device` during the presses that carry what `pattern` answered
// (neither a declared read request nor a command without data).
int WritesCarrying(const std::vector<PressRecord> &records, int device, const WalkPattern &pattern,
                   const std::vector<TReadRequest> &reads);

// The writes to watched device `device` during the presses (neither a declared read request nor a
// command without data), whatever they carry: the positive control of a unit whose every write is
// narrower than the pattern's run of four bytes.
int WritesTo(const std::vector<PressRecord> &records, int device, const std::vector<TReadRequest> &reads);

// The controls of the records that declared Writes.
int DeclaredWriters(const std::vector<PressRecord> &records);

// The controls under the roots (and the `extra` ones) that declared Writes, enabled or not: a writer
// that a read left disabled still needs the positive control.
int DeclaredWritersUnder(const QList<QWidget *> &roots, const QList<QObject *> &extra = {});

// The declared writers under the roots (and the `extra` ones), enabled or not, and the controls of the
// records that declared Writes.
QList<QObject *> DeclaredWriterControls(const std::vector<PressRecord> &records, const QList<QWidget *> &roots,
                                        const QList<QObject *> &extra = {});

// The positive control of each writer: the declared writers (DeclaredWriterControls) that, in the
// records (made after a whole read of watched device `device`), sent it no write (a datagram past
// the header that is no declared read request) and saved no file, one a line naming the control;
// the writers whose name (ControlName) `excused` lists are left out.
std::string WritersThatWroteNothing(const std::vector<PressRecord> &records, int device,
                                    const std::vector<TReadRequest> &reads, const QList<QObject *> &writers,
                                    const std::map<QString, std::string> &excused);

// The findings (one a line) without the lines whose text after "when: " is listed in `excused`, whole.
std::string WithoutExcused(const std::string &findings, const std::vector<std::string> &excused);

// The partly silent units of the differential pass: in split `split` of `splits`, a request is
// answered unless its hash falls on the split, so each read request is silent in exactly one split
// and answered in the others.
bool AnsweredInSplit(const QByteArray &request, int split, int splits);

// The differential oracle: what two copies of a panel sent the same unit (and the files they saved)
// after the same presses, one copy having read another unit whole first, the other fresh. Every
// datagram that only one of them sent (however often the other sent its others) is a finding, one a
// line beginning with `when`: a value kept from the other unit, whatever its width, or a write the
// copy that read A left out for what it kept of A.
std::string DifferencesBetween(const std::vector<QByteArray> &afterA, const std::vector<QByteArray> &fresh,
                               const char *when);

// One copy of a panel or page in the differential pass, as its walk drives it.
struct WalkCopy {
    std::function<void(const WalkDevice &)> bind; // binds (selects) the unit and lets it settle
    std::function<void()> pressReads;             // presses every read
    // Presses every writer, then saves the configuration as Local Save does: the files it saved.
    std::function<std::vector<QByteArray>()> writeAndSave;
};

// The requests the leave-one-out pass leaves out, one each: of the read requests and commands without
// data in `asked` (in the order given), the first of each command (its first three bytes), so that a
// read repeated per channel or program costs one trial, not one a channel.
std::vector<QByteArray> LeftOutOneByOne(const std::vector<QByteArray> &asked, const std::vector<TReadRequest> &reads);

// The differential pass. First, for each of `splits` splits of B's read requests (AnsweredInSplit:
// each request silent in one, answered in the others), then leaving out each request of
// LeftOutOneByOne (the requests B was sent in the splits), B answering every other one: `readA` is
// bound to A, which answers everything, and reads it whole; then each copy in turn is bound to B,
// reads it, writes to it and saves its configuration, and goes back to `away` (a silent unit) for
// the other's turn. What B received from each, and the files each saved, must be the same: a finding
// (one a line, DifferencesBetween) is a value kept from A, whatever its width. Declared read requests
// (`reads`) and commands without data carry nothing of A and are left out of the comparison. The
// fresh copy, never bound to A, has shown every tab beforehand (to `away`), so both hold the same
// controls.
// `watch`, when given, sees each trial's writes of both copies to B (each whole): another oracle's.
using TrialWatch = std::function<void(const std::string &when, const std::vector<QByteArray> &afterA,
                                      const std::vector<QByteArray> &fresh)>;
std::string DifferencesOfACopyThatReadA(const WalkCopy &readA, const WalkCopy &fresh, WalkDevice &a, WalkDevice &b,
                                        WalkDevice &away, const std::vector<TReadRequest> &reads, int splits = 2,
                                        const TrialWatch &watch = {});

// --- The oracle of the unit's own whole read ------------------------------------------------------

// The differential pass cannot see what both of its copies send alike: a start value or default a
// writer sends after the read that fills it failed, or a value kept outside the panel (a static or
// file-scope cache both copies share). This oracle judges each copy against the unit itself: whatever
// a copy writes to B after reading it with some reads silent (each trial of the differential pass) is
// a write the copy that read A sends B after a whole read of B, as it is, byte for byte. A write that
// goes after a partial read may send less (a Set refused, a channel not read left out), never other
// bytes.

// What the copy sends B after reading A whole and then B whole (B answering everything): its writes,
// whole, and, once two such runs were made, the datagrams they disagree on (a clock, a counter) by
// command (first three bytes) and length.
struct WholeReadWrites {
    std::vector<QByteArray> sent; // sorted, each once
    std::set<std::pair<QByteArray, qsizetype>> unstable;
    bool Holds(const QByteArray &datagram) const;
};

// One run: `copy` is bound to A (answering everything) and reads it whole, then is bound to B,
// answering everything, reads it, writes to it and saves, then goes to `away`. Its writes to B.
std::vector<QByteArray> WritesAfterAWholeReadOfB(const WalkCopy &copy, WalkDevice &a, WalkDevice &b, WalkDevice &away,
                                                 const std::vector<TReadRequest> &reads);

// Both oracles of the differential pass's trials (DifferencesOfACopyThatReadA): `differential`, what
// only one copy sent; `ownRead`, each write either copy sent B read in part that the copy that read A
// does not send B read whole (one line a datagram, naming the first trial that sent it and how many
// did), but for the whole datagrams (hex, as the finding writes them) `excused` lists: a writer that
// acts only while a read failed, on the operator's own click.
struct TrialFindings {
    std::string differential, ownRead;
    // What B read whole was sent after a copy read A and not before any copy read A (BeforeAnyReadOfA):
    // a value kept outside the panel, which both copies and the whole read after A share.
    std::string keptFromA;
    long long wholeReadMs = 0; // what the own-read oracle's own runs cost
    int runs = 0;              // and how many it made
    int runsLeftOut = 0;       // the runs after A's writers that its time budget left out
    // What the copy that read A sends B read whole (the reference of the own-read oracle), for the
    // passes that judge against it after the trials (a read cut short by a Cancel).
    WholeReadWrites whole;
};
//
// A static or file-scope cache filled by the first read of the process holds A's value in every copy
// and in the whole read after A alike. `beforeA`, when given, is what the fresh copy sent B read whole
// before any copy of the panel read A (BeforeAnyReadOfA): the whole read after A must send the same,
// but for the datagrams two whole reads after A disagree on; where it does not, the fresh copy's whole
// read after A tells what process-wide state kept of A from what the copy that read A was typed.
TrialFindings DifferencesOfACopyAndOfItsOwnRead(const WalkCopy &readA, const WalkCopy &fresh, WalkDevice &a,
                                                WalkDevice &b, WalkDevice &away, const std::vector<TReadRequest> &reads,
                                                const std::map<QString, std::string> &excused = {}, int splits = 2,
                                                const std::vector<QByteArray> *beforeA = nullptr);

// The fresh copy's run for that: bound to B answering everything, it reads B, writes to it and saves,
// then goes to `away`. Every datagram B received (reads too, each whole, in order): the caller runs it
// before any copy reads A and leaves the reads out once it knows them (IsReadOrDataFree).
std::vector<QByteArray> BeforeAnyReadOfA(const WalkCopy &fresh, WalkDevice &b, WalkDevice &away);

// The writes of `sent` (each once, sorted): neither a declared read request nor a command without data.
std::vector<QByteArray> WritesOnly(std::vector<QByteArray> sent, const std::vector<TReadRequest> &reads);

// --- Every datagram of a writer on B --------------------------------------------------------------

// The kinds of datagram each declared writer of `writers` sent watched device `devA` in `onA` that it
// did not send `devB` in `onB`, one a line naming the writer and the kind (first three bytes: 'G', type,
// command; the first byte of another), a datagram of B of the same type and length counting as of its
// kind (a command of one byte followed by data): a writer of several datagrams whose one datagram
// reaches only A is judged on B by nothing.
// A writer whose name (ControlName) or "name kind" (e.g. `btnSet "Set" 47 89 35`) `excused` lists is
// left out.
std::string KindsNotSentToB(const std::vector<PressRecord> &onA, int devA, const std::vector<PressRecord> &onB,
                            int devB, const std::vector<TReadRequest> &reads, const QList<QObject *> &writers,
                            const std::map<QString, std::string> &excused);

// --- Side reads late or lost -----------------------------------------------------------------------
//
// A read beside a panel's blocks (the status query's hardware variant, a mode) may set the rows,
// range or pages of the controls that show a block. When it comes late or not at all, a Set with
// nothing edited must still send every value as the unit gave it.

// A read and the header of the write that sends the same bytes back: each block binding's own pair,
// and for a read request 'G' T C ... the write 'G' T C+1 ... of the same length (the kit's and the
// hand-written panels' convention: 03 reads and 04 writes, 01 and 02, 08 and 09).
struct ReadWritePair {
    QByteArray read;
    QByteArray writeHeader;
};

// The pairs of the block bindings under the roots and of the read requests in `asked` (those a unit
// received), without repeats.
std::vector<ReadWritePair> ReadWritePairs(const QList<QWidget *> &roots, const std::vector<QByteArray> &asked);

// The writes of `written` to watched device `device` that send back what `unit` answered one of the
// read requests in `asked` without the command rule above (a read 08 written back by 07): a datagram
// whose bytes after a header of 3 to 5 bytes begin with the first bytes (at least four, at most eight)
// of the answer to a read of `asked`, paired with the read whose answer it carries longest. Declared
// read requests (`reads`) and commands without data are no writes; the requests `skip` says so of are
// no block reads (a side read).
std::vector<ReadWritePair> PairsByContent(const std::vector<PressRecord> &written, int device, const WalkDevice &unit,
                                          const std::vector<QByteArray> &asked, const std::vector<TReadRequest> &reads,
                                          const std::function<bool(const QByteArray &)> &skip);

// The status query every kind answers (its hardware variant, its status words): 'G' 0x0F.
bool IsStatusQuery(const QByteArray &request);

// What the writes to watched device `device` in `trial` sent that the unit did not give: each
// datagram beginning with a pair's write header, sent by a press of the same control as one of
// `baseline` (the same presses after a whole read in order), is compared byte for byte with what
// `unit` answered the pair's read (after the echo) at every byte where the baseline's datagram (the
// same control's, the same header's, the same one in order) sent what was read. A byte the panel
// changes after every read (a flag it normalises, a value it refuses) is its own suite's; a byte the
// baseline sent as read and the trial did not is what the late or lost read changed. One line each,
// beginning with `when`; `judged` counts the datagrams compared. Declared read requests (`reads`) are
// no writes.
std::string SetsNotAsRead(const std::vector<PressRecord> &trial, const std::vector<PressRecord> &baseline, int device,
                          const WalkDevice &unit, const std::vector<ReadWritePair> &pairs,
                          const std::vector<TReadRequest> &reads, const char *when, int *judged = nullptr);

// --- What the process kept of the first unit it read ----------------------------------------------
//
// A value kept once for the whole process (a static filled by the first read) goes to every later unit
// as the first one's. Each writer's datagrams to a unit, in the order sent: (writer, datagram).
using WriterDatagrams = std::vector<std::pair<QString, QByteArray>>;

// The datagrams of `records` to watched device `device`, each with the control that sent it.
WriterDatagrams DatagramsTo(const std::vector<PressRecord> &records, int device);

// `after`: A read whole and written in a process that read B first. `alone` and `aloneAgain`: A read
// whole and written the same way, twice, in a process that never read B. `ofB`: B read whole and
// written the same way, before any read of A. Each datagram of `after` is compared with the datagram
// of `alone` the same writer sent at the same place (same 'G', type and command, the same position
// among that writer's datagrams of that command); a byte that differs and is B's byte at that place
// (`ofB`) is B's, one line each: "<writer> sent A <datagram>: byte i: xx (B's) for yy". A datagram
// `alone` and `aloneAgain` disagree on (a clock, a counter) tells nothing and is left out. `judged`
// counts the datagrams compared.
std::string KeptOfTheFirstUnit(const WriterDatagrams &after, const WriterDatagrams &alone,
                               const WriterDatagrams &aloneAgain, const WriterDatagrams &ofB, int *judged = nullptr);

} // namespace orvik::test
