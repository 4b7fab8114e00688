/*
 * Screens key presses before the line edit sees them: eventFilter passes a printable character to
 * EditKeyPress, then returns true to swallow the event or false to let the edit handle it.
 */
#include "toolbox/widgets/key_press_value16_limit.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace orvik {

TKeyPress_Value16_Limit &TKeyPress_Value16_Limit::instance()
{
    static TKeyPress_Value16_Limit filter;
    return filter;
}

QChar TKeyPress_Value16_Limit::EditKeyPress(QChar key)
{
    // Upper-casing comes first, so the test below needs only A to F: 'c' becomes 'C' and passes,
    // 'g' becomes 'G' and gives the null QChar.
    if (key >= u'a' && key <= u'z')
        key = QChar(key.unicode() - u'a' + u'A');
    const bool keep = (key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'F') || key == QChar(8);
    return keep ? key : QChar();
}

void TKeyPress_Value16_Limit::Bind(QLineEdit *edit)
{
    edit->installEventFilter(this);
}

bool TKeyPress_Value16_Limit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Only typed characters are filtered; navigation keys and shortcuts type none (backspace
    // types a control character and passes).
    if (!edit || text.size() != 1 || !text.at(0).isPrint())
        return false;
    const QChar kept = EditKeyPress(text.at(0));
    if (kept.isNull())
        return true;
    // The typed letter changed case, so its replacement is inserted here and the event swallowed;
    // otherwise the edit would add the original too.
    if (kept != text.at(0)) {
        edit->insert(QString(kept));
        return true;
    }
    return false;
}

} // namespace orvik
