/*
 * Converts the user image to and from its fixed record, and the record to and from its form on
 * disk. Encoding and decoding mirror each other through the same offsets and field helpers, so a
 * layout change must reach both. When saving, the record is encoded before the text-mode
 * conversion; when loading, that conversion is undone first, because the offsets hold only for the
 * plain record.
 */
#include "shell/core/user_file.h"

#include <cstring>

namespace orvik {

namespace {

// Each offset is the end of the block before it: 50 fields of 21 bytes make 1050, two such blocks
// 2100, and 50 level bytes lead to 2150. The last byte is at 2152, which gives the size of 2153.
constexpr qsizetype kNamesAt = 0;
constexpr qsizetype kPasswordsAt = 1050;
constexpr qsizetype kLevelsAt = 2100;
constexpr qsizetype kAutoSignInAt = 2150;
constexpr qsizetype kUserCountAt = 2151;
constexpr qsizetype kLastUserAt = 2152;

// Copies all 20 characters whatever the length says, since a digest field's length byte is a mark
// and not a character count.
void putField(QByteArray &bytes, qsizetype at, const TUserFile::Field &field)
{
    std::memcpy(bytes.data() + at, field.chars.data(), field.chars.size());
    bytes[at + TUserFile::kFieldChars] = static_cast<char>(field.length);
}

// Reads 21 bytes from the offset without a bounds check; decode has verified the record size
// before calling it.
TUserFile::Field getField(QByteArrayView bytes, qsizetype at)
{
    TUserFile::Field field;
    std::memcpy(field.chars.data(), bytes.data() + at, field.chars.size());
    field.length = static_cast<std::int8_t>(bytes[at + TUserFile::kFieldChars]);
    return field;
}

} // namespace

QByteArray TUserFile::Field::text() const
{
    return hasTextLength() ? QByteArray(chars.data(), length) : QByteArray();
}

void TUserFile::Field::setText(QByteArrayView text)
{
    // Zeroing first keeps the tail of a longer earlier text out of the field, and so out of the
    // file.
    chars.fill(0);
    const qsizetype count = qMin<qsizetype>(text.size(), kFieldChars);
    if (count > 0) // an empty text may have no characters behind it at all
        std::memcpy(chars.data(), text.data(), std::size_t(count));
    length = static_cast<std::int8_t>(count);
}

int TUserFile::usedCount() const
{
    // The count is a signed byte: 0xFF reads as -1 and gives 0, while 60 gives 50, so loops up to
    // this value stay inside the arrays.
    return qBound(0, int(UserCount), kMaxUsers);
}

QString TUserFile::userName(int index) const
{
    if (index < 0 || index >= kMaxUsers)
        return {};
    return QString::fromLocal8Bit(UserNames[std::size_t(index)].text());
}

QString TUserFile::levelText(std::int8_t level)
{
    return level == kAdminLevel ? QStringLiteral("Admin") : QStringLiteral("Operator");
}

QByteArray TUserFile::encode() const
{
    QByteArray bytes(kSize, '\0');
    // Writes all 50 slots, not just those in use, so unused entries survive a decode and encode
    // unchanged.
    for (int k = 0; k < kMaxUsers; ++k) {
        putField(bytes, kNamesAt + k * kFieldSize, UserNames[std::size_t(k)]);
        putField(bytes, kPasswordsAt + k * kFieldSize, Passwords[std::size_t(k)]);
        bytes[kLevelsAt + k] = static_cast<char>(Levels[std::size_t(k)]);
    }
    bytes[kAutoSignInAt] = static_cast<char>(AutoSignIn);
    bytes[kUserCountAt] = static_cast<char>(UserCount);
    bytes[kLastUserAt] = static_cast<char>(LastUser);
    return bytes;
}

std::optional<TUserFile> TUserFile::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    TUserFile file;
    for (int k = 0; k < kMaxUsers; ++k) {
        file.UserNames[std::size_t(k)] = getField(bytes, kNamesAt + k * kFieldSize);
        file.Passwords[std::size_t(k)] = getField(bytes, kPasswordsAt + k * kFieldSize);
        file.Levels[std::size_t(k)] = static_cast<std::int8_t>(bytes[kLevelsAt + k]);
    }
    file.AutoSignIn = static_cast<std::int8_t>(bytes[kAutoSignInAt]);
    file.UserCount = static_cast<std::int8_t>(bytes[kUserCountAt]);
    file.LastUser = static_cast<std::int8_t>(bytes[kLastUserAt]);
    return file;
}

TUserFile TUserFile::decodeLeading(QByteArrayView bytes)
{
    QByteArray whole = bytes.first(qMin<qsizetype>(bytes.size(), kSize)).toByteArray();
    // A block of 2000 bytes gets 153 zeros. The size is then exactly kSize, so decode cannot
    // return nothing and its result can be dereferenced.
    whole.append(kSize - whole.size(), '\0');
    return *decode(whole);
}

QByteArray ToTextMode(QByteArrayView record)
{
    QByteArray stored;
    stored.reserve(record.size() + record.count('\n'));
    for (char byte : record) {
        // Adds a 0x0D even when the record already has one there: 0x0D 0x0A is stored as 0x0D 0x0D
        // 0x0A. Reading drops only the second 0x0D, which restores the original pair.
        if (byte == '\n')
            stored += '\r';
        stored += byte;
    }
    return stored;
}

QByteArray FromTextMode(QByteArrayView stored)
{
    QByteArray record;
    record.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        // The bounds test comes before the look ahead, so a 0x0D as the last byte is kept and
        // nothing is read past the end.
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            continue; // the pair becomes the 0x0A that follows
        record += stored[i];
    }
    return record;
}

} // namespace orvik
