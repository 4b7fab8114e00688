/*
 * Builds a small dialog around one name field and accepts it once the field holds some text. The
 * OK button and the Enter key in the field run the same check, while Cancel empties the field
 * before rejecting, so a caller who reads it afterwards finds no leftover name.
 */
#include "shell/app/t_about_box.h"

#include "shell/app/shell_messages.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {
constexpr int kMaxNameChars = 20;
}

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Add Freq Point"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Frequency Point Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtFreqPoint = new QLineEdit(this);
    edtFreqPoint->setObjectName(QStringLiteral("edtFreqPoint"));
    edtFreqPoint->setMaxLength(kMaxNameChars);
    edtFreqPoint->installEventFilter(this);
    layout->addWidget(Label1);
    layout->addWidget(edtFreqPoint);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Auto-default is off on both buttons, so QDialog does not pick one to click when Enter is
    // pressed; the event filter handles that key in the field.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
}

void TAboutBox::SetLabelText(const QString &text)
{
    Label1->setText(text);
}

void TAboutBox::BitBtn1Click()
{
    // Only a text of length zero is turned away, since nothing is trimmed. The box stays open
    // after the message, ready for another try.
    if (edtFreqPoint->text().isEmpty()) {
        ShowInfoBox(this, QStringLiteral("Please Input Add Frequency Point Name"));
        return;
    }
    accept();
}

void TAboutBox::BitBtn2Click()
{
    edtFreqPoint->clear();
    reject();
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtFreqPoint && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1Click();
            // The key ends here, so neither the line edit nor the dialog handles the same press
            // again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvik
