/*
 * Computes the CRC-32 of MPEG-2 sections from tables built at compile time. The update function
 * takes sixteen bytes per step while it can and finishes one byte at a time. The running value
 * passes between the two loops and between calls, so data can be split at any point. The bytewise
 * version uses the first table alone.
 */
#include "toolbox/psi/crc32_mpeg2.h"

#include <array>
#include <cstring>

namespace orvik {
namespace {

using CrcTables = std::array<std::array<quint32, 256>, 16>;

constexpr CrcTables makeTables()
{
    CrcTables t{};
    for (quint32 i = 0; i < 256; ++i) {
        // The byte enters at the top because the CRC runs most significant bit first; eight shifts
        // take it through the polynomial, so t[0][1] is 0x04C11DB7.
        quint32 c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        t[0][i] = c;
    }
    // t[k][i]: the CRC of byte i followed by k zero bytes.
    for (size_t k = 1; k < 16; ++k)
        for (size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr CrcTables kTables = makeTables();

inline quint32 loadBe32(const quint8 *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

quint32 Crc32Mpeg2Update(quint32 crc, const void *data, qsizetype count)
{
    const auto *p = static_cast<const quint8 *>(data);
    const auto &t = kTables;
    // Sixteen bytes per step: each byte's table holds its CRC contribution shifted past the
    // bytes that follow it in the block.
    while (count >= 16) {
        // The running CRC overlaps only the first four bytes of the block. The first byte has
        // fifteen after it, hence t[15], down to t[0] for the last.
        const quint32 a = crc ^ loadBe32(p);
        const quint32 b = loadBe32(p + 4);
        const quint32 c = loadBe32(p + 8);
        const quint32 d = loadBe32(p + 12);
        crc = t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF] ^ t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF]
            ^ t[11][b >> 24] ^ t[10][(b >> 16) & 0xFF] ^ t[9][(b >> 8) & 0xFF] ^ t[8][b & 0xFF]
            ^ t[7][c >> 24] ^ t[6][(c >> 16) & 0xFF] ^ t[5][(c >> 8) & 0xFF] ^ t[4][c & 0xFF]
            ^ t[3][d >> 24] ^ t[2][(d >> 16) & 0xFF] ^ t[1][(d >> 8) & 0xFF] ^ t[0][d & 0xFF];
        p += 16;
        count -= 16;
    }
    while (count-- > 0)
        crc = (crc << 8) ^ t[0][(crc >> 24) ^ *p++];
    return crc;
}

quint32 Crc32Mpeg2Bytewise(const void *data, qsizetype count)
{
    const auto *p = static_cast<const quint8 *>(data);
    quint32 crc = kCrc32Mpeg2Init;
    while (count-- > 0)
        crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *p++];
    return crc;
}

void AppendCrc32Mpeg2(QByteArray &section)
{
    // Taken before the first append, since the CRC bytes must not count towards themselves.
    const quint32 crc = Crc32Mpeg2(section.constData(), section.size());
    section.append(char(crc >> 24));
    section.append(char(crc >> 16));
    section.append(char(crc >> 8));
    section.append(char(crc));
}

} // namespace orvik
