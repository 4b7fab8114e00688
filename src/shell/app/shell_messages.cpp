/*
 * Thin wrappers over ShowMessageBox that fix the icon and buttons; callers supply the text or, for
 * the confirmation, the caption.
 */
#include "shell/app/shell_messages.h"

#include "toolbox/widgets/message_box.h"

namespace orvik {

void ShowErrorBox(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("Orvik"), QMessageBox::Ok, QMessageBox::Critical);
}

void ShowInfoBox(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("Orvik"), QMessageBox::Ok, QMessageBox::Information);
}

bool ConfirmAreYouSure(QWidget *parent, const QString &caption)
{
    // Any answer other than OK counts as a no, so callers can go ahead on true alone.
    return ShowMessageBox(parent, QStringLiteral("Are you sure?"), caption, QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Question)
           == QMessageBox::Ok;
}

} // namespace orvik
