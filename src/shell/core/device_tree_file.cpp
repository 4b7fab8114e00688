/*
 * Loads the device tree from the data folder, falling back to the older file name, and saves it
 * under the current one. load() turns missing, unreadable and damaged files into a report, and
 * puts a hold on m_file when the damaged file is the one that save() would replace.
 */
#include "shell/core/device_tree_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace orvik {

DeviceTreeFile::DeviceTreeFile(const QString &folder)
    : m_folder(folder), m_file(QDir(folder).filePath(QLatin1String(kTreeFileName)))
{
}

FileLoadReport DeviceTreeFile::load(DevTree &tree)
{
    tree.clear();
    m_loadedFrom.clear();
    QString path = m_file.path();
    if (!QFileInfo::exists(path)) {
        path = QDir(m_folder).filePath(QLatin1String(kOldTreeFileName));
        if (!QFileInfo::exists(path))
            return {FileState::Missing, {}};
    }
    // A damaged old file needs no hold, because save() writes to a different path.
    const bool isWriteTarget = path == m_file.path();
    const QString name = QFileInfo(path).fileName();

    // Read record by record: a tree of a thousand devices is most of a megabyte.
    QFile file(path);
    DevTreeDecode decoded;
    if (file.open(QIODevice::ReadOnly))
        decoded = DecodeDeviceTree(file);
    // Replaces the decoder's finding, since a failed read looks to it like a file that ends early.
    // It also supplies the reason when the file did not open.
    if (file.error() != QFileDevice::NoError)
        decoded.problem = QStringLiteral("it cannot be read (%1)").arg(file.errorString());
    // Handed over before the check for damage, so the caller also gets the nodes of a partly read
    // file.
    tree = std::move(decoded.tree);
    m_loadedFrom = path;
    if (decoded.ok())
        return {FileState::Ok, {}};

    if (isWriteTarget)
        m_file.holdWrites();
    QString message = QStringLiteral("The device tree file %1 is damaged: %2. ").arg(name, decoded.problem);
    message += tree.empty() ? QStringLiteral("The device tree starts empty.")
                            : QStringLiteral("The %1 devices and frequency points read before the damage are shown.")
                                  .arg(CountNodes(tree));
    if (isWriteTarget)
        message += QStringLiteral(" The file is kept as it is until you change the device tree.");
    return {FileState::Damaged, message};
}

ProtectedFile::WriteResult DeviceTreeFile::save(const DevTree &tree)
{
    return m_file.writeWith([&tree](QIODevice &device) { return EncodeDeviceTree(tree, device); });
}

} // namespace orvik
