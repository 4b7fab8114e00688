#pragma once

#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// The NIT transport-stream entry dialog: one cable or satellite entry. It keeps no record of its
// own; its users fill the edits, show it and read the texts back after OK.
class TfrmNitEditing : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNitEditing(QWidget *parent = nullptr);

    void PrepareCable();
    void PrepareSatellite();
    void InitTexts();

    QLineEdit *edtTs_Id;
    QLineEdit *edtOriginal_Network_Id;
    QLineEdit *edtFreq;
    QLineEdit *edtSymbol_rate;
    QComboBox *cbModu;
    QComboBox *cbPolarization;
    QLabel *lblTs_Id;
    QLabel *lblOriginalNetworkId;
    QLabel *lblFrequency;
    QLabel *lblSymbolRate;
    QLabel *lblModulation;
    QLabel *lblPolarization;
    QLabel *lblRf_Unit;
    QLabel *Label7;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

} // namespace orvik
