#pragma once

#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace orvik {
class TDeviceJobState;
}

// The stand-alone scrambler's settings file: a recording of the device's own answers turned into
// the write requests that put them back. After the 32-bit little-endian magic come length-prefixed
// records: the configuration block as 'G' 0x40 0x04 (the reply to 'G' 0x40 0x03 with byte 2
// changed), then the AC table pages as 'G' 0x40 0x06 (the replies to 'G' 0x40 0x05).

namespace orvik::pages {

inline constexpr std::uint32_t kScramblerConfigMagic = 0x68848602;
inline constexpr int kScramblerConfigTimeoutMs = 10000;
inline constexpr int kScramblerConfigRecordLimit = 5120;

struct ScramblerConfigRecording
{
    QByteArray file; // the whole file; empty when the save was abandoned
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// Reads the block and the AC table pages from the device into the file's bytes. A block reply that
// does not identify the device, a reply that does not begin 'G' 0x40 (the load would refuse its
// record), or a missing or short answer abandons the recording with a message. A job state
// (optional) is stepped once a record and stops the recording once cancelled.
ScramblerConfigRecording RecordScramblerConfig(const QString &ip, int port, TDeviceJobState *job = nullptr);

struct ScramblerConfigRecords
{
    QList<QByteArray> records;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
// The records of a file, which must hold only the page's own: the block write (547, 523 or 307
// bytes) first, then AC table pages that fit one page. Any other file is refused whole.
ScramblerConfigRecords ParseScramblerConfigFile(QByteArrayView file);

// Sends each record through one socket, in turn: a record is taken once the unit echoes its header
// ('G', 0x40 and the command), and the replay stops at the first it does not (or that cannot leave,
// or once the job is cancelled). The records are named "configuration block" (the first) and "AC
// table page n". A job state (optional) is stepped once a record.
TWritesInTurn ReplayScramblerConfig(const QString &ip, int port, const QList<QByteArray> &records,
                                    TDeviceJobState *job = nullptr);

} // namespace orvik::pages
