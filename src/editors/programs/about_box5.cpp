/*
 * Asks for a channel digit and two PIDs, and closes with 1 only after all three are filled and
 * both PIDs fit 13 bits. The validators limit what can be typed, while BitBtn1Click tests what
 * they let through: empty texts and values that are too large. Confirmation is also left behind in
 * the state of BitBtn1, which the caller reads and must reset.
 */
#include "editors/programs/about_box5.h"

#include "toolbox/widgets/message_box.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

TAboutBox5::TAboutBox5(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("PID Pass"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(1);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-8]?")), Edit1));
    const auto pidEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(4);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), edit));
        return edit;
    };
    Edit2 = pidEdit("Edit2");
    Edit3 = pidEdit("Edit3");
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("CH Number   "), this), 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Old  PID 0x   "), this), 1, 0);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("New PID 0x   "), this), 2, 0);
    layout->addWidget(Edit3, 2, 1);
    layout->addWidget(BitBtn1, 3, 0);
    layout->addWidget(BitBtn2, 3, 1);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox5::BitBtn1Click);
    // Cancel closes without touching BitBtn1, so the button stays enabled and the caller can tell
    // this from a confirmed close.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
}

void TAboutBox5::BitBtn1Click()
{
    // This test has to come before the range check, where an empty text would convert to 0 and
    // pass.
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        ShowMessageBox(this, QStringLiteral("Please Input Parameters"), windowTitle());
        return;
    }
    // The validator admits 1 to 4 hexadecimal digits only, so the texts always convert; a PID past
    // 13 bits is refused rather than cut, and the dialog stays open.
    for (QLineEdit *edit : {Edit2, Edit3}) {
        // 1FFF is 8191, the highest 13-bit value; "2000" is 8192 and is refused, with the focus
        // put on the edit at fault.
        if (edit->text().toUInt(nullptr, 16) > 0x1FFF) {
            ShowMessageBox(this, QStringLiteral("PID 0x%1 is out of range (0x0000 to 0x1FFF)").arg(edit->text()),
                           windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
            edit->setFocus();
            return;
        }
    }
    // A second loop, so that padding starts only once both PIDs have passed and a refusal leaves
    // the texts as typed. "1f" becomes "001f".
    for (QLineEdit *edit : {Edit2, Edit3})
        edit->setText(edit->text().rightJustified(4, QLatin1Char('0')));
    // Nothing here enables the button again: a caller that reuses the dialog must do so before the
    // next showing, or OK cannot be clicked.
    BitBtn1->setEnabled(false);
    done(1);
}

} // namespace orvik
