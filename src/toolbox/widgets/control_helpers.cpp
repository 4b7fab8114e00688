#include "toolbox/widgets/control_helpers.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

namespace orvik {

QString KeptForDeviceFileText()
{
    return QStringLiteral("Kept for the device's own settings file: the console does not send it to the device.");
}

void MarkKeptForDeviceFile(QWidget *control)
{
    if (!control)
        return;
    control->setEnabled(false);
    control->setToolTip(KeptForDeviceFileText());
}

void SetEditNumeric(QLineEdit *edit)
{
    // Digits only, any length (an empty text stays allowed while typing).
    // One pattern for every edit: copies share it, so it is compiled once per program.
    static const QRegularExpression kDigits(QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(kDigits, edit));
}

void SetCheckedSilently(QCheckBox *box, bool checked)
{
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

void CheckRadioPair(QRadioButton *first, QRadioButton *second, int flag)
{
    (flag != 0 ? first : second)->setChecked(true);
}

void ClearRadioPair(QRadioButton *first, QRadioButton *second)
{
    for (QRadioButton *radio : {first, second}) {
        if (!radio)
            continue;
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

QRadioButton *FindRadioButtonByValue(const RadioGroup *group, int value)
{
    for (int i = 0; i < group->count(); ++i) {
        if (group->itemValue(i) == value)
            return group->button(i);
    }
    return nullptr;
}

void SetShapeColor(TYesNoShape *shape, int flag, const QColor &colourOn, const QColor &colourOff)
{
    shape->setBrushColor(flag != 0 ? colourOn : colourOff);
}

std::uint32_t SnapEditToTable(QLineEdit *edit, const GainTable &table)
{
    const GainRow row = SnapGainText(table, edit->text());
    edit->setText(GainText(row));
    return row.code;
}

} // namespace orvik
