#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtEndian>

#include <cstdint>

namespace orvik {

// The tuner settings of one input channel as panels keep and send them. The selections carry the
// device values of the tuner frames' combo items; 255 means nothing selected.
struct TTunerInputParams {
    quint32 frequency = 0;    // DVB-T/ISDB-T kHz, DVB-C 10 kHz units, DVB-S/S2 as typed
    quint32 lnbFrequency = 0; // DVB-S/S2 only
    quint32 symbolRate = 0;   // kS/s
    quint8 selection1 = 0;    // DVB-T/ISDB-T bandwidth, DVB-C constellation, DVB-S/S2 LNB voltage
    quint8 selection2 = 0;    // DVB-T transmission mode, DVB-S/S2 22 kHz tone
    quint8 reserved1 = 0;     // two bytes the frames neither show nor change
    quint8 reserved2 = 0;

    bool operator==(const TTunerInputParams &) const = default;
};

// The 16-byte tuner record devices keep: 32-bit frequency, 32-bit LNB frequency, 32-bit symbol rate
// (little-endian), the two selections and the two spare bytes.
inline constexpr int kTunerInputRecordSize = 16;

// The record at byte `at` of `block`; all zero when the record does not lie wholly inside the block.
inline TTunerInputParams TunerInputRecordAt(const QByteArray &block, int at)
{
    TTunerInputParams p;
    if (at < 0 || at > block.size() - kTunerInputRecordSize)
        return p;
    const auto *bytes = reinterpret_cast<const uchar *>(block.constData()) + at;
    p.frequency = qFromLittleEndian<quint32>(bytes);
    p.lnbFrequency = qFromLittleEndian<quint32>(bytes + 4);
    p.symbolRate = qFromLittleEndian<quint32>(bytes + 8);
    p.selection1 = bytes[12];
    p.selection2 = bytes[13];
    p.reserved1 = bytes[14];
    p.reserved2 = bytes[15];
    return p;
}

// Writes the record at byte `at` of `block`; changes nothing when it does not lie wholly inside.
inline void PutTunerInputRecordAt(QByteArray &block, int at, const TTunerInputParams &params)
{
    if (at < 0 || at > block.size() - kTunerInputRecordSize)
        return;
    auto *bytes = reinterpret_cast<uchar *>(block.data()) + at;
    qToLittleEndian<quint32>(params.frequency, bytes);
    qToLittleEndian<quint32>(params.lnbFrequency, bytes + 4);
    qToLittleEndian<quint32>(params.symbolRate, bytes + 8);
    bytes[12] = params.selection1;
    bytes[13] = params.selection2;
    bytes[14] = params.reserved1;
    bytes[15] = params.reserved2;
}

} // namespace orvik
