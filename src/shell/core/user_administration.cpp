/*
 * Lets the dialog edit a copy of the users and hand it back in one step. The constructor copies
 * each user in use and settles the signed-in user's rights; adding, editing and removing then
 * check those rights and change only the copy. The signed-in user is tracked by index and name,
 * which both have to follow edits and removals because rechecking and committing depend on them.
 * Committing rebuilds the image from the copy, and the caller still has to save it.
 */
#include "shell/core/user_administration.h"

#include "shell/core/dev_node_record.h"
#include "shell/core/user_password.h"

namespace orvik {

UserAdministration::UserAdministration(const UserAccounts &accounts, const QString &signedInName)
    : m_signedIn(accounts.selectedUser()),
      m_signedInName(signedInName)
{
    const TUserFile &users = accounts.image();
    for (int k = 0; k < users.usedCount(); ++k) {
        const auto i = std::size_t(k);
        // The same test that load uses to find garbled entries, so what it reported there is
        // marked here.
        const bool damaged = !users.UserNames[i].hasTextLength() || !IsValidPasswordField(users.Passwords[i]);
        m_entries.append(Entry{users.userName(k), users.Levels[i], users.Passwords[i], damaged});
    }
    // The index is 0 or a user in use, so this fails only for an empty list, which leaves the user
    // without administrator rights. The rights are not worked out again after later edits.
    if (m_signedIn < m_entries.size())
        m_admin = m_entries[m_signedIn].level == TUserFile::kAdminLevel;
}

bool UserAdministration::recheck(const QString &name, const QString &password) const
{
    if (m_signedIn < 0 || m_signedIn >= m_entries.size() || name != m_signedInName)
        return false;
    return PasswordMatches(m_entries[m_signedIn].password, password);
}

UserAdministration::Result UserAdministration::checkPasswords(const QString &password, const QString &repeat,
                                                              bool allowKeep) const
{
    // Done with empty passwords means "keep the old one", so a caller that allows this must test
    // for an empty password before storing a digest.
    if (allowKeep && password.isEmpty() && repeat.isEmpty())
        return Result::Done;
    if (password.isEmpty() || repeat.isEmpty())
        return Result::Incomplete;
    return password == repeat ? Result::Done : Result::Mismatch;
}

UserAdministration::Result UserAdministration::add(const QString &name, const QString &password,
                                                   const QString &repeat, int level)
{
    if (!m_admin)
        return Result::NotAllowed;
    if (name.isEmpty())
        return Result::Incomplete;
    if (const Result check = checkPasswords(password, repeat, false); check != Result::Done)
        return check;
    if (m_entries.size() >= TUserFile::kMaxUsers)
        return Result::ListFull;
    // A level of -1 is stored as it is; it differs from the administrator level and so counts as
    // operator.
    m_entries.append(Entry{name, static_cast<std::int8_t>(level), MakePasswordDigest(password)});
    return Result::Done;
}

UserAdministration::Result UserAdministration::edit(int index, const QString &name, const QString &password,
                                                    const QString &repeat, int level)
{
    if (index < 0 || index >= m_entries.size())
        return Result::NoData;
    if (!m_admin && index != m_signedIn)
        return Result::NotAllowed;
    if (name.isEmpty())
        return Result::Incomplete;
    Entry &entry = m_entries[index];
    // An entry damaged only in its name may keep its password; one with a garbled password field
    // needs a new one before the damage mark is cleared.
    const bool keepAllowed = IsValidPasswordField(entry.password);
    if (const Result check = checkPasswords(password, repeat, keepAllowed); check != Result::Done)
        return check;
    entry.name = name;
    entry.damaged = false;
    // The first user is forced to administrator whatever level was passed. For an operator editing
    // another position neither branch runs, so the level stays.
    if (index == 0)
        entry.level = TUserFile::kAdminLevel;
    else if (m_admin)
        entry.level = static_cast<std::int8_t>(level);
    if (!password.isEmpty())
        entry.password = MakePasswordDigest(password);
    // recheck compares against this name, so without the update a renamed user would fail it.
    if (index == m_signedIn)
        m_signedInName = name;
    return Result::Done;
}

UserAdministration::Result UserAdministration::remove(int index)
{
    if (m_entries.isEmpty() || index < 0 || index >= m_entries.size())
        return Result::NoData;
    // Comes before the rights test, so the signed-in user gets InUse even as an operator or as the
    // first user.
    if (index == m_signedIn)
        return Result::InUse;
    if (!m_admin || index == 0)
        return Result::NotAllowed;
    m_entries.removeAt(index);
    // Later entries move down by one: with user 3 signed in, removing entry 1 makes that user
    // entry 2.
    if (index < m_signedIn)
        --m_signedIn;
    return Result::Done;
}

int UserAdministration::firstDamaged() const
{
    for (int k = 0; k < m_entries.size(); ++k) {
        if (m_entries[k].damaged)
            return k;
    }
    return -1;
}

QString UserAdministration::displayName(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const Entry &entry = m_entries[index];
    return entry.damaged ? QStringLiteral("(damaged user %1)").arg(index + 1) : entry.name;
}

UserAdministration::Result UserAdministration::commit(UserAccounts &accounts) const
{
    // Refuses before the image is touched, so there is no partly written result.
    if (firstDamaged() >= 0)
        return Result::Damaged;
    TUserFile &users = accounts.image();
    const std::int8_t autoSignIn = users.AutoSignIn;
    // Clearing the whole image wipes the slots of removed users, names and digests included.
    // AutoSignIn is not part of the copy and has to be carried across.
    users = TUserFile();
    users.AutoSignIn = autoSignIn;
    for (int k = 0; k < m_entries.size(); ++k) {
        const auto i = std::size_t(k);
        users.UserNames[i].setText(EncodeFieldText(m_entries[k].name, TUserFile::kFieldChars));
        users.Passwords[i] = m_entries[k].password;
        users.Levels[i] = k == 0 ? TUserFile::kAdminLevel : m_entries[k].level;
    }
    users.UserCount = static_cast<std::int8_t>(m_entries.size());
    users.LastUser = static_cast<std::int8_t>(m_signedIn);
    accounts.operatorChanged();
    return Result::Done;
}

} // namespace orvik
