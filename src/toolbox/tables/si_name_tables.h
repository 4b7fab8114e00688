#pragma once

#include "toolbox/tables/text_value.h"

#include <QtCore/QString>

namespace orvik {

// Name tables of DVB service information (EN 300 468) that several editors and panels share.

// The modulation field of the cable delivery system descriptor.
inline constexpr TTextValue CableModulationNames[] = {
    {"16 QAM", 1}, {"32 QAM", 2}, {"64 QAM", 3}, {"128 QAM", 4}, {"256 QAM", 5},
};

// The modulation field of the satellite delivery system descriptor.
inline constexpr TTextValue SatelliteModulationNames[] = {
    {"QPSK", 1},
};

// The polarization field of the satellite delivery system descriptor.
inline constexpr TTextValue PolarizationNames[] = {
    {"linear - horizontal", 0}, {"linear - vertical", 1}, {"circular - left", 2}, {"circular - right", 3},
};

// The name of an ISO/IEC 13818-1 stream_type for program lists: "H.264 Video" for 0x1B, and
// "type:0x0F" for a type without a name.
QString StreamTypeName(int streamType);

} // namespace orvik
