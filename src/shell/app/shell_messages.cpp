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

} // namespace orvik
