/*
 * Swallows a key press by returning true when it would type a printable character other than a
 * digit or an allowed point.
 */
#include "editors/nit/nit_key_filter.h"

#include <QtGui/QKeyEvent>

namespace orvik {

NitKeyFilter::NitKeyFilter(bool allowPoint, QObject *parent) : QObject(parent), m_allowPoint(allowPoint) {}

// The edit is the filter's parent, so the filter is deleted with it.
void NitKeyFilter::install(QObject *edit, bool allowPoint)
{
    edit->installEventFilter(new NitKeyFilter(allowPoint, edit));
}

bool NitKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste))
        return false;
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace)
        return false; // navigation and editing keys
    const QChar c = text.at(0);
    if (c.isDigit() || (m_allowPoint && c == QLatin1Char('.')) || c == QChar(8))
        return false;
    // Control characters such as Tab or Enter are not printable and pass through.
    return !c.isPrint() ? false : true;
}

} // namespace orvik
