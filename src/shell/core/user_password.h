#pragma once

#include "shell/core/user_file.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>

namespace orvik {

// Password fields of the user file hold a salted PBKDF2 digest instead of the password: the 20
// characters are an 8-byte salt followed by the first 12 bytes of PBKDF2-HMAC-SHA256 over the
// password's UTF-8 bytes (20000 rounds), and the length byte holds kPasswordDigestMark, a value
// no clear-text length can take. Fields from older files still hold clear text (length 0..20);
// they are accepted at sign-in and replaced by a digest at the next write.
inline constexpr std::int8_t kPasswordDigestMark = static_cast<std::int8_t>(0xD1);
inline constexpr int kPasswordSaltSize = 8;
inline constexpr int kPasswordDigestRounds = 20000;

bool IsPasswordDigest(const TUserFile::Field &field);
// A digest or a clear-text length of 0..20.
bool IsValidPasswordField(const TUserFile::Field &field);

// A digest field with a fresh random salt.
TUserFile::Field MakePasswordDigest(const QString &password);
// A digest field with the given salt (the first 8 bytes are used).
TUserFile::Field MakePasswordDigest(const QString &password, QByteArrayView salt);

// Exact, case-sensitive check of a typed password against a digest or a legacy clear-text field.
bool PasswordMatches(const TUserFile::Field &field, const QString &typed);

// Replaces the clear-text passwords of the users in use by digests and wipes the password fields
// of the unused entries. Returns how many fields changed.
int DigestClearPasswords(TUserFile &users);

} // namespace orvik
