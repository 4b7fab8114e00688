#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

// A list of (description, type, value) rows in which the operator changes the type and value of
// one row at a time. The caller fills lvPrgInfo, shows the dialog and on OK reads the rows back.
class TAboutBox13 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox13(QWidget *parent = nullptr);

    void InitTexts();
    // Adds a row {caption; type; value}.
    void addRow(const QString &description, const QString &type, const QString &value);

    QTreeWidget *lvPrgInfo = nullptr;
    QLabel *lblDesc = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblValue = nullptr;
    QLineEdit *edtType = nullptr;
    QLineEdit *edtValue = nullptr;
    QPushButton *BitBtn3 = nullptr; // modify the row
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // Cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    void lvPrgInfoClick();
    void BitBtn3Click();
};

} // namespace orvik
