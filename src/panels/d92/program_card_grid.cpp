/*
 * Shows a program table whose last three columns act as one radio group per row, and turns the
 * operator's picks back into packed card bytes. ShowPrograms keeps the bytes as read and two
 * copies of the decoded choices; clicks alter one copy, and CardBytes rewrites just the bit pairs
 * where the copies differ. Mouse presses and wheel steps both set the current cell first and then
 * go through ClickCurrent, which a flag tells to ignore wheel steps. The delegate paints from a
 * per-cell role, so that role has to be updated together with the choices.
 */
#include "panels/d92/program_card_grid.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>
#include <QtWidgets/QStyledItemDelegate>

namespace orvik {

using panels::CardChoice;

namespace {

constexpr int kCardGridIndicator = 16;
constexpr int kCardGridColumns = 6;
constexpr int kCardGridChoiceRole = Qt::UserRole + 1;

// Draws a radio indicator centred in each choice cell, checked for the row's choice.
class TCardChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The choice cells skip the base painting, so the indicator is all they show. It is centred by
    // halving the spare space: a cell 100 wide starting at x 200 puts the 16-wide radio at 242.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() < TProgramCardGrid::kChoiceColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionButton radio;
        radio.rect = QRect(option.rect.x() + (option.rect.width() - kCardGridIndicator) / 2,
                           option.rect.y() + (option.rect.height() - kCardGridIndicator) / 2, kCardGridIndicator,
                           kCardGridIndicator);
        // A cell whose role was never set yields an invalid variant, which reads as false and
        // draws an unchecked radio.
        radio.state = index.data(kCardGridChoiceRole).toBool() ? QStyle::State_On : QStyle::State_Off;
        // Carrying the enabled state over makes the rows past the card limit draw as disabled.
        if (option.state & QStyle::State_Enabled)
            radio.state |= QStyle::State_Enabled;
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, widget);
    }
};

} // namespace

TProgramCardGrid::TProgramCardGrid(QWidget *parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("DrawGrid1"));
    setColumnCount(kCardGridColumns);
    setHorizontalHeaderLabels({QStringLiteral("Index"), QStringLiteral("Scramble"), QStringLiteral("Prg Name"),
                               QStringLiteral("UnSelect"), QStringLiteral("CARD A"), QStringLiteral("CARD B")});
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The view does not take ownership of a delegate, so the grid is passed as its parent to have
    // it deleted with the grid.
    setItemDelegate(new TCardChoiceDelegate(this));
    m_choices.assign(panels::kProgramListRoom, CardChoice::None);
    // These rows are placeholders: the program count is still 0, so a click on them changes no
    // choice.
    setRowCountWithLabels(panels::kProgramListRoom);
}

// Puts a new item in every cell; setItem deletes the one it replaces, so texts, flags and radio
// states of an earlier list do not survive. Column 0 gets a placeholder such as Prg1 for row 0.
void TProgramCardGrid::setRowCountWithLabels(int rows)
{
    setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kCardGridColumns; ++c) {
            auto *cell = new QTableWidgetItem;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c >= kChoiceColumn && r >= panels::kCardPrograms) {
                flags = Qt::NoItemFlags;
                cell->setToolTip(tr("Card choices reach the device for the first %1 programs only")
                                     .arg(panels::kCardPrograms));
            }
            cell->setFlags(flags);
            setItem(r, c, cell);
        }
        item(r, 0)->setText(QStringLiteral("Prg%1").arg(r + 1));
    }
}

void TProgramCardGrid::ShowPrograms(const std::vector<panels::ProgramListEntry> &programs, const QByteArray &cardBytes)
{
    m_programs = int(programs.size());
    // The rows must be rebuilt before the loops below, which dereference the item of each cell.
    setRowCountWithLabels(m_programs);
    setColumnWidth(2, 200);
    for (int j = 0; j < m_programs; ++j) {
        item(j, 0)->setText(QString::number(j + 1));
        item(j, 1)->setText(programs[j].scrambled ? QStringLiteral("Yes") : QStringLiteral("No"));
        item(j, 2)->setText(programs[j].name);
    }
    m_read = cardBytes;
    // Cuts or zero-fills the array to the fixed size, so CardBytes can index the byte of every
    // card program even after a short read.
    m_read.resize(panels::kCardBytes, '\0');
    m_choices = panels::UnpackCardBytes(m_read, m_programs);
    // The choices are extended to the full list room, so asking for a program past the rows shown
    // gives None.
    m_choices.resize(panels::kProgramListRoom, CardChoice::None);
    // This copy is the baseline that CardBytes compares with; clicks must leave it alone.
    m_shown = m_choices;
    for (int j = 0; j < m_programs; ++j)
        for (int c = 0; c < 3; ++c)
            item(j, kChoiceColumn + c)->setData(kCardGridChoiceRole, int(m_choices[j]) == c);
}

QByteArray TProgramCardGrid::CardBytes() const
{
    QByteArray bytes = m_read;
    for (int p = 0; p < m_programs && p < panels::kCardPrograms; ++p) {
        // The comparison is by value, so a row clicked away and then back to its first choice also
        // keeps the bits as read.
        if (m_choices[std::size_t(p)] == m_shown[std::size_t(p)])
            continue;
        const int bits = m_choices[std::size_t(p)] == CardChoice::None ? 0 : int(m_choices[std::size_t(p)]);
        // Four programs share a byte, the first in the top two bits. Program 5 lies in byte 1 with
        // shift 4; choosing CARD B (2) there turns 0x1B into 0x2B, leaving the other three pairs
        // as they were.
        const int shift = 6 - 2 * (p % 4);
        bytes[p / 4] = char((std::uint8_t(bytes[p / 4]) & ~(3 << shift)) | (bits << shift));
    }
    return bytes;
}

CardChoice TProgramCardGrid::choice(int program) const
{
    return program >= 0 && program < int(m_choices.size()) ? m_choices[program] : CardChoice::None;
}

void TProgramCardGrid::ClickCurrent()
{
    // The flag is used up here, so it suppresses one click and the next mouse press works
    // normally.
    if (m_wheelFlag) {
        m_wheelFlag = false;
        return;
    }
    const int row = currentRow();
    const int column = currentColumn();
    if (row < 0 || row >= m_programs || row >= panels::kCardPrograms || column < kChoiceColumn)
        return;
    // Columns 3, 4 and 5 become the values 0, 1 and 2, the same numbering ShowPrograms uses to
    // check the radios.
    m_choices[row] = CardChoice(column - kChoiceColumn);
    for (int c = 0; c < 3; ++c)
        item(row, kChoiceColumn + c)->setData(kCardGridChoiceRole, c == column - kChoiceColumn);
    viewport()->update();
}

void TProgramCardGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    if (!(index.flags() & Qt::ItemIsEnabled))
        return; // a disabled cell neither moves the current cell nor clicks
    // ClickCurrent takes its row and column from the current cell, so this has to come first.
    setCurrentCell(index.row(), index.column());
    ClickCurrent();
}

void TProgramCardGrid::wheelEvent(QWheelEvent *event)
{
    // With Shift held the wheel keeps the table's ordinary scrolling.
    if (event->modifiers() & Qt::ShiftModifier || rowCount() == 0) {
        QTableWidget::wheelEvent(event);
        return;
    }
    const int dy = event->angleDelta().y();
    if (dy == 0)
        return;
    // With no current cell both values are -1 and count as 0, so a first step down lands on row 1.
    const int row = std::max(currentRow(), 0);
    const int column = std::max(currentColumn(), 0);
    const bool down = dy < 0;
    const int target = down ? row + 1 : row - 1;
    // The flag swallows the click that moving the current row fires; at either end nothing moves.
    m_wheelFlag = down ? row != rowCount() - 1 : row != 0;
    // On the last of 10 rows a step down gives target 10, which fails this test, and the flag was
    // left false, so no later click is lost.
    if (target >= 0 && target < rowCount()) {
        setCurrentCell(target, column);
        scrollToItem(item(target, column));
        ClickCurrent();
    }
    // Accepted at the ends of the list too, so the step is not passed on to a parent widget.
    event->accept();
}

} // namespace orvik
