/*
 * Filters key presses on a line edit through an event filter, where returning true drops the key
 * and false lets the edit have it.
 */
#include "panels/transmux/float_data_keys.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>

namespace orvik {

namespace {

class TFloatDataKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        // Backspace yields a control character, so it passes here along with keys that yield no
        // text.
        if (!edit || typed.isEmpty() || !typed.at(0).isPrint())
            return false;
        const QChar key = typed.at(0);
        // isDigit also accepts digits of other scripts, hence the ASCII limit.
        if (key.isDigit() && key.unicode() < 128)
            return false;
        if (key == QLatin1Char('.'))
            return edit->text().isEmpty() || edit->text().contains(QLatin1Char('.'));
        return true;
    }
};

} // namespace

void BindFloatDataKeys(QLineEdit *edit)
{
    // The edit owns the filter and deletes it.
    edit->installEventFilter(new TFloatDataKeyFilter(edit));
}

} // namespace orvik
