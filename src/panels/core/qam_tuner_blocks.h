#pragma once

#include "toolbox/psi/tuner_input_params.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <optional>

// The tuner blocks of the single-card QAM panels: per channel a 16-byte tuner record (32-bit
// frequency, 32-bit second value, 32-bit symbol rate, two selections, two spare bytes; numbers
// little-endian as the device keeps them), then spare bytes, one input kind byte per channel,
// spare bytes and per channel 4 signal bytes (strength, quality, 2 spare). Bytes between the
// fields are carried as read.

namespace orvik::panels {

struct TTunerBlockShape
{
    int size = 0;
    int channels = 0;
    int kindsAt = 0;
    int signalsAt = 0;
};

inline constexpr TTunerBlockShape kTunerBlock8{200, 8, 144, 168}; // 0x4A, eight inputs
inline constexpr TTunerBlockShape kTunerBlock6{142, 6, 104, 118}; // 0x4D, six inputs

// Channel `index` (0-based) of a block of the shape's size.
TTunerInputParams TunerInputOf(const QByteArray &block, int index);
void PutTunerInput(QByteArray &block, int index, const TTunerInputParams &params);
std::uint8_t TunerKindOf(const QByteArray &block, const TTunerBlockShape &shape, int index);
// Strength and quality of channel `index`.
std::uint8_t TunerStrengthOf(const QByteArray &block, const TTunerBlockShape &shape, int index);
std::uint8_t TunerQualityOf(const QByteArray &block, const TTunerBlockShape &shape, int index);

} // namespace orvik::panels
