/*
 * Loads an existing device record into the equipment dialog for editing.
 */
#include "shell/dialogs/t_about_box2.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace orvik {

TAboutBox2::TAboutBox2(QWidget *parent)
    : TEquipmentDialog(QStringLiteral("Edit Equipment"), false, parent)
{
    setObjectName(QStringLiteral("AboutBox2"));
}

int TAboutBox2::FindDevClassIndex(int type, int subtype) const
{
    for (int i = 0; i < ComboBox1->count(); ++i) {
        const auto info = ComboBox1->itemData(i).value<TDevClassInfo>();
        if (info.type == type && info.subtype == subtype)
            return i;
    }
    return 0;
}

void TAboutBox2::PrepareFrom(const TDevNodeRecord &record)
{
    Edit1->setEnabled(true);
    ComboBox1->setEnabled(true);
    Edit1->setText(record.nameText());
    Edit2->setText(record.ipString().trimmed());
    ComboBox1->setCurrentIndex(FindDevClassIndex(record.type, record.subtype));
    edtPort->setText(QString::number(record.port));
    // The label follows the record's own type and is set last, because a kind missing from the
    // list selects entry 0, whose type may differ.
    setAddressLabel(record.type);
}

void TAboutBox2::ComboBox1Change()
{
    // The port is left alone, so a record's port 5000 survives a change of kind.
    setAddressLabel(SelectedDevClass().type);
}

} // namespace orvik
