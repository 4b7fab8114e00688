/*
 * Edits the user accounts through a UserAdministration list that Fill builds. Ticking CheckBox1
 * runs the re-check and opens the editors; the add, edit and remove buttons then change that list,
 * and report turns each result into a message or a go-ahead. A row number in ComboBox1 is also the
 * index into the list, so each change is mirrored in the box. Confirm commits the list to the
 * accounts, saves them and records the outcome for the caller. Automatic sign-in goes around the
 * list and straight to the accounts. Until Fill has run there is no list, and the button handlers
 * return early.
 */
#include "shell/dialogs/t_about_box12.h"

#include "shell/core/user_accounts.h"
#include "toolbox/widgets/message_box.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

namespace {

const QColor kBox12SkyBlue(0xA6, 0xCA, 0xF0);
constexpr int kUserEditChars = 16;
// The two levels double as row numbers in ComboBox3, so the order of the items added to that box
// must match these values.
constexpr int kLevelOperator = 0;
constexpr int kLevelAdmin = 1;

// Ties the background to the enabled state, so a locked field is sky blue and an open one white.
// Code that calls setEnabled directly on such a field would leave the old colour behind.
void paint(QWidget *widget, bool enabled)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : kBox12SkyBlue);
    widget->setPalette(palette);
    widget->setEnabled(enabled);
}

QLineEdit *makeUserEdit(const char *name, bool password, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Qt cuts longer text to this limit, whether it is typed or set by code.
    edit->setMaxLength(kUserEditChars);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton *makeButton(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a line edit
    // could then click one of these buttons. Enter is handled in eventFilter instead.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TAboutBox12::TAboutBox12(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox12"));
    setWindowTitle(QStringLiteral("User Setting"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit5 = makeUserEdit("Edit5", false, this);
    Edit2 = makeUserEdit("Edit2", true, this);
    auto *group = new QGroupBox(this);
    ComboBox3 = new QComboBox(group);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("Operator"), QStringLiteral("Admin")});
    Edit1 = makeUserEdit("Edit1", false, group);
    Edit3 = makeUserEdit("Edit3", true, group);
    Edit4 = makeUserEdit("Edit4", true, group);
    CheckBox1 = new QCheckBox(QStringLiteral("Edit Information"), group);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn3 = makeButton(QStringLiteral("Add"), "BitBtn3", group);
    BitBtn4 = makeButton(QStringLiteral("Edit"), "BitBtn4", group);
    BitBtn5 = makeButton(QStringLiteral("Cancel"), "BitBtn5", group);
    BitBtn1 = makeButton(QStringLiteral("Confirm"), "BitBtn1", this);
    BitBtn2 = makeButton(QStringLiteral("Cancel"), "BitBtn2", this);
    CheckBox2 = new QCheckBox(QStringLiteral("Auto Register "), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));

    auto *inner = new QGridLayout(group);
    inner->addWidget(new QLabel(QStringLiteral("User Level     "), group), 0, 0);
    inner->addWidget(ComboBox3, 0, 1);
    inner->addWidget(new QLabel(QStringLiteral("New UserName    "), group), 1, 0);
    inner->addWidget(Edit1, 1, 1);
    inner->addWidget(new QLabel(QStringLiteral("New PassWord    "), group), 2, 0);
    inner->addWidget(Edit3, 2, 1);
    inner->addWidget(Edit4, 3, 1);
    inner->addWidget(CheckBox1, 4, 0);
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(BitBtn3);
    groupButtons->addWidget(BitBtn4);
    groupButtons->addWidget(BitBtn5);
    inner->addLayout(groupButtons, 4, 1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Choose User    "), this), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("User Name     "), this), 1, 0);
    grid->addWidget(Edit5, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pass Word     "), this), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(group, 3, 0, 1, 2);
    grid->addWidget(CheckBox2, 4, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 4, 1);

    // Edit5 is not in this list, so the key handling in eventFilter does not reach it.
    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4})
        edit->installEventFilter(this);

    // The check boxes use clicked and the user list uses activated, which fire on user action
    // only. Handlers and Fill can therefore call setChecked and setCurrentIndex without setting
    // off these slots again.
    connect(CheckBox1, &QCheckBox::clicked, this, &TAboutBox12::CheckBox1Click);
    connect(ComboBox1, &QComboBox::activated, this, &TAboutBox12::ComboBox1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TAboutBox12::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TAboutBox12::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TAboutBox12::BitBtn5Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TAboutBox12::CheckBox2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox12::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    ResetDialog();
}

TAboutBox12::~TAboutBox12() = default;

// Brings the widgets back to the locked, empty state but leaves m_accounts, m_users and CheckBox2
// alone; Fill sets those itself.
void TAboutBox12::ResetDialog()
{
    for (QLineEdit *edit : {Edit1, Edit3, Edit4, Edit2, Edit5})
        edit->clear();
    ComboBox1->clear();
    for (QWidget *widget : std::initializer_list<QWidget *>{ComboBox1, ComboBox3, Edit1, Edit3, Edit4})
        paint(widget, false);
    CheckBox1->setChecked(false);
    BitBtn3->setEnabled(false);
    BitBtn4->setEnabled(false);
    BitBtn5->setEnabled(false);
    // A dialog that is used again must not hand out the result of its previous run.
    m_outcome = TUserAdminOutcome();
}

void TAboutBox12::Fill(UserAccounts &accounts, const QString &signedInName)
{
    // The reset has to come first: it empties ComboBox1, so that user k added below lands in row
    // k.
    ResetDialog();
    m_accounts = &accounts;
    m_users = std::make_unique<UserAdministration>(accounts, signedInName);
    CheckBox2->setChecked(accounts.image().AutoSignIn == 1);
    for (int k = 0; k < m_users->count(); ++k)
        ComboBox1->addItem(m_users->displayName(k));
    const int self = m_users->signedInIndex();
    // The index can lie past the end when the signed-in user is not in the list. With three users,
    // an index of 3 leaves Edit5 empty.
    if (self < m_users->count()) {
        Edit5->setText(m_users->entries()[self].name);
        ComboBox1->setCurrentIndex(self);
        // Any stored level other than 1 is shown as Operator, so the box always gets a valid row.
        ComboBox3->setCurrentIndex(m_users->entries()[self].level == kLevelAdmin ? kLevelAdmin : kLevelOperator);
    }
}

// Works on what Edit5 and Edit2 hold at the moment of the call. Confirm asks again, so text
// changed after CheckBox1 was ticked counts. Before Fill the answer is false.
bool TAboutBox12::recheck() const
{
    return m_users && m_users->recheck(Edit5->text(), Edit2->text());
}

// The two directions are not mirror images. Enabling opens only the three edits and the Edit
// button, which each re-checked user gets; the lists and the other two buttons are left to
// CheckBox1Click, which knows the level. Disabling clears the edits and locks everything, whoever
// opened it.
void TAboutBox12::setEditorsEnabled(bool enabled)
{
    for (QLineEdit *edit : {Edit1, Edit3, Edit4}) {
        if (!enabled)
            edit->clear();
        paint(edit, enabled);
    }
    BitBtn4->setEnabled(enabled);
    if (!enabled) {
        BitBtn3->setEnabled(false);
        BitBtn5->setEnabled(false);
        paint(ComboBox1, false);
        paint(ComboBox3, false);
    }
}

void TAboutBox12::CheckBox1Click()
{
    if (!CheckBox1->isChecked()) {
        setEditorsEnabled(false);
        return;
    }
    if (!recheck()) {
        ShowMessageBox(this, QStringLiteral("UserName/PassWord Error"), QStringLiteral("Error"), QMessageBox::Ok,
                       QMessageBox::Critical);
        Edit2->setFocus();
        CheckBox1->setChecked(false);
        // Since setChecked does not emit clicked, the handler is called by hand to lock the
        // editors. The box is now clear, so this call takes the first branch and goes no deeper.
        CheckBox1Click();
        return;
    }
    setEditorsEnabled(true);
    const int index = ComboBox1->currentIndex();
    // With nothing selected, as after a removal, the index is -1 and the name starts empty.
    Edit1->setText(index >= 0 && index < m_users->count() ? m_users->entries()[index].name : QString());
    // For a signed-in user who is not an administrator, the user list, the level list and the add
    // and remove buttons stay locked, which leaves only the selected entry to edit.
    if (m_users->signedInIsAdmin()) {
        paint(ComboBox1, true);
        BitBtn3->setEnabled(true);
        // The first user's level cannot be changed and that user cannot be removed: index 0 keeps
        // ComboBox3 and BitBtn5 locked, while index 2 opens both.
        const bool notFirst = index != 0;
        paint(ComboBox3, notFirst);
        BitBtn5->setEnabled(notFirst);
    }
}

// Loads the chosen entry into the editors. The index check also covers a list that has not been
// built yet or a row without an entry.
void TAboutBox12::ComboBox1Click(int index)
{
    if (!m_users || index < 0 || index >= m_users->count())
        return;
    const UserAdministration::Entry &entry = m_users->entries()[index];
    Edit1->setText(entry.name);
    Edit3->clear(); // passwords are never shown
    Edit4->clear();
    ComboBox3->setCurrentIndex(entry.level == kLevelAdmin ? kLevelAdmin : kLevelOperator);
    const bool notFirst = index != 0;
    paint(ComboBox3, notFirst && m_users->signedInIsAdmin());
    BitBtn5->setEnabled(notFirst && m_users->signedInIsAdmin());
    // The first user is shown as Admin whatever level is stored, which overrides the row set above
    // and agrees with the admin flag in BitBtn1Click.
    if (!notFirst)
        ComboBox3->setCurrentIndex(kLevelAdmin);
}

// Returns true only for Done, so that callers can wrap an operation in it and stop on false, with
// the user already told why. The switch has no default, which lets a compiler warn when a new
// result lacks a case; such a result would show an empty message and return false.
bool TAboutBox12::report(UserAdministration::Result result)
{
    QString text;
    switch (result) {
    case UserAdministration::Result::Done:
        return true;
    case UserAdministration::Result::Incomplete:
        text = QStringLiteral("Please Input Complete Parameters");
        break;
    case UserAdministration::Result::Mismatch:
        text = QStringLiteral("Input Password Mismatch");
        break;
    case UserAdministration::Result::ListFull:
        text = QStringLiteral("The User List Is Full (%1 Users)").arg(TUserFile::kMaxUsers);
        break;
    case UserAdministration::Result::InUse:
        text = QStringLiteral("The User ID Is In Use");
        break;
    case UserAdministration::Result::NoData:
        text = QStringLiteral("Data Null");
        break;
    case UserAdministration::Result::NotAllowed:
        text = QStringLiteral("Only An Administrator May Do This");
        break;
    case UserAdministration::Result::Damaged:
        // Entries are counted from 0 but shown from 1, so a damaged entry at index 2 is reported
        // as user 3.
        text = QStringLiteral("User %1 Of The User File Is Damaged: An Administrator Must Edit Or Remove It First")
                   .arg(m_users ? m_users->firstDamaged() + 1 : 0);
        break;
    }
    ShowMessageBox(this, text, windowTitle());
    return false;
}

void TAboutBox12::BitBtn3Click()
{
    if (!m_users || !report(m_users->add(Edit1->text(), Edit3->text(), Edit4->text(), ComboBox3->currentIndex())))
        return;
    // The new user is taken to be the last entry. With three users before, it has index 3 and goes
    // to row 3, which keeps rows and indexes equal.
    ComboBox1->addItem(m_users->displayName(m_users->count() - 1));
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    ComboBox1->setFocus();
}

void TAboutBox12::BitBtn4Click()
{
    const int index = ComboBox1->currentIndex();
    if (!m_users
        || !report(m_users->edit(index, Edit1->text(), Edit3->text(), Edit4->text(), ComboBox3->currentIndex())))
        return;
    ComboBox1->setItemText(index, m_users->displayName(index));
    ComboBox1->setCurrentIndex(index);
    // After a change to the signed-in user's own entry, the re-check fields follow it, so that the
    // re-check at Confirm is made with the new name and password. An empty Edit3 means the
    // password was kept, so Edit2 stays as it is.
    if (index == m_users->signedInIndex()) {
        Edit5->setText(m_users->signedInName());
        if (!Edit3->text().isEmpty())
            Edit2->setText(Edit3->text());
    }
}

void TAboutBox12::BitBtn5Click()
{
    if (!m_users || !report(m_users->remove(ComboBox1->currentIndex())))
        return;
    // The row goes only after the list has dropped the entry, so a refused removal leaves both
    // unchanged.
    ComboBox1->removeItem(ComboBox1->currentIndex());
    // Qt moves the selection to a neighbouring row when the current one is removed. Clearing it
    // keeps the next Edit or removal from hitting a user nobody chose.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setFocus();
    for (QLineEdit *edit : {Edit1, Edit3, Edit4})
        edit->clear();
}

void TAboutBox12::CheckBox2Click()
{
    if (!m_accounts)
        return;
    // Switching off takes effect without the re-check; switching on needs it.
    if (!CheckBox2->isChecked()) {
        m_accounts->setAutoSignIn(false);
        return;
    }
    if (recheck()) {
        m_accounts->setAutoSignIn(true);
        return;
    }
    ShowMessageBox(this, QStringLiteral("UserName/PassWord Error"), QStringLiteral("Error"), QMessageBox::Ok,
                   QMessageBox::Critical);
    // The click has already ticked the box, so after a failed re-check it is put back to what the
    // image holds.
    CheckBox2->setChecked(m_accounts->image().AutoSignIn == 1);
}

void TAboutBox12::BitBtn1Click()
{
    if (!m_accounts || !m_users)
        return;
    // Without the tick, or when the re-check fails, the list is not taken over and usersCommitted
    // stays false, but the accounts are still saved and the dialog still closes.
    if (CheckBox1->isChecked() && recheck()) {
        // A damaged entry keeps the dialog open: nothing is taken over or written.
        if (!report(m_users->commit(*m_accounts)))
            return;
        m_outcome.usersCommitted = true;
        m_outcome.userName = Edit5->text();
        // Index 0 counts as an administrator even when its stored level is 0.
        m_outcome.admin = m_users->entries()[m_users->signedInIndex()].level == kLevelAdmin
                          || m_users->signedInIndex() == 0;
    }
    m_accounts->save(); // a file that cannot be written is not reported
    m_outcome.autoSignIn = m_accounts->image().AutoSignIn == 1;
    accept();
}

bool TAboutBox12::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true swallows the key, so the copy and cut shortcuts do nothing in the
        // filtered edits, Edit1 included.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut))
            return true;
        // The main Enter key and the keypad one arrive as different codes. The event is consumed
        // so that the dialog does not act on the same key press again.
        if (watched == Edit4 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvik
