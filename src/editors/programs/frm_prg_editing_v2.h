#pragma once

#include <QtWidgets/QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvik {

// "Edit Program Info" of the remultiplexer panel: name, number, PMT and PCR PIDs, a grid of
// (stream type, PID) rows and the output selection. It checks nothing; the caller converts.
class TfrmPrgEditingV2 : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPrgEditingV2(QWidget *parent = nullptr);

    QLabel *lblPrgName = nullptr;
    QLabel *lblPrgNum = nullptr;
    QLineEdit *edtPrgName = nullptr;
    QLineEdit *edtPrgNum = nullptr;
    QLineEdit *edtPmtPid = nullptr;
    QLineEdit *edtPcr_Pid = nullptr;
    QTableWidget *sgPids = nullptr;
    QComboBox *cbAsi_out_sel = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
};

} // namespace orvik
