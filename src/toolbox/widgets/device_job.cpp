#include "toolbox/widgets/device_job.h"

#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/window_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace orvik {

namespace {

constexpr int kDeviceJobTickMs = 50;
// A job that ends sooner shows no form at all.
constexpr int kDeviceJobShowAfterMs = 300;

DeviceJobWatcher &deviceJobWatcher()
{
    static DeviceJobWatcher watcher;
    return watcher;
}

bool g_deviceJobRunning = false;
TJobRequestNaming *g_requestNaming = nullptr;
TJobRequestScope *g_requestScope = nullptr;

// The window a close of the progress form stands for: the topmost window above the job's owner.
QWidget *TopWindowOf(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// The progress form: the job's caption, its steps and Cancel.
class TDeviceJobForm : public QDialog
{
public:
    explicit TDeviceJobForm(const QString &caption)
        : m_label(new QLabel(caption, this)), m_bar(new QProgressBar(this)), m_cancel(new QPushButton(this))
    {
        setObjectName(QStringLiteral("frmDeviceJob"));
        setWindowTitle(QStringLiteral("Progress"));
        setWindowModality(Qt::ApplicationModal);
        // Its Cancel is taken even inside a wait of the window's thread.
        setProperty(kLiveWhileWaiting, true);
        m_bar->setObjectName(QStringLiteral("barDeviceJob"));
        m_bar->setTextVisible(false);
        m_cancel->setObjectName(QStringLiteral("btnCancel"));
        m_cancel->setText(QStringLiteral("Cancel"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        layout->addWidget(m_cancel, 0, Qt::AlignRight);
        resize(360, height());
    }

    void showSteps(int done, int total)
    {
        if (total > 0) {
            m_bar->setRange(0, total);
            m_bar->setValue(std::min(done, total));
        } else {
            m_bar->setRange(0, 0); // steps unknown: the bar runs to and fro
        }
    }

    QProgressBar *bar() const { return m_bar; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *label() const { return m_label; }

    // The operator's close of the form (its title bar, the window manager's close of the
    // application): the platform hands no close to a window the form blocks, so the form takes it
    // for the window behind it.
    std::function<void()> closeAsked;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!event->spontaneous() || !closeAsked) {
            QDialog::closeEvent(event);
            return;
        }
        event->ignore();
        closeAsked();
    }

private:
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};

// While a job waits, user input reaches only the progress form: a second press elsewhere does
// nothing and no window closes under the job.
class TUserInputGate : public QObject
{
public:
    TUserInputGate(QDialog *form, std::function<void(QWidget *)> closeAsked)
        : m_form(form), m_closeAsked(std::move(closeAsked))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isUserInput(event->type()) || inForm(watched))
            return false;
        event->ignore();
        // The operator's close of a window is carried out once the job is over.
        if (event->type() == QEvent::Close)
            m_closeAsked(windowOf(watched));
        return true;
    }

private:
    static bool isUserInput(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

    static QWidget *windowOf(QObject *watched)
    {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            return widget->isWindow() ? widget : nullptr;
        if (auto *window = qobject_cast<QWindow *>(watched))
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->windowHandle() == window)
                    return top;
        return nullptr;
    }

    bool inForm(QObject *watched) const
    {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            return widget == m_form || m_form->isAncestorOf(widget);
        if (auto *window = qobject_cast<QWindow *>(watched))
            return window == m_form->windowHandle();
        return true;
    }

    QDialog *m_form;
    std::function<void(QWidget *)> m_closeAsked;
};

// The operator's close of a window that the progress form blocks, as the window system delivers
// it: Qt drops such a close before any event is made of it (a modal window blocks the window), so
// it is taken from the window system's queue on its way there. `asked` gets the window to close;
// the close itself goes on as before (and is dropped).
class TBlockedCloseCatcher : public QWindowSystemEventHandler
{
public:
    explicit TBlockedCloseCatcher(std::function<void(QWidget *)> asked) : m_asked(std::move(asked))
    {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }
    ~TBlockedCloseCatcher() override { QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(this); }
    TBlockedCloseCatcher(const TBlockedCloseCatcher &) = delete;
    TBlockedCloseCatcher &operator=(const TBlockedCloseCatcher &) = delete;

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        if (event->type == QWindowSystemInterfacePrivate::Close) {
            QWindow *window = static_cast<QWindowSystemInterfacePrivate::CloseEvent *>(event)->window;
            if (window && QWindowPrivate::get(window)->blockedByModalWindow)
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->windowHandle() == window) {
                        m_asked(top);
                        break;
                    }
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    std::function<void(QWidget *)> m_asked;
};

// What the worker and the waiting GUI thread share. `finished` and `loop` are touched on the GUI
// thread only; `failures` under `lock`.
struct TDeviceJobLink
{
    bool finished = false;
    QEventLoop *loop = nullptr;
    std::mutex lock;
    // Set by the worker under `lock` once `work` has returned; the runner waits on it when the
    // window's thread can run no event loop any more (the application quits).
    bool workEnded = false;
    std::condition_variable ended;

    void endWork()
    {
        const std::lock_guard guard(lock);
        workEnded = true;
        ended.notify_all();
    }
    bool hasEnded()
    {
        const std::lock_guard guard(lock);
        return workEnded;
    }
    void waitForWork()
    {
        std::unique_lock guard(lock);
        ended.wait(guard, [this] { return workEnded; });
    }
    // The job's failed exchanges, one a device (a failure the kit told with its page wins).
    std::vector<std::pair<TExchangeFailure, bool>> failures;

    void collect(const TExchangeFailure &failure, bool told)
    {
        const std::lock_guard guard(lock);
        for (auto &[kept, keptTold] : failures) {
            if (kept.ip != failure.ip || kept.port != failure.port)
                continue;
            if (told && !keptTold) {
                kept = failure;
                keptTold = true;
            }
            return;
        }
        failures.emplace_back(failure, told);
    }
};

// Tells the job's failures on the window's thread: to the press under way, which names them after
// its page and button; without one, the failures the kit told with their page.
void TellJobFailures(TDeviceJobLink &link)
{
    std::vector<std::pair<TExchangeFailure, bool>> failures;
    {
        const std::lock_guard guard(link.lock);
        failures.swap(link.failures);
    }
    for (auto &[failure, told] : failures) {
        if (CollectExchangeFailure(failure, told))
            continue;
        // Without a press a bare note is dropped, as on this thread: the panel tells its own.
        if (told)
            DeliverExchangeFailure(failure);
    }
}

} // namespace

void TDeviceJobView::cancel() const
{
    if (state)
        state->Cancel();
}

DeviceJobWatcher InstallDeviceJobWatcher(DeviceJobWatcher watcher)
{
    DeviceJobWatcher previous = std::move(deviceJobWatcher());
    deviceJobWatcher() = std::move(watcher);
    return previous;
}

bool DeviceJobRunning()
{
    return g_deviceJobRunning;
}

void TellResultNotApplied(const QWidget *owner, const TShownUnit &unit, const QString &action)
{
    TellDeviceJobEnding(TDeviceJobEnding::NotApplied, unit.ip, unit.port, PageCaptionOf(owner), action);
}

TJobRequestNaming::TJobRequestNaming(const QString &requested, const QString &leaves, bool callerTells)
    : action(requested), cancelLeaves(leaves), callerTellsCancel(callerTells), m_outer(g_requestNaming)
{
    g_requestNaming = this;
}

TJobRequestNaming::~TJobRequestNaming()
{
    g_requestNaming = m_outer;
}

TJobRequestScope::TJobRequestScope() : m_outer(g_requestScope)
{
    g_requestScope = this;
}

TJobRequestScope::~TJobRequestScope()
{
    g_requestScope = m_outer;
}

bool TJobRequestScope::AnyEnded()
{
    for (const TJobRequestScope *request = g_requestScope; request; request = request->m_outer)
        if (request->m_ended)
            return true;
    return false;
}

void TJobRequestScope::EndAll()
{
    for (TJobRequestScope *request = g_requestScope; request; request = request->m_outer)
        request->m_ended = true;
}

bool RunStepsAsOneRequest(std::initializer_list<std::function<void()>> steps)
{
    const TJobRequestScope request;
    for (const std::function<void()> &step : steps) {
        if (request.Ended())
            return false;
        step();
    }
    return !request.Ended();
}

void TellDeviceJobEnding(TDeviceJobEnding ending, const QString &ip, int port, const QString &page,
                         const QString &caption, const TJobWrites *writes)
{
    if (ending == TDeviceJobEnding::Done)
        return;
    if (ending == TDeviceJobEnding::Cancelled && !writes && g_requestNaming && g_requestNaming->callerTellsCancel)
        return;
    QString action = writes && !writes->action.isEmpty() ? writes->action : QString();
    if (action.isEmpty() && g_requestNaming)
        action = g_requestNaming->action;
    TExchangeFailure row{ip, port, page, action, ExchangeFailureKind::NotApplied};
    switch (ending) {
    case TDeviceJobEnding::Done:
        return;
    case TDeviceJobEnding::Cancelled: {
        row.kind = ExchangeFailureKind::Cancelled;
        QString leaves = QStringLiteral("nothing was changed");
        if (writes)
            leaves = QStringLiteral("the unit may hold ") + writes->mayHold;
        else if (g_requestNaming && !g_requestNaming->cancelLeaves.isEmpty())
            leaves = g_requestNaming->cancelLeaves;
        row.detail = QStringLiteral("cancelled; ") + leaves;
        break;
    }
    case TDeviceJobEnding::Refused:
        row.kind = ExchangeFailureKind::NotSent;
        row.detail = QStringLiteral("not begun: another job was running");
        break;
    case TDeviceJobEnding::NotApplied:
        row.detail = ExchangeFailureText(ExchangeFailureKind::NotApplied);
        break;
    case TDeviceJobEnding::OwnerGone:
        row.detail = QStringLiteral("ended after its page had gone: nothing applied");
        break;
    }
    if (row.action.isEmpty())
        row.action = caption;
    ReportExchangeFailure(row);
}

bool RunDeviceWriteJobOnWorker(QWidget *owner, const QString &caption, const TJobWrites &writes,
                               const std::shared_ptr<TDeviceJobState> &state, std::function<void()> work)
{
    return RunDeviceJobToEnd(owner, caption, state, std::move(work), &writes) == TDeviceJobEnding::Done;
}

TDeviceJobResult<TWritesInTurn> RunWritesInTurnJob(QWidget *owner, const QString &caption, const TJobWrites &writes,
                                                   const TWriteSteps &steps)
{
    // The worker gets the datagrams only: what a step keeps as the unit's stays on this thread.
    TWriteSteps sent;
    sent.reserve(steps.size());
    for (const TWriteStep &step : steps)
        sent.push_back({step.name, step.send, {}, step.block, step.offset, step.length});
    auto state = std::make_shared<TDeviceJobState>();
    auto turn = std::make_shared<TWritesInTurn>();
    const QPointer<QWidget> self(owner);
    const std::optional<TShownUnit> unit = ShownUnitOf(owner);
    const TDeviceJobEnding ending = RunDeviceJobToEnd(
        owner, caption, state,
        [state, turn, sent = std::move(sent)] {
            TDeviceJobState &job = *state;
            const int total = int(sent.size());
            TWriteSteps stepped = sent;
            for (int i = 0; i < total; ++i)
                stepped[std::size_t(i)].send = [&job, i, total, send = sent[std::size_t(i)].send] {
                    job.Step(i, total);
                    return send();
                };
            *turn = WriteInTurn(stepped);
            job.Step(total, total);
        },
        &writes);
    // The work has returned: the steps that went are the unit's, whether the job ended Done or was
    // cancelled after them (a step not sent, or cut short by the Cancel, did not go). A job whose
    // owner went, or that ended while its owner showed another unit, keeps nothing: what it kept
    // belonged to the unit shown before.
    const bool keeps = ending == TDeviceJobEnding::Done
                       || (ending == TDeviceJobEnding::Cancelled && self && ShownUnitOf(self) == unit);
    if (keeps)
        for (std::size_t i = 0; i < std::size_t(turn->went.size()) && i < steps.size(); ++i)
            if (steps[i].went)
                steps[i].went();
    if (ending != TDeviceJobEnding::Done)
        return {ending, std::nullopt};
    return {ending, std::move(*turn)};
}

bool RunWritesInTurnJobAndTell(QWidget *owner, const QString &caption, const TJobWrites &writes,
                               const TWriteSteps &steps, const QString &page)
{
    const TDeviceJobResult<TWritesInTurn> result = RunWritesInTurnJob(owner, caption, writes, steps);
    if (!result)
        return false;
    TellWritesInTurn(*result, writes.ip, writes.port, page, writes.action);
    return result->complete();
}

std::optional<TShownUnit> ShownUnitOfObject(const QObject *object)
{
    for (; object; object = object->parent())
        if (object->isWidgetType())
            return ShownUnitOf(static_cast<const QWidget *>(object));
    return std::nullopt;
}

std::optional<TShownUnit> ShownUnitOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *shows = dynamic_cast<const TShowsUnit *>(w))
            return shows->ShownUnit();
    return std::nullopt;
}

bool RunDeviceJobOnWorker(QWidget *owner, const QString &caption, const std::shared_ptr<TDeviceJobState> &state,
                          std::function<void()> work)
{
    return RunDeviceJobToEnd(owner, caption, state, std::move(work)) == TDeviceJobEnding::Done;
}

TDeviceJobEnding RunDeviceJobToEnd(QWidget *owner, const QString &caption, const std::shared_ptr<TDeviceJobState> &state,
                                   std::function<void()> work, const TJobWrites *writes)
{
    const std::optional<TShownUnit> unit = ShownUnitOf(owner);
    // The unit the job goes to and the page it was asked on, for telling its ending.
    const QString ip = writes ? writes->ip : unit ? unit->ip : QString();
    const int port = writes ? writes->port : unit ? unit->port : 0;
    const QString page = PageCaptionOf(owner);
    // A request the operator ended begins no more jobs; the job that ended it was told.
    if (TJobRequestScope::AnyEnded())
        return TDeviceJobEnding::Cancelled;
    if (g_deviceJobRunning || !owner || !state) {
        TellDeviceJobEnding(TDeviceJobEnding::Refused, ip, port, page, caption, writes);
        return TDeviceJobEnding::Refused;
    }
    const QScopedValueRollback running(g_deviceJobRunning, true);
    const QPointer<QWidget> self(owner);
    const QPointer<QWidget> window(TopWindowOf(owner));
    auto link = std::make_shared<TDeviceJobLink>();

    DeviceWorkPool().start([state, link, work = std::move(work)] {
        SetThreadExchangeCancel(state->CancelFlag());
        ThreadDeviceJob() = state.get();
        {
            const TExchangeFailureCollectorScope collect(
                [link](const TExchangeFailure &failure, bool told) { link->collect(failure, told); });
            work();
        }
        ThreadDeviceJob() = nullptr;
        SetThreadExchangeCancel(nullptr);
        link->endWork();
        // At exit (StopDeviceWork) nothing more is handed to an application that is going.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && !DeviceWorkStopping())
            QMetaObject::invokeMethod(
                app,
                [link] {
                    link->finished = true;
                    if (link->loop)
                        link->loop->quit();
                },
                Qt::QueuedConnection);
    });

    TDeviceJobForm form(caption);
    QEventLoop loop;
    link->loop = &loop;
    // Once the operator cancelled (or the owner went) the form waits only for the worker to stop.
    bool stopping = false;
    auto stop = [state, &loop, &stopping, &form] {
        state->Cancel();
        if (std::exchange(stopping, true))
            return;
        form.cancelButton()->setEnabled(false);
        loop.quit();
    };
    QObject::connect(form.cancelButton(), &QPushButton::clicked, &loop, stop);
    QObject::connect(&form, &QDialog::rejected, &loop, stop);
    // The operator's close of a window during the job (of the form itself: the window behind it) is
    // carried out once the job is over; the form says so.
    auto closeAsked = [&form, &caption](QWidget *target) {
        if (!target)
            return;
        CloseWhenWindowFree(target);
        form.label()->setText(caption + QStringLiteral("\nThe window closes once this is over; Cancel ends it now."));
    };
    form.closeAsked = [&closeAsked, &window] { closeAsked(window); };
    const TBlockedCloseCatcher blockedClose(closeAsked);
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.setProperty(kLiveWhileWaiting, true);
    tick.setInterval(kDeviceJobTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const int done = state->Done();
        const int total = state->Total();
        form.showSteps(done, total);
        if (!form.isVisible() && !stopping && elapsed.elapsed() >= kDeviceJobShowAfterMs)
            form.show();
        if (const DeviceJobWatcher &watcher = deviceJobWatcher())
            watcher(TDeviceJobView{caption, done, total, &form, form.bar(), form.cancelButton(), state.get()});
        if ((state->Cancelled() || !self) && !stopping)
            stop();
        // The worker's own word comes queued; a worker that ended while the device work stops
        // hands nothing over, so its end is seen here.
        if (link->hasEnded() && !link->finished) {
            link->finished = true;
            loop.quit();
        }
    });

    TUserInputGate gate(&form, closeAsked);
    qApp->installEventFilter(&gate);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    {
        const TThreadWaitHold hold;
        tick.start();
        // The loop ends when the work is done, or on a Cancel; then it runs on until the worker has
        // stopped (its waits end at once). An application that quits runs no loop any more: the
        // worker is waited for without one.
        while (!link->finished) {
            if (loop.exec() < 0) {
                state->Cancel();
                link->waitForWork();
                break;
            }
            if (!self && !stopping)
                stop();
        }
        tick.stop();
    }
    link->loop = nullptr;
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&gate);
    form.hide();

    // The work has returned by now.
    TDeviceJobEnding ending = TDeviceJobEnding::Done;
    if (!self)
        ending = TDeviceJobEnding::OwnerGone;
    else if (state->Cancelled())
        ending = TDeviceJobEnding::Cancelled;
    // A job cancelled at any point may have had sends dropped: its result is never used, and the
    // waits its Cancel cut short are no failures of the device.
    if (ending == TDeviceJobEnding::Done) {
        TellJobFailures(*link);
        if (unit && ShownUnitOf(self) != unit)
            ending = TDeviceJobEnding::NotApplied; // the result belongs to the unit the job began with
    }
    if (ending == TDeviceJobEnding::Cancelled || ending == TDeviceJobEnding::OwnerGone)
        TJobRequestScope::EndAll();
    TellDeviceJobEnding(ending, ip, port, page, caption, writes);
    return ending;
}

} // namespace orvik
