#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>

// Which tuner frame shows an input kind, and the units in which each frame shows the frequency of a
// tuner parameter record.

namespace orvik::frames {

enum class TunerFrame { None, Asi, Dvbc, Dvbs, Dvbt, Isdbt };

// Input kinds as the device reports them: 0 ASI; 2 DVB-C; 3, 4, 7 DVB-S/S2; 5 DVB-T; 6 ISDB-T;
// every other kind shows no frame.
TunerFrame TunerFrameForKind(std::uint8_t kind);

// The record's frequency is a whole number of 10^-scale of the unit the edit shows (MHz):
inline constexpr int kDvbtFrequencyScale = 3;     // kHz
inline constexpr int kDvbcFrequencyScale = 2;     // 10 kHz, the devices behind the shared helpers
inline constexpr int kDvbcOwnFrequencyScale = 3;  // kHz, the DVB-C frame's own parameter operations
inline constexpr int kDvbsFrequencyScale = 0;     // as typed

// The frequency edit's text: UnitsText(474500, 3) is "474.5", UnitsText(47400, 2) is "474".
QString UnitsText(std::uint32_t units, int scale);
// The edit's text back to units, digits finer than one unit dropped ("474.5" at scale 2 is 47450).
// Raises ConversionError for a text that is not a number or a value outside 0 .. 4294967295.
std::uint32_t UnitsFromText(QStringView text, int scale);
// A whole decimal number 0 .. 4294967295 (symbol rates, DVB-S frequencies); raises ConversionError
// otherwise.
std::uint32_t WholeFromText(QStringView text);

} // namespace orvik::frames
