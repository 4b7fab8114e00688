#pragma once

// The super encoder's program multiplexing: the program-wide link with the last output lists and
// the PID pass-through records, the input and output list reads, the program on/off table and the
// program record. Requests go to the link's address and the port the caller gives.

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kEnMulPrgChannels = 5;
inline constexpr int kEnMulPrgPerChannel = 128;
inline constexpr int kEnOnOffTableSize = kEnMulPrgChannels * kEnMulPrgPerChannel; // 640
inline constexpr int kEnPassChannels = 6;
inline constexpr int kEnOutputListTimeoutMs = 1000;

struct SuperEncoderLink {
    QString Ip;
    std::array<TPrgInfoList, 8> OutputLists{};     // channel c is entry c - 1
    std::array<TPidPairList, kEnPassChannels> PassTables{}; // channel c is entry c - 1

    TPrgInfoList &output(int channel) { return OutputLists[std::size_t(channel - 1)]; }
    TPidPairList &pass(int channel) { return PassTables[std::size_t(channel - 1)]; }
};
// The one link of the program, shared by every frame of this kind. GUI thread only.
SuperEncoderLink &TheSuperEncoderLink();

// The list reads take a table only whole (TakeWholePrgTable). Each returns nothing when no reply
// came, else the table's fault; `list` (and the link's kept list) change only with
// PrgTableFault::None.
// 47 48 03 c.
std::optional<PrgTableFault> ReadEncInputList(const QString &ip, int port, int channel, int timeoutMs,
                                              TPrgInfoList &list);
// 47 48 08 c apply: `out`, and the link's output list of the channel.
std::optional<PrgTableFault> ReadEncOutputList(SuperEncoderLink &link, int port, int channel, int apply,
                                               TPrgInfoList &out);

struct EncOnOffTable {
    QByteArray bytes = QByteArray(kEnOnOffTableSize, '\0'); // (c - 1) x 128 + p
    std::uint16_t length = 0;                              // as the device gave it
};
// 47 48 01 02 00: valid when a reply came whose length (bytes 7..8) is at most 640 and which holds
// the bytes it claims from byte 9.
std::optional<EncOnOffTable> ReadPrgOnOffTable(const QString &ip, int port);
// 47 48 02 02 00 01 00, length, the 640 bytes (649 bytes; 9 s wait). True when the unit echoed it.
QByteArray PrgOnOffWriteDatagram(const EncOnOffTable &table);
bool WritePrgOnOffTable(const QString &ip, int port, const EncOnOffTable &table);
// Reads, sets the byte of program p (0..127) of channel index 0..4 and writes; false with nothing
// written when the read fails or the position is outside the table, false when the unit did not
// echo the write.
bool SetPrgOnOff(const QString &ip, int port, int channelIndex, int program, bool on);

// 47 48 07 channel, L + 2 (big-endian), 00, index + 1, the program information block and four
// 0xFF bytes; nothing when the block does not fit the 1024-byte buffer.
std::optional<QByteArray> EncPrgRecordDatagram(const TPrgInfo &record);
// SendRecord: true when the unit echoed 47 48 07; false too when no datagram could be built.
bool SendEncPrgRecord(const QString &ip, int port, const TPrgInfo &record);

// Channels 1..5 of the link's records (47 48 13 c; 47 48 12 c count pairs), with their own buffers:
// a device job may run them off the window's thread. A channel whose reply is missing or does not hold its whole
// list keeps its record; `answered` (when given) gets five entries: channel c - 1 true when read.
// Inside a job each channel is a step, and a Cancel asks no further channel (StepChannelRead).
void ReadEncPidPassTables(SuperEncoderLink &link, int port, std::vector<bool> *answered = nullptr);
// The writes of channels 1..5 (47 48 12 c count pairs), or of only those `only` marks (entry c - 1)
// when it is given, as steps of one write in turn: each counts as gone once the unit answered it.
TWriteSteps EncPidPassTableSteps(const SuperEncoderLink &link, int port, const std::vector<bool> &only = {});

} // namespace orvik::pages
