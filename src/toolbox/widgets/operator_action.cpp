#include "toolbox/widgets/operator_action.h"

#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/message_box.h"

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

QString PageCaptionOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs) {
            const int index = tabs->indexOf(const_cast<QWidget *>(w));
            if (index >= 0)
                return Caption(tabs->tabText(index));
        }
    }
    return widget ? widget->window()->windowTitle() : QString();
}

TOperatorAction::TOperatorAction(QObject *receiver, const QEvent *event)
{
    if (!IsPress(event))
        return;
    const auto *button = qobject_cast<const QAbstractButton *>(receiver);
    const auto *menu = qobject_cast<const QMenu *>(receiver);
    if ((!button && !menu) || t_actionOpen || ReceiveWaitBusy())
        return;
    m_open = true;
    t_actionOpen = true;
    m_page = PageCaptionOf(static_cast<const QWidget *>(receiver));
    if (button)
        m_action = Caption(button->text());
    else if (const QAction *active = menu->activeAction())
        m_action = Caption(active->text());
    m_previous = SetExchangeFailureCollector([this](const TExchangeFailure &failure, bool told) {
        collect(failure, told);
    });
}

TOperatorAction::~TOperatorAction()
{
    if (!m_open)
        return;
    SetExchangeFailureCollector(std::move(m_previous));
    t_actionOpen = false;
    const int boxes = MessageBoxesShown();
    for (Failed &failed : m_failed) {
        if (failed.boxesBefore != boxes)
            continue; // a message told the operator
        if (!failed.told) {
            failed.failure.page = m_page;
            failed.failure.action = m_action;
        }
        DeliverExchangeFailure(failed.failure);
    }
}

void TOperatorAction::collect(const TExchangeFailure &failure, bool told)
{
    for (Failed &failed : m_failed) {
        if (failed.failure.ip != failure.ip || failed.failure.port != failure.port)
            continue;
        if (told && !failed.told) {
            failed.failure = failure;
            failed.told = true;
        }
        return;
    }
    m_failed.push_back({failure, told, MessageBoxesShown()});
}

} // namespace orvik
