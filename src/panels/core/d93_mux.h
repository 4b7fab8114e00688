#pragma once

// The tuner multiplexer (device type 0x93): eight inputs (six tuners, two ASI) whose programs are
// routed into two outputs A and B. Its program lists, routing requests and per-input PID
// pass-through tables. Numbers inside program entries and pass-through tables travel big-endian.

#include "panels/core/d79_blocks.h"
#include "panels/core/da0_mux.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <vector>

namespace orvik::panels {

inline constexpr std::uint8_t kD93Type = 0x93;
inline constexpr int kD93Channels = 8;
inline constexpr int kD93InputListHeader = 8;  // input lists: channel byte 3, count byte 7
inline constexpr int kD93OutputListHeader = 9; // output lists: channel byte 3, count byte 8


inline constexpr int kD93SelectCommand = 0x05;
inline constexpr int kD93UnselectCommand = 0x06;
inline constexpr int kD93RouteTimeoutMs = 1000;

// The receive time-out of every program-list read of this device type (one value for the whole
// program, in milliseconds); the panel's time-out edit sets it.
extern int g_d93MuxTimeout;

// 'G' 93 cmd channel: cmd 0x03 parses the input afresh, 0x08 reads the list as it stands.
QByteArray D93InputListRequest(int command, int channel);
// 'G' 93 09 channel output.
QByteArray D93OutputListRequest(int channel, int output);

// The list of a joined reply, taken only whole (TakeWholePrgTable): an input list behind its 8-byte
// header, an output list behind its 9-byte header. Anything else leaves `list` as it was.
PrgTableFault D93ParseInputList(QByteArrayView reply, TPrgInfoList &list);
PrgTableFault D93ParseOutputList(QByteArrayView reply, TPrgInfoList &list);

// Reads a list (fragments joined): nothing without a reply (no first datagram, a fragment that
// never came, more fragments than the buffer holds), else the table's fault; `list` changes only
// with PrgTableFault::None.
std::optional<PrgTableFault> D93ReadInputList(const TIpMuxTarget &to, int command, int channel, TPrgInfoList &list,
                                              int timeoutMs);
std::optional<PrgTableFault> D93ReadOutputList(const TIpMuxTarget &to, int channel, int output, TPrgInfoList &list,
                                               int timeoutMs);
// The read alone (a job's work runs it on copies): the joined reply, nothing without one; the
// caller parses it on its own thread.
std::optional<QByteArray> D93FetchInputList(const TIpMuxTarget &to, int command, int channel, int timeoutMs);
std::optional<QByteArray> D93FetchOutputList(const TIpMuxTarget &to, int channel, int output, int timeoutMs);

// Select (0x05) or unselect (0x06): 'G' 93 cmd channel program output, program = position + 1.
QByteArray D93RouteDatagram(int command, int channel, int program, int output);
// Sends it and waits up to 1000 ms for the echo of 'G' 93 and the command; true when it came.
bool D93SendRoute(const TIpMuxTarget &to, int command, int channel, int program, int output);

// Modify: 'G' 93 07, the record's channel (low byte), the output, the entry length (big-endian),
// 1, the record's position + 1, then the record as one full program entry.
QByteArray D93ModifyDatagram(const TPrgInfo &program, int output);
void D93SendModify(const TIpMuxTarget &to, const TPrgInfo &program, int output);

// PID pass-through table of one input: the read 'G' 93 13 input (the reply: count at byte 4, then
// 5-byte entries) and the write 'G' 93 12 input count, then the entries.
QByteArray D93PassReadRequest(int input);
QByteArray D93PassWriteRequest(int input, const std::vector<PidPassEntry> &entries);

} // namespace orvik::panels
