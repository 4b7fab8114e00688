#pragma once

#include "toolbox/transport/pid_lists.h"

#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// The pass-through entry dialog of the DS3 QAM modulator: the input channel ("ASI" 1, "DS3" 2) and
// the input and output PIDs in hexadecimal. OK takes the entries only when both PIDs convert and lie
// in 0..1FFF; otherwise it says why and stays open.
class TfrmDs3QamMulPidPass : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDs3QamMulPidPass(QWidget *parent = nullptr);

    // Shows the item, runs the dialog; on OK the item takes the entries and true is returned.
    bool Execute(TTransparentTransmitItem &item);
    // The two halves of Execute (tests run them without the modal loop). A channel no row holds
    // shows no row and is taken back as loaded unless the operator picks a row.
    void Load(const TTransparentTransmitItem &item);
    bool Take(TTransparentTransmitItem &item);

    QLabel *lblInput = nullptr;
    QLabel *lblInputPid = nullptr;
    QLabel *lblOutputPid = nullptr;
    QComboBox *cbInputChannel = nullptr;
    QLineEdit *edtInputPid = nullptr;
    QLineEdit *edtOutputPid = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    std::uint8_t m_loadedChannel = 0; // the channel of the entry shown
};

// A pass-through row of the DS3 unit: "ASI" for input channel 1, else "DS3"; the PIDs as "0x" and
// four hexadecimal digits.
void Ds3ShowPassItem(QTreeWidgetItem *row, const TTransparentTransmitItem &item);

} // namespace orvik
