#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/field_row.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <cstdint>

// The multiplexing requests of the DTMB modulator (device type 0x68), all 'G' 0x68 0x50 .. 0x52
// with little-endian numbers: program lists read in five parts of 1000 bytes (0x50 0x01 input,
// 0x50 0x05 output), program selection (0x50 0x03 / 0x04), a program's description (0x50 0x07),
// the output's ids and PID remapping (0x50 0x10 / 0x11), the port mode (0x51 / 0x52) and the PID
// pass-through table (0x50 0x12 read, 0x50 0x13 add or change one entry, 0x50 0x14 delete one).

namespace orvik::panels {

inline constexpr int kD68ProgramRecordSize = 140;
inline constexpr int kD68ListPartSize = 1000;
inline constexpr int kD68ListParts = 5;
inline constexpr int kD68ListUsed = 4488; // header 8 + 32 records
inline constexpr int kD68ListHeaderSize = 8;
inline constexpr int kD68MaxPrograms = 32;
inline constexpr int kD68MaxStreams = 10;
inline constexpr int kD68MuxSize = 12;
inline constexpr int kD68PassTableSize = 804; // count, 3 zeros, room for 200 entries
inline constexpr int kD68PassTableEntries = 200;

// The output's transport stream id, original network id and PID remapping (1 = remap).
extern const TBlockLayout kD68MuxLayout;
extern const TFieldRow kD68TsIdRow;
extern const TFieldRow kD68NetworkIdRow;
extern const TFieldRow kD68RemapRow;

// One 140-byte program record as a program (channel and index given; streams beyond 10 are
// dropped and `streamsCut` says so).
TPrgInfo D68ProgramFromRecord(QByteArrayView record, quint32 channel, quint32 index, bool *streamsCut = nullptr);
// The record of a program; false (record untouched) when the program has more than 10 streams.
bool D68RecordFromProgram(const TPrgInfo &program, QByteArray &record);

// A program list as read: `data` is what the parts carried (header first), `received` how many of
// its bytes really came from the device. Programs announced beyond the room (32) or not whole in
// the received bytes are left out and counted in `cut`.
struct TD68ProgramListRead
{
    TPrgInfoList list;
    quint32 announced = 0;
    int cut = 0;
    QList<int> streamsCut; // positions of programs whose streams were cut to 10
};
TD68ProgramListRead D68ParseProgramList(QByteArrayView data, int received);

struct TD68PassEntry
{
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const TD68PassEntry &) const = default;
};
// The 804-byte table holding exactly one entry.
QByteArray D68PassTableOfOne(const TD68PassEntry &entry);
// The entries of a table (`table` = the reply from its count byte on); as many as it holds whole,
// at most the count it announces.
QList<TD68PassEntry> D68PassEntries(QByteArrayView table);

} // namespace orvik::panels
