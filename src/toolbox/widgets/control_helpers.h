#pragma once

#include "toolbox/tables/gain_levels.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <cstdint>
#include <span>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace orvik {

class RadioGroup;
class TYesNoShape;

// Small control helpers that panels share.

// A control whose exchange with the device is not defined: shown, but disabled, with a tooltip
// saying it is kept for the device's own settings file, so that nobody expects an effect from it.
void MarkKeptForDeviceFile(QWidget *control);
QString KeptForDeviceFileText();

// The edit is never laid out narrower than the text needs (its least width grows to it, and a
// greatest width below that grows too): a value shown is never cut, whatever a layout gives the
// controls beside it.
void HoldTextWhole(QLineEdit *edit, const QString &text);

// Lets the edit take digits only.
void SetEditNumeric(QLineEdit *edit);

// Sets the check box's state without running its handlers.
void SetCheckedSilently(QCheckBox *box, bool checked);

// Checks the first radio button when flag is not 0, else the second.
void CheckRadioPair(QRadioButton *first, QRadioButton *second, int flag);
// Both radio buttons of a pair off (nothing chosen, as before any read); null ones are skipped.
void ClearRadioPair(QRadioButton *first, QRadioButton *second);

// The radio button of the group whose item carries the value, or nullptr.
QRadioButton *FindRadioButtonByValue(const RadioGroup *group, int value);

// Colours a status lamp: colourOn when flag is not 0, else colourOff.
void SetShapeColor(TYesNoShape *shape, int flag, const QColor &colourOn, const QColor &colourOff);

// Snaps the edit to the level table (SnapGainText: the first row whose value is not below the typed
// number, the last row when the number is above all), writes that row's value back into the edit
// and returns its code. A text that is not a number raises ConversionError and leaves the edit.
std::uint32_t SnapEditToTable(QLineEdit *edit, const GainTable &table);

} // namespace orvik
