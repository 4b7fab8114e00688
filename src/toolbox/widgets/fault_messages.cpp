/*
 * Wraps ShowMessageBox for a send question and two exchange warnings, and formats integers as
 * text. The warnings look up their texts on each call, while the question's wording is fixed here.
 */
#include "toolbox/widgets/fault_messages.h"

#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

namespace orvik {

bool ConfirmSend(QWidget *parent)
{
    // No and Cancel both return false, so a caller cannot tell them apart.
    return ShowMessageBox(parent, QStringLiteral("Do you want to send"), QStringLiteral("ORVIK"),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question)
        == QMessageBox::Yes;
}

void ShowServerGetFault(QWidget *parent)
{
    ShowMessageBox(parent, Text(TextId::ServerGetFault), Text(TextId::ProductShortName), QMessageBox::Ok,
                   QMessageBox::Warning);
}

void ShowServerSetFault(QWidget *parent)
{
    ShowMessageBox(parent, Text(TextId::ServerSetFault), Text(TextId::ProductShortName), QMessageBox::Ok,
                   QMessageBox::Warning);
}

QString IntToText(qint64 value)
{
    return QString::number(value);
}

} // namespace orvik
