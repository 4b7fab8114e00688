#pragma once

#include "shell/core/protected_file.h"
#include "shell/core/settings_image.h"
#include "shell/core/shell_settings.h"

#include <QtCore/QString>

#include <memory>

namespace orvik {

inline constexpr char kSettingsFileName[] = "Info.bin";

// Where the settings image lives: the file Info.bin in the data folder, or, with the registry flag
// IsRegistrySave set, the value Info of the settings store (created all zero when missing). The
// image is written back where it was read from. A damaged image is held until the operator
// changes the settings.
class SettingsFile {
public:
    explicit SettingsFile(const QString &folder); // with the program's settings store
    SettingsFile(const QString &folder, ShellSettings &settings);

    // Reads IsRegistrySave (created false when missing), then the image.
    FileLoadReport load(TSettingsImage &image);
    bool isRegistrySave() const { return m_isRegistrySave; }

    // Writes an image that is zero except the title and the logo path.
    ProtectedFile::WriteResult save(const QString &title, const QString &logoPath);

    void operatorChanged() { m_file.operatorChanged(); }
    bool writeHeld() const { return m_file.writeHeld(); }
    QString lastError() const { return m_file.lastError(); }
    QString path() const { return m_file.path(); }

private:
    FileLoadReport loadFromStore(TSettingsImage &image);

    std::unique_ptr<ShellSettings> m_ownSettings;
    ShellSettings &m_settings;
    ProtectedFile m_file;
    bool m_isRegistrySave = false;
};

} // namespace orvik
