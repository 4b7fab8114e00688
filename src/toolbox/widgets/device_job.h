#pragma once

#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QProgressBar;
class QPushButton;
class QWidget;

namespace orvik {

// The unit a panel or page shows: its controls hold what was read from it and what is typed for it.
// `binding` counts the times the widget was bound anew (a panel that goes to another unit and back
// shows a new binding: what it held was forgotten meanwhile).
struct TShownUnit
{
    QString ip;
    int port = 0;
    quint64 binding = 0;
    bool operator==(const TShownUnit &) const = default;
};

// A widget that shows one unit at a time (a device panel, a page of the selected node) tells which.
// The job runner asks the job's owner (or its nearest ancestor that tells) when the job begins and
// again when its work is done: a result that came for another unit than the one shown is dropped.
class TShowsUnit
{
public:
    virtual ~TShowsUnit() = default;
    virtual TShownUnit ShownUnit() const = 0;
};

// The unit shown by `widget` or by its nearest ancestor that tells one; nothing when none does.
std::optional<TShownUnit> ShownUnitOf(const QWidget *widget);
// The same for an object: the unit shown by the nearest widget among it and its parents.
std::optional<TShownUnit> ShownUnitOfObject(const QObject *object);

// Tells the operator, once, that the result of `action` for `unit` came after `owner` had moved to
// another unit and was dropped: to the press under way, else as a row naming the owner's page.
void TellResultNotApplied(const QWidget *owner, const TShownUnit &unit, const QString &action);

// What a job that writes sends to its unit, for telling a Cancel.
struct TJobWrites
{
    QString ip;
    int port = 0;
    QString action;  // what the operator asked for ("Confirm")
    QString mayHold; // what the unit may hold after a Cancel ("part of the AC table", "the file")
};

// The window's view of a running device job, handed to the job watcher on every tick of the
// progress form: the form (shown once the job has run a moment), its Cancel button, and how far the
// job has come.
struct TDeviceJobView
{
    QString caption;
    int done = 0;
    int total = 0;
    QDialog *form = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *cancelButton = nullptr;
    TDeviceJobState *state = nullptr;
    // What Cancel does: the job stops before its next datagram and its result is dropped.
    void cancel() const;
};

// Tests follow a job through this seam (and may cancel it from here); the console has none.
using DeviceJobWatcher = std::function<void(const TDeviceJobView &view)>;
// Installs a watcher and returns the one it replaces.
DeviceJobWatcher InstallDeviceJobWatcher(DeviceJobWatcher watcher);

// How a device job ended. Every ending but Done is told once, by the runner, as one row naming the
// unit, its address, the page and the action (TellDeviceJobEnding); the caller tells nothing more of it.
enum class TDeviceJobEnding {
    Done,       // the work ended and its result is the caller's
    Cancelled,  // the operator cancelled it: its result is dropped
    Refused,    // not begun, nothing sent: another job was running
    NotApplied, // the work ended after its owner had gone to another unit: its result is dropped
    OwnerGone,  // its owner went away before the work ended: its result is dropped
};

// The result of a job with how it ended: holds a value only when the job is Done.
template <class Result>
class TDeviceJobResult : public std::optional<Result>
{
public:
    TDeviceJobResult(TDeviceJobEnding jobEnding, std::optional<Result> value)
        : std::optional<Result>(std::move(value)), ending(jobEnding)
    {
    }
    TDeviceJobEnding ending;
};

// What the operator asked for while it runs on the window's thread, where one request runs several
// jobs (a Local Save through a panel): the runner names the endings of its jobs after `action`, and
// a job that writes nothing says what its cancel leaves with `cancelLeaves` ("the file was not
// changed"; empty: "nothing was changed"). The innermost one counts.
class TJobRequestNaming
{
public:
    // `callerTellsCancel`: a cancel of a job under it is an outcome its caller tells (a wait after
    // the work went whole); the runner tells none.
    TJobRequestNaming(const QString &action, const QString &cancelLeaves, bool callerTellsCancel = false);
    ~TJobRequestNaming();
    TJobRequestNaming(const TJobRequestNaming &) = delete;
    TJobRequestNaming &operator=(const TJobRequestNaming &) = delete;

    QString action;
    QString cancelLeaves;
    bool callerTellsCancel = false;

private:
    TJobRequestNaming *m_outer;
};

// One operator request that runs several jobs in turn (the reads of an output channel the operator
// chose): once a job under it ends Cancelled or OwnerGone, no later job under it begins (the runner
// returns Cancelled at once, sends nothing and tells nothing more: the cancelled job was told), and
// the caller stops before its next step (Ended). An inner request that ends ends the outer ones too.
class TJobRequestScope
{
public:
    TJobRequestScope();
    ~TJobRequestScope();
    TJobRequestScope(const TJobRequestScope &) = delete;
    TJobRequestScope &operator=(const TJobRequestScope &) = delete;

    bool Ended() const { return m_ended; }
    // The runner's: whether a request under way (this one or one around it) has ended, and ending
    // every request under way.
    static bool AnyEnded();
    static void EndAll();

private:
    bool m_ended = false;
    TJobRequestScope *m_outer;
};

// Runs `steps` in turn as one request (TJobRequestScope): the steps after one whose job was
// cancelled, or whose owner went, do not run. True when every step ran and none ended the request.
bool RunStepsAsOneRequest(std::initializer_list<std::function<void()>> steps);

// Tells the ending of a job once (nothing for Done): a row of the report list, or the press's row
// when the operator's press is under way, naming the unit's address the job went to, `page`, and
// the action (`writes`'s, else the request's under way, else `caption`), with what a cancel leaves
// ("the unit may hold " the writes' mayHold, else the request's, else "nothing was changed").
void TellDeviceJobEnding(TDeviceJobEnding ending, const QString &ip, int port, const QString &page,
                         const QString &caption, const TJobWrites *writes = nullptr);

// Runs `work` on a worker thread and waits for it while the window stays alive: the progress form
// ticks (shown after a short moment, with the caption, a bar of the job's steps and Cancel), user
// input to every other window is swallowed and the cursor is busy. The window's thread counts as
// waiting meanwhile (TThreadWaitHold): its timers skip their ticks and the presence monitor's
// hand-over waits, so no other exchange of the window mixes with the job's. `work` gets the job's
// state and must hold only copies (never the panel): once cancelled its exchanges end at once and
// nothing more is sent, and the runner returns only once `work` has returned, so nothing of the job
// happens afterwards (a side effect of its own, such as replacing a file, the work makes only after
// the job's Commit). A close of the progress form stands for the operator's close of the window
// it blocks: that window closes once the job is over.
// The exchange failures of `work` are told once the job is over, on the window's thread: to the
// operator's press under way, else as rows naming the owner's page and the caption. An ending other
// than Done is told once by the runner (TellDeviceJobEnding); the caller then returns at once and
// changes nothing. `writes`, when given, says what the job writes, for telling a Cancel.
TDeviceJobEnding RunDeviceJobToEnd(QWidget *owner, const QString &caption, const std::shared_ptr<TDeviceJobState> &state,
                                   std::function<void()> work, const TJobWrites *writes = nullptr);

// RunDeviceJobToEnd: true when Done.
bool RunDeviceJobOnWorker(QWidget *owner, const QString &caption, const std::shared_ptr<TDeviceJobState> &state,
                          std::function<void()> work);

// The same with the work's result, handed back on the GUI thread; nothing unless Done.
template <class Result>
TDeviceJobResult<Result> RunDeviceJob(QWidget *owner, const QString &caption,
                                      std::function<Result(TDeviceJobState &job)> work)
{
    auto state = std::make_shared<TDeviceJobState>();
    auto result = std::make_shared<std::optional<Result>>();
    const TDeviceJobEnding ending =
        RunDeviceJobToEnd(owner, caption, state, [state, result, work = std::move(work)] { *result = work(*state); });
    if (ending != TDeviceJobEnding::Done)
        return {ending, std::nullopt};
    return {ending, std::move(*result)};
}

// A job of `count` reads in turn, a step each (`read` gets the step's index, from 0). The reads stop
// at the first that gives nothing or at a Cancel: the replies read before, in order; the reads not
// made are not in the result, so their channels keep what they hold.
inline TDeviceJobResult<std::vector<QByteArray>> RunDeviceReadsUntilSilent(
    QWidget *owner, const QString &caption, int count, std::function<std::optional<QByteArray>(int index)> read)
{
    return RunDeviceJob<std::vector<QByteArray>>(owner, caption, [count, read = std::move(read)](TDeviceJobState &job) {
        std::vector<QByteArray> replies;
        for (int index = 0; index < count && !job.Cancelled(); ++index) {
            job.Step(index, count);
            std::optional<QByteArray> reply = read(index);
            if (!reply)
                break;
            replies.push_back(std::move(*reply));
        }
        return replies;
    });
}

// A job of `count` reads in turn, a step each, where every item is read whatever the one before gave
// (the channels of a tree): the replies by index, nothing for an item that gave none. The reads stop
// only at a Cancel, whose result is dropped with the job's.
inline TDeviceJobResult<std::vector<std::optional<QByteArray>>> RunDeviceReadsEach(
    QWidget *owner, const QString &caption, int count, std::function<std::optional<QByteArray>(int index)> read)
{
    return RunDeviceJob<std::vector<std::optional<QByteArray>>>(
        owner, caption, [count, read = std::move(read)](TDeviceJobState &job) {
            std::vector<std::optional<QByteArray>> replies;
            for (int index = 0; index < count && !job.Cancelled(); ++index) {
                job.Step(index, count);
                replies.push_back(read(index));
            }
            return replies;
        });
}

// RunDeviceJobOnWorker for a job that writes: a Cancel says what the unit may hold.
bool RunDeviceWriteJobOnWorker(QWidget *owner, const QString &caption, const TJobWrites &writes,
                               const std::shared_ptr<TDeviceJobState> &state, std::function<void()> work);

// RunDeviceJob for a job that writes: a Cancel says what the unit may hold.
template <class Result>
TDeviceJobResult<Result> RunDeviceJob(QWidget *owner, const QString &caption, const TJobWrites &writes,
                                      std::function<Result(TDeviceJobState &job)> work)
{
    auto state = std::make_shared<TDeviceJobState>();
    auto result = std::make_shared<std::optional<Result>>();
    const TDeviceJobEnding ending = RunDeviceJobToEnd(
        owner, caption, state, [state, result, work = std::move(work)] { *result = work(*state); }, &writes);
    if (ending != TDeviceJobEnding::Done)
        return {ending, std::nullopt};
    return {ending, std::move(*result)};
}

// A write of several datagrams in turn (WriteInTurn) as a job that writes: each datagram is a step
// of the progress form, a Cancel sends nothing more, and the write stops at the first datagram the
// unit does not echo. Every step's `send` runs on the job's worker and must hold only copies; the
// `went` of the steps that went run afterwards on the window's thread, in order, when the job is Done
// and also when it was cancelled after them (what went before a Cancel is the unit's); never once
// `owner` has gone or shows another unit. The result is the write's only when Done. A write that
// stopped at a datagram is not told here (TellWritesInTurn); an ending other than Done was told by
// the runner.
TDeviceJobResult<TWritesInTurn> RunWritesInTurnJob(QWidget *owner, const QString &caption, const TJobWrites &writes,
                                                   const TWriteSteps &steps);

// RunWritesInTurnJob, then TellWritesInTurn of a write that stopped, naming `writes`' unit, `page`
// and `writes.action` (either empty: the press's). True when the job was Done and every datagram went.
bool RunWritesInTurnJobAndTell(QWidget *owner, const QString &caption, const TJobWrites &writes,
                               const TWriteSteps &steps, const QString &page = {});

// True while a device job's wait runs (a second job started meanwhile is refused).
bool DeviceJobRunning();

} // namespace orvik
