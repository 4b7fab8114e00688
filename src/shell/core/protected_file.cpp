/*
 * Reads a file whole and replaces it through QSaveFile, unless a hold stops the write. write and
 * writeIfDifferent both lead to writeWith, which applies the permissions and keeps the error text.
 */
#include "shell/core/protected_file.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace orvik {

ProtectedFile::ProtectedFile(QString path)
    : m_path(std::move(path))
{
}

std::optional<QByteArray> ProtectedFile::readAll(QString *error) const
{
    QFile file(m_path);
    // A missing file leaves `error` untouched, so a caller that passes in an empty string can tell
    // it from an unreadable file.
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

ProtectedFile::WriteResult ProtectedFile::write(QByteArrayView bytes)
{
    return writeWith([bytes](QIODevice &device) { return device.write(bytes.data(), bytes.size()) == bytes.size(); });
}

ProtectedFile::WriteResult ProtectedFile::writeIfDifferent(QByteArrayView bytes)
{
    if (m_held)
        return WriteResult::Held;
    QFile current(m_path);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Qt reports the current user's rights beside the owner's, so those bits are masked out before
    // the comparison.
    const bool permissionsFit = !m_ownerOnly
        || (current.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser)) == ownerOnly;
    // With no bytes to write and no file, the sizes match at 0, but the open fails and the file is
    // still created.
    if (permissionsFit && current.size() == bytes.size() && current.open(QIODevice::ReadOnly)
        && current.readAll() == bytes.toByteArray())
        return WriteResult::Written;
    return write(bytes);
}

ProtectedFile::WriteResult ProtectedFile::writeWith(const std::function<bool(QIODevice &)> &fill)
{
    if (m_held)
        return WriteResult::Held;
    QSaveFile file(m_path);
    // The permissions go on the new file before it holds anything and before it replaces the old.
    const bool opened = file.open(QIODevice::WriteOnly)
                        && (!m_ownerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // When `fill` returns false, commit is skipped; the QSaveFile then drops its temporary file
    // and the old file stays.
    if (!opened || !fill(file) || !file.commit()) {
        m_lastError = QStringLiteral("%1 could not be written: %2").arg(m_path, file.errorString());
        return WriteResult::Failed;
    }
    m_lastError.clear();
    return WriteResult::Written;
}

} // namespace orvik
