#pragma once

#include <QtGui/QColor>

#include <cstdint>
#include <span>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace orvik {

class RadioGroup;
class TYesNoShape;

// Small control helpers that panels share.

// Lets the edit take digits only.
void SetEditNumeric(QLineEdit *edit);

// Sets the check box's state without running its handlers.
void SetCheckedSilently(QCheckBox *box, bool checked);

// Checks the first radio button when flag is not 0, else the second.
void CheckRadioPair(QRadioButton *first, QRadioButton *second, int flag);

// The radio button of the group whose item carries the value, or nullptr.
QRadioButton *FindRadioButtonByValue(const RadioGroup *group, int value);

// Colours a status lamp: colourOn when flag is not 0, else colourOff.
void SetShapeColor(TYesNoShape *shape, int flag, const QColor &colourOn, const QColor &colourOff);

// One allowed value of an edit and the code the device takes for it.
struct SnapRow
{
    double value;
    std::int32_t code;
};

// Snaps the edit to the table: the first row whose value is not below the typed number (the last
// row when the number is above all), written back into the edit; returns that row's code. A text
// that is not a number raises ConversionError. The table must not be empty.
std::int32_t SnapEditToTable(QLineEdit *edit, std::span<const SnapRow> rows);

} // namespace orvik
