/*
 * Moves a configuration image between a unit and a file, always through a TData in memory. A
 * download reaches the disk only once it is complete and CommitThreadDeviceJob has agreed, and the
 * file is then replaced in one step. An upload reads the whole file before anything is sent.
 */
#include "editors/core/backup_transfer.h"

#include "editors/core/chunked_transfer.h"
#include "toolbox/transport/device_job_state.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace orvik {

namespace {

// QSaveFile writes to a temporary file and renames it on commit, so a failure before that leaves
// the old file in place.
bool WriteFileAtomically(const QString &fileName, std::span<const std::uint8_t> bytes, QString *reason = nullptr)
{
    QSaveFile file(fileName);
    const auto failed = [&file, reason] {
        if (reason)
            *reason = QStringLiteral("the file could not be written (%1)").arg(file.errorString());
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const auto size = static_cast<qint64>(bytes.size());
    if (size && file.write(reinterpret_cast<const char *>(bytes.data()), size) != size) {
        // The reason is taken before the cancel, so it describes the failed write.
        failed();
        file.cancelWriting();
        return false;
    }
    // failed() returns false, so a failed commit fills in the reason and gives false.
    return file.commit() || failed();
}

bool ReadImageFile(const QString &fileName, TData &data)
{
    QFile file(fileName);
    // The size is checked before the buffer is allocated, so a file above kMaxConfigImage is
    // refused unread.
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(kMaxConfigImage))
        return false;
    data.SetSize(static_cast<int>(file.size()));
    const auto size = static_cast<qint64>(data.Size());
    // An empty file counts as read; a short read fails.
    return size == 0 || file.read(reinterpret_cast<char *>(data.Data()), size) == size;
}

} // namespace

bool UploadConfig(const QString &ip, int port, std::span<const std::uint8_t> image, int timeoutMs)
{
    const std::uint8_t header[2] = {0x47, 0xB1};
    return SendChunkedData(ip, port, header, image, timeoutMs);
}

int DownloadConfig(const QString &ip, int port, TData &data, int timeoutMs, bool *complete)
{
    const std::uint8_t opening[4] = {0x47, 0xB0, 0x00, 0x00};
    return ReadChunkedReply(ip, port, opening, data, timeoutMs, complete);
}

bool RestoreConfigFile(const QString &fileName, const QString &ip, int port)
{
    return UploadConfigFromFile(fileName, ip, port);
}

bool UploadConfigFromFile(const QString &fileName, const QString &ip, int port)
{
    TData data;
    if (!ReadImageFile(fileName, data))
        return false;
    return UploadConfig(ip, port, data.Bytes(), kConfigFileTimeoutMs);
}

// Returns the number of bytes saved, or 0 on any failure.
int BackupConfigFile(const QString &fileName, const QString &ip, int port, QString *reason)
{
    TData data;
    bool complete = false;
    // CommitThreadDeviceJob comes last in the test, so it is called only for a complete image that
    // isn't empty.
    const int size = DownloadConfig(ip, port, data, kConfigFileTimeoutMs, &complete);
    // A job cancelled by now leaves the file as it was.
    if (!complete || size <= 0 || !CommitThreadDeviceJob()) {
        // When only the commit was refused, reason is left untouched.
        if (reason && (!complete || size <= 0))
            *reason = complete ? QStringLiteral("the unit sent an empty configuration; the file was not changed")
                               : QStringLiteral("the unit did not send its whole configuration; the file was not changed");
        return 0;
    }
    return WriteFileAtomically(fileName, data.Bytes(), reason) ? size : 0;
}

bool DownloadConfigToFile(const QString &fileName, const QString &ip, int port)
{
    TData data;
    bool complete = false;
    DownloadConfig(ip, port, data, kConfigFileTimeoutMs, &complete);
    // Only complete is tested, not the size, so a complete but empty image gives an empty file.
    return complete && CommitThreadDeviceJob() && WriteFileAtomically(fileName, data.Bytes());
}

// reason is filled only when saving; a failed restore reports just false.
bool TransferConfigFile(bool save, const QString &fileName, const QString &ip, int port, QString *reason)
{
    return save ? BackupConfigFile(fileName, ip, port, reason) > 0 : RestoreConfigFile(fileName, ip, port);
}

QString ConfigTransferCaption(bool save)
{
    return save ? QStringLiteral("Reading the configuration") : QStringLiteral("Sending the configuration file");
}

} // namespace orvik
