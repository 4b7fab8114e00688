#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvik {

// One program's PIDs, name and number, filled and read back by its users (the
// encoder-multiplexer panels): PIDs and the number in upper-case hexadecimal without prefix, one
// grid row per elementary stream (a kind text and its PID).
class TfrmPrgEditing : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrgEditing(QWidget *parent = nullptr);

    QLineEdit *edtPcr_Pid;
    QLineEdit *edtPmtPid;
    QLineEdit *edtPrgName;
    QLineEdit *edtPrgNum;
    QLineEdit *Edit13;
    QLineEdit *Edit14;
    QLabel *lblPrgName;
    QLabel *lblPrgNum;
    QTableWidget *sgPids;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
};

} // namespace orvik
