/*
 * Keeps the user file's image in memory between loading and saving. Loading undoes the text-mode
 * conversion, decodes what is there, looks for damage and puts a hold on writing if it finds some;
 * it always leaves at least one user to sign in with. Sign-in checks and changes then work on the
 * image alone, and nothing reaches the disk until a save. Password and automatic sign-in changes
 * are reported to the file as operator changes, but choosing a user is not.
 */
#include "shell/core/user_accounts.h"

#include "shell/core/user_password.h"

#include <QtCore/QFileInfo>

namespace orvik {

namespace {

// What is wrong with a user file image as read, or nothing.
QString findDamage(qsizetype recordSize, const TUserFile &users)
{
    // The size is tested on the raw record because decoding fills a short one with zeros, which
    // would then look like a valid image with no users.
    if (recordSize < TUserFile::kSize)
        return QStringLiteral("it ends after %1 of its %2 bytes").arg(recordSize).arg(TUserFile::kSize);
    if (recordSize > TUserFile::kSize)
        return QStringLiteral("it holds %1 bytes after its record").arg(recordSize - TUserFile::kSize);
    if (users.UserCount < 0 || users.UserCount > TUserFile::kMaxUsers)
        return QStringLiteral("its user count %1 is out of range").arg(users.UserCount);
    // Only entries in use are examined, so garbage in an unused slot does not count as damage. The
    // count was checked above, so it is not being clamped here.
    for (int k = 0; k < users.usedCount(); ++k) {
        if (!users.UserNames[std::size_t(k)].hasTextLength() || !IsValidPasswordField(users.Passwords[std::size_t(k)]))
            return QStringLiteral("the entry of user %1 is garbled").arg(k + 1);
    }
    return {};
}

} // namespace

UserAccounts::UserAccounts(const QString &path)
    : m_file(path)
{
    // Salts and digests allow guessing passwords offline: no other local user may read them.
    m_file.setOwnerOnly(true);
}

FileLoadReport UserAccounts::load(const DefaultAccount &defaultAccount)
{
    // Starting from an empty image means that a failed read leaves no users from an earlier load.
    m_users = TUserFile();
    FileLoadReport report;
    QString error;
    const std::optional<QByteArray> stored = m_file.readAll(&error);
    QString damage;
    if (stored) {
        const QByteArray record = FromTextMode(*stored);
        m_users = TUserFile::decodeLeading(record);
        damage = findDamage(record.size(), m_users);
        report.state = FileState::Ok;
    } else if (!error.isEmpty()) {
        // Without bytes and without an error text there is no damage: the report keeps its initial
        // state and no hold is set.
        damage = QStringLiteral("it cannot be read (%1)").arg(error);
    }
    if (!damage.isEmpty()) {
        m_file.holdWrites();
        report.state = FileState::Damaged;
        report.message = QStringLiteral("The user file %1 is damaged: %2. ")
                             .arg(QFileInfo(m_file.path()).fileName(), damage);
    }

    // This covers damaged files too. The count sits at offset 2151, so a record cut to 2000 bytes
    // decodes with count 0 and gets the default account, even if names were read.
    if (m_users.usedCount() == 0) {
        m_users.UserNames[0].setText(defaultAccount.name.toLocal8Bit());
        m_users.Passwords[0] = defaultAccount.password;
        m_users.Levels[0] = defaultAccount.level;
        m_users.UserCount = 1;
        m_users.LastUser = 0;
        if (report.damaged())
            report.message += QStringLiteral("Sign in with the default account. ");
    } else if (report.damaged()) {
        report.message += QStringLiteral("The users read before the damage are offered. ");
    }
    if (report.damaged())
        report.message += QStringLiteral("The file is kept as it is until the users or the automatic sign-in are changed.");
    return report;
}

QStringList UserAccounts::userNames() const
{
    QStringList names;
    for (int k = 0; k < m_users.usedCount(); ++k)
        names << m_users.userName(k);
    return names;
}

int UserAccounts::selectedUser() const
{
    // A stored LastUser of 7 with 3 users in use gives 0, which is a valid index once load has
    // run.
    return m_users.LastUser >= 0 && m_users.LastUser < m_users.usedCount() ? m_users.LastUser : 0;
}

void UserAccounts::selectUser(int index)
{
    if (index >= 0 && index < m_users.usedCount())
        m_users.LastUser = static_cast<std::int8_t>(index);
}

QString UserAccounts::levelText(int index) const
{
    if (index < 0 || index >= TUserFile::kMaxUsers)
        return {};
    return TUserFile::levelText(m_users.Levels[std::size_t(index)]);
}

void UserAccounts::setAutoSignIn(bool on)
{
    m_users.AutoSignIn = on ? 1 : 0;
    operatorChanged();
}

bool UserAccounts::checkSignIn(int index, const QString &name, const QString &typed) const
{
    // Index and name must agree, so a name that does not belong to the chosen entry fails before
    // the password is looked at.
    if (index < 0 || index >= m_users.usedCount() || name != m_users.userName(index))
        return false;
    return PasswordMatches(m_users.Passwords[std::size_t(index)], typed);
}

bool UserAccounts::setPassword(int index, const QString &password)
{
    if (index < 0 || index >= m_users.usedCount())
        return false;
    m_users.Passwords[std::size_t(index)] = MakePasswordDigest(password);
    operatorChanged();
    return true;
}

ProtectedFile::WriteResult UserAccounts::save()
{
    return saveWith(&ProtectedFile::write);
}

ProtectedFile::WriteResult UserAccounts::saveIfDifferent()
{
    return saveWith(&ProtectedFile::writeIfDifferent);
}

// Shared path of both saves; the member pointer selects only the final write step.
ProtectedFile::WriteResult UserAccounts::saveWith(ProtectedFile::WriteResult (ProtectedFile::*write)(QByteArrayView))
{
    // Tested first, so a held save leaves the image unchanged as well as the file.
    if (m_file.writeHeld())
        return ProtectedFile::WriteResult::Held;
    // Works on the live image, so the digests stay in memory even if the write then fails. It must
    // come before encode, or clear text would go into the record.
    DigestClearPasswords(m_users);
    return (m_file.*write)(ToTextMode(m_users.encode()));
}

} // namespace orvik
