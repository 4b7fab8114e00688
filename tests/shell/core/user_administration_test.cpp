/*
 * Drives user administration through adding, editing, removing and committing users, with both
 * administrators and an operator signed in. Each test starts from three sample users placed
 * straight into the image of a UserAccounts object, then builds a UserAdministration for one of
 * them. Changes are made to that object's own copy of the entries; the accounts see them only
 * after commit() succeeds. A refused call is expected to return its specific Result, and the tests
 * also check what it must leave unchanged.
 */
#include "shell/core/user_administration.h"

#include "shell/core/sample_users.h"
#include "shell/core/user_password.h"
#include "support/test_env.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using Result = UserAdministration::Result;

// Users: 0 "admin" (admin, "adminpw"), 1 "op" (operator, "oppw"), 2 "boss" (admin, "bosspw").
class UserAdministrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A new folder for each test keeps one test's file away from the next. The users are
        // written into the in-memory image, so no file has to be loaded first.
        m_accounts = std::make_unique<UserAccounts>(
            QDir(test::FreshTestFolder(QStringLiteral("useradmin-"))).filePath(QStringLiteral("Info1.bin")));
        test::FillSampleUsers(m_accounts->image());
    }

    // Selects the user before building the administration object and passes the name from the same
    // entry, so the accounts and the object agree on who is signed in.
    UserAdministration signedInAs(int index)
    {
        m_accounts->selectUser(index);
        return UserAdministration(*m_accounts, m_accounts->image().userName(index));
    }

    std::unique_ptr<UserAccounts> m_accounts;
};

TEST_F(UserAdministrationTest, RecheckNeedsNameAndPasswordOfTheSignedInUser)
{
    const UserAdministration admin = signedInAs(2);
    EXPECT_TRUE(admin.recheck(QStringLiteral("boss"), QStringLiteral("bosspw")));
    EXPECT_FALSE(admin.recheck(QStringLiteral("boss"), QStringLiteral("Bosspw")));
    // The name and password are a valid pair, but they belong to user 0 while user 2 is signed in.
    EXPECT_FALSE(admin.recheck(QStringLiteral("admin"), QStringLiteral("adminpw")));
}

TEST_F(UserAdministrationTest, AddEditRemoveWithTheirChecks)
{
    UserAdministration admin = signedInAs(2);
    // The empty password also differs from its repeat "x", yet Incomplete is expected: the check
    // for missing input wins over the comparison.
    EXPECT_EQ(admin.add(QStringLiteral("new"), QString(), QStringLiteral("x"), 0), Result::Incomplete);
    EXPECT_EQ(admin.add(QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("y"), 0), Result::Mismatch);
    EXPECT_EQ(admin.add(QStringLiteral("new"), QStringLiteral("pw"), QStringLiteral("pw"), -1), Result::Done);
    // Stops the test here if the add failed, because entries()[3] below exists only with four
    // users.
    ASSERT_EQ(admin.count(), 4);
    EXPECT_TRUE(IsPasswordDigest(admin.entries()[3].password));

    // Editing with both password edits empty keeps the password.
    const TUserFile::Field before = admin.entries()[1].password;
    EXPECT_EQ(admin.edit(1, QStringLiteral("op2"), QString(), QString(), 1), Result::Done);
    EXPECT_EQ(admin.entries()[1].password, before);
    EXPECT_EQ(admin.entries()[1].level, 1);
    EXPECT_EQ(admin.edit(0, QStringLiteral("root"), QString(), QString(), 0), Result::Done);
    EXPECT_EQ(admin.entries()[0].level, 1); // the first user stays an administrator
    EXPECT_EQ(admin.edit(-1, QStringLiteral("x"), QString(), QString(), 0), Result::NoData);

    // The signed-in user's own edit keeps the re-check passing with the new name and password.
    EXPECT_EQ(admin.edit(2, QStringLiteral("chief"), QStringLiteral("new pw"), QStringLiteral("new pw"), 1),
              Result::Done);
    EXPECT_TRUE(admin.recheck(QStringLiteral("chief"), QStringLiteral("new pw")));

    // Four entries remain, with "chief" at index 2. Removing index 1 leaves three and shifts him
    // to index 1, which signedInIndex() must follow.
    EXPECT_EQ(admin.remove(2), Result::InUse);
    EXPECT_EQ(admin.remove(1), Result::Done);  // before the signed-in user: his index moves down
    EXPECT_EQ(admin.signedInIndex(), 1);
    EXPECT_EQ(admin.remove(7), Result::NoData);
}

TEST_F(UserAdministrationTest, AFiftyFirstUserIsRefused)
{
    UserAdministration admin = signedInAs(0);
    // The three sample users plus k = 3 to 49, which is 47 adds, fill the list to exactly 50.
    for (int k = 3; k < TUserFile::kMaxUsers; ++k)
        ASSERT_EQ(admin.add(QStringLiteral("u%1").arg(k), QStringLiteral("p"), QStringLiteral("p"), 0), Result::Done);
    EXPECT_EQ(admin.count(), 50);
    EXPECT_EQ(admin.add(QStringLiteral("one more"), QStringLiteral("p"), QStringLiteral("p"), 0), Result::ListFull);
    EXPECT_EQ(admin.count(), 50);
}

TEST_F(UserAdministrationTest, AnOperatorEditsOnlyHisOwnEntryAndKeepsHisLevel)
{
    UserAdministration op = signedInAs(1);
    EXPECT_EQ(op.add(QStringLiteral("x"), QStringLiteral("p"), QStringLiteral("p"), 1), Result::NotAllowed);
    EXPECT_EQ(op.edit(2, QStringLiteral("x"), QString(), QString(), 0), Result::NotAllowed);
    EXPECT_EQ(op.remove(2), Result::NotAllowed);
    // The edit asks for level 1 and still returns Done: the level is ignored rather than refused,
    // as the stored 0 shows.
    EXPECT_EQ(op.edit(1, QStringLiteral("me"), QStringLiteral("p"), QStringLiteral("p"), 1), Result::Done);
    EXPECT_EQ(op.entries()[1].level, 0);
}

TEST_F(UserAdministrationTest, CommitWritesTheCopyIntoTheImage)
{
    UserAdministration admin = signedInAs(2);
    ASSERT_EQ(admin.remove(1), Result::Done);
    ASSERT_EQ(admin.add(QStringLiteral("late"), QStringLiteral("pw"), QStringLiteral("pw"), 0), Result::Done);
    // Set in the image after the administration object was built. It must survive the commit, so
    // commit() may not overwrite it with an earlier value.
    m_accounts->image().AutoSignIn = 1;
    EXPECT_EQ(admin.commit(*m_accounts), Result::Done);
    const TUserFile &users = m_accounts->image();
    EXPECT_EQ(users.UserCount, 3);
    // "boss" was index 2 and moved to 1 when "op" was removed, so the stored last user has to move
    // with him.
    EXPECT_EQ(users.LastUser, 1);
    EXPECT_EQ(users.AutoSignIn, 1);
    EXPECT_EQ(users.userName(1), QStringLiteral("boss"));
    EXPECT_EQ(users.userName(2), QStringLiteral("late"));
    EXPECT_TRUE(m_accounts->checkSignIn(2, QStringLiteral("late"), QStringLiteral("pw")));
    EXPECT_TRUE(m_accounts->checkSignIn(1, QStringLiteral("boss"), QStringLiteral("bosspw")));
    EXPECT_EQ(users.UserNames[3].length, 0); // the entry left free is cleared
}

TEST_F(UserAdministrationTest, DamagedEntriesAreShownAsSuchAndNeverWrittenAsTheyAre)
{
    // User 1's name length and user 2's password length are garbled; user 3 has an empty name.
    TUserFile &users = m_accounts->image();
    // 0x55 is 85 and 0x40 is 64, both more than the 20 characters a field can hold.
    users.UserNames[1].length = 0x55;
    users.Passwords[2].length = 0x40;
    users.UserNames[3].setText("");
    users.Passwords[3] = MakePasswordDigest(QStringLiteral("nameless"));
    users.UserCount = 4;
    const TUserFile asRead = users;
    UserAdministration admin = signedInAs(0);
    // The number shown is the index plus one, so index 1 reads as user 2.
    EXPECT_EQ(admin.displayName(1), QStringLiteral("(damaged user 2)"));
    EXPECT_EQ(admin.displayName(2), QStringLiteral("(damaged user 3)"));
    EXPECT_EQ(admin.displayName(3), QString());
    EXPECT_FALSE(admin.entries()[3].damaged); // empty, but as stored

    // Nothing has been edited yet, but one damaged entry is enough to refuse the whole commit; the
    // image must equal the snapshot taken before.
    EXPECT_EQ(admin.commit(*m_accounts), Result::Damaged);
    EXPECT_EQ(m_accounts->image(), asRead);

    // A garbled password must be replaced; a readable one may be kept.
    EXPECT_EQ(admin.edit(2, QStringLiteral("boss"), QString(), QString(), 1), Result::Incomplete);
    EXPECT_EQ(admin.edit(2, QStringLiteral("boss"), QStringLiteral("new"), QStringLiteral("new"), 1), Result::Done);
    EXPECT_EQ(admin.commit(*m_accounts), Result::Damaged); // user 2 still damaged
    EXPECT_EQ(admin.edit(1, QStringLiteral("op"), QString(), QString(), 0), Result::Done);
    EXPECT_EQ(admin.firstDamaged(), -1);

    ASSERT_EQ(admin.commit(*m_accounts), Result::Done);
    const TUserFile &committed = m_accounts->image();
    EXPECT_EQ(committed.UserCount, 4);
    // Only the name of this entry was garbled, so the edit with empty passwords kept "oppw" and it
    // still signs in.
    EXPECT_TRUE(m_accounts->checkSignIn(1, QStringLiteral("op"), QStringLiteral("oppw")));
    EXPECT_TRUE(m_accounts->checkSignIn(2, QStringLiteral("boss"), QStringLiteral("new")));
    EXPECT_EQ(committed.UserNames[3].length, 0);
    EXPECT_TRUE(m_accounts->checkSignIn(3, QString(), QStringLiteral("nameless")));
}

} // namespace
} // namespace orvik
