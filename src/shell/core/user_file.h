#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik {

// The user file Info1.bin: one record of 2153 bytes. Counts and lengths are single bytes read as
// signed values.
//   0     50 x 21  UserNames: 20 characters (no terminator) then a length byte 0..20
//   1050  50 x 21  Passwords: same layout; here each holds a salted digest marked by its length byte
//   2100  50       Levels: 1 = administrator, anything else = operator
//   2150  1        AutoSignIn: 1 = sign the last user in without asking
//   2151  1        UserCount: 0..50
//   2152  1        LastUser: index of the user signed in last
// On disk each byte 0x0A of the record is stored as 0x0D 0x0A (ToTextMode / FromTextMode).
struct TUserFile {
    static constexpr int kSize = 2153;
    static constexpr int kMaxUsers = 50;
    static constexpr int kFieldChars = 20;
    static constexpr int kFieldSize = kFieldChars + 1;
    static constexpr std::int8_t kAdminLevel = 1;

    struct Field {
        std::array<char, kFieldChars> chars{}; // bytes past the length keep whatever they held
        std::int8_t length = 0;

        bool operator==(const Field &) const = default;
        bool hasTextLength() const { return length >= 0 && length <= kFieldChars; }
        QByteArray text() const; // the first `length` characters (none for a length out of range)
        void setText(QByteArrayView text); // at most 20 bytes; the rest of the field is zeroed
    };

    std::array<Field, kMaxUsers> UserNames{};
    std::array<Field, kMaxUsers> Passwords{};
    std::array<std::int8_t, kMaxUsers> Levels{};
    std::int8_t AutoSignIn = 0;
    std::int8_t UserCount = 0;
    std::int8_t LastUser = 0;

    bool operator==(const TUserFile &) const = default;

    // The number of users in use: UserCount, with more than 50 taken as 50 and less than 0 as 0.
    int usedCount() const;
    QString userName(int index) const;
    static QString levelText(std::int8_t level); // "Admin" for 1, else "Operator"

    QByteArray encode() const;
    // Exactly kSize bytes.
    static std::optional<TUserFile> decode(QByteArrayView bytes);
    // A shorter block fills the leading fields and leaves the rest zero; bytes past kSize are ignored.
    static TUserFile decodeLeading(QByteArrayView bytes);
};

// The C library's text-mode conversion of the user file: each 0x0A is written as 0x0D 0x0A, and
// reading turns each 0x0D 0x0A back into 0x0A and keeps every other byte (0x0D and 0x1A included).
QByteArray ToTextMode(QByteArrayView record);
QByteArray FromTextMode(QByteArrayView stored);

} // namespace orvik
