#pragma once

#include "shell/core/equipment_facts.h"
#include "toolbox/texts/dev_class_info.h"

#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvik {

// The shape shared by the Add Equipment and Edit Equipment dialogs: the device-kind list, name,
// address and port, the "?" detection and the address checks. The dialog reports a confirmation by
// disabling Edit1 (the caller enables it before showing); Confirmed() reads that.
class TEquipmentDialog : public QDialog {
    Q_OBJECT

public:
    // The kinds that can be added, then the registered subtypes that are enabled.
    void FillTypeList();

    TDevClassInfo SelectedDevClass() const;
    bool Confirmed() const;
    TEquipmentFacts Facts() const;

    // Handlers, named after their controls.
    void SpeedButton1Click(); // "?": detect the kind of the device at the address
    void btnOkClick();
    void btnCancelClick();
    virtual void ComboBox1Change() = 0;

    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *edtPort = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *lblDev_Type = nullptr;
    QLabel *lblDev_Name = nullptr;
    QLabel *lblIpAddr = nullptr;
    QLabel *lblPort = nullptr;

protected:
    // enterConfirms: Enter in Edit1 or Edit2 acts as OK (else as Cancel).
    TEquipmentDialog(const QString &caption, bool enterConfirms, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setAddressLabel(int type);

private:
    bool m_enterConfirms;
};

} // namespace orvik
