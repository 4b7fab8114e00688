/*
 * Loads and saves the settings image in one of two places, chosen by a flag that load reads. load
 * has to run before save, which writes to the place load found and takes the file until then. Both
 * places share the hold flag of m_file, even when the image lies in the settings store. A damaged
 * image still reaches the caller, along with a report of the problem.
 */
#include "shell/core/settings_file.h"

#include <QtCore/QDir>

namespace orvik {

namespace {

QString rangeProblem(const TSettingsImage &image)
{
    if (image.count < 0 || image.count > TSettingsImage::kLegacyEntries)
        return QStringLiteral("its device count %1 is out of range").arg(image.count);
    return {};
}

FileLoadReport damaged(const QString &where, const QString &problem)
{
    return {FileState::Damaged,
            QStringLiteral("The settings %1 is damaged: %2. What could be read is used; it is kept as it is "
                           "until you change the system settings.")
                .arg(where, problem)};
}

} // namespace

// m_ownSettings is declared ahead of m_settings and is therefore built first; in the other order
// the reference would be bound through an empty pointer.
SettingsFile::SettingsFile(const QString &folder)
    : m_ownSettings(std::make_unique<ShellSettings>()),
      m_settings(*m_ownSettings),
      m_file(QDir(folder).filePath(QLatin1String(kSettingsFileName)))
{
}

SettingsFile::SettingsFile(const QString &folder, ShellSettings &settings)
    : m_settings(settings), m_file(QDir(folder).filePath(QLatin1String(kSettingsFileName)))
{
}

FileLoadReport SettingsFile::load(TSettingsImage &image)
{
    m_isRegistrySave = m_settings.readIsRegistrySave();
    if (m_isRegistrySave)
        return loadFromStore(image);

    // Gives the caller an image without devices and with preset ports, even when the file is
    // missing or unreadable.
    image = TSettingsImage::fromFileBytes({});
    QString error;
    const std::optional<QByteArray> bytes = m_file.readAll(&error);
    QString problem;
    if (!bytes) {
        if (error.isEmpty())
            return {FileState::Missing, {}};
        problem = QStringLiteral("it cannot be read (%1)").arg(error);
    } else {
        image = TSettingsImage::fromFileBytes(*bytes);
        if (bytes->size() != TSettingsImage::kSize && bytes->size() != TSettingsImage::kOlderSize)
            problem = QStringLiteral("it is %1 bytes long instead of %2 (or %3 in the older layout)")
                          .arg(bytes->size())
                          .arg(TSettingsImage::kSize)
                          .arg(TSettingsImage::kOlderSize);
        else
            problem = rangeProblem(image);
    }
    if (problem.isEmpty())
        return {FileState::Ok, {}};
    // A later load that goes well does not lift this hold; operatorChanged does.
    m_file.holdWrites();
    return damaged(QStringLiteral("file %1").arg(QLatin1String(kSettingsFileName)), problem);
}

FileLoadReport SettingsFile::loadFromStore(TSettingsImage &image)
{
    image = TSettingsImage();
    const std::optional<QByteArray> stored = m_settings.registryInfo();
    if (!stored) {
        m_settings.setRegistryInfo(image.encode());
        m_settings.sync();
        return {FileState::Missing, {}};
    }
    QByteArray bytes = stored->first(qMin<qsizetype>(stored->size(), TSettingsImage::kSize));
    // decode returns a value just for exactly kSize bytes, and the dereference below relies on
    // that. A value 10 bytes short gets 10 zeros here, while a longer one was cut above.
    bytes.append(TSettingsImage::kSize - bytes.size(), '\0');
    image = *TSettingsImage::decode(bytes);
    QString problem = stored->size() == TSettingsImage::kSize
        ? rangeProblem(image)
        : QStringLiteral("it is %1 bytes long instead of %2").arg(stored->size()).arg(TSettingsImage::kSize);
    if (problem.isEmpty())
        return {FileState::Ok, {}};
    m_file.holdWrites();
    return damaged(QStringLiteral("value Info"), problem);
}

ProtectedFile::WriteResult SettingsFile::save(const QString &title, const QString &logoPath)
{
    // forWriting starts from a fresh image, so device entries that load delivered are gone from
    // the stored image after a save.
    const QByteArray bytes = TSettingsImage::forWriting(title, logoPath).encode();
    if (!m_isRegistrySave)
        return m_file.write(bytes);
    // The store is not written through m_file, so its hold has to be asked for here.
    if (m_file.writeHeld())
        return ProtectedFile::WriteResult::Held;
    m_settings.setRegistryInfo(bytes);
    m_settings.sync();
    return ProtectedFile::WriteResult::Written;
}

} // namespace orvik
