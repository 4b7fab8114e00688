/*
 * Checks the user file from its bytes up to the accounts built on it. A TUserFile is encoded to a
 * fixed 2153-byte record, and the text-mode conversion then turns that record into what lies on
 * disk; reading runs the two steps in reverse. Passwords are kept as salted digests inside the
 * same fields that older files fill with clear text. The last tests write such files by hand and
 * check how UserAccounts loads, holds and saves them.
 */
#include "shell/core/user_accounts.h"
#include "shell/core/user_file.h"
#include "shell/core/user_password.h"

#include "shell/core/byte_compare.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cstring>

namespace orvik {
namespace {

using test::SameBytes;

// Fills a field the way older files do, with readable text and its length, also for passwords.
TUserFile::Field clearText(const char *text)
{
    TUserFile::Field field;
    field.setText(QByteArrayView(text));
    return field;
}

// The record holds 50 names from byte 0, 50 passwords from 1050, 50 level bytes from 2100, then
// AutoSignIn at 2150, UserCount at 2151 and LastUser at 2152. A name or password takes 21 bytes:
// 20 characters and a length byte.
TEST(UserFile, RecordLayoutByteForByte)
{
    TUserFile users;
    users.UserNames[0] = clearText("plorv");
    users.UserNames[49] = clearText("last");
    users.UserNames[49].chars[10] = 'x';   // bytes past the length keep what they hold
    users.Passwords[1] = clearText("secret");
    users.Levels[0] = 1;
    users.Levels[49] = 2;
    users.AutoSignIn = 1;
    users.UserCount = 50;
    users.LastUser = 7;

    // Built from literal offsets instead of encode(), so a shifted or reordered field shows up as
    // a difference.
    QByteArray golden(2153, '\0');
    std::memcpy(golden.data(), "plorv", 5);
    golden[20] = 5;
    // Entry 49 starts at 49 * 21 = 1029 and its length byte is at 1049, the last byte before the
    // passwords.
    std::memcpy(golden.data() + 49 * 21, "last", 4);
    golden[49 * 21 + 10] = 'x';
    golden[49 * 21 + 20] = 4;
    // The second password starts at 1050 + 21 = 1071, with its length byte at 1091.
    std::memcpy(golden.data() + 1050 + 21, "secret", 6);
    golden[1050 + 21 + 20] = 6;
    golden[2100] = 1;
    golden[2149] = 2;
    golden[2150] = 1;
    golden[2151] = 50;
    golden[2152] = 7;

    EXPECT_TRUE(SameBytes(users.encode(), golden));
    const auto decoded = TUserFile::decode(golden);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, users);
    // decode() refuses a record even one byte short, while decodeLeading() takes what is there.
    // 1000 bytes end inside the names, so UserCount at 2151 is never reached and stays 0.
    EXPECT_FALSE(TUserFile::decode(golden.first(2152)));
    EXPECT_EQ(TUserFile::decodeLeading(golden.first(1000)).UserCount, 0);  // short: the rest stays zero
    EXPECT_EQ(TUserFile::decodeLeading(golden.first(1000)).UserNames[0], users.UserNames[0]);
}

// Writing puts a 0x0D before each 0x0A; reading drops just the one 0x0D directly before a 0x0A.
// Dropping more would break records that hold 0x0D themselves, such as a length byte of 13.
TEST(UserFile, TextModeConversionIsExactlyInverted)
{
    struct Case { QByteArray record; QByteArray stored; };
    const Case cases[] = {
        {QByteArray("a\nb"), QByteArray("a\r\nb")},
        {QByteArray("\r\n"), QByteArray("\r\r\n")},          // 0x0D then 0x0A: only the 0x0A grows
        {QByteArray("\r"), QByteArray("\r")},                // a lone 0x0D at the end stays
        {QByteArray("\x1a\r x"), QByteArray("\x1a\r x")},    // 0x1A and 0x0D are ordinary bytes
        {QByteArray("\n\n"), QByteArray("\r\n\r\n")},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(SameBytes(ToTextMode(c.record), c.stored));
        EXPECT_TRUE(SameBytes(FromTextMode(c.stored), c.record));
    }
}

TEST(UserFile, NameLengthsTenAndThirteenOnDisk)
{
    TUserFile users;
    users.UserNames[0] = clearText("ten_chars_");      // length byte 0x0A
    users.UserNames[1] = clearText("thirteen_char");   // length byte 0x0D
    users.UserCount = 2;
    const QByteArray stored = ToTextMode(users.encode());
    // One 0x0A in the record makes the file one byte longer than 2153. The first length byte at 20
    // becomes bytes 20 and 21, so the second name starts at 22 instead of 21, and its length byte
    // moves from 41 to 42.
    ASSERT_EQ(stored.size(), 2154);
    EXPECT_EQ(stored.mid(20, 2), QByteArray("\r\n"));
    EXPECT_EQ(stored[21 + 21], '\r');                   // 0x0D stays one byte, shifted by one
    EXPECT_EQ(stored.mid(21 + 1, 8), QByteArray("thirteen"));
    EXPECT_EQ(*TUserFile::decode(FromTextMode(stored)), users);
}

TEST(UserPassword, DigestFitsTheFieldAndMatchesExactly)
{
    const TUserFile::Field field = MakePasswordDigest(QStringLiteral("Secret1"));
    EXPECT_TRUE(IsPasswordDigest(field));
    EXPECT_TRUE(IsValidPasswordField(field));
    // For a digest the length byte carries a mark instead of a character count, which is how a
    // digest is told from clear text.
    EXPECT_EQ(field.length, kPasswordDigestMark);
    EXPECT_TRUE(PasswordMatches(field, QStringLiteral("Secret1")));
    EXPECT_FALSE(PasswordMatches(field, QStringLiteral("secret1")));
    EXPECT_FALSE(PasswordMatches(field, QString()));
    // Salted: the same password gives another field each time.
    EXPECT_NE(MakePasswordDigest(QStringLiteral("Secret1")), field);
    // Clear text of older files still signs in, exactly.
    EXPECT_TRUE(PasswordMatches(clearText("old"), QStringLiteral("old")));
    EXPECT_FALSE(PasswordMatches(clearText("old"), QStringLiteral("OLD")));
    TUserFile::Field garbled = clearText("old");
    // 40 is more than the 20 characters of a field. The text "old" is still in place, but an
    // invalid length must not match even the right password.
    garbled.length = 40;
    EXPECT_FALSE(PasswordMatches(garbled, QStringLiteral("old")));
}

TEST(UserPassword, DigestIsStandardPbkdf2)
{
    // PBKDF2-HMAC-SHA256 of "plorv", 20000 rounds, under this salt, as any implementation gives it.
    const QByteArray salt = QByteArray::fromHex("b65b966afd0c13c6");
    // The salt is passed in here, since a random one would give no fixed result to compare with.
    const TUserFile::Field field = MakePasswordDigest(QStringLiteral("plorv"), salt);
    // The 20 characters are the 8 salt bytes followed by the first 12 bytes of the derived key, so
    // the salt can be read back from the field when a password is checked.
    EXPECT_EQ(QByteArray(field.chars.data(), TUserFile::kFieldChars).toHex(),
              QByteArray("b65b966afd0c13c6c0aeb0eb20073fd14c3b8188"));
}

TEST(UserPassword, DigestingReplacesClearTextAndWipesUnusedEntries)
{
    TUserFile users;
    users.UserCount = 2;
    users.Passwords[0] = clearText("alpha");
    users.Passwords[1] = MakePasswordDigest(QStringLiteral("beta"));
    users.Passwords[2] = clearText("stale");   // a removed user's password
    const TUserFile::Field kept = users.Passwords[1];
    // Two fields change: "alpha" is digested and "stale" is wiped. The field that already holds a
    // digest is not counted and must stay byte for byte, as digesting it again would lock its user
    // out.
    EXPECT_EQ(DigestClearPasswords(users), 2);
    EXPECT_TRUE(IsPasswordDigest(users.Passwords[0]));
    EXPECT_TRUE(PasswordMatches(users.Passwords[0], QStringLiteral("alpha")));
    EXPECT_EQ(users.Passwords[1], kept);
    // Index 2 lies beyond UserCount, so this password belongs to nobody and is emptied instead of
    // digested.
    EXPECT_EQ(users.Passwords[2], TUserFile::Field());
    EXPECT_FALSE(users.encode().contains("alpha"));
}

class UserAccountsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test and removed first, so neither another test
        // nor an earlier run can leave an Info1.bin behind.
        const QString folder = test::testRoot() + QStringLiteral("/users-") + QString::fromUtf8(
            testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        m_path = QDir(folder).filePath(QStringLiteral("Info1.bin"));
    }
    // Returns the raw bytes on disk, still in text-mode form; callers that want the record apply
    // FromTextMode(). A file that cannot be opened gives the same empty array as an empty file.
    QByteArray stored() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opened without QIODevice::Text, so Qt does not convert line ends and the bytes land exactly
    // as given. An older, longer file is truncated.
    void store(const QByteArray &bytes) const
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static DefaultAccount defaults()
    {
        return {QStringLiteral("plorv"), MakePasswordDigest(QStringLiteral("plorv")), 1};
    }
    QString m_path;
};

TEST_F(UserAccountsTest, NoFileGivesTheDefaultAccountWrittenOnlyOnSave)
{
    UserAccounts accounts(m_path);
    // A missing file is no error: the default account exists in memory only, and the check for the
    // file below shows that load() wrote nothing.
    EXPECT_EQ(accounts.load(defaults()).state, FileState::Missing);
    EXPECT_EQ(accounts.userNames(), QStringList{QStringLiteral("plorv")});
    EXPECT_EQ(accounts.selectedUser(), 0);
    EXPECT_EQ(accounts.levelText(0), QStringLiteral("Admin"));
    EXPECT_FALSE(QFile::exists(m_path));
    EXPECT_TRUE(accounts.checkSignIn(0, QStringLiteral("plorv"), QStringLiteral("plorv")));
    EXPECT_FALSE(accounts.checkSignIn(0, QStringLiteral("plorv"), QStringLiteral("PLORV")));
    EXPECT_FALSE(accounts.checkSignIn(0, QStringLiteral("other"), QStringLiteral("plorv")));
    // Only user 0 exists, so index 1 must be refused even though the empty name and password would
    // equal an unused entry.
    EXPECT_FALSE(accounts.checkSignIn(1, QString(), QString()));

    EXPECT_EQ(accounts.save(), ProtectedFile::WriteResult::Written);
    const auto written = TUserFile::decode(FromTextMode(stored()));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->userName(0), QStringLiteral("plorv"));
    EXPECT_EQ(written->Levels[0], 1);
    EXPECT_EQ(written->UserCount, 1);
    EXPECT_EQ(written->LastUser, 0);
    EXPECT_TRUE(IsPasswordDigest(written->Passwords[0]));
    // The user name is also "plorv" and stands at the start of the file, so the search begins at
    // the passwords. The name's length byte is 5, so no added 0x0D shifts byte 1050.
    EXPECT_FALSE(stored().mid(1050).contains("plorv"));
}

TEST_F(UserAccountsTest, LegacyClearTextSignsInAndIsRewrittenAsDigest)
{
    TUserFile legacy;
    legacy.UserNames[0] = clearText("admin");
    // The conversion makes this password one byte longer on disk, so everything after it is
    // misplaced unless load() undoes the conversion before decoding.
    legacy.Passwords[0] = clearText("Pass\n1");   // a 0x0A inside the password itself
    legacy.UserNames[1] = clearText("op");
    legacy.Passwords[1] = clearText("op");
    legacy.Levels[0] = 1;
    legacy.UserCount = 2;
    legacy.LastUser = 1;
    store(ToTextMode(legacy.encode()));

    UserAccounts accounts(m_path);
    EXPECT_EQ(accounts.load(defaults()).state, FileState::Ok);
    EXPECT_EQ(accounts.userNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("op")}));
    EXPECT_EQ(accounts.selectedUser(), 1);
    EXPECT_EQ(accounts.levelText(1), QStringLiteral("Operator"));
    EXPECT_TRUE(accounts.checkSignIn(0, QStringLiteral("admin"), QStringLiteral("Pass\n1")));
    // The file had user 1 as the last one; the saved file must now name user 0.
    accounts.selectUser(0);
    ASSERT_EQ(accounts.save(), ProtectedFile::WriteResult::Written);

    const QByteArray onDisk = stored();
    EXPECT_FALSE(onDisk.contains("Pass")) << "clear text left in the file";
    const auto written = TUserFile::decode(FromTextMode(onDisk));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->LastUser, 0);
    EXPECT_TRUE(IsPasswordDigest(written->Passwords[0]));
    EXPECT_TRUE(IsPasswordDigest(written->Passwords[1]));
    // A second object reads the file anew, which proves that the digests on disk, not just those
    // in memory, accept the old passwords.
    UserAccounts again(m_path);
    again.load(defaults());
    EXPECT_TRUE(again.checkSignIn(0, QStringLiteral("admin"), QStringLiteral("Pass\n1")));
    EXPECT_TRUE(again.checkSignIn(1, QStringLiteral("op"), QStringLiteral("op")));
}

TEST_F(UserAccountsTest, DamagedFilesAreReportedAndHeld)
{
    TUserFile users;
    users.UserNames[0] = clearText("kept");
    users.Passwords[0] = MakePasswordDigest(QStringLiteral("pw"));
    users.UserCount = 1;
    // Damage is put into the binary image before the text-mode conversion: the random salt may hold
    // line feeds, which move every later byte of the file.
    const QByteArray image = users.encode();
    const QByteArray whole = ToTextMode(image);
    QByteArray badCount = image;
    // Byte 2151 is the user count, and 0x90 read as a signed byte is -112.
    badCount[2151] = char(0x90);
    badCount = ToTextMode(badCount);
    QByteArray badLength = image;
    // Byte 20 is the length of the first name; 33 is more than its 20 characters.
    badLength[20] = 33;
    badLength = ToTextMode(badLength);
    struct Case { const char *what; QByteArray bytes; bool defaultOffered; };
    // The last column tells whether the default account takes the place of the users. That happens
    // when no user can be read; with trailing bytes or a bad name length the file still yields its
    // own user.
    const Case cases[] = {
        {"truncated", whole.first(1500), true},     // the count lies past the end: no user read
        {"empty", QByteArray(), true},
        {"trailing bytes", whole + QByteArray("xx"), false},
        {"negative count", badCount, true},
        {"garbled name length", badLength, false},
    };
    for (const Case &c : cases) {
        store(c.bytes);
        UserAccounts accounts(m_path);
        const FileLoadReport report = accounts.load(defaults());
        EXPECT_EQ(report.state, FileState::Damaged) << c.what;
        EXPECT_TRUE(report.message.contains(QStringLiteral("Info1.bin"))) << c.what;
        // value(0) gives an empty string for an empty list, so a case without users fails the
        // comparison instead of crashing.
        EXPECT_EQ(accounts.userNames().value(0) == QStringLiteral("plorv"), c.defaultOffered) << c.what;
        EXPECT_TRUE(accounts.writeHeld()) << c.what;
        // While the write is held, save() must leave the damaged file exactly as it was found.
        EXPECT_EQ(accounts.save(), ProtectedFile::WriteResult::Held) << c.what;
        EXPECT_TRUE(SameBytes(stored(), c.bytes)) << c.what;
    }
    // Changing the automatic sign-in is a change of the operator's: the file is written again.
    UserAccounts accounts(m_path);
    accounts.load(defaults());
    // The file still holds the last case, the garbled name length, so this load is held too. The
    // changed setting lifts the hold.
    accounts.setAutoSignIn(true);
    EXPECT_EQ(accounts.save(), ProtectedFile::WriteResult::Written);
    EXPECT_EQ(TUserFile::decode(FromTextMode(stored()))->AutoSignIn, 1);
}

TEST_F(UserAccountsTest, LastUserOutOfRangeSelectsTheFirst)
{
    TUserFile users;
    users.UserNames[0] = clearText("one");
    users.UserCount = 1;
    users.LastUser = 5;
    store(ToTextMode(users.encode()));
    UserAccounts accounts(m_path);
    // An impossible last user does not count as damage. The selection falls back to 0, while the
    // image keeps the stored 5, also after the refused selectUser(3).
    EXPECT_EQ(accounts.load(defaults()).state, FileState::Ok);
    EXPECT_EQ(accounts.selectedUser(), 0);
    accounts.selectUser(3);   // no such user: unchanged
    EXPECT_EQ(accounts.image().LastUser, 5);
}

} // namespace
} // namespace orvik
