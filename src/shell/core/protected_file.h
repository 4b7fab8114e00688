#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QIODevice;

namespace orvik {

// How reading one of the shell's files went.
enum class FileState {
    Ok,      // read whole
    Missing, // no such file: defaults apply
    Damaged, // truncated, corrupt or unreadable: what could be read is used, `message` says what is wrong
};

struct FileLoadReport {
    FileState state = FileState::Missing;
    QString message; // for the operator; empty unless the state is Damaged

    bool damaged() const { return state == FileState::Damaged; }
};

// One of the shell's data files. Every write goes to a temporary file in the same folder that
// replaces the old file only when it is complete. After a damaged read the file is held: writes
// are skipped (the damaged file stays as it is for inspection) until the operator changes
// something that the file stores, which the owner reports with operatorChanged().
class ProtectedFile {
public:
    enum class WriteResult { Written, Held, Failed };

    explicit ProtectedFile(QString path = {});

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    // Every write leaves the file readable and writable by its owner only (for files that hold
    // secrets); otherwise a new file gets the usual permissions and a replaced one keeps its own.
    void setOwnerOnly(bool ownerOnly) { m_ownerOnly = ownerOnly; }

    // The whole file, or nothing when it does not exist; a file that exists but cannot be read
    // gives nothing with `error` set.
    std::optional<QByteArray> readAll(QString *error) const;

    WriteResult write(QByteArrayView bytes);
    // As write, but leaves the file untouched when it already holds exactly these bytes (with the
    // owner-only permissions when they apply); returns Written then too.
    WriteResult writeIfDifferent(QByteArrayView bytes);
    // The same for content written piece by piece: `fill` writes it to the device and says whether
    // all went well; the old file is replaced only then.
    WriteResult writeWith(const std::function<bool(QIODevice &)> &fill);
    QString lastError() const { return m_lastError; }

    void holdWrites() { m_held = true; }
    bool writeHeld() const { return m_held; }
    void operatorChanged() { m_held = false; }

private:
    QString m_path;
    QString m_lastError;
    bool m_held = false;
    bool m_ownerOnly = false;
};

} // namespace orvik
