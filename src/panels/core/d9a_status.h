#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/pid_lists.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// What the SD encoder-multiplexer panels keep per device type and the reads of their status poll.
// Replies count only when they come from the device and begin with the request's 'G', type and
// command bytes (the first two for 'G' 0x95) and are long enough for what is read.

namespace orvik::panels {

inline constexpr int kEncMuxOutputChannels = 8;
inline constexpr int kEncMuxPidChannels = 6;

// One per panel type, shared by the type's panels for the program run.
struct EncMuxTypeStore {
    QString ip; // the bound address of the type's panel
    std::array<TPrgInfoList, kEncMuxOutputChannels> outputs{};
    std::array<TPidPairList, kEncMuxPidChannels> pidLists{};
    std::int32_t maxRateKbits = 0; // the highest monitored rate, never reset
};
EncMuxTypeStore &EncMuxStore(int type);

// 'G' t 0x15 (3000 ms): the auto flag of channels 1..count (reply bytes 3..), 1 = on.
std::optional<std::vector<bool>> ReadEncMuxAutoFlags(const QString &ip, int port, int type, int count,
                                                     int timeoutMs = 3000);

// 'G' 0x95 (100 ms, 20 bytes): the lamp of each of four channels, red (true) when its alarm code
// (4..7) stands before the first code 0; nothing without a usable reply.
std::optional<std::array<bool, 4>> ReadEncMuxAlarmLamps(const QString &ip, int port);
std::array<bool, 4> EncMuxAlarmLamps(const QByteArray &reply);

struct EncMuxMonitor {
    int programs = 0;
    int rateKbits = 0; // the packet-rate word x 188 / 128
};
// 'G' t 0x10 0x00 (100 ms): the program count (byte 3) and the rate word (bytes 4..5, big-endian).
// A missing or unusable reply reads as 0 programs at 0 kbit/s.
EncMuxMonitor ReadEncMuxMonitor(const QString &ip, int port, int type);
EncMuxMonitor EncMuxMonitorFromReply(const QByteArray &reply, int type);

} // namespace orvik::panels
