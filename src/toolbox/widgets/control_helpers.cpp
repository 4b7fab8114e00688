#include "toolbox/widgets/control_helpers.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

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

void HoldTextWhole(QLineEdit *edit, const QString &text)
{
    // What the style takes of the edit's width (its frame), measured on a wide one; the edit paints
    // its text two pixels in from each side of what is left, less its text margins.
    constexpr int kProbeWidth = 1000;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, kProbeWidth, edit->sizeHint().height());
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.state |= QStyle::State_Sunken;
    const int frame = kProbeWidth - edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width();
    const QMargins margins = edit->textMargins();
    const int least = edit->fontMetrics().horizontalAdvance(text) + 4 + frame + margins.left() + margins.right();
    if (edit->minimumWidth() < least)
        edit->setMinimumWidth(least);
    if (edit->maximumWidth() < least)
        edit->setMaximumWidth(least);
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
