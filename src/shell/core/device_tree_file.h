#pragma once

#include "shell/core/device_tree.h"
#include "shell/core/protected_file.h"

#include <QtCore/QString>

namespace orvik {

inline constexpr char kTreeFileName[] = "InfoTree03.bin";
inline constexpr char kOldTreeFileName[] = "InfoTree.bin"; // only read

// The device tree file in the data folder. Reads InfoTree03.bin, or InfoTree.bin when that is
// missing; always writes InfoTree03.bin. A damaged InfoTree03.bin is held (not overwritten) until
// the operator changes the tree.
class DeviceTreeFile {
public:
    explicit DeviceTreeFile(const QString &folder);

    // Fills `tree` with what the file holds (empty when no file exists or the tag does not match;
    // the nodes before the damage when it is damaged). State Missing: neither file exists, so the
    // caller may build the tree from the settings file's legacy device arrays.
    FileLoadReport load(DevTree &tree);

    ProtectedFile::WriteResult save(const DevTree &tree);

    void operatorChanged() { m_file.operatorChanged(); }
    bool writeHeld() const { return m_file.writeHeld(); }
    QString lastError() const { return m_file.lastError(); }
    QString path() const { return m_file.path(); }
    QString loadedFrom() const { return m_loadedFrom; } // the file the tree was read from, if any

private:
    QString m_folder;
    ProtectedFile m_file;
    QString m_loadedFrom;
};

} // namespace orvik
