/*
 * Converts device records in place between big-endian and host order. The two block functions
 * reverse whole 32-bit words on any host, while SwapTvctRecord goes field by field and changes
 * nothing on a big-endian host.
 */
#include "toolbox/psi/byte_order.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace orvik {
namespace {

// Bytes 11 22 33 44 become 44 33 22 11, and a second call restores them.
void reverseWords(quint8 *p, int words)
{
    for (int i = 0; i < words; ++i, p += 4) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

} // namespace

QByteArray TVctRecord::toBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(this), kSize);
}

bool TVctRecord::fromBytes(QByteArrayView bytes, TVctRecord &out)
{
    if (bytes.size() != kSize)
        return false;
    std::memcpy(static_cast<void *>(&out), bytes.data(), size_t(kSize));
    return true;
}

void SwapQuad32(std::span<quint8, 16> block) { reverseWords(block.data(), 4); }

void SwapOutQamRecord(std::span<quint8, 60> record) { reverseWords(record.data(), 15); }

void SwapTvctRecord(TVctRecord &record, bool outgoing)
{
    // Big-endian device order <-> host order; the same conversion serves both ways.
    auto swap16 = [](quint16 &v) { v = qFromBigEndian(v); };
    auto swap32 = [](quint32 &v) { v = qFromBigEndian(v); };

    // Two channels arrive as bytes 00 02, which a little-endian host reads as 512 until swapped;
    // using that number would convert 64 entries instead of 2.
    const quint16 hostCountBefore = record.channelCount;
    swap16(record.transportStreamId);
    swap16(record.channelCount);
    swap32(record.unused);
    swap32(record.modulationMode);
    swap32(record.carrierFrequency);
    // The cap keeps a larger count from running past the channel array.
    const int count = std::min<int>(outgoing ? hostCountBefore : record.channelCount,
                                    TVctRecord::kMaxChannels);
    for (int i = 0; i < count; ++i) {
        TVctChannel &c = record.channels[size_t(i)];
        swap16(c.majorChannelNumber);
        swap16(c.minorChannelNumber);
        swap16(c.programNumber);
        swap16(c.sourceId);
    }
}

} // namespace orvik
