#pragma once

// The program control of the SD encoder-multiplexers: the program lists of the input and output
// channels, the prg_on_off table (one byte per input channel and program: 1 = multiplexed) that is
// read, changed in one byte and written back whole, and the single program record. Replies count
// only from the device and when they begin with the request's 'G', type and command bytes.

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik::panels {

inline constexpr int kEncMuxTableChannels = 5;
inline constexpr int kEncMuxTablePrograms = 128;
inline constexpr int kEncMuxTableBytes = kEncMuxTableChannels * kEncMuxTablePrograms; // 640
inline constexpr int kEncMuxOutputListTimeoutMs = 1000;
inline constexpr int kEncMuxOnOffReadTimeoutMs = 500;
inline constexpr int kEncMuxOnOffWriteTimeoutMs = 9000;

// 'G' t 0x03 c (input) and 'G' t 0x08 c s (output), each read in two halves: the echoed reply
// (nothing when none came), safe on a job's worker as it holds only copies; and its taking into
// `list` only whole (TakeWholePrgTable): nothing when no reply came, else the table's fault; `list`
// changes only with PrgTableFault::None.
std::optional<QByteArray> FetchEncMuxInputList(const QString &ip, int port, int type, int channel, int timeoutMs);
std::optional<QByteArray> FetchEncMuxOutputList(const QString &ip, int port, int type, int channel, int s,
                                                int timeoutMs = kEncMuxOutputListTimeoutMs);
std::optional<PrgTableFault> TakeEncMuxList(const std::optional<QByteArray> &reply, TPrgInfoList &list);

struct EncMuxOnOffTable {
    std::uint16_t length = 0; // as the device reported it, written back unchanged
    std::array<std::uint8_t, kEncMuxTableBytes> table{};
};
// 'G' t 0x01 0x02 0x00: only a reply that echoes the request, reports a length of at most 640 and
// carries that many table bytes counts (table bytes past the length read as zero).
std::optional<EncMuxOnOffTable> ReadEncMuxOnOff(const QString &ip, int port, int type,
                                                int timeoutMs = kEncMuxOnOffReadTimeoutMs);
QByteArray EncMuxOnOffWrite(int type, const EncMuxOnOffTable &table); // the 649-byte datagram
// True when any reply came.
bool WriteEncMuxOnOff(const QString &ip, int port, int type, const EncMuxOnOffTable &table,
                      int timeoutMs = kEncMuxOnOffWriteTimeoutMs);

// 'G' t 0x07, the record's channel, L (entry + 2, big-endian), 0x00, index + 1, the entry, FF FF FF FF.
QByteArray EncMuxProgramRecord(int type, const TPrgInfo &record);
// SendRecord: true when the unit echoed 'G' t 0x07.
bool SendEncMuxProgramRecord(const QString &ip, int port, const QByteArray &record);

} // namespace orvik::panels
