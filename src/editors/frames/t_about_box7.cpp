/*
 * Asks for one parameter value in a modal dialog whose rules depend on Kind. Execute sets up the
 * dialog, runs it and reads the outcome from BitBtn2, which reject() disables. While the operator
 * types, eventFilter sees each key press before the edit does, adjusts the length limit and drops
 * characters that keyAccepted refuses. OK passes the whole text to checkText and closes the dialog
 * only when no message comes back.
 */
#include "editors/frames/t_about_box7.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

constexpr QChar kBackspace(0x08);
constexpr QChar kCopy(0x03);
constexpr QChar kPaste(0x16);

// Range checks of the number kinds: {kind, minimum, maximum, whole number, message}.
struct RangeRule {
    int kind;
    double minimum;
    double maximum;
    bool whole;
    const char *message;
};
// Both limits are inclusive. Kinds missing from this table are handled after the loop in
// checkText.
constexpr RangeRule kRangeRules[] = {
    {1, 0, 255, true, "Input Value (0--255)"},
    {3, 0, 16, false, "Input Value (0--16)"},
    {5, 0, 100, true, "Input Value (0--100)"},
    {6, 8, 22, false, "Input Value -(8--22)"},
};

} // namespace

TAboutBox7::TAboutBox7(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutBox7"));
    setWindowTitle(QStringLiteral("Setting Parameters"));
    setModal(true);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Without auto-default, pressing Enter in the edit triggers neither button.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox7::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox7::BitBtn2Click);
}

std::optional<QString> TAboutBox7::Execute(TAboutBox7 *dialog, const QString &prompt, int kind, int maxLength,
                                           const QString &initial)
{
    dialog->label->setText(prompt);
    dialog->Kind = kind;
    dialog->Edit1->setText(initial);
    // Undoes the mark of an earlier cancel; otherwise a reused dialog would report the next OK as
    // cancelled.
    dialog->BitBtn2->setEnabled(true);
    // Zero keeps the limit the edit already has. A positive limit also cuts an initial text that
    // is longer.
    if (maxLength > 0)
        dialog->Edit1->setMaxLength(maxLength);
    dialog->exec();
    if (!dialog->BitBtn2->isEnabled())
        return std::nullopt;
    return dialog->Edit1->text();
}

void TAboutBox7::showEvent(QShowEvent *event)
{
    // Runs inside exec(), after Execute has applied maxLength, so for these two kinds the limit of
    // 4 wins.
    if (Kind == 3 || Kind == 6)
        Edit1->setMaxLength(4);
    QDialog::showEvent(event);
}

void TAboutBox7::BitBtn2Click()
{
    reject();
}

void TAboutBox7::reject()
{
    // Every way of cancelling has to pass here, as Execute looks at this button and not at the
    // result of exec(). Escape reaches reject() directly, the Cancel button through BitBtn2Click.
    BitBtn2->setEnabled(false);
    QDialog::reject();
}

void TAboutBox7::BitBtn1Click()
{
    GuardConversion(
        [this] {
            // The check parses the text as numbers, so it runs inside the conversion guard, and
            // accept() is reached only after it has finished.
            const std::optional<QString> message = checkText(Edit1->text());
            if (!message)
                accept();
            else if (!message->isEmpty())
                ShowMessageBox(this, *message, windowTitle(), QMessageBox::Ok, QMessageBox::NoIcon);
        },
        this);
}

std::optional<QString> TAboutBox7::checkText(const QString &text) const
{
    if (text.isEmpty())
        return QStringLiteral("Please Input Parameters Value");
    for (const RangeRule &rule : kRangeRules) {
        if (rule.kind != Kind)
            continue;
        // For kind 5 the text "100" passes and "101" gives the message; kind 3 is read as a
        // fraction, so "15.5" passes and "16.5" does not.
        const double number = rule.whole ? double(StrToInt(text)) : StrToFloat(text);
        if (number >= rule.minimum && number <= rule.maximum)
            return std::nullopt;
        return QString::fromUtf8(rule.message);
    }
    if (Kind == 2 || Kind == 4 || Kind == 7)
        return std::nullopt;
    // A kind outside 1 to 8, such as the initial 0, gets the empty message, so OK neither closes
    // the dialog nor shows a box.
    if (Kind != 8)
        return QString();
    // The length is tested before text[4] is read, and the second condition stops at a short text
    // before it reaches text[7]. Both separators must be the same: "2001/01-01" is refused.
    const QChar separator = text.size() >= 10 ? text[4] : QChar();
    if (text.size() < 10 || (separator != u'/' && separator != u'-') || text[7] != separator)
        return QString::fromUtf8("Input Error，Example(2001/01/01)");
    const int month = StrToInt(text.mid(5, 2));
    if (month < 1 || month > 12)
        return QString::fromUtf8("Input Month Error，Example(2001/01/01)");
    // Checked after the month so that the message names the part that is wrong. "2001/02/30" has a
    // valid month and a day below 32, but QDate::isValid turns it down.
    const int day = StrToInt(text.mid(8, 2));
    // The day must exist in its month and year (the year's characters are digits, as the month's).
    if (day < 1 || day > 31 || !QDate::isValid(StrToInt(text.left(4)), month, day))
        return QString::fromUtf8("Input Day Error，Example(2001/01/01)");
    return std::nullopt;
}

bool TAboutBox7::keyAccepted(QChar key) const
{
    // Let through first, because the digit tests below would refuse these control characters and
    // block editing.
    if (key == kBackspace || key == kCopy || key == kPaste)
        return true;
    const bool digit = key >= u'0' && key <= u'9';
    switch (Kind) {
    case 1:
    case 4:
    case 5:
        return digit;
    case 2:
    case 3:
    case 6:
        return digit || key == u'.';
    case 7:
        return digit || Edit1->text().size() < 16;
    case 8:
        return digit || key == u'/' || key == u'-';
    default:
        return true;
    }
}

void TAboutBox7::Edit1KeyDown()
{
    // Looks at the text as it stands before the current key is applied. With a point in second
    // place three characters are enough, as in "8.5"; otherwise four are allowed, as in "12.5".
    if (Kind == 3 || Kind == 6) {
        const QString text = Edit1->text();
        if (text.size() >= 2)
            Edit1->setMaxLength(text[1] == u'.' ? 3 : 4);
    } else {
        Edit1->setMaxLength(16);
    }
}

bool TAboutBox7::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        Edit1KeyDown();
        // Keys without text, such as the arrows, give a null character and pass unfiltered.
        // Backspace, Copy and Paste are mapped by key, whatever text their event carries. Pasted
        // characters do not come through here one by one, so checkText still has to look at the
        // whole text.
        QChar ch = key->text().isEmpty() ? QChar() : key->text().front();
        if (key->key() == Qt::Key_Backspace)
            ch = kBackspace;
        else if (key->matches(QKeySequence::Copy))
            ch = kCopy;
        else if (key->matches(QKeySequence::Paste))
            ch = kPaste;
        if (!ch.isNull() && !keyAccepted(ch))
            return true; // dropped
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvik
