#pragma once

#include "toolbox/psi/tuner_input_params.h"
#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// The four-input QAM modulator (device type 0x88): one 224-byte parameter block read with
// 'G' 0x88 0x03 (the reply echoes the request) and written with 'G' 0x88 0x04. Settings are
// little-endian; the status rate words are big-endian. Bytes no row names go back as read.

namespace orvik::panels {

inline constexpr int kD88DeviceType = 0x88;
inline constexpr int kD88BlockSize = 224;
inline constexpr int kD88Channels = 4;

inline constexpr int kD88ConstellationOffset = 18;
inline constexpr int kD88LockOffset = 48;      // + channel index: TS locked
inline constexpr int kD88OverflowOffset = 52;  // + channel index
inline constexpr int kD88RateOffset = 64;      // + 16 x channel index: 32-bit big-endian
inline constexpr int kD88TunerOffset = 120;    // + 16 x input index: tuner settings
inline constexpr int kD88InputKindOffset = 184; // + input index
inline constexpr int kD88SignalOffset = 192;   // + 4 x input index: strength, then quality

// The settings the Output page shows; status bytes, tuner settings and input kinds are handled by
// the panel. Choice rows carry the lists of a variant-1 device; other variants refill the lists
// (D88VariantLists) and the binder selects by value in whatever list is there.
extern const TBlockLayout kD88ParamLayout;

// Read 1000 ms with the echo checked; write 3000 ms, the header echoed; the panel re-reads itself.
TBlockRequests D88Requests();

// The tuner settings of input 0..3 (16 little-endian bytes: frequency, second value, symbol rate,
// two selections, two bytes kept as they are).
TTunerInputParams D88TunerParams(const QByteArray &block, int input);
void PutD88TunerParams(QByteArray &block, int input, const TTunerInputParams &params);

// The effective bit rate of channel 0..3 as its label shows it: the word x 8 bit/s in Mbit/s,
// shortest decimal form, "Mbps" after it (4750000 gives "38Mbps").
QString D88RateText(const QByteArray &block, int channel);

// ---- Value tables --------------------------------------------------------------------------------

extern const TextValueTable kD88Constellations;      // "16QAM" = 0 .. "256QAM" = 4
extern const TextValueTable kD88AnnexBConstellations; // "64QAM" = 5, "256QAM" = 6
extern const TextValueTable kD88AnnexCConstellations; // "64QAM" = 2, "256QAM" = 4
extern const TextValueTable kD88WidthCodes;          // "6MHz" = 1, "8MHz" = 0
extern const TextValueTable kD88WidthsKhz;           // "6MHz" = 6000, "8MHz" = 8000
extern const TextValueTable kD88Width6MHz;           // "6MHz" = 6000 alone
extern const TextValueTable kD88Width8MHz;           // "8MHz" = 8000 alone
extern const TextValueTable kD88RollOffs;            // "0.12" = 0 .. "0.18" = 3
extern const TextValueTable kD88J83Annexes;          // "J.83 A (DVB-C)" = 0, "J.83 B" = 2, "J.83 C" = 1
extern const TextValueTable kD88Gains;               // 0 .. -16 dB, 0.1 dB of attenuation
extern const TextValueTable kD88FrequencyModes;      // "MODE 1" = 0 .. "MODE 5" = 4

// What a hardware variant puts into the output-level and width lists. `known` is false for the
// variants that keep the lists they have (0, and 6 and more).
struct TD88VariantLists
{
    bool known = false;
    const char *levelCaption = nullptr; // "Out gain(dB)" or "Out gain(dBm)"
    TextValueTable levels{};
    TextValueTable widths{};
};
// `channels`: the feature record's channel count (variant 4 with one channel has a longer list).
TD88VariantLists D88VariantLists(unsigned variant, int channels);

} // namespace orvik::panels
