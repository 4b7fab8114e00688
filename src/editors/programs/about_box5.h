#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;
class QPushButton;

namespace orvik {

// "PID Pass": the channel and old/new PID dialog of the built-in multiplexer pages. The caller
// enables OK, fills or empties the edits and shows it; a disabled OK button afterwards means the
// user confirmed, and the edits then hold the channel and two 4-digit PID texts. Empty edits and
// PIDs above 0x1FFF keep the dialog open with a message.
class TAboutBox5 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox5(QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // channel, '1' to '8'
    QLineEdit *Edit2 = nullptr; // old PID, hexadecimal
    QLineEdit *Edit3 = nullptr; // new PID, hexadecimal
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // Cancel

private:
    void BitBtn1Click();
};

} // namespace orvik
