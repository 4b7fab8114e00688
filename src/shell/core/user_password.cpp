/*
 * Turns a password into a salted digest stored in one user-file field, and checks a typed password
 * against such a field or an older clear-text one. Both directions go through derive, so storing
 * and checking agree only while salt, round count and text encoding stay the same. The length byte
 * decides how a field is read, so it is tested before the characters are. DigestClearPasswords
 * applies the same conversion to a whole user file.
 */
#include "shell/core/user_password.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QRandomGenerator>

#include <cstring>

namespace orvik {

namespace {

// With 20 characters and an 8-byte salt this is 12.
constexpr int kDigestBytes = TUserFile::kFieldChars - kPasswordSaltSize;

// PBKDF2 with HMAC-SHA256 (RFC 8018), cut to the digest's length. The digest is shorter than one
// hash, so the first block is all there is to compute.
QByteArray derive(const QString &password, QByteArrayView salt)
{
    static_assert(kDigestBytes <= 32);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.toUtf8());
    mac.addData(salt.toByteArray() + QByteArray("\0\0\0\1", 4)); // the block number 1, big-endian
    QByteArray round = mac.result();
    // The first HMAC result already counts as round one, so the loop starts at 1 and adds the
    // remaining 19999. Writing into sum detaches it from round, which must stay unmodified as the
    // next input.
    QByteArray sum = round;
    for (int k = 1; k < kPasswordDigestRounds; ++k) {
        mac.reset(); // keeps the key
        mac.addData(round);
        round = mac.result();
        for (qsizetype i = 0; i < sum.size(); ++i)
            sum[i] = static_cast<char>(sum[i] ^ round[i]);
    }
    return sum.first(kDigestBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    // The loop indexes b by the size of a, so unequal sizes have to leave here.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

bool IsPasswordDigest(const TUserFile::Field &field)
{
    // 0xD1 in a signed byte is 209 - 256 = -47, hence no length from 0 to 20 can be mistaken for
    // it.
    return field.length == kPasswordDigestMark;
}

bool IsValidPasswordField(const TUserFile::Field &field)
{
    return IsPasswordDigest(field) || field.hasTextLength();
}

TUserFile::Field MakePasswordDigest(const QString &password, QByteArrayView salt)
{
    TUserFile::Field field;
    const QByteArray saltBytes = salt.first(qMin<qsizetype>(salt.size(), kPasswordSaltSize)).toByteArray();
    std::memcpy(field.chars.data(), saltBytes.constData(), std::size_t(saltBytes.size()));
    // The salt is read back from the field, not from the argument, because PasswordMatches will
    // later derive from these same stored bytes.
    const QByteArray digest = derive(password, QByteArrayView(field.chars.data(), kPasswordSaltSize));
    std::memcpy(field.chars.data() + kPasswordSaltSize, digest.constData(), kDigestBytes);
    field.length = kPasswordDigestMark;
    return field;
}

TUserFile::Field MakePasswordDigest(const QString &password)
{
    // Two 32-bit words give the 8 bytes that kPasswordSaltSize views below; the two sizes must
    // change together.
    std::array<quint32, 2> salt{};
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    return MakePasswordDigest(password, QByteArrayView(reinterpret_cast<const char *>(salt.data()), kPasswordSaltSize));
}

bool PasswordMatches(const TUserFile::Field &field, const QString &typed)
{
    if (IsPasswordDigest(field)) {
        const QByteArrayView salt(field.chars.data(), kPasswordSaltSize);
        return sameBytes(derive(typed, salt), QByteArrayView(field.chars.data() + kPasswordSaltSize, kDigestBytes));
    }
    if (!field.hasTextLength())
        return false;
    // Clear text is compared in the local 8-bit encoding, whereas a digest is taken over UTF-8.
    return sameBytes(typed.toLocal8Bit(), field.text());
}

int DigestClearPasswords(TUserFile &users)
{
    int changed = 0;
    for (int k = 0; k < TUserFile::kMaxUsers; ++k) {
        TUserFile::Field &field = users.Passwords[std::size_t(k)];
        // With two users in use, entries 0 and 1 may be digested and those from 2 on are blanked.
        // Blank entries and existing digests are skipped, so a second run returns 0.
        if (k >= users.usedCount()) {
            if (field != TUserFile::Field()) {
                field = TUserFile::Field();
                ++changed;
            }
        } else if (!IsPasswordDigest(field) && field.hasTextLength()) {
            // Decoding to QString first lets derive see the same UTF-8 bytes as when the user
            // types this password.
            field = MakePasswordDigest(QString::fromLocal8Bit(field.text()));
            ++changed;
        }
    }
    return changed;
}

} // namespace orvik
