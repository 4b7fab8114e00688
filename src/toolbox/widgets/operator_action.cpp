/*
 * Turns the failures of exchanges made while a button or menu handler runs into reports that carry
 * the page and caption pressed. The constructor filters the event, notes the captions and the
 * delivery depth, then puts its own failure collector and answer observer in place of the current
 * ones. The destructor puts those back and delivers what was tallied.
 */
#include "toolbox/widgets/operator_action.h"

#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/background_failures.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

namespace orvik {

namespace {

thread_local bool t_actionOpen = false;

bool IsPress(const QEvent *event)
{
    // The mouse counts at its release, when a button clicks. Keys count both ways, since Space
    // clicks a button on release while a menu entry is triggered on key press.
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    default:
        return false;
    }
}

QString Caption(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

} // namespace

QString TabPageCaptionOf(const QWidget *widget)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page is a widget whose parent is
    // such a stack and whose grandparent is the tab widget. Climbing from the widget meets the
    // innermost page first.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs) {
            const int index = tabs->indexOf(const_cast<QWidget *>(w));
            if (index >= 0)
                return Caption(tabs->tabText(index));
        }
    }
    return QString();
}

QString PageCaptionOf(const QWidget *widget)
{
    const QString page = TabPageCaptionOf(widget);
    if (!page.isEmpty())
        return page;
    return widget ? widget->window()->windowTitle() : QString();
}

TOperatorAction::TOperatorAction(QObject *receiver, const QEvent *event)
{
    if (!IsPress(event))
        return;
    const auto *button = qobject_cast<const QAbstractButton *>(receiver);
    const auto *menu = qobject_cast<const QMenu *>(receiver);
    // Returning here leaves m_open false, so the destructor then restores and delivers nothing.
    if ((!button && !menu) || t_actionOpen || ReceiveWaitBusy())
        return;
    m_open = true;
    t_actionOpen = true;
    // The captions are copied before the handler runs, because it may rename or delete the
    // receiver. The cast holds since both accepted kinds are widgets.
    m_page = PageCaptionOf(static_cast<const QWidget *>(receiver));
    if (button)
        m_action = Caption(button->text());
    else if (const QAction *active = menu->activeAction())
        m_action = Caption(active->text());
    m_depth = EventsInDelivery();
    // The lambda holds `this`, so it must be taken out before the members die. A read begun on its
    // own goes to the earlier collector when there is one; other failures are tallied here.
    m_previous = SetExchangeFailureCollector([this](const TExchangeFailure &failure, bool told) {
        if (m_previous && ReadOfItsOwnSince(m_depth))
            m_previous(failure, told);
        else
            m_failed.collect(failure, told);
    });
    // An answer within the press also reaches the observer outside it (a unit that answers again
    // may be told again there).
    m_previousObserver = SetExchangeAnsweredObserver([this](const QString &ip, int port, bool checked) {
        if (!ReadOfItsOwnSince(m_depth))
            m_failed.exchanged();
        if (m_previousObserver)
            m_previousObserver(ip, port, checked);
    });
}

TOperatorAction::~TOperatorAction()
{
    if (!m_open)
        return;
    // The earlier handlers return and the flag drops before delivery, so a failure or press during
    // it no longer meets this action.
    SetExchangeFailureCollector(std::move(m_previous));
    SetExchangeAnsweredObserver(std::move(m_previousObserver));
    t_actionOpen = false;
    for (TFailureTally::Entry &entry : m_failed.take()) {
        // A told failure keeps the names it has and only its gaps are filled; an untold one takes
        // both names from this press.
        if (!entry.told || entry.failure.page.isEmpty())
            entry.failure.page = m_page;
        if (!entry.told || entry.failure.action.isEmpty())
            entry.failure.action = m_action;
        DeliverExchangeFailure(entry.failure);
    }
}

} // namespace orvik
