#pragma once

#include "editors/core/nit_isdb_entry.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>
#include <vector>

// The network information the decoder inserts into its ISDB-T output: one 4268-byte block, moved
// in 200-byte pieces (0x5A reads, 0x5B writes), each request with a 12-byte header: 'G' 0x78
// command, a selector byte, the offset and the length (32 bits each, low byte first).

namespace orvik::panels {

inline constexpr int kD78NitBlockSize = 4268;
inline constexpr int kD78NitMaxEntries = 20;
inline constexpr int kD78NitNameSize = 100;
inline constexpr int kD78NitPieceSize = 200;
inline constexpr int kD78NitHeaderSize = 12;
inline constexpr int kD78NitReadCommand = 0x5A;
inline constexpr int kD78NitWriteCommand = 0x5B;
inline constexpr int kD78NitTimeoutMs = 500;
// The gathering area of a read holds 32 KB: at most this many pieces are asked for.
inline constexpr int kD78NitMaxPieces = 32768 / kD78NitPieceSize;

// 0 NIT sent | 1 version | 2 network id (16 bits) | 4 name (100, NUL-padded) | 104..106 unused |
// 107 entry count | 108 twenty 208-byte transport-stream entries.
struct D78NitBlock
{
    bool enabled = false;
    quint8 version = 0;
    quint16 networkId = 0;
    QByteArray name; // at most 100 bytes, no padding
    std::vector<TIsdbNitTsEntry> entries;

    // The whole block; bytes the fields do not set are zero. At most 20 entries are written.
    QByteArray encode() const;
    // The fields of a whole block, with at most 20 entries; `announced` gets the count byte.
    static std::optional<D78NitBlock> decode(QByteArrayView block, int *announced = nullptr);

    bool operator==(const D78NitBlock &) const = default;
};

// The 12-byte header of a piece request.
QByteArray D78NitPieceHeader(int command, int selector, int offset, int length);

struct D78NitReadResult
{
    std::optional<QByteArray> block; // the whole block, when the read completed
    QString error;                   // why it did not
};

// Reads the block piece by piece until a reply without data came or the whole block arrived. A
// piece that does not come, comes from elsewhere, does not begin with its request's 'G', type and
// command bytes or carries less than asked ends the read without a block.
// It steps the calling thread's job a piece at a time; a cancelled job sends nothing more.
D78NitReadResult D78ReadNitBlock(const QString &ip, int port, int selector);
// The write of the block in pieces of 200 bytes (the last one 68), a datagram each that the unit
// must echo before the next goes ("ISDB NIT bytes 400 to 599"): steps for WriteInTurn or a job's
// runner, holding only copies.
TWriteSteps D78NitWriteSteps(const QString &ip, int port, int selector, const QByteArray &block);

} // namespace orvik::panels
