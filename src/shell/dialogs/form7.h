#pragma once

#include "shell/core/protected_file.h"
#include "shell/core/shell_settings.h"
#include "shell/core/user_accounts.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// The sign-in dialog "User Sign In". It owns the user file's image for the whole run: it reads the
// file when it is made, offers the users with the last one preselected, checks the typed password
// and writes the image back after a successful sign-in. With automatic sign-in set in the file it
// signs the last user in at once and need not be shown. Start-up keeps it alive, hidden, after the
// sign-in, so that the main window and the user administration can read and change its state.
class TForm7 : public QDialog {
    Q_OBJECT

public:
    // Reads the user file Info1.bin of the data folder; the default account of the program's
    // settings is used when it holds no user.
    explicit TForm7(const QString &dataFolder, QWidget *parent = nullptr);
    TForm7(const QString &dataFolder, const DefaultAccount &defaultAccount, QWidget *parent = nullptr);

    // FSignedIn: 1 once the sign-in passed (by password or automatically).
    int signedIn() const { return FSignedIn; }
    const QString &userName() const { return FUserName; }   // FUserName
    const QString &levelText() const { return FLevelText; } // FLevelText: "Admin" or "Operator"
    // The signed-in user after User Setting changed the operator's own entry.
    void SetSignedInUser(const QString &name, bool admin)
    {
        FUserName = name;
        FLevelText = TUserFile::levelText(admin ? TUserFile::kAdminLevel : std::int8_t(0));
    }
    bool AutoSignIn() const { return users().AutoSignIn == 1; } // FUsers.AutoSignIn
    const QString &userFilePath() const { return FUserFilePath; }
    UserAccounts &accounts() { return m_accounts; }         // FUsers and its file
    const TUserFile &users() const { return m_accounts.image(); }
    // How reading the user file went; a damaged file's message is also shown at the first showing.
    const FileLoadReport &userFileReport() const { return m_report; }

    // Start-up calls this when the sign-in passed automatically, without showing the dialog: a
    // damaged file's message is shown here instead, and the image is written back (so a legacy
    // file's clear-text passwords are stored as digests).
    void CompleteAutomaticSignIn();

    // The handlers, named after their controls.
    void ComboBox1Click(int index);
    void CheckBox1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const DefaultAccount &defaultAccount);
    void FormShow();
    void showFileReportOnce();
    void Edit2Enter();
    void Edit2Exit();

    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    int FSignedIn = 0;
    QString FUserName;
    QString FUserFilePath;
    QString FLevelText;
    UserAccounts m_accounts;
    FileLoadReport m_report;
    bool m_reportShown = false;
};

} // namespace orvik
