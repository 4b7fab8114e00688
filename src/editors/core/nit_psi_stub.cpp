/*
 * Computes the MPEG-2 section CRC one bit at a time and cuts a section into 188-byte transport
 * packets; the functions keep no state, so the continuity counter lives with the caller.
 */
#include "editors/core/nit_psi_stub.h"

namespace orvik::nit_stub {

quint32 Crc32(const char *data, qsizetype count)
{
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < count; ++i) {
        crc ^= static_cast<quint32>(static_cast<unsigned char>(data[i])) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

QByteArray Packetize(const QByteArray &section, quint16 pid, int &counter)
{
    QByteArray out;
    qsizetype pos = 0;
    bool first = true;
    do {
        QByteArray packet(188, '\xFF');
        packet[0] = 0x47;
        packet[1] = static_cast<char>((first ? 0x40 : 0x00) | ((pid >> 8) & 0x1F));
        packet[2] = static_cast<char>(pid & 0xFF);
        packet[3] = static_cast<char>(0x10 | (counter & 0x0F));
        int at = 4;
        // Only the first packet spends a byte on the pointer_field, so it carries 183 section
        // bytes and later ones 184. A 200-byte section gives two packets, the second with 17 bytes
        // and then 0xFF stuffing.
        if (first)
            packet[at++] = 0;
        const qsizetype n = qMin<qsizetype>(188 - at, section.size() - pos);
        std::memcpy(packet.data() + at, section.constData() + pos, static_cast<size_t>(n));
        pos += n;
        out += packet;
        counter = (counter + 1) & 0x0F;
        first = false;
    } while (pos < section.size());
    return out;
}

} // namespace orvik::nit_stub
