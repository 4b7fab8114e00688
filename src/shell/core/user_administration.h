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
        Damaged,          // a damaged entry is still in the list
    };

    struct Entry {
        QString name;
        std::int8_t level = 0;
        TUserFile::Field password;
        // The file's entry could not be read (its name or password field is garbled). It is
        // listed so that an administrator can edit or remove it, and never written as it is.
        bool damaged = false;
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
    // Both passwords empty keep the entry's password, unless a damaged password field is to be
    // replaced. A successful edit repairs a damaged entry.
    Result edit(int index, const QString &name, const QString &password, const QString &repeat, int level);
    Result remove(int index);

    // The index of the first damaged entry, or -1.
    int firstDamaged() const;
    // The name the list shows for an entry: its name, or a note that it is damaged.
    QString displayName(int index) const;

    // Writes the copy into the image: the users, their count and LastUser (the signed-in user's
    // index in the copy). The file is written by the caller. Refused (Damaged, the image left as it
    // was) while a damaged entry is in the list.
    Result commit(UserAccounts &accounts) const;

private:
    Result checkPasswords(const QString &password, const QString &repeat, bool allowKeep) const;

    QList<Entry> m_entries;
    int m_signedIn = 0;
    QString m_signedInName;
    bool m_admin = false;
};

} // namespace orvik
