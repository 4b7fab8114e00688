#pragma once

#include <QtWidgets/QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvik {

// "NIT Operate": one cable transport-stream entry of the two-output and teletext multiplexer
// pages. Its users enable BitBtn1 before showing it; a disabled BitBtn1 afterwards means the
// operator accepted.
class TAboutBox4 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox4(QWidget *parent = nullptr);

    QLineEdit *Edit1; // TS id, decimal
    QLineEdit *Edit2; // original network id, decimal
    QLineEdit *Edit3; // RF frequency, MHz
    QLineEdit *Edit4; // symbol rate
    QComboBox *ComboBox1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

public slots:
    void BitBtn1Click();
    void BitBtn2Click();
};

} // namespace orvik
