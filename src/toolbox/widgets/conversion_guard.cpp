/*
 * Puts the error's own text in a critical message box, for both GuardConversion and the
 * application's event delivery.
 */
#include "toolbox/widgets/conversion_guard.h"

#include "toolbox/widgets/message_box.h"

#include <QtGui/QGuiApplication>

namespace orvik {

void ShowConversionError(const ConversionError &error, QWidget *parent)
{
    ShowMessageBox(parent, error.message(), QGuiApplication::applicationDisplayName(), QMessageBox::Ok,
                   QMessageBox::Critical);
}

} // namespace orvik
