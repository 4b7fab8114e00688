#pragma once

#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/failure_tally.h"

#include <QtCore/QString>

class QEvent;
class QObject;
class QWidget;

namespace orvik {

// The caption of the innermost tab page that holds the widget, else the title of its window; empty
// when neither has one.
QString PageCaptionOf(const QWidget *widget);
// The caption of the innermost tab page that holds the widget; empty when it is on none.
QString TabPageCaptionOf(const QWidget *widget);

// One press of the operator (a button or a menu entry, by mouse or key), while its handler runs.
// The exchanges that fail meanwhile are collected; when the handler is done every device whose
// failure no message box told gets one report row, named after the page and the button. Opened by
// the application's event delivery around each press; a press inside another one opens nothing.
// A read the window starts on its own meanwhile (a timer or a selection while the press's message
// box is open) is no exchange of the press: its failure goes where it would go without the press.
class TOperatorAction
{
public:
    TOperatorAction(QObject *receiver, const QEvent *event);
    ~TOperatorAction();
    TOperatorAction(const TOperatorAction &) = delete;
    TOperatorAction &operator=(const TOperatorAction &) = delete;

    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
    int m_depth = 0; // the events in delivery when the press began, its own the last
    QString m_page;
    QString m_action;
    TFailureTally m_failed;
    ExchangeFailureCollector m_previous;
    ExchangeAnsweredObserver m_previousObserver;
};

} // namespace orvik
