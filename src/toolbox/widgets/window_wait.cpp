#include "toolbox/widgets/window_wait.h"

#include "toolbox/transport/receive_wait.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace orvik {

namespace {

bool IsOperatorInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// A QTimer or a single shot: what the program's own work runs on. Qt's own timers (a window's update
// request, a caret's blink) keep running.
bool IsTickOfTheProgram(const QObject *receiver)
{
    return qobject_cast<const QTimer *>(receiver)
        || qstrcmp(receiver->metaObject()->className(), "QSingleShotTimer") == 0;
}

bool MarkedLive(const QObject *object)
{
    for (; object; object = object->parent())
        if (object->property(kLiveWhileWaiting).toBool())
            return true;
    return false;
}

constexpr int kFreeCheckMs = 20;

} // namespace

bool WindowThreadHeld()
{
    return ReceiveWaitBusy() || QApplication::activeModalWidget() != nullptr;
}

void RunWhenWindowFree(QObject *context, const QString &key, std::function<void()> work)
{
    if (!context)
        return;
    if (!WindowThreadHeld()) {
        work();
        return;
    }
    const QString name = QStringLiteral("runWhenFree:") + key;
    if (context->findChild<QTimer *>(name, Qt::FindDirectChildrenOnly))
        return;
    // A timer of the program: during a wait its ticks are skipped, so it looks again only after.
    auto *timer = new QTimer(context);
    timer->setObjectName(name);
    timer->setInterval(kFreeCheckMs);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::move(work)] {
        if (WindowThreadHeld())
            return;
        timer->stop();
        timer->deleteLater();
        work();
    });
    timer->start();
}

void CloseWhenWindowFree(QWidget *window)
{
    if (!window)
        return;
    RunWhenWindowFree(window, QStringLiteral("close"), [window] { window->close(); });
}

TWindowWait::TWindowWait(QObject *application)
    : QObject(application)
{
    setObjectName(QStringLiteral("WindowWait"));
    SetReceiveWaitHooks({[this] { begin(); },
                         [] { QCoreApplication::processEvents(QEventLoop::AllEvents); },
                         [this] { end(); }});
    application->installEventFilter(this);
    // Each pass of the thread's event loop ends a busy run of waits (see TWaitSlicer::busy).
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { NoteThreadEventsRan(); },
                Qt::DirectConnection);
}

TWindowWait::~TWindowWait()
{
    SetReceiveWaitHooks({});
}

void TWindowWait::begin()
{
    m_windowsBefore.clear();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            m_windowsBefore.insert(window);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void TWindowWait::end()
{
    QGuiApplication::restoreOverrideCursor();
    m_windowsBefore.clear();
}

bool TWindowWait::takesInput(QObject *receiver) const
{
    if (MarkedLive(receiver))
        return true;
    const auto *widget = qobject_cast<QWidget *>(receiver);
    return widget && !m_windowsBefore.contains(widget->window());
}

bool TWindowWait::eventFilter(QObject *watched, QEvent *event)
{
    if (!ReceiveWaitBusy())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Timer)
        return IsTickOfTheProgram(watched) && !MarkedLive(watched); // it fires again one interval later
    if (!watched->isWidgetType())
        return false; // the window's own handling hands input on to its widgets, filtered there
    if (IsOperatorInput(type))
        return !takesInput(watched);
    if (type == QEvent::Close && event->spontaneous() && !takesInput(watched)) {
        // Not dropped: the window closes once the wait is over.
        event->ignore();
        CloseWhenWindowFree(static_cast<QWidget *>(watched)->window());
        return true;
    }
    return false;
}

} // namespace orvik
