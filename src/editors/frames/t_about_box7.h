#pragma once

#include <QtWidgets/QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// The parameter input dialog: a prompt, one edit, "OK" and "Cancel". The kind (1 to 8) decides
// which keys the edit takes and how "OK" checks the text:
//   1 whole number 0-255, 2 frequency (any text), 3 number 0-16, 4 any text, 5 whole number 0-100,
//   6 number 8-22, 7 part number (any text), 8 date "yyyy-mm-dd" or "yyyy/mm/dd".
// After the modal loop a disabled BitBtn2 means the operator cancelled.
class TAboutBox7 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox7(QWidget *parent = nullptr);

    // Fills the dialog, shows it modally and returns the accepted text; nothing when cancelled.
    static std::optional<QString> Execute(TAboutBox7 *dialog, const QString &prompt, int kind, int maxLength = 0,
                                          const QString &initial = {});

    int Kind = 0;
    QLabel *label = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool keyAccepted(QChar key) const;
    void Edit1KeyDown();
    // The text's check by kind: nothing when the text is accepted, else the message to show (empty:
    // the dialog stays open without one).
    std::optional<QString> checkText(const QString &text) const;
};

} // namespace orvik
