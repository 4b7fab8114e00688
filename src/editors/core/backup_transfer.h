#pragma once

// Configuration backup and restore: the device's whole configuration image moves between the
// device and the console ('G' 0xB0 reads it, 'G' 0xB1 writes it) and between the console and a
// file (the image byte for byte). One socket per transfer, 600-byte blocks towards the device.

#include "editors/core/backup_data.h"
#include "editors/core/chunked_transfer.h"

#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

inline constexpr int kConfigBlockSize = kChunkSize;
// Largest image the console moves; a larger announced or file size is refused.
inline constexpr std::uint32_t kMaxConfigImage = kMaxChunkedBody;
// The receive time-out of every file operation.
inline constexpr int kConfigFileTimeoutMs = 6000;

// Writes the image to the device. The device names the block it wants (the same one again or the
// next); each block goes out with its own length, min(600, size - block x 600). True when every
// block of the image went out. The end datagram is sent in every case. An image above 16 MiB is
// refused without sending.
bool UploadConfig(const QString &ip, int port, std::span<const std::uint8_t> image, int timeoutMs);

// Reads the image from the device into `data`. Returns the image size when the device ended the
// transfer after delivering every announced byte, else 0; `complete` (optional) tells a complete
// empty image from a failure. `data` then holds the announced size and the bytes that arrived; it
// is untouched when no usable opening reply came or the announced size is above 16 MiB.
int DownloadConfig(const QString &ip, int port, TData &data, int timeoutMs, bool *complete = nullptr);

// Reads the whole file and uploads it (6000 ms). False when the file cannot be read, is above
// 16 MiB, or the upload failed.
bool RestoreConfigFile(const QString &fileName, const QString &ip, int port);
bool UploadConfigFromFile(const QString &fileName, const QString &ip, int port);

// Downloads (6000 ms) and, when the download completed with a size above 0, replaces the file with
// the image. A failed download leaves an existing file as it was. Returns the image size, or 0
// when the download failed or the file could not be written; `reason` (optional) then says which.
int BackupConfigFile(const QString &fileName, const QString &ip, int port, QString *reason = nullptr);
// Downloads (6000 ms) and, when the download completed, replaces the file with the image (an empty
// image gives an empty file). A failed download leaves an existing file as it was. True when the
// file was written.
bool DownloadConfigToFile(const QString &fileName, const QString &ip, int port);

// Local Save (`save`: BackupConfigFile, true when an image above 0 bytes was written) or Local Load
// (RestoreConfigFile) of the whole configuration, as a job runs it; and the job's caption. A failed
// save says why in `reason` (optional).
bool TransferConfigFile(bool save, const QString &fileName, const QString &ip, int port, QString *reason = nullptr);
QString ConfigTransferCaption(bool save);

} // namespace orvik
