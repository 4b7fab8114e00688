#pragma once

// The teletext multiplexer's program tables: the programs of its eight input and eight output
// channels with their CA lists, the selection table that routes input program p of channel c to
// output channel c, and the output program record. The device announces in its status which
// program-list format it speaks (0, 1 or 2); the format picks the reader, the selection table's
// size and the record writer. Every call opens a socket of its own and closes it when it ends.

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kTeleProgramChannels = 8;
inline constexpr int kTeleInputReadBytes = 65536; // an input channel's read in one datagram
inline constexpr int kTeleOutputReadBytes = 2024; // an output channel's read in one datagram
inline constexpr int kTeleWholeInputTimeoutMs = 1000;
inline constexpr int kTeleOutputTimeoutMs = 10000;
inline constexpr int kTeleSelectionTimeoutMs = 9000;
inline constexpr int kTeleRecordBytes = 1024;

// The programs and CA lists of the sixteen channels; list c - 1 is channel c.
struct TeleProgramLists {
    std::array<TPrgInfoList, kTeleProgramChannels> inputs{};
    std::array<TPrgInfoList, kTeleProgramChannels> outputs{};
    std::array<TCaList, kTeleProgramChannels> inputCa{};
    std::array<TCaList, kTeleProgramChannels> outputCa{};

    TPrgInfoList &input(int c) { return inputs[std::size_t(c - 1)]; }
    TPrgInfoList &output(int c) { return outputs[std::size_t(c - 1)]; }
    TCaList &inCa(int c) { return inputCa[std::size_t(c - 1)]; }
    TCaList &outCa(int c) { return outputCa[std::size_t(c - 1)]; }
};

bool TeleFormatKnown(int format);
// Programs per channel the selection table has a byte for: 32 (format 0), 128 (1 and 2), else 0.
int TeleSelectionPrograms(int format);
// Byte (k - 1) x P + j = routing byte of record j of output list k. Empty for an unknown format.
std::vector<std::uint8_t> BuildTeleSelectionTable(int format, const TeleProgramLists &lists);

inline constexpr int kTeleFormatNotRead = -1;
inline constexpr int kTeleStatusTimeoutMs = 1000;
// The program-list format from the device status (bytes 8..11), waited for as the page's other reads
// are; kTeleFormatNotRead (no format known) when the status gets no reply or one too short to carry
// it: a format the unit did not give is never assumed.
int ReadTeleListFormat(const QString &ip, int port);

// The reads give the reply when one came, else nothing. A fragmented reply is given whole, however
// long: the fragments are joined in a buffer that holds every fragment the reply announces.
// 'G' 'C' 0x03 c: one datagram (format 0) or a fragmented reply (formats 1, 2).
std::optional<QByteArray> ReadTeleInputChannel(const QString &ip, int port, int channel, int format, int timeoutMs);
// 'G' 'C' 0x23 c 0x00, fragmented, 1000 ms.
std::optional<QByteArray> ReadTeleWholeInput(const QString &ip, int port, int channel,
                                             int timeoutMs = kTeleWholeInputTimeoutMs);
// 'G' 'C' 0x08 c 0x00: one datagram of at most 2024 bytes (format 0) or a fragmented reply (any other
// format).
std::optional<QByteArray> ReadTeleOutputChannel(const QString &ip, int port, int channel, int format,
                                                int timeoutMs = kTeleOutputTimeoutMs);
// Parses a program table with the format's reader into a fresh list and CA list, taken only whole
// (TakeWholePrgTable): anything else, and an unknown format, leaves both as they were and returns
// the fault.
PrgTableFault ParseTelePrograms(int format, const QByteArray &reply, TPrgInfoList &list, TCaList &caList);

// 'G' 'C' 0x06 (+ 0x08 0x80 in formats 1 and 2) and the table; true when any reply came.
bool WriteTeleSelection(const QString &ip, int port, int format, const std::vector<std::uint8_t> &table,
                        int timeoutMs = kTeleSelectionTimeoutMs);
// 'G' 'C' 0x08 c 0x01; the reply is not examined.
void ApplyTeleOutput(const QString &ip, int port, int channel, int timeoutMs = kTeleSelectionTimeoutMs);
// 'C' 0x1A (select) or 0x1B (delete), the channel and the program index (u16); sent only.
QByteArray TeleProgramNotice(bool select, int channel, std::uint16_t program);
void SendTeleProgramNotice(const QString &ip, int port, const QByteArray &notice);

// 'G' 'C' 0x07, the record's channel, L (u16, the entry's length + 2), 0x00, index + 1, then the
// entry (format 2 with service type and provider). Nothing for an unknown format.
std::optional<QByteArray> TeleProgramRecord(int format, const TPrgInfo &record);
// SendRecord: true when the unit echoed 'G' 'C' 0x07.
bool SendTeleProgramRecord(const QString &ip, int port, const QByteArray &record);

} // namespace orvik::pages
