/*
 * Paints small lamp icons in code and caches them by index. A request looks in the cache first; on
 * a miss it picks a colour, paints a transparent 16 by 16 pixmap and stores the icon before
 * returning it.
 */
#include "shell/app/t_image_list.h"

#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace orvik {

namespace {

QColor colourOf(int index)
{
    switch (index) {
    case TImageList::kFreqPoint: return QColor(0x2f, 0x6f, 0xc0);
    case TImageList::kOnline: return QColor(0x2e, 0xa0, 0x43);
    case TImageList::kOffline: return QColor(0xc0, 0x30, 0x30);
    case TImageList::kStatus1: return QColor(0xe0, 0xc0, 0x20);
    case TImageList::kStatus2: return QColor(0xe0, 0x80, 0x20);
    case TImageList::kStatus3: return QColor(0x80, 0x40, 0xc0);
    default: return QColor(0x90, 0x90, 0x90);
    }
}

} // namespace

QIcon TImageList::icon(int index) const
{
    const auto found = m_icons.constFind(index);
    if (found != m_icons.constEnd())
        return *found;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap becomes an icon, since a pixmap must
        // not be copied while being painted.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        painter.setBrush(colourOf(index));
        if (index == kFreqPoint)
            painter.drawRect(2, 3, 12, 10);
        else
            painter.drawEllipse(2, 2, 12, 12);
    }
    const QIcon made(pixmap);
    m_icons.insert(index, made);
    return made;
}

} // namespace orvik
