#pragma once

#include "panels/core/d92_blocks.h"

#include <QtWidgets/QTableWidget>

#include <vector>

namespace orvik {

// The program list with a card choice per program: columns Index, Scramble, Prg Name (read-only)
// and UnSelect, CARD A, CARD B, drawn as radio indicators. A click in one of the three choice
// columns makes that the row's only choice. The wheel moves the current row one step and, as the
// grid's click then fires, it sets a flag that makes that click change nothing. Only the first 128
// programs carry a card choice to the device; their later rows' choice cells are disabled.
class TProgramCardGrid : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int kChoiceColumn = 3; // UnSelect; CARD A and CARD B follow

    explicit TProgramCardGrid(QWidget *parent = nullptr);

    // Rebuilds the rows from a program list and the device's 32 card bytes.
    void ShowPrograms(const std::vector<panels::ProgramListEntry> &programs, const QByteArray &cardBytes);
    // The 32 card bytes as read, with the choice of each row the operator clicked put over them:
    // a row not clicked, a program past the rows shown and the pair of bits no choice stands for
    // go back as the device gave them.
    QByteArray CardBytes() const;

    panels::CardChoice choice(int program) const; // program numbered from 0
    int programCount() const { return m_programs; }
    bool wheelFlag() const { return m_wheelFlag; }

    // The grid's click on the current cell (what a mouse press or a wheel step fires).
    void ClickCurrent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setRowCountWithLabels(int rows);

    std::vector<panels::CardChoice> m_choices;
    std::vector<panels::CardChoice> m_shown; // the choices as read
    QByteArray m_read;                       // the card bytes as read
    int m_programs = 0;
    bool m_wheelFlag = false;
};

} // namespace orvik
