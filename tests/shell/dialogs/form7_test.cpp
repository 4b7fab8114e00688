/*
 * Drives the sign-in dialog through its own widgets and checks what it leaves in the user file
 * Info1.bin. A test starts from an empty folder or puts a file there first, builds the dialog,
 * signs in by typing a password and pressing the button, and then reads the file back. The dialog
 * reads the file while it is constructed, so the file has to be in place before makeDialog is
 * called. Where messages matter, a recorder is created ahead of the dialog and its count tells how
 * many were shown.
 */
#include "shell/dialogs/form7.h"

#include "shell/core/user_file.h"
#include "shell/core/user_password.h"
#include "support/test_env.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Holds the folder and file path that the helpers share. Each test gets its own folder, so a user
// file written by one test cannot change the start of another.
class SignInTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = test::testRoot() + QStringLiteral("/signin-") + QString::fromUtf8(
            testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run must go: an existing Info1.bin would replace the default
        // account that the fresh-folder tests expect.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        m_path = QDir(m_folder).filePath(QStringLiteral("Info1.bin"));
    }

    std::unique_ptr<TForm7> makeDialog()
    {
        // The default account comes from the program's settings store (a fresh one in tests).
        return std::make_unique<TForm7>(m_folder);
    }

    // Finds the widgets by object name. A renamed widget makes findChild return null and the test
    // crash here, rather than fail with a message.
    static void signIn(TForm7 &dialog, const QString &password)
    {
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(password);
        dialog.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    }

    // Encodes the image and then applies ToTextMode, the reverse of what written() does. A failed
    // ASSERT leaves only this helper; the calling test runs on.
    void storeUsers(const TUserFile &users) const
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ToTextMode(users.encode()));
    }

    // A file that is missing or cannot be opened gives an empty array, the same as an empty file,
    // so tests that need its absence ask QFile::exists instead.
    QByteArray stored() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file that does not decode fails the test but still yields a default TUserFile, so the
    // caller's remaining checks can run.
    TUserFile written() const
    {
        const auto users = TUserFile::decode(FromTextMode(stored()));
        EXPECT_TRUE(users);
        return users.value_or(TUserFile());
    }

    // Slot 0 is an administrator (level 1) with a digest, slot 1 an operator (level 0) with a
    // clear-text password. LastUser is a slot index, so 0 preselects "admin".
    static TUserFile twoUsers()
    {
        TUserFile users;
        users.UserNames[0].setText("admin");
        users.Passwords[0] = MakePasswordDigest(QStringLiteral("adminpw"));
        users.Levels[0] = 1;
        users.UserNames[1].setText("night shift");
        users.Passwords[1].setText("Clear1");   // from an older file, in the clear
        users.Levels[1] = 0;
        users.UserCount = 2;
        users.LastUser = 0;
        return users;
    }

    QString m_folder;
    QString m_path;
};

TEST_F(SignInTest, FreshFolderSignsInWithTheDefaultAccountAndWritesTheUserFile)
{
    MessageBoxRecorder boxes;
    auto dialog = makeDialog();
    dialog->show();
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("plorv"));
    EXPECT_EQ(dialog->signedIn(), 0);
    // Building and showing the dialog creates no file; it first appears with the successful
    // sign-in below.
    EXPECT_FALSE(QFile::exists(m_path));

    signIn(*dialog, QStringLiteral("plorv"));
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog->signedIn(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->userName(), QStringLiteral("plorv"));
    EXPECT_EQ(dialog->levelText(), QStringLiteral("Admin"));
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text().isEmpty());

    const TUserFile users = written();
    EXPECT_EQ(users.userName(0), QStringLiteral("plorv"));
    EXPECT_EQ(users.Levels[0], 1);
    EXPECT_EQ(users.UserCount, 1);
    EXPECT_EQ(users.LastUser, 0);
    EXPECT_EQ(users.AutoSignIn, 0);
    EXPECT_TRUE(IsPasswordDigest(users.Passwords[0]));
    // Name and password are the same word here, so a search of the whole file could hit the stored
    // name. From offset 1050 on, the word must not occur.
    EXPECT_FALSE(stored().mid(1050).contains("plorv"));
}

TEST_F(SignInTest, WrongPasswordShowsTheErrorAndStaysOpen)
{
    MessageBoxRecorder boxes;
    auto dialog = makeDialog();
    dialog->show();
    // The right password in capitals: the comparison is case-sensitive.
    signIn(*dialog, QStringLiteral("PLORV"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("UserName/PassWord Error"));
    EXPECT_EQ(dialog->signedIn(), 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"))->text().isEmpty());
    // A refused sign-in writes nothing, not even the default account.
    EXPECT_FALSE(QFile::exists(m_path));

    // A name typed into the list's edit field is not the selected user.
    dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("plorvX"));
    signIn(*dialog, QStringLiteral("plorv"));
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(dialog->signedIn(), 0);

    // Enter in the password edit signs in like the button.
    dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("plorv"));
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"));
    edit->setText(QStringLiteral("plorv"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog->signedIn(), 1);
}

TEST_F(SignInTest, PickingAnotherUserAndAutoSignIn)
{
    storeUsers(twoUsers());
    MessageBoxRecorder boxes;
    {
        auto dialog = makeDialog();
        dialog->show();
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentText(), QStringLiteral("admin"));
        // A key press reaches the combo box as user input and so also emits activated, which
        // setCurrentIndex alone would not.
        QTest::keyClick(combo, Qt::Key_Down);   // picks "night shift"
        EXPECT_EQ(dialog->userName(), QStringLiteral("night shift"));
        EXPECT_EQ(dialog->levelText(), QStringLiteral("Operator"));
        // Ticked before the sign-in, because the write made by the sign-in is what carries
        // AutoSignIn into the file.
        dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->click();
        signIn(*dialog, QStringLiteral("Clear1"));  // the older clear-text entry is accepted
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(dialog->signedIn(), 1);
    }
    const TUserFile users = written();
    EXPECT_EQ(users.LastUser, 1);
    EXPECT_EQ(users.AutoSignIn, 1);
    EXPECT_TRUE(IsPasswordDigest(users.Passwords[1]));
    EXPECT_FALSE(stored().contains("Clear1"));

    // The next start signs the last user in without asking.
    auto next = makeDialog();
    // No show and no click come before this: the constructor itself has signed the user in.
    EXPECT_EQ(next->signedIn(), 1);
    EXPECT_EQ(next->userName(), QStringLiteral("night shift"));
    EXPECT_FALSE(next->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked());
}

TEST_F(SignInTest, DamagedUserFileIsReportedAndNotOverwrittenBySignIn)
{
    // Cutting the encoded file to its first 900 bytes makes it incomplete. The call to first()
    // requires that the full text is at least that long.
    const QByteArray damaged = ToTextMode(twoUsers().encode()).first(900);
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    MessageBoxRecorder boxes;
    auto dialog = makeDialog();
    EXPECT_TRUE(dialog->userFileReport().damaged());
    dialog->show();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Info1.bin")));
    // The names in the damaged file are not offered; the dialog falls back to the default account.
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), QStringLiteral("plorv"));
    signIn(*dialog, QStringLiteral("plorv"));
    EXPECT_EQ(dialog->signedIn(), 1);
    // The sign-in succeeds, yet the file must stay byte for byte the same, so that whatever is
    // left in it is not lost.
    EXPECT_EQ(stored(), damaged);
}

TEST_F(SignInTest, UserFileIsOwnerOnlyWhateverItWasBefore)
{
    constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the current user's rights next to the owner's. Masking out the user flags leaves
    // a value that can be compared with kOwnerOnly.
    auto permissions = [this] { return QFile::permissions(m_path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser); };
    // Written new by the first sign-in.
    {
        auto dialog = makeDialog();
        signIn(*dialog, QStringLiteral("plorv"));
    }
    EXPECT_EQ(permissions(), kOwnerOnly);
    // An older file readable by everyone is tightened at its next write.
    ASSERT_TRUE(QFile::setPermissions(m_path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    auto dialog = makeDialog();
    signIn(*dialog, QStringLiteral("plorv"));
    EXPECT_EQ(permissions(), kOwnerOnly);
}

TEST_F(SignInTest, AutomaticSignInRewritesClearTextAsDigestsAndReportsADamagedFile)
{
    TUserFile users = twoUsers();
    users.AutoSignIn = 1;
    users.LastUser = 1;
    storeUsers(users);
    // Proves that the clear text is there to begin with; otherwise its absence later would show
    // nothing.
    ASSERT_TRUE(stored().contains("Clear1"));
    MessageBoxRecorder boxes;
    {
        auto dialog = makeDialog();
        ASSERT_EQ(dialog->signedIn(), 1);
        EXPECT_TRUE(stored().contains("Clear1")); // reading alone writes nothing
        // The constructor only signs in. This separate call does the rewriting, and also the
        // reporting of a damaged file.
        dialog->CompleteAutomaticSignIn();
    }
    EXPECT_EQ(boxes.count(), 0);
    const TUserFile rewritten = written();
    EXPECT_TRUE(IsPasswordDigest(rewritten.Passwords[1]));
    EXPECT_TRUE(PasswordMatches(rewritten.Passwords[1], QStringLiteral("Clear1")));
    EXPECT_FALSE(stored().contains("Clear1"));
    EXPECT_EQ(rewritten.AutoSignIn, 1);
    EXPECT_EQ(rewritten.LastUser, 1);

    // A file that already holds digests and is owner-only is not written again; one readable by
    // others is tightened.
    const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-1);
    auto signInAutomatically = [this] {
        auto dialog = makeDialog();
        ASSERT_EQ(dialog->signedIn(), 1);
        dialog->CompleteAutomaticSignIn();
    };
    auto modified = [this] { return QFileInfo(m_path).fileTime(QFileDevice::FileModificationTime); };
    {
        QFile file(m_path);
        // ReadWrite keeps the content, while WriteOnly alone would truncate the file. It has to be
        // open for setFileTime to work.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QByteArray digested = stored();
    signInAutomatically();
    EXPECT_EQ(modified(), past);
    EXPECT_EQ(stored(), digested);
    ASSERT_TRUE(QFile::setPermissions(m_path, QFile::permissions(m_path) | QFileDevice::ReadOther));
    signInAutomatically();
    EXPECT_FALSE(QFile::permissions(m_path) & QFileDevice::ReadOther);
    EXPECT_EQ(stored(), digested);

    // A damaged file that still signs in automatically: the message comes at start-up, once, and
    // the file is left as it is.
    const QByteArray damaged = ToTextMode(users.encode()) + QByteArray("trailing");
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
    }
    auto dialog = makeDialog();
    ASSERT_EQ(dialog->signedIn(), 1);
    dialog->CompleteAutomaticSignIn();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Info1.bin")));
    EXPECT_EQ(stored(), damaged);
    dialog->show();
    EXPECT_EQ(boxes.count(), 1);
}

} // namespace
} // namespace orvik
