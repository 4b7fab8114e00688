#include "shell/core/shell_settings.h"

#include "shell/core/user_password.h"

#include <cstring>

namespace orvik {

namespace {

const QString kIsRegistrySave = QStringLiteral("IsRegistrySave");
const QString kInfo = QStringLiteral("Info");
const QString kDefaultUserName = QStringLiteral("SignIn/DefaultUserName");
const QString kDefaultUserLevel = QStringLiteral("SignIn/DefaultUserLevel");
const QString kDefaultPasswordDigest = QStringLiteral("SignIn/DefaultPasswordDigest");

std::unique_ptr<QSettings> shippedDefaults()
{
    return std::make_unique<QSettings>(QStringLiteral(":/orvik/shell/shell_defaults.ini"), QSettings::IniFormat);
}

} // namespace

ShellSettings::ShellSettings()
    : m_store(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quarn"),
                                          QStringLiteral("orvik"))),
      m_defaults(shippedDefaults())
{
}

ShellSettings::ShellSettings(const QString &iniPath)
    : m_store(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)), m_defaults(shippedDefaults())
{
}

ShellSettings::~ShellSettings() = default;

QVariant ShellSettings::value(const QString &key) const
{
    return m_store->contains(key) ? m_store->value(key) : m_defaults->value(key);
}

bool ShellSettings::readIsRegistrySave()
{
    if (!m_store->contains(kIsRegistrySave))
        m_store->setValue(kIsRegistrySave, false);
    return m_store->value(kIsRegistrySave).toBool();
}

std::optional<QByteArray> ShellSettings::registryInfo() const
{
    if (!m_store->contains(kInfo))
        return std::nullopt;
    return m_store->value(kInfo).toByteArray();
}

void ShellSettings::setRegistryInfo(const QByteArray &image)
{
    m_store->setValue(kInfo, image);
}

DefaultAccount ShellSettings::defaultAccount() const
{
    DefaultAccount account;
    account.name = value(kDefaultUserName).toString();
    bool ok = false;
    const int level = value(kDefaultUserLevel).toInt(&ok);
    account.level = static_cast<std::int8_t>(ok ? level : TUserFile::kAdminLevel);
    const QByteArray digest = QByteArray::fromHex(value(kDefaultPasswordDigest).toString().toLatin1());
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
    m_store->sync();
}

} // namespace orvik
