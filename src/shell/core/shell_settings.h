#pragma once

#include "shell/core/user_file.h"

#include <QtCore/QByteArray>
#include <QtCore/QSettings>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace orvik {

// The account the sign-in creates when the user file holds no user.
struct DefaultAccount {
    QString name;
    TUserFile::Field password; // a digest field, as the user file stores it
    std::int8_t level = TUserFile::kAdminLevel;
};

class SettingsStore;

// The shell's part of the program's settings store (the INI file of "quarn"/"orvik"): the registry
// flag IsRegistrySave, the settings image Info and the default account. Default-account values the
// store does not hold come from the defaults shipped with the program.
class ShellSettings {
public:
    ShellSettings();                              // the program's settings store
    explicit ShellSettings(const QString &iniPath); // a store on another INI file (tests)
    ~ShellSettings();

    // IsRegistrySave, created false when missing.
    bool readIsRegistrySave();
    // The settings image kept in the store; nothing when the value is missing.
    std::optional<QByteArray> registryInfo() const;
    void setRegistryInfo(const QByteArray &image);

    DefaultAccount defaultAccount() const;

    void sync();

private:
    QVariant value(const QString &key) const;

    std::unique_ptr<SettingsStore> m_ownStore; // only for a store on another file
    SettingsStore *m_store;
    std::unique_ptr<QSettings> m_account;      // the same INI file, for the default account
    std::unique_ptr<QSettings> m_defaults;
};

} // namespace orvik
