#pragma once

#include <QtWidgets/QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvik {

// System Setting: the window title, the logo picture and the registry flag. The main window fills
// the controls, shows the dialog and reads them back after OK.
class TfrmOptions : public QDialog {
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget *parent = nullptr);

    QLineEdit *edtSoftTitle = nullptr;
    QLineEdit *edtSoftImgFilename = nullptr;
    QCheckBox *chkIsRegistrySave = nullptr;
    QToolButton *SpeedButton1 = nullptr; // choose the picture
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    void SpeedButton1Click();
};

} // namespace orvik
