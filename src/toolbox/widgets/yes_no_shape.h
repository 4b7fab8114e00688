#pragma once

#include "toolbox/tables/lamp_colour.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace orvik {

// The one set of lamp colours: silver (off), red, green, yellow.
QColor LampQColor(LampColour colour);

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
    // Colours the lamp with one of the console's lamp colours.
    void setLamp(LampColour colour) { setBrushColor(LampQColor(colour)); }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_brush = Qt::white;
};

} // namespace orvik
