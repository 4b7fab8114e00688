#pragma once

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
bool ReadIsdbNitBlock(const QString &ip, int port, quint8 selector, TIsdbNitBlock &block);
// Writes the block in 22 pieces ('G' 0x89 0x25 selector, offset, length, piece), in turn, each only
// once the one before was echoed (500 ms): the write stops at the first piece not echoed and is told
// once, naming `page`. True when every piece was echoed.
bool WriteIsdbNitBlock(const QString &ip, int port, quint8 selector, const TIsdbNitBlock &block,
                       const QString &page = QStringLiteral("NIT"));

} // namespace orvik
