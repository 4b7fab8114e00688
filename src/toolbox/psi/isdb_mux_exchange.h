#pragma once

#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>

namespace orvik {

// Transfers of the ISDB-T multiplexer (type 0x89).

inline constexpr int kIsdbNitBlockSize = 4268;
inline constexpr int kIsdbNitPiece = 200;
using TIsdbNitBlock = std::array<quint8, kIsdbNitBlockSize>;

// The insertion rate of one PSI/SI table ('G' 0x89 0x22 a b, 500 ms): the 32-bit value at reply
// offset 5 as its bytes lie. True with `value` set only when a reply carried it; a refusal or no
// reply leaves `value` alone.
bool GetTableSpeed(const QString &ip, int port, quint8 a, quint8 b, quint32 &value);
// 'G' 0x89 0x23 a b and the value's bytes as they lie in memory; the reply length or -1.
int SetTableSpeed(const QString &ip, int port, quint8 a, quint8 b, quint32 value);

// Reads the block in 200-byte pieces ('G' 0x89 0x24 selector, offset and length little-endian).
// The block is zeroed first and filled as far as replies came; true when all of it arrived.
// It steps the calling thread's job a piece at a time; a cancelled job sends nothing more.
bool ReadIsdbNitBlock(const QString &ip, int port, quint8 selector, TIsdbNitBlock &block);
// The write of the block in 22 pieces ('G' 0x89 0x25 selector, offset, length, piece), a datagram
// each that must be echoed (500 ms) before the next goes ("NIT bytes 400 to 599"): steps for
// WriteInTurn or a job's runner, holding only copies.
TWriteSteps IsdbNitWriteSteps(const QString &ip, int port, quint8 selector, const TIsdbNitBlock &block);
// IsdbNitWriteSteps in turn: the write stops at the first piece not echoed and is told once, naming
// `page`. True when every piece was echoed.
bool WriteIsdbNitBlock(const QString &ip, int port, quint8 selector, const TIsdbNitBlock &block,
                       const QString &page = QStringLiteral("NIT"));

} // namespace orvik
