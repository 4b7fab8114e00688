#pragma once

// The PID pass-through lists and the NIT datagram of the SD encoder-multiplexers. Each of input
// channels 1..5 passes at most 64 PIDs, read with 'G' t 0x13 c and written with 'G' t 0x12 c n
// followed by n {old PID, new PID} pairs (big-endian). Replies count only from the device and when
// they begin with the request's 'G', type and command bytes.

#include "toolbox/transport/pid_lists.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace orvik::panels {

inline constexpr int kEncMuxPassChannels = 5;
inline constexpr int kEncMuxPassTimeoutMs = 1000;
inline constexpr int kEncMuxPassReplyRoom = 4096;
inline constexpr int kEncMuxNitRoom = 2048;      // the whole NIT datagram
inline constexpr int kEncMuxNitTail = 7;         // zero bytes after the packets
inline constexpr int kEncMuxNitTimeoutMs = 500;

struct EncMuxPassList {
    TPidPairList list; // every tag 0xFF, as the device keeps no output channel
    bool cut = false;  // the reply announced more than 64 entries or more than it carried
};
// The list of a read reply: 4 echoed bytes, the count, then the pairs. Nothing when the reply does
// not begin with 'G' t 0x13 or is shorter than 5 bytes; entries past 64 or past the reply's end
// are dropped and `cut` set.
std::optional<EncMuxPassList> EncMuxPassFromReply(const QByteArray &reply, int type);
std::optional<EncMuxPassList> ReadEncMuxPass(const QString &ip, int port, int type, int channel,
                                             int timeoutMs = kEncMuxPassTimeoutMs);

// 'G' t 0x12 c n pairs: 5 + 4n bytes, n at most 64.
QByteArray EncMuxPassWrite(int type, int channel, const TPidPairList &list);
// True when the device answered the write.
bool WriteEncMuxPass(const QString &ip, int port, int type, int channel, const TPidPairList &list,
                     int timeoutMs = kEncMuxPassTimeoutMs);

// 'G' 0x04, the NIT's transport-stream packets, then 7 zero bytes; nothing when the datagram would
// exceed 2048 bytes (a NIT is never sent cut).
std::optional<QByteArray> EncMuxNitDatagram(const QByteArray &packets);
// True when the device answered (a reply beginning 'G' 0x04).
bool SendEncMuxNit(const QString &ip, int port, const QByteArray &datagram, int timeoutMs = kEncMuxNitTimeoutMs);

} // namespace orvik::panels
