#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>

namespace orvik {

// CRC-32 of MPEG-2 sections: polynomial 0x04C11DB7, most significant bit first, initial value
// 0xFFFFFFFF, no final inversion. Running it over a section followed by its CRC (big-endian)
// gives 0.
inline constexpr quint32 kCrc32Mpeg2Init = 0xFFFFFFFFu;

// Continues a CRC over more bytes (start with kCrc32Mpeg2Init); sixteen bytes per table step.
quint32 Crc32Mpeg2Update(quint32 crc, const void *data, qsizetype count);

inline quint32 Crc32Mpeg2(const void *data, qsizetype count)
{
    return Crc32Mpeg2Update(kCrc32Mpeg2Init, data, count);
}
inline quint32 Crc32Mpeg2(QByteArrayView data) { return Crc32Mpeg2(data.data(), data.size()); }

// The plain one-byte-per-step table CRC; same result, kept as the reference for tests and
// benchmarks.
quint32 Crc32Mpeg2Bytewise(const void *data, qsizetype count);

// Appends the CRC of all bytes of the section, big-endian.
void AppendCrc32Mpeg2(QByteArray &section);

} // namespace orvik
