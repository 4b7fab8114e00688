/*
 * Answers the shell's settings questions from two readers of one INI file: the settings store
 * handles the registry flag and the settings image, while a separate QSettings reads the default
 * account. Account keys missing from the INI file fall back to a read-only set built into the
 * program as a resource. The store is either the shared instance or one this object owns, and the
 * methods reach both through the same pointer.
 */
#include "shell/core/shell_settings.h"

#include "shell/core/user_password.h"
#include "toolbox/settings/settings_store.h"

#include <cstring>

namespace orvik {

namespace {

const QString kDefaultUserName = QStringLiteral("SignIn/DefaultUserName");
const QString kDefaultUserLevel = QStringLiteral("SignIn/DefaultUserLevel");
const QString kDefaultPasswordDigest = QStringLiteral("SignIn/DefaultPasswordDigest");

std::unique_ptr<QSettings> shippedDefaults()
{
    return std::make_unique<QSettings>(QStringLiteral(":/orvik/shell/shell_defaults.ini"), QSettings::IniFormat);
}

} // namespace

ShellSettings::ShellSettings()
    : m_store(&SettingsStore::instance()),
      m_account(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quarn"),
                                            QStringLiteral("orvik"))),
      m_defaults(shippedDefaults())
{
}

// m_store takes its pointer from m_ownStore, so m_ownStore must stay declared before it in the
// class; the declaration order decides, not this list.
ShellSettings::ShellSettings(const QString &iniPath)
    : m_ownStore(std::make_unique<SettingsStore>(iniPath)),
      m_store(m_ownStore.get()),
      m_account(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)),
      m_defaults(shippedDefaults())
{
}

// Defined here because the header only forward-declares SettingsStore, and the unique_ptr needs
// the complete type to delete it.
ShellSettings::~ShellSettings() = default;

QVariant ShellSettings::value(const QString &key) const
{
    m_account->sync(); // pick up what the store wrote meanwhile
    // Presence decides, not content: a key stored with an empty value still hides the shipped
    // default.
    return m_account->contains(key) ? m_account->value(key) : m_defaults->value(key);
}

bool ShellSettings::readIsRegistrySave()
{
    return m_store->isRegistrySave();
}

std::optional<QByteArray> ShellSettings::registryInfo() const
{
    return m_store->info();
}

void ShellSettings::setRegistryInfo(const QByteArray &image)
{
    m_store->setInfo(image);
}

DefaultAccount ShellSettings::defaultAccount() const
{
    DefaultAccount account;
    account.name = value(kDefaultUserName).toString();
    bool ok = false;
    const int level = value(kDefaultUserLevel).toInt(&ok);
    account.level = static_cast<std::int8_t>(ok ? level : TUserFile::kAdminLevel);
    const QByteArray digest = QByteArray::fromHex(value(kDefaultPasswordDigest).toString().toLatin1());
    // Only a full field counts: 40 hex digits give the 20 bytes needed, while 38 give 19 and end
    // in the branch that matches no password.
    if (digest.size() == TUserFile::kFieldChars) {
        std::memcpy(account.password.chars.data(), digest.constData(), TUserFile::kFieldChars);
        account.password.length = kPasswordDigestMark;
    } else {
        account.password.length = -1; // no usable digest: a field no password matches
    }
    return account;
}

void ShellSettings::sync()
{
    // The store writes each change through at once; nothing is pending here.
}

} // namespace orvik
