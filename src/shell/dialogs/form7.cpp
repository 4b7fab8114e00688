/*
 * Signs a user in against the accounts read from the user file, by password or at once when the
 * file asks for it. The constructor builds the controls and then loads the accounts through
 * FormCreate, which leaves the outcome in FSignedIn, FUserName and FLevelText. Later handlers keep
 * those three in step with m_accounts. The file report is shown once, either at the first showing
 * or by CompleteAutomaticSignIn when the dialog stays hidden.
 */
#include "shell/dialogs/form7.h"

#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace orvik {

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
constexpr int kPasswordMaxChars = 16;

// The role selects what is coloured: Window for the dialog's own surface, Base for the field of a
// line edit.
void setBackground(QWidget *widget, const QColor &colour, QPalette::ColorRole role)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

TForm7::TForm7(const QString &dataFolder, QWidget *parent)
    : TForm7(dataFolder, ShellSettings().defaultAccount(), parent)
{
}

// Members are initialised in the order the class declares them, so FUserFilePath must stay
// declared before m_accounts, which is constructed from it.
TForm7::TForm7(const QString &dataFolder, const DefaultAccount &defaultAccount, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      FUserFilePath(QDir(dataFolder).filePath(QLatin1String(kUserFileName))),
      m_accounts(FUserFilePath)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("User Sign In"));
    setAutoFillBackground(true);
    setBackground(this, kSkyBlue, QPalette::Window);

    Label1 = new QLabel(QStringLiteral("UserName:    "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("PassWord    "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // A typed name stays in the edit field and does not become a list entry, so list rows keep
    // matching the account indexes.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(kPasswordMaxChars);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setAutoFillBackground(true);
    Edit2->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("Auto Register "), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QString(), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Enter in Edit2 already signs in through returnPressed; an auto-default button would fire as
    // well and run BitBtn1Click a second time.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString(), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(CheckBox1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Must follow the creation of the controls, because it fills ComboBox1.
    FormCreate(defaultAccount);

    connect(ComboBox1, &QComboBox::activated, this, &TForm7::ComboBox1Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm7::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm7::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm7::BitBtn2Click);
    connect(Edit2, &QLineEdit::returnPressed, this, &TForm7::BitBtn1Click); // Edit2KeyDown: Enter signs in
}

void TForm7::FormCreate(const DefaultAccount &defaultAccount)
{
    ComboBox1->clear();
    // Loading comes first, since names, selection, level and the automatic sign-in below are all
    // read from the loaded accounts.
    m_report = m_accounts.load(defaultAccount);
    ComboBox1->addItems(m_accounts.userNames());
    const int selected = m_accounts.selectedUser();
    ComboBox1->setCurrentIndex(selected);
    // itemText gives an empty string for an index outside the list, so without a selection the
    // user name is empty.
    FUserName = ComboBox1->itemText(selected);
    FLevelText = m_accounts.levelText(selected);
    if (m_accounts.signsInAutomatically())
        FSignedIn = 1;
}

void TForm7::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm7::FormShow()
{
    Edit2->setFocus();
    showFileReportOnce();
}

void TForm7::showFileReportOnce()
{
    if (m_report.damaged() && !m_reportShown) {
        // Set before the box opens: a modal box runs its own event loop, and a further show event
        // during it must not open a second one.
        m_reportShown = true;
        // While the dialog is hidden, as in an automatic sign-in, the box gets no parent.
        ShowMessageBox(isVisible() ? this : nullptr, m_report.message, windowTitle(), QMessageBox::Ok,
                       QMessageBox::Warning);
    }
}

void TForm7::CompleteAutomaticSignIn()
{
    // Without a sign-in nothing is shown or written.
    if (FSignedIn != 1)
        return;
    showFileReportOnce();
    // Clear-text passwords become digests and the file becomes owner-only; a file that already is
    // so is not rewritten. A held (damaged) file stays as it is; a failed write is not reported.
    m_accounts.saveIfDifferent();
}

void TForm7::ComboBox1Click(int index)
{
    m_accounts.selectUser(index);
    // BitBtn1Click compares the list entry with this name, so it has to follow each selection.
    FUserName = m_accounts.image().userName(index);
    FLevelText = m_accounts.levelText(index);
}

void TForm7::CheckBox1Click()
{
    // This handler requests no save of its own; the one in BitBtn1Click follows a successful
    // sign-in.
    m_accounts.setAutoSignIn(CheckBox1->isChecked());
}

void TForm7::BitBtn1Click()
{
    // The name shown must be the selected user's: a name typed into the list's edit field that is
    // not the selected entry does not sign in.
    const int index = ComboBox1->currentIndex();
    const QString entry = index >= 0 ? ComboBox1->itemText(index) : QString();
    // Typing does not by itself move the current index. With Op1 selected and Op2 typed over it,
    // the index still names Op1, the texts differ and the password is not even checked.
    if (index >= 0 && ComboBox1->currentText() == entry && entry == FUserName
        && m_accounts.checkSignIn(index, entry, Edit2->text())) {
        FSignedIn = 1;
        // Records who signed in before the accounts are saved, so that this user can be
        // preselected next time.
        m_accounts.selectUser(index);
        Edit2->clear();
        // accept only hides the dialog and sets its result; the function carries on to the save.
        accept();
        m_accounts.save(); // a file that cannot be written is not reported; the sign-in still passes
        return;
    }
    ShowMessageBox(this, QStringLiteral("UserName/PassWord Error"), QStringLiteral("Error"), QMessageBox::Ok,
                   QMessageBox::Critical);
    // After a failure the dialog stays open with an empty password field, ready for another try.
    Edit2->clear();
    FSignedIn = 0;
}

void TForm7::BitBtn2Click()
{
    // Cancelling also takes back a sign-in that FormCreate had passed automatically.
    FSignedIn = 0;
    reject();
}

bool TForm7::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches for focus changes to recolour the field. The event still goes on, so
    // the edit handles its focus as usual.
    if (watched == Edit2) {
        if (event->type() == QEvent::FocusIn)
            Edit2Enter();
        else if (event->type() == QEvent::FocusOut)
            Edit2Exit();
    }
    return QDialog::eventFilter(watched, event);
}

void TForm7::Edit2Enter()
{
    setBackground(Edit2, kSkyBlue, QPalette::Base);
}

void TForm7::Edit2Exit()
{
    setBackground(Edit2, Qt::white, QPalette::Base);
}

} // namespace orvik
