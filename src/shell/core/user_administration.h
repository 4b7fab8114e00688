#pragma once

#include "shell/core/user_accounts.h"
#include "shell/core/user_file.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace orvik {

// The working copy behind the user administration dialog: the users of the user file in file
// order, each with name, level and its stored password field. Passwords never leave it: a typed
// password is only checked against a field, and a new password becomes a digest at once. The copy
// reaches the user file only through commit().
//
// Rights: an administrator adds, edits and removes any user; an operator edits only his own entry
// and keeps his level. The first user is always an administrator. The signed-in user cannot be
// removed.
class UserAdministration {
public:
    enum class Result {
        Done,
        Incomplete,       // "Please Input Complete Parameters"
        Mismatch,         // "Input Password Mismatch"
        ListFull,         // a 51st user
        InUse,            // "The User ID Is In Use"
        NoData,           // "Data Null": empty list or nothing selected
        NotAllowed,       // the signed-in user may not do this
    };

    struct Entry {
        QString name;
        std::int8_t level = 0;
        TUserFile::Field password;
    };

    // A copy of the users in use; the signed-in user is LastUser with the name the sign-in kept.
    UserAdministration(const UserAccounts &accounts, const QString &signedInName);

    const QList<Entry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    int signedInIndex() const { return m_signedIn; }
    const QString &signedInName() const { return m_signedInName; }
    bool signedInIsAdmin() const { return m_admin; }

    // The signed-in user's name and password typed again (exact, case-sensitive).
    bool recheck(const QString &name, const QString &password) const;

    // level: 1 administrator, 0 operator, -1 none chosen (counts as operator).
    Result add(const QString &name, const QString &password, const QString &repeat, int level);
    // Both passwords empty keep the entry's password.
    Result edit(int index, const QString &name, const QString &password, const QString &repeat, int level);
    Result remove(int index);

    // Writes the copy into the image: the users, their count and LastUser (the signed-in user's
    // index in the copy). The file is written by the caller.
    void commit(UserAccounts &accounts) const;

private:
    Result checkPasswords(const QString &password, const QString &repeat, bool allowKeep) const;

    QList<Entry> m_entries;
    int m_signedIn = 0;
    QString m_signedInName;
    bool m_admin = false;
};

} // namespace orvik
