/*
 * Prepares the equipment dialog for a new device and fits the address label and port to the
 * selected kind.
 */
#include "shell/dialogs/t_about_box1xx.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvik {

namespace {
constexpr int kEditChars = 20;
}

TAboutBox1XX::TAboutBox1XX(QWidget *parent)
    : TEquipmentDialog(QStringLiteral("Add Equipment"), true, parent)
{
    setObjectName(QStringLiteral("AboutBox1XX"));
    Edit1->setMaxLength(kEditChars);
    Edit2->setMaxLength(kEditChars);
}

void TAboutBox1XX::Prepare()
{
    Edit1->setEnabled(true);
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    Edit2->clear();
    // Called by hand because setCurrentIndex changes nothing when the first kind is already
    // selected, and the port and label would then keep their last values.
    ComboBox1Change();
}

void TAboutBox1XX::ComboBox1Change()
{
    const int type = SelectedDevClass().type;
    setAddressLabel(type);
    edtPort->setEnabled(type != kAnalogModulatorType);
    emit addressCaptionChanged(lblIpAddr->text());
    edtPort->setText(type == 1 || type == 9 ? QStringLiteral("1000") : QStringLiteral("2007"));
}

} // namespace orvik
