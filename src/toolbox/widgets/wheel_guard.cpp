/*
 * Marks a page with a dynamic property, adjusts the controls already below it, and leaves later
 * ones to a single event filter on the application. The filter finds out whether a control is
 * guarded by walking up its parents to the mark, so no list of controls is kept. Polish and
 * parent-change events bring new controls under the same focus rule. A wheel event over an
 * unfocused guarded control is rebuilt and sent to the viewport of the nearest enclosing scroll
 * area.
 */
#include "toolbox/widgets/wheel_guard.h"

#include <QtCore/QPointer>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>

namespace orvik {

namespace {

constexpr char kWheelPageProperty[] = "orvikWheelScrollsPage";

// A scroll area's own scroll bar (it sits in a container the area owns).
bool isScrollAreaBar(const QWidget *widget)
{
    const auto *bar = qobject_cast<const QScrollBar *>(widget);
    if (!bar)
        return false;
    for (const QWidget *w = bar->parentWidget(); w; w = w->parentWidget()) {
        // The nearest area decides. A scroll bar placed in the area's content is neither of its
        // two own bars, so it counts as a value control.
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(w))
            return area->verticalScrollBar() == bar || area->horizontalScrollBar() == bar;
        if (w->isWindow())
            break;
    }
    return false;
}

bool isValueControl(const QWidget *widget)
{
    // A tab bar chooses what the controls beside it show (a layer, a part): the wheel must not.
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QTabBar *>(widget))
        return true;
    return qobject_cast<const QAbstractSlider *>(widget) && !isScrollAreaBar(widget);
}

// The widget's own mark counts too, and the walk goes on past window borders, so a dialog parented
// to a marked page is also covered.
bool underMarkedPage(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property(kWheelPageProperty).toBool())
            return true;
    return false;
}

// The wheel no longer gives the control the focus.
void keepFocusFromWheel(QWidget *control)
{
    // Other policies stay as they are; a control with Qt::NoFocus must not become focusable here.
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

void guardTree(QWidget *root)
{
    if (isValueControl(root))
        keepFocusFromWheel(root);
    // findChildren() leaves out the root itself, hence the separate check above.
    for (QWidget *child : root->findChildren<QWidget *>())
        if (isValueControl(child))
            keepFocusFromWheel(child);
}

class TWheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // A control made under a page after it was marked: before it is first shown.
            if (auto *w = qobject_cast<QWidget *>(watched); w && isValueControl(w) && underMarkedPage(w))
                keepFocusFromWheel(w);
            break;
        case QEvent::ParentChange:
            // Controls moved under a page with the widget that holds them.
            if (auto *w = qobject_cast<QWidget *>(watched); w && underMarkedPage(w))
                guardTree(w);
            break;
        case QEvent::Wheel:
            if (auto *w = qobject_cast<QWidget *>(watched); w && WheelPassesOver(w) && !w->hasFocus()) {
                passToScrollingPage(w, static_cast<QWheelEvent *>(event));
                // Both the accept and the true result are needed to stop Qt from offering the same
                // wheel to the parent widgets, which could scroll the page twice.
                event->accept();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void passToScrollingPage(QWidget *control, const QWheelEvent *wheel)
    {
        for (QWidget *w = control->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(w);
            if (!area) {
                // Without a scroll area up to the window nothing is sent, and the wheel is still
                // swallowed.
                if (w->isWindow())
                    return;
                continue;
            }
            QWidget *viewport = area->viewport();
            // The position was relative to the control, so it is worked out again for the
            // viewport.
            const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
            QWheelEvent moved(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(),
                              wheel->pointingDevice());
            moved.setTimestamp(wheel->timestamp());
            QCoreApplication::sendEvent(viewport, &moved);
            return;
        }
    }
};

QPointer<TWheelGuard> &wheelGuard()
{
    // The application owns the guard; the QPointer turns null when it is deleted, so a later call
    // can make a new one.
    static QPointer<TWheelGuard> guard;
    return guard;
}

} // namespace

void WheelScrollsPage(QWidget *page)
{
    if (!page)
        return;
    QPointer<TWheelGuard> &guard = wheelGuard();
    if (!guard && qApp) {
        guard = new TWheelGuard(qApp);
        qApp->installEventFilter(guard);
    }
    page->setProperty(kWheelPageProperty, true);
    guardTree(page);
}

bool WheelPassesOver(const QWidget *control)
{
    return control && isValueControl(control) && underMarkedPage(control);
}

} // namespace orvik
