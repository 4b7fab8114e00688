/*
 * Tests the user administration dialog on an account list held in memory, with Info1.bin as the
 * place it is saved to. A test opens the dialog for one signed-in user, unlocks editing with that
 * user's password, then edits through the fields and buttons. Edits stay in memory until the
 * confirm button writes the file, so the tests look at both the image and the file. Recorded
 * message boxes show why an action was refused.
 */
#include "shell/dialogs/t_about_box12.h"

#include "shell/core/sample_users.h"
#include "shell/core/user_accounts.h"
#include "shell/core/user_password.h"
#include "support/test_env.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Users: 0 "admin" (admin, "adminpw"), 1 "op" (operator, "oppw"), 2 "boss" (admin, "bosspw").
class UserAdminDialogTest : public testing::Test {
protected:
    // The sample users go into the image only. No file exists yet, so written() stays empty until
    // a confirm succeeds.
    void SetUp() override
    {
        m_path = QDir(test::FreshTestFolder(QStringLiteral("useradmindlg-"))).filePath(QStringLiteral("Info1.bin"));
        m_accounts = std::make_unique<UserAccounts>(m_path);
        test::FillSampleUsers(m_accounts->image());
    }

    // The user is selected before Fill, which takes the name from the same index. It may be called
    // again within a test to start over from the current image.
    void open(int signedIn)
    {
        m_accounts->selectUser(signedIn);
        m_dialog.Fill(*m_accounts, m_accounts->image().userName(signedIn));
    }

    // The password must be in the edit before the click, since the click is what checks it. A
    // wrong one leaves the box unchecked.
    void unlock(const QString &password)
    {
        m_dialog.Edit2->setText(password);
        m_dialog.CheckBox1->click();
    }

    // Setting the index from code does not emit activated as a user's choice does, so the signal
    // is sent by hand.
    void pick(int index)
    {
        m_dialog.ComboBox1->setCurrentIndex(index);
        emit m_dialog.ComboBox1->activated(index);
    }

    void typeUser(const QString &name, const QString &password, const QString &repeat)
    {
        m_dialog.Edit1->setText(name);
        m_dialog.Edit3->setText(password);
        m_dialog.Edit4->setText(repeat);
    }

    // Empty both when there is no readable file and when its content does not decode.
    std::optional<TUserFile> written() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return TUserFile::decode(FromTextMode(file.readAll()));
    }

    QString m_path;
    std::unique_ptr<UserAccounts> m_accounts;
    // Declared after m_accounts and therefore destroyed before the accounts it was filled from.
    TAboutBox12 m_dialog;
    MessageBoxRecorder m_boxes;
};

TEST_F(UserAdminDialogTest, FirstUserAsAdministrator)
{
    open(0);
    EXPECT_EQ(m_dialog.Edit5->text(), QStringLiteral("admin"));
    EXPECT_TRUE(m_dialog.Edit2->text().isEmpty());
    unlock(QStringLiteral("wrong"));
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("UserName/PassWord Error"));
    EXPECT_FALSE(m_dialog.CheckBox1->isChecked());
    EXPECT_FALSE(m_dialog.BitBtn4->isEnabled());

    unlock(QStringLiteral("adminpw"));
    EXPECT_TRUE(m_dialog.CheckBox1->isChecked());
    EXPECT_TRUE(m_dialog.BitBtn3->isEnabled());
    EXPECT_TRUE(m_dialog.ComboBox1->isEnabled());
    // The administrator's own entry is selected, so neither its level nor its removal is offered.
    // Picking another user below enables both.
    EXPECT_FALSE(m_dialog.ComboBox3->isEnabled());
    EXPECT_FALSE(m_dialog.BitBtn5->isEnabled());
    EXPECT_TRUE(m_dialog.Edit3->text().isEmpty()); // passwords are never loaded

    pick(1);
    EXPECT_TRUE(m_dialog.ComboBox3->isEnabled());
    EXPECT_TRUE(m_dialog.BitBtn5->isEnabled());
    EXPECT_EQ(m_dialog.Edit1->text(), QStringLiteral("op"));
    EXPECT_EQ(m_dialog.ComboBox3->currentIndex(), 0);
}

TEST_F(UserAdminDialogTest, AddEditRemoveAndConfirm)
{
    open(2);
    unlock(QStringLiteral("bosspw"));

    typeUser(QStringLiteral("night"), QStringLiteral("a"), QStringLiteral("b"));
    m_dialog.BitBtn3->click();
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("Input Password Mismatch"));
    // Password and repeat differ here too, but the missing password is reported: completeness is
    // checked before equality.
    typeUser(QStringLiteral("night"), QString(), QStringLiteral("b"));
    m_dialog.BitBtn3->click();
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("Please Input Complete Parameters"));
    typeUser(QStringLiteral("night"), QStringLiteral("nightpw"), QStringLiteral("nightpw"));
    m_dialog.BitBtn3->click();
    ASSERT_EQ(m_dialog.ComboBox1->count(), 4);
    EXPECT_EQ(m_dialog.ComboBox1->currentIndex(), 3);

    // Index 2 is "boss", who is signed in and so cannot be removed.
    pick(2);
    m_dialog.BitBtn5->click();
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("The User ID Is In Use"));
    // Removing "op" moves the later users down: "boss" from 2 to 1 and "night" from 3 to 2. The
    // indexes below rely on this.
    pick(1);
    m_dialog.BitBtn5->click();
    EXPECT_EQ(m_dialog.ComboBox1->count(), 3);
    m_dialog.BitBtn4->click(); // nothing selected after the removal
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("Data Null"));

    pick(1); // "boss", the signed-in user, now at 1
    typeUser(QStringLiteral("chief"), QStringLiteral("chiefpw"), QStringLiteral("chiefpw"));
    m_dialog.BitBtn4->click();
    // Renaming the signed-in user also changes the name shown as signed in.
    EXPECT_EQ(m_dialog.Edit5->text(), QStringLiteral("chief"));
    EXPECT_EQ(m_dialog.ComboBox1->itemText(1), QStringLiteral("chief"));

    m_dialog.BitBtn1->click();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_dialog.Outcome().usersCommitted);
    EXPECT_EQ(m_dialog.Outcome().userName, QStringLiteral("chief"));
    EXPECT_TRUE(m_dialog.Outcome().admin);
    const std::optional<TUserFile> users = written();
    ASSERT_TRUE(users);
    EXPECT_EQ(users->UserCount, 3);
    // LastUser has followed "boss", now "chief", from 2 to 1.
    EXPECT_EQ(users->LastUser, 1);
    EXPECT_EQ(users->userName(2), QStringLiteral("night"));
    EXPECT_TRUE(PasswordMatches(users->Passwords[1], QStringLiteral("chiefpw")));
    EXPECT_TRUE(PasswordMatches(users->Passwords[2], QStringLiteral("nightpw")));
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("nightpw")); // digests only
}

TEST_F(UserAdminDialogTest, AFiftyFirstUserIsRefusedWithAMessage)
{
    open(0);
    unlock(QStringLiteral("adminpw"));
    // Starts at 3 because the sample users fill slots 0 to 2. The loop adds 47 users, u3 to u49,
    // which makes 50.
    for (int k = 3; k < TUserFile::kMaxUsers; ++k) {
        typeUser(QStringLiteral("u%1").arg(k), QStringLiteral("p"), QStringLiteral("p"));
        m_dialog.BitBtn3->click();
    }
    EXPECT_EQ(m_dialog.ComboBox1->count(), 50);
    EXPECT_EQ(m_boxes.count(), 0);
    typeUser(QStringLiteral("late"), QStringLiteral("p"), QStringLiteral("p"));
    m_dialog.BitBtn3->click();
    EXPECT_EQ(m_dialog.ComboBox1->count(), 50);
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("The User List Is Full (50 Users)"));
}

// The operator's password unlocks only the change button; adding, removing, choosing another user
// and changing the level stay disabled.
TEST_F(UserAdminDialogTest, AnOperatorEditsOnlyHimself)
{
    open(1);
    unlock(QStringLiteral("oppw"));
    EXPECT_TRUE(m_dialog.BitBtn4->isEnabled());
    EXPECT_FALSE(m_dialog.BitBtn3->isEnabled());
    EXPECT_FALSE(m_dialog.BitBtn5->isEnabled());
    EXPECT_FALSE(m_dialog.ComboBox1->isEnabled());
    EXPECT_FALSE(m_dialog.ComboBox3->isEnabled());
}

TEST_F(UserAdminDialogTest, ConfirmWithoutEditInformationWritesOnlyTheAutoSignIn)
{
    open(2);
    // The password is typed without unlocking the editing, as switching on the automatic sign-in
    // needs the password alone.
    m_dialog.Edit2->setText(QStringLiteral("bosspw"));
    m_dialog.CheckBox2->click();
    // The click changes the image at once; the file follows with the confirm button.
    EXPECT_EQ(m_accounts->image().AutoSignIn, 1);
    m_dialog.BitBtn1->click();
    EXPECT_FALSE(m_dialog.Outcome().usersCommitted);
    EXPECT_TRUE(m_dialog.Outcome().autoSignIn);
    const std::optional<TUserFile> users = written();
    ASSERT_TRUE(users);
    EXPECT_EQ(users->AutoSignIn, 1);
    EXPECT_EQ(users->UserCount, 3);

    // The image still has AutoSignIn 1, so the box starts checked and the first click below clears
    // it.
    open(2);
    m_dialog.Edit2->setText(QStringLiteral("wrong"));
    m_dialog.CheckBox2->click(); // unchecked: always allowed
    EXPECT_EQ(m_accounts->image().AutoSignIn, 0);
    m_dialog.CheckBox2->click(); // checked with a wrong password: refused
    EXPECT_EQ(m_accounts->image().AutoSignIn, 0);
    EXPECT_FALSE(m_dialog.CheckBox2->isChecked());
    EXPECT_EQ(m_boxes.lastText(), QStringLiteral("UserName/PassWord Error"));
}

TEST_F(UserAdminDialogTest, ADamagedEntryIsShownAsDamagedAndKeepsConfirmFromWritingIt)
{
    // Sets a length of 85 for a name of two characters. The entry has index 1, but messages and
    // list count from 1 and call it user 2.
    m_accounts->image().UserNames[1].length = 0x55; // "op" garbled
    open(2);
    EXPECT_EQ(m_dialog.ComboBox1->itemText(1), QStringLiteral("(damaged user 2)"));
    unlock(QStringLiteral("bosspw"));
    pick(1);
    EXPECT_TRUE(m_dialog.Edit1->text().isEmpty());
    m_dialog.BitBtn1->click();
    EXPECT_TRUE(m_boxes.lastText().startsWith(QStringLiteral("User 2 Of The User File Is Damaged")))
        << m_boxes.lastText().toStdString();
    EXPECT_NE(m_dialog.result(), QDialog::Accepted);
    // One damaged entry stops the whole write, and the dialog stays open for a correction.
    EXPECT_FALSE(written());

    // Index 1 is still selected from the earlier pick, so this removes the damaged entry. "boss"
    // moves to 1, and LastUser with him.
    m_dialog.BitBtn5->click(); // an administrator removes it
    m_dialog.BitBtn1->click();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    const std::optional<TUserFile> users = written();
    ASSERT_TRUE(users);
    EXPECT_EQ(users->UserCount, 2);
    EXPECT_EQ(users->userName(1), QStringLiteral("boss"));
    EXPECT_EQ(users->LastUser, 1);
}

} // namespace
} // namespace orvik
