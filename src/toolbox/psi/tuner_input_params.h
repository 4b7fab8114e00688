#pragma once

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

} // namespace orvik
