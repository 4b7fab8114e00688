#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/table_datagrams.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The program selection and PID pass-through exchanges of the H.264-to-MPEG-2 transcoder (device
// type 0xA0): program tables of four inputs and outputs in several datagrams, select and cancel
// requests, the program record, and per input channel a list of PIDs passed to outputs A and B.

namespace orvik::panels {

inline constexpr int kDA0MuxChannels = 4;
inline constexpr int kDA0InputJob = 0x21;
inline constexpr int kDA0WriteRecord = 0x22;
inline constexpr int kDA0InputTable = 0x23;
inline constexpr int kDA0OutputTable = 0x24;
inline constexpr int kDA0SelectProgram = 0x25;
inline constexpr int kDA0CancelProgram = 0x26;
inline constexpr int kDA0WritePidPass = 0x4A;
inline constexpr int kDA0ReadPidPass = 0x4B;
inline constexpr int kDA0ReadOnOff = 0x51;
inline constexpr int kDA0WriteOnOff = 0x52;
inline constexpr int kDA0NotifyChannel = 0x58;

inline constexpr int kDA0TableTimeoutMs = 30000;
inline constexpr int kDA0JobTimeoutMs = 30000;
// Table rooms: 64 KiB for an input table, 32 KiB for an output table.
inline constexpr int kDA0InputTableDatagrams = 65;
inline constexpr int kDA0OutputTableDatagrams = 32;
// Program tables: the request's four bytes, the flag at 6, the datagram count at 10, data from 11.
inline constexpr TTableDatagramShape kDA0TableShape{4, 8, 6, 1, 10, 11, 1000};

// 'G' 0xA0 command, then the bytes.
QByteArray DA0Request(int command, std::initializer_list<int> bytes = {});
// Whether a reply answers the request: it begins with the request's 'G', type and command bytes.
bool DA0ReplyAnswers(QByteArrayView reply, QByteArrayView request);

// The program record request (0x22): channel, entry length + 2 (big-endian), 1, the index + 1, the
// full program entry, then four 0xFF bytes.
QByteArray DA0RecordRequest(const TPrgInfo &program);

// ---- PID pass-through ------------------------------------------------------------------------------

inline constexpr int kDA0PidPassRoom = 64; // entries per input channel
inline constexpr int kDA0PidPassWire = 5;
inline constexpr int kDA0PidPassTimeoutMs = 1200;
inline constexpr int kDA0MaxPid = 0x1FFF;

struct PidPassEntry
{
    std::uint8_t inputChannel = 1; // 1..4
    std::uint8_t output = 1;       // 1 output A, 2 output B, 3 both
    std::uint16_t inputPid = 0;
    std::uint16_t outputPid = 0;
    bool operator==(const PidPassEntry &) const = default;
};

struct DA0PidPassChannel
{
    std::vector<PidPassEntry> entries;
    bool cut = false; // the reply announced more than it carried or than the room holds
};

// The entries of a pass-through table reply whose head answers its request: count at byte 4,
// 5-byte entries from byte 5 (PIDs big-endian), at most 64 and never past the reply's end.
// Nothing when the reply is shorter than its count byte.
std::optional<DA0PidPassChannel> DecodePidPassEntries(QByteArrayView reply, int channel);
// The entries as the table's requests carry them: output, input PID, output PID (big-endian).
QByteArray EncodePidPassEntries(const std::vector<PidPassEntry> &entries);

// A 0x4B reply of the channel: count at byte 4, 5-byte entries from byte 5 (PIDs big-endian), at
// most 64 and never past the reply's end. Nothing when the reply does not answer the request.
std::optional<DA0PidPassChannel> DecodeDA0PidPass(QByteArrayView reply, int channel);
// The 0x4A request of one channel: channel, count, the 5-byte entries.
QByteArray DA0PidPassRequest(int channel, const std::vector<PidPassEntry> &entries);
// A list row: input channel ("0x" and four hexadecimal digits), output name, the two PIDs.
QStringList DA0PidPassRow(const PidPassEntry &entry);
QString DA0OutputName(int output);

} // namespace orvik::panels
