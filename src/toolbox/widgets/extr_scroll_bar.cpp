#include "toolbox/widgets/extr_scroll_bar.h"

#include "toolbox/tables/decimal_text.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace orvik {

namespace {
constexpr int kGap = 4;
constexpr int kLeastBarWidth = 40;
constexpr int kBarWidth = 120;
} // namespace

TExtrScrollBar::TExtrScrollBar(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QScrollBar(Qt::Horizontal, this))
    , m_edit(new QLineEdit(this))
    , m_lblMin(new QLabel(this))
    , m_lblMax(new QLabel(this))
{
    m_bar->setObjectName(QStringLiteral("ScrollBar"));
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_lblMin->setObjectName(QStringLiteral("lblMin"));
    m_lblMax->setObjectName(QStringLiteral("lblMax"));
    m_lblMin->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblMax->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_bar->setRange(0, 100);
    connect(m_bar, &QScrollBar::valueChanged, this, [this] {
        showPosition();
        emit changed();
    });
    // Every move of the operator's (a drag, a click, a key, the wheel) is an action of the bar's:
    // from then on the bar's position is the value, and the edit shows it (valueChanged follows the
    // action). An action that leaves the bar where it stands (an arrow, a page or End at the maximum,
    // Home at the minimum) moves nothing: a value shown past the limits stays the value, as the edit
    // still shows it.
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_bar->sliderPosition() == m_bar->value())
            return;
        m_shown.reset();
        emit scrolled(action, m_bar->sliderPosition());
    });
    m_edit->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AdjustBounds();
}

int TExtrScrollBar::GetMin() const { return m_bar->minimum(); }
int TExtrScrollBar::GetMax() const { return m_bar->maximum(); }
int TExtrScrollBar::GetPosition() const { return m_shown.value_or(m_bar->value()); }

void TExtrScrollBar::SetMin(int value)
{
    m_bar->setMinimum(value);
    if (m_shown)
        m_bar->setValue(*m_shown); // as near to the value shown as the new limits let it
    AdjustBounds();
}

void TExtrScrollBar::SetMax(int value)
{
    m_bar->setMaximum(value);
    if (m_shown)
        m_bar->setValue(*m_shown);
    AdjustBounds();
}

void TExtrScrollBar::SetPosition(int value)
{
    m_shown = value;
    m_bar->setValue(value);
    showPosition();
}

void TExtrScrollBar::AdjustBounds()
{
    m_lblMin->setText(QString::number(GetMin()));
    m_lblMax->setText(QString::number(GetMax()));
    m_lblMin->adjustSize();
    m_lblMax->adjustSize();
    if (QWidget *parent = parentWidget())
        resize(parent->size());
    layoutChildren();
    showPosition();
    updateGeometry(); // the limits' labels may have changed their width
}

int TExtrScrollBar::editWidth() const
{
    return std::max(m_lblMax->width() + 8, m_edit->minimumSizeHint().width());
}

QSize TExtrScrollBar::sizeWithBar(int barWidth, int rowHeight) const
{
    return {m_lblMin->width() + barWidth + m_lblMax->width() + editWidth() + 3 * kGap, rowHeight};
}

QSize TExtrScrollBar::minimumSizeHint() const
{
    return sizeWithBar(kLeastBarWidth, std::max(m_edit->minimumSizeHint().height(), m_bar->minimumSizeHint().height()));
}

QSize TExtrScrollBar::sizeHint() const
{
    return sizeWithBar(kBarWidth, std::max(m_edit->sizeHint().height(), m_bar->sizeHint().height()));
}

void TExtrScrollBar::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void TExtrScrollBar::layoutChildren()
{
    const int h = height();
    const int editWidth = this->editWidth();
    const int barWidth = std::max(0, width() - m_lblMin->width() - m_lblMax->width() - editWidth - 3 * kGap);
    m_lblMin->setGeometry(0, 0, m_lblMin->width(), h);
    m_bar->setGeometry(m_lblMin->width() + kGap, 0, barWidth, h);
    m_lblMax->setGeometry(m_bar->geometry().right() + 1 + kGap, 0, m_lblMax->width(), h);
    m_edit->setGeometry(m_lblMax->geometry().right() + 1 + kGap, 0, editWidth, h);
}

void TExtrScrollBar::showPosition()
{
    m_edit->setText(QString::number(GetPosition()));
}

void TExtrScrollBar::takeEditText()
{
    // The value shown, left as it stands, is no move: it stays the value, in the limits or not.
    if (m_shown && m_edit->text().trimmed() == QString::number(*m_shown))
        return;
    // A text that is not a whole number raises here; the value stays as it was.
    const int typed = StrToInt(m_edit->text());
    m_shown.reset();
    m_bar->setValue(typed);
    showPosition();
}

bool TExtrScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            takeEditText();
        } else if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                takeEditText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvik
