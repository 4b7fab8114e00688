#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>

// The ISDB-T modulator's program list and layer assignment ('G' 0x83 0x10 .. 0x13, 0x20) and its
// per-layer PID pass-through table (0x16 read, 0x17 write). Numbers are little-endian.

namespace orvik::panels {

inline constexpr int kD83ProgramRecordSize = 120;
inline constexpr int kD83MaxPrograms = 64;
inline constexpr int kD83MaxStreams = 10;
inline constexpr int kD83PassMaxEntries = 254; // what one 1024-byte request holds

// One program of the list (a 120-byte record).
struct TD83Program
{
    std::uint16_t number = 0;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    int streamCount = 0; // at most 10
    std::array<std::uint16_t, kD83MaxStreams> streamTypes{};
    std::array<std::uint16_t, kD83MaxStreams> streamPids{};
    std::uint8_t layerCode = 0;
    QString name;

    static TD83Program decode(QByteArrayView record); // zeros past the end of `record`
};

// The program table of the last successful read.
struct TD83ProgramTable
{
    std::uint8_t siLayer = 0;
    quint32 count = 0; // programs listed (at most 64)
    std::array<TD83Program, kD83MaxPrograms> programs{};
};

// "->Layer NO" .. "->Layer A,B,C" for codes 0..7; empty for other codes.
QString D83LayerSuffix(int code);

struct TD83PassRow
{
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const TD83PassRow &) const = default;
};
// The table after the count (`table` = the reply from offset 4): as many entries as it holds whole,
// at most the count it announces.
QList<TD83PassRow> D83PassRows(QByteArrayView table);
// Count and entries; the caller keeps to kD83PassMaxEntries.
QByteArray D83PassTable(const QList<TD83PassRow> &rows);

} // namespace orvik::panels
