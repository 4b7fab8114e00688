#include "toolbox/widgets/device_job.h"

#include "toolbox/transport/udp_socket.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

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
    explicit TUserInputGate(QDialog *form) : m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isUserInput(event->type()) || inForm(watched))
            return false;
        event->ignore();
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

    bool inForm(QObject *watched) const
    {
        if (auto *widget = qobject_cast<QWidget *>(watched))
            return widget == m_form || m_form->isAncestorOf(widget);
        if (auto *window = qobject_cast<QWindow *>(watched))
            return window == m_form->windowHandle();
        return true;
    }

    QDialog *m_form;
};

// What the worker and the waiting GUI thread share; touched on the GUI thread only.
struct TDeviceJobLink
{
    bool finished = false;
    QEventLoop *loop = nullptr;
};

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

bool RunDeviceJobOnWorker(QWidget *owner, const QString &caption, const std::shared_ptr<TDeviceJobState> &state,
                          std::function<void()> work)
{
    if (g_deviceJobRunning || !owner || !state)
        return false;
    const QScopedValueRollback running(g_deviceJobRunning, true);
    const QPointer<QWidget> self(owner);
    auto link = std::make_shared<TDeviceJobLink>();

    DeviceWorkPool().start([state, link, work = std::move(work)] {
        SetThreadExchangeCancel(state->CancelFlag());
        work();
        SetThreadExchangeCancel(nullptr);
        if (QCoreApplication *app = QCoreApplication::instance())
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
    QObject::connect(form.cancelButton(), &QPushButton::clicked, &loop, [state, &loop] {
        state->Cancel();
        loop.quit();
    });
    QObject::connect(&form, &QDialog::rejected, &loop, [state, &loop] {
        state->Cancel();
        loop.quit();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.setInterval(kDeviceJobTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const int done = state->Done();
        const int total = state->Total();
        form.showSteps(done, total);
        if (!form.isVisible() && elapsed.elapsed() >= kDeviceJobShowAfterMs)
            form.show();
        if (const DeviceJobWatcher &watcher = deviceJobWatcher())
            watcher(TDeviceJobView{caption, done, total, &form, form.bar(), form.cancelButton(), state.get()});
        if (state->Cancelled() || !self)
            loop.quit();
    });

    TUserInputGate gate(&form);
    qApp->installEventFilter(&gate);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    tick.start();
    if (!link->finished)
        loop.exec();
    tick.stop();
    link->loop = nullptr;
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&gate);
    form.hide();
    // A job cancelled at any point may have had sends dropped: its result is never used.
    return link->finished && !state->Cancelled() && self;
}

} // namespace orvik
