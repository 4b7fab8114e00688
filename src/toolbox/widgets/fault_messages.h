#pragma once

#include <QtCore/QString>

class QWidget;

namespace orvik {

// The common message boxes of the panels, shown through the message box seam.

// "Do you want to send" with Yes, No and Cancel; true only for Yes.
bool ConfirmSend(QWidget *parent = nullptr);

// The shared texts "Server Get Fault" / "Server Set Fault" with OK, captioned with the shared short
// product name ("ORVIK"), in the language set at start; shown after a get or set exchange that failed.
void ShowServerGetFault(QWidget *parent = nullptr);
void ShowServerSetFault(QWidget *parent = nullptr);

// The decimal text of an integer.
QString IntToText(qint64 value);

} // namespace orvik
