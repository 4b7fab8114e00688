#pragma once

#include <QtCore/QString>

class QWidget;

namespace orvik {

// The shell's message boxes, all through the toolbox's message box seam, captioned with the
// product name.
void ShowErrorBox(QWidget *parent, const QString &text);
void ShowInfoBox(QWidget *parent, const QString &text);
// "Are you sure?" with OK and Cancel under `caption`; true for OK.
bool ConfirmAreYouSure(QWidget *parent, const QString &caption);

} // namespace orvik
