/*
 * Splits a section into 188-byte transport packets. The QByteArray overload makes room using
 * SectionPacketCount and hands over to the pointer overload, so the count and the packet loop must
 * agree for every length.
 */
#include "toolbox/psi/ts_packetizer.h"

#include <algorithm>
#include <cstring>

namespace orvik {

qsizetype SectionPacketCount(qsizetype sectionLength)
{
    if (sectionLength <= 183)
        return 1;
    // Rounds the remainder up to whole packets: 184 bytes give 1 + 184 / 184 = 2, 367 still give
    // 2, and 368 give 3.
    return 1 + (sectionLength - 183 + 183) / 184;
}

quint8 PacketizeSection(quint8 *out, const quint8 *section, qsizetype length, quint16 pid,
                        quint8 counter)
{
    if (length < 0)
        length = 0;
    const quint8 pidHigh = quint8((pid >> 8) & 0x1F);
    const quint8 pidLow = quint8(pid);
    bool first = true;
    // The body runs at least once, so an empty section still yields one packet, as
    // SectionPacketCount promises.
    do {
        out[0] = 0x47;
        out[1] = first ? quint8(0x40 | pidHigh) : pidHigh;
        out[2] = pidLow;
        out[3] = quint8(0x10 | (counter & 0x0F));
        qsizetype at = 4;
        if (first)
            out[at++] = 0x00; // pointer field
        const qsizetype take = std::min(length, kTsPacketSize - at);
        if (take > 0) {
            std::memcpy(out + at, section, size_t(take));
            section += take;
            length -= take;
            at += take;
        }
        if (at < kTsPacketSize)
            std::memset(out + at, 0xFF, size_t(kTsPacketSize - at));
        out += kTsPacketSize;
        counter = quint8((counter + 1) & 0x0F);
        first = false;
    } while (length > 0);
    return counter;
}

quint8 PacketizeSection(QByteArray &out, QByteArrayView section, quint16 pid, quint8 counter)
{
    const qsizetype start = out.size();
    // The write pointer is taken after this resize, which may move the buffer.
    out.resize(start + SectionPacketCount(section.size()) * kTsPacketSize);
    return PacketizeSection(reinterpret_cast<quint8 *>(out.data()) + start,
                            reinterpret_cast<const quint8 *>(section.data()), section.size(), pid,
                            counter);
}

} // namespace orvik
