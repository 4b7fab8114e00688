#pragma once

#include "shell/core/protected_file.h"
#include "shell/core/shell_settings.h"
#include "shell/core/user_file.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvik {

inline constexpr char kUserFileName[] = "Info1.bin";

// The image of the user file that the sign-in dialog owns for the whole run, with what the
// sign-in and the user administration do to it. No password ever leaves it: callers check a typed
// password against a user and set new passwords, which are stored as digests.
class UserAccounts {
public:
    explicit UserAccounts(const QString &path);

    // Reads the file. When it holds no user, the default account becomes user 0 in memory
    // (nothing is written yet). A damaged file offers what could be read and is held.
    FileLoadReport load(const DefaultAccount &defaultAccount);

    const TUserFile &image() const { return m_users; }
    TUserFile &image() { return m_users; }

    QStringList userNames() const;   // the users in use, in order
    int selectedUser() const;        // LastUser, or 0 when it names no user in use
    void selectUser(int index);      // LastUser := index
    QString levelText(int index) const;
    bool signsInAutomatically() const { return m_users.AutoSignIn == 1; }
    void setAutoSignIn(bool on);     // an operator change

    // True when `index` is a user in use, `name` is its name and `typed` its password (exact,
    // case-sensitive).
    bool checkSignIn(int index, const QString &name, const QString &typed) const;
    // Stores a new password (as a digest) for a user in use; an operator change.
    bool setPassword(int index, const QString &password);

    // Writes the image in text mode, with every clear-text password replaced by a digest first.
    ProtectedFile::WriteResult save();
    // As save, but a file that already holds exactly what save would write is left untouched.
    ProtectedFile::WriteResult saveIfDifferent();
    void operatorChanged() { m_file.operatorChanged(); }
    bool writeHeld() const { return m_file.writeHeld(); }
    QString lastError() const { return m_file.lastError(); }
    QString path() const { return m_file.path(); }

private:
    ProtectedFile::WriteResult saveWith(ProtectedFile::WriteResult (ProtectedFile::*write)(QByteArrayView));

    ProtectedFile m_file;
    TUserFile m_users;
};

} // namespace orvik
