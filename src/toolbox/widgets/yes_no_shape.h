#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace orvik {

// The round status lamp of the panels: a filled circle in the middle of the control, coloured to
// show a state (green or red, for example). Panels make it at run time, give it a parent, size and
// position; its parent frees it.
class TYesNoShape : public QWidget
{
    Q_OBJECT

public:
    explicit TYesNoShape(QWidget *parent = nullptr);

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &color);

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_brush = Qt::white;
};

} // namespace orvik
