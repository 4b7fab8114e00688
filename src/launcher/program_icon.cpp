/*
 * Paints the icon in code, a white K on a blue rounded square, once per size so that small sizes
 * are not scaled down. QPixmap needs the application object to exist first.
 */
#include "launcher/program_icon.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace orvik {

namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Proportional to the size: 1, 2 and 3 pixels for 16, 32 and 48.
    const qreal margin = size / 16.0;
    const QRectF frame(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x5f, 0x9f));
    painter.drawRoundedRect(frame, size / 6.0, size / 6.0);
    QFont font = painter.font();
    font.setBold(true);
    // Multiplying before dividing keeps the integer result exact: 10, 20 and 30 pixels.
    font.setPixelSize(size * 5 / 8);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(frame, Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

} // namespace

QIcon KestrunIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace orvik
