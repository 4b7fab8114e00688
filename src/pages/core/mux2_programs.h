#pragma once

// The two-output multiplexer's program tables: what each of its eight input channels carries, the
// routing byte that puts a program into the output, the 256-byte selection table written back, and
// the single program record that changes an output program's PIDs.

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_table_take.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvik::pages {

inline constexpr int kMux2SelectionBytes = 256;
inline constexpr int kMux2SelectionPrograms = 32; // programs of a channel the table has a byte for
inline constexpr int kMux2TableReplySize = 8192;
inline constexpr int kMux2OutputViewTimeoutMs = 30000;
inline constexpr int kMux2RemoteViewTimeoutMs = 2000;
inline constexpr int kMux2RemoteViewReplySize = 2048;
inline constexpr int kMux2SelectionTimeoutMs = 9000;
inline constexpr int kMux2RecordTimeoutMs = 500;
inline constexpr int kMux2RecordReplySize = 136;
inline constexpr int kMux2RecordMaxCaRows = 12; // 46 + 7 x 12 = 130 bytes fit the 136
inline constexpr int kMux2EntryBytes = 36;
inline constexpr int kMux2EntryNameBytes = 15;
inline constexpr int kMux2EntryStreams = 8;

using Mux2SelectionTable = std::array<std::uint8_t, kMux2SelectionBytes>;

// The programs of the eight channels (list c - 1 is channel c) and the two CA lists.
struct Mux2ProgramLists {
    Mux2ProgramLists() : channels(8) {}
    std::vector<TPrgInfoList> channels;
    TCaList inputCa;
    TCaList outputCa;

    TPrgInfoList &channel(int c) { return channels[std::size_t(c - 1)]; }
};

// Byte (c - 1) x 32 + p is the routing byte of program p of channel c, for records 0..31 of each list.
Mux2SelectionTable BuildMux2SelectionTable(const Mux2ProgramLists &lists);

// 'G' 0x03 c and 'G' 0x08 c 0x00: the reply (echo included) when one came, else nothing.
std::optional<QByteArray> ReadMux2InputPrograms(const QString &ip, int port, int channel, int timeoutMs);
std::optional<QByteArray> ReadMux2OutputView(const QString &ip, int port, int channel,
                                             int timeoutMs = kMux2OutputViewTimeoutMs,
                                             int replySize = kMux2TableReplySize);
// Parses a program table reply (echo included) into a fresh list of channel `channel` (no record of
// an earlier, longer table keeps its routing byte); for channel 1 also `caList`. Only a reply the
// parse reads whole is taken (TakeWholePrgTable): its count, every entry, a program number for
// every entry and, for channel 1, the CA block. Anything else (only the echo, a reply that ends
// before any of these, fewer numbers than entries) returns its fault and leaves `list` and
// `caList` as they were.
PrgTableFault ParseMux2ProgramTable(const QByteArray &reply, int channel, TPrgInfoList &list, TCaList &caList);
// 'G' 0x06 and the table; true when any reply came.
bool WriteMux2Selection(const QString &ip, int port, const Mux2SelectionTable &table,
                        int timeoutMs = kMux2SelectionTimeoutMs);
// 'G' 0x08 c 0x01; the reply is not examined.
void ApplyMux2Output(const QString &ip, int port, int channel, int timeoutMs = kMux2SelectionTimeoutMs);

// One program as the device's table and the program record carry it.
struct Mux2RawEntry {
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    std::array<std::uint16_t, kMux2EntryStreams> streams{}; // bits 15..13 kind, 12..0 PID
    QByteArray name;                                        // up to 15 bytes, space-padded when sent
    std::uint8_t routing = 0;

    QByteArray encode() const; // 36 bytes
};

struct Mux2CaRecordRow {
    std::uint16_t caSystemId = 0;
    std::uint16_t emmPid = 0;
    std::uint8_t scrambled = 0;
    std::uint16_t ecmPid = 0;
};

// The 'G' 0x07 datagram: 44 bytes, or on channel 1 46 + 7 x rows. Nothing for more than 12 rows.
std::optional<QByteArray> Mux2ProgramRecord(int channel, int index, const Mux2RawEntry &entry,
                                            std::uint16_t programNumber, const std::vector<Mux2CaRecordRow> &caRows);
// Sends the record on a socket of its own; true when any reply came within 500 ms.
bool SendMux2ProgramRecord(const QString &ip, int port, const QByteArray &record);

// The output view as the remote read shows it: the entries, their program numbers and the raw CA
// rows of channel 1 (each row: CA system id, EMM PID, then a scrambled flag and an ECM PID per
// program). Bytes the reply does not carry read as zero.
struct Mux2OutputView {
    struct CaRow {
        std::uint16_t caSystemId = 0;
        std::uint16_t emmPid = 0;
        std::vector<std::uint8_t> scrambled;
        std::vector<std::uint16_t> ecmPids;
    };
    std::vector<Mux2RawEntry> entries;
    std::vector<std::uint16_t> numbers; // one per entry
    std::vector<CaRow> caRows;          // channel 1 only
};
Mux2OutputView ParseMux2OutputView(const QByteArray &reply, int channel);

} // namespace orvik::pages
