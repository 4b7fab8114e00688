#pragma once

#include "shell/core/user_administration.h"

#include <QtWidgets/QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orvik {

class UserAccounts;

// What a closed "User Setting" dialog leaves for the main window's status bar.
struct TUserAdminOutcome {
    bool usersCommitted = false; // the user list was taken over (Confirm after the re-check)
    QString userName;            // the signed-in user's name, when committed
    bool admin = false;          // the signed-in user's level, when committed
    bool autoSignIn = false;
};

// "User Setting": the user list of the user file. Every change needs the signed-in user's name and
// password typed again. Passwords are never shown: a new password is typed twice and stored as a
// digest; editing a user with both password edits empty keeps that user's password. The list is
// written to the user file by Confirm; automatic sign-in changes the image at once.
class TAboutBox12 : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox12(QWidget *parent = nullptr);
    ~TAboutBox12() override;

    // The main window's menu item fills the dialog before showing it: the users of the image, the
    // signed-in user (LastUser, with the name the sign-in kept) selected.
    void Fill(UserAccounts &accounts, const QString &signedInName);
    const TUserAdminOutcome &Outcome() const { return m_outcome; }
    const UserAdministration *Users() const { return m_users.get(); }

    void ResetDialog();
    void CheckBox1Click();
    void ComboBox1Click(int index);
    void BitBtn3Click(); // Add
    void BitBtn4Click(); // Edit
    void BitBtn5Click(); // Cancel: remove the selected user
    void CheckBox2Click();
    void BitBtn1Click(); // Confirm

    QComboBox *ComboBox1 = nullptr; // users
    QComboBox *ComboBox3 = nullptr; // level: "Operator", "Admin"
    QLineEdit *Edit5 = nullptr;     // signed-in user's name
    QLineEdit *Edit2 = nullptr;     // signed-in user's password
    QLineEdit *Edit1 = nullptr;     // new user name
    QLineEdit *Edit3 = nullptr;     // new password
    QLineEdit *Edit4 = nullptr;     // new password again
    QCheckBox *CheckBox1 = nullptr; // "Edit Information"
    QCheckBox *CheckBox2 = nullptr; // "Auto Register "
    QPushButton *BitBtn1 = nullptr; // Confirm
    QPushButton *BitBtn2 = nullptr; // Cancel (close)
    QPushButton *BitBtn3 = nullptr; // Add
    QPushButton *BitBtn4 = nullptr; // Edit
    QPushButton *BitBtn5 = nullptr; // Cancel (remove)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool recheck() const;
    bool report(UserAdministration::Result result);
    void setEditorsEnabled(bool enabled);

    UserAccounts *m_accounts = nullptr;
    std::unique_ptr<UserAdministration> m_users;
    TUserAdminOutcome m_outcome;
};

} // namespace orvik
