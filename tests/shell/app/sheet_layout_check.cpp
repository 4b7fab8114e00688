#include "sheet_layout_check.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

#include <utility>
#include <vector>

namespace orvik::test {

// Named, not anonymous: the test program batches its sources into one unit.
namespace layout_check {

QString describe(const QWidget *w)
{
    const QRect g = w->geometry();
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                    : w->objectName();
    return QStringLiteral("%1 [%2,%3 %4x%5]").arg(name).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

QString pathOf(const QWidget *w, const QWidget *root)
{
    QStringList names;
    for (const QWidget *at = w; at && at != root; at = at->parentWidget()) {
        if (!at->objectName().isEmpty() && !at->objectName().startsWith(QLatin1String("qt_")))
            names.prepend(at->objectName());
    }
    return names.join(QLatin1Char('/'));
}

// The least size a layout gives the control: its minimum size hint, or its size hint where the policy
// does not let it shrink, bounded by its maximum; an explicit minimum size wins.
QSize promisedMinimum(const QWidget *w)
{
    const QSizePolicy policy = w->sizePolicy();
    const QSize hint = w->sizeHint();
    const QSize minHint = w->minimumSizeHint();
    QSize s(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width()
                                                                       : qMax(hint.width(), minHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        s.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height()
                                                                      : qMax(hint.height(), minHint.height()));
    s = s.boundedTo(w->maximumSize());
    if (w->minimumWidth() > 0)
        s.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        s.setHeight(w->minimumHeight());
    return s.expandedTo(QSize(0, 0));
}

bool isQtPart(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// Controls whose direct children are Qt's own parts.
bool composesItsOwnParts(const QWidget *w)
{
    return qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QTabBar *>(w) || qobject_cast<const QAbstractScrollArea *>(w);
}

bool isViewport(const QWidget *w)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    return area && area->viewport() == w;
}

// The width the text of an edit needs and the width the edit gives it, as QLineEdit paints it: the
// contents rectangle less the text margins and two pixels each side. The text shown is the text, or
// the placeholder while there is none.
std::pair<int, int> editText(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    const QString shown = edit->displayText().isEmpty() ? edit->placeholderText() : edit->displayText();
    return {edit->fontMetrics().horizontalAdvance(shown), contents.width() - 4};
}

// The same for a list that is not editable: its current row, or its placeholder (the value no row
// holds) while no row is selected, against the style's text field less the icon.
std::pair<int, int> listText(const QComboBox *list)
{
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    option.currentText = list->currentIndex() >= 0 ? list->currentText() : list->placeholderText();
    option.currentIcon = list->itemIcon(list->currentIndex());
    option.iconSize = list->iconSize();
    int given = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width() - 2;
    if (!option.currentIcon.isNull())
        given -= option.iconSize.width() + 4;
    return {list->fontMetrics().horizontalAdvance(option.currentText), given};
}

// A layout that grows tells its parent with a new posted request: a few rounds carry it to the top.
// A control a page makes when first shown is shown by a queued call: that goes first.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    for (int round = 0; round < 12; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

class Checker {
public:
    explicit Checker(QWidget *root) : m_root(root) {}

    void walk(QWidget *parent)
    {
        std::vector<QWidget *> shown;
        for (QObject *object : parent->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !w->isWindow() && w->isVisible())
                shown.push_back(w);
        }
        if (!composesItsOwnParts(parent))
            checkSiblings(parent, shown);
        for (QWidget *w : shown) {
            if (auto *tabs = qobject_cast<QTabWidget *>(w))
                walkTabs(tabs);
            else
                walk(w);
        }
    }

    QStringList faults;

private:
    void checkSiblings(QWidget *parent, const std::vector<QWidget *> &shown)
    {
        std::vector<QWidget *> controls;
        for (QWidget *w : shown) {
            if (!isQtPart(w))
                controls.push_back(w);
        }
        const QString where = pathOf(parent, m_root);
        const bool scrolls = isViewport(parent);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            QWidget *a = controls[i];
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                if (a->geometry().intersects(controls[j]->geometry()))
                    faults << QStringLiteral("%1: %2 overlaps %3").arg(where, describe(a), describe(controls[j]));
            }
            if (!scrolls && !parent->rect().contains(a->geometry()))
                faults << QStringLiteral("%1: %2 sticks out of its parent (%3x%4)")
                              .arg(where, describe(a))
                              .arg(parent->width())
                              .arg(parent->height());
            const QSize least = promisedMinimum(a);
            if (a->width() < least.width() || a->height() < least.height())
                faults << QStringLiteral("%1: %2 is squashed below %3x%4")
                              .arg(where, describe(a))
                              .arg(least.width())
                              .arg(least.height());
                    checkText(where, a);
        }
    }

    // An edit, spin box or list whose text needs more width than the control gives it.
    void checkText(const QString &where, QWidget *control)
    {
        std::pair<int, int> text{0, 0};
        QString shown;
        const auto *list = qobject_cast<const QComboBox *>(control);
        const QLineEdit *edit = qobject_cast<const QLineEdit *>(control);
        if (!edit && (qobject_cast<const QAbstractSpinBox *>(control) || (list && list->isEditable())))
            edit = control->findChild<const QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
        if (edit) {
            text = editText(edit);
            shown = edit->displayText().isEmpty() ? edit->placeholderText() : edit->displayText();
        } else if (list) {
            text = listText(list);
            shown = list->currentIndex() >= 0 ? list->currentText() : list->placeholderText();
        } else {
            return;
        }
        if (text.first > text.second)
            faults << QStringLiteral("%1: %2 cuts its text \"%3\" (%4 of the %5 pixels it needs)")
                          .arg(where, describe(control), shown)
                          .arg(qMax(text.second, 0))
                          .arg(text.first);
    }

    void walkTabs(QTabWidget *tabs)
    {
        const QSignalBlocker quiet(tabs); // no page handler runs while the pages are shown in turn
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // A page the unit's variant leaves out is offered in turn too: another unit shows it.
            const bool offered = tabs->isTabVisible(i);
            tabs->setTabVisible(i, true);
            tabs->setCurrentIndex(i);
            settle();
            walk(tabs->widget(i));
            tabs->setTabVisible(i, offered);
        }
        tabs->setCurrentIndex(current);
        settle();
    }

    QWidget *m_root;
};

} // namespace layout_check

QStringList LayoutFaults(QWidget *root)
{
    layout_check::settle();
    layout_check::Checker checker(root);
    checker.walk(root);
    return checker.faults;
}

} // namespace orvik::test
