/*
 * Turns lamp colours into Qt colours and paints the lamp as a centred circle that repaints only
 * when its colour really changes.
 */
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QPainter>

namespace orvik {

QColor LampQColor(LampColour colour)
{
    switch (colour) {
    case LampColour::Red: return QColor(Qt::red);
    case LampColour::Green: return QColor(Qt::green);
    case LampColour::Yellow: return QColor(Qt::yellow);
    case LampColour::Silver: break;
    }
    return QColor(0xC0, 0xC0, 0xC0);
}

TYesNoShape::TYesNoShape(QWidget *parent)
    : QWidget(parent)
{
}

void TYesNoShape::setBrushColor(const QColor &color)
{
    if (color == m_brush)
        return;
    m_brush = color;
    update();
}

void TYesNoShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(m_brush);
    // One pixel less than the shorter side keeps the outline inside: a 16 by 16 widget gives side
    // 15, starting at (0, 0).
    const int side = std::min(width(), height()) - 1;
    const QRect circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter.drawEllipse(circle);
}

} // namespace orvik
