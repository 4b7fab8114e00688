#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/field_row.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>

// The ISDB-T modulator (device type 0x83). Its parameters are one 128-byte block (numbers
// little-endian) read with 'G' 0x83 0x03 and written with 'G' 0x83 0x04; three 8-byte layer
// records (A, B, C) lie at 36, 44 and 52. 0x15 reports the status flags, 0x21 four bit rates.

namespace orvik::panels {

inline constexpr int kD83DeviceType = 0x83;
inline constexpr int kD83ParamSize = 128;
inline constexpr int kD83Layers = 3;
inline constexpr int kD83LayerSize = 8;
inline constexpr int kD83FirstLayerOffset = 36;
inline constexpr int kD83NetModeOffset = 3;
inline constexpr int kD83TransModeOffset = 29;
inline constexpr int kD83OutputPowerOffset = 16;
inline constexpr int kD83SpecInvertOffset = 77;
inline constexpr int kD83SegmentTotal = 13;

// Every field of the block the two pages show, the layer records aside.
extern const TBlockLayout kD83ParamLayout;
// The rows of the parameters page and of the SFN page (two views of kD83ParamLayout's rows).
extern const TBlockLayout kD83ParamsPageView;
extern const TBlockLayout kD83SfnPageView;
// The SFN page's fields that are shown and sent back but not edited.
extern const char *const kD83SfnFixedControls[6];

// One layer record (partial reception, time interleave, carrier modulation, code rate, segments)
// as declared once, and the same rows placed at each layer's offset of the parameter block with
// the layer's own control names and segment choices.
extern const TBlockLayout kD83LayerLayout;
const TBlockLayout &D83LayerInBlock(int layer);
enum class D83LayerColumn { PartialReception, Interleave, Modulation, CodeRate, Segments };
// The control name of a layer's column.
const char *D83LayerControl(int layer, D83LayerColumn column);

// The interleave lengths a transmission mode (1, 2, 3) shows for codes 0..3; empty for another mode.
TextValueTable D83InterleaveTexts(int mode);
// The layer code of three layer check boxes and back (0 none, 1 A, 2 B, 3 C, 4 A+B, 5 A+C, 6 B+C,
// 7 all); codes above 7 check nothing.
int D83LayerCode(bool a, bool b, bool c);
std::array<bool, 3> D83LayersOfCode(int code);

// The output power word: the value when bit 15 is set, else "Disable PowerControl".
QString D83OutputPowerText(std::uint16_t word);

// Status lamps: the control and the bit it shows (set = fault).
struct TD83Lamp
{
    const char *control;
    int bit;
};
extern const std::array<TD83Lamp, 10> kD83Lamps;

// Four rates (bit/s) of a rate reply, whole input then layers A, B, C; whole Mbit/s.
struct TD83Rates
{
    std::array<std::uint32_t, 4> mbps{};
    bool ok = false;
};
// From a reply that begins with 'G' 0x83 0x21 and holds the four words; else zeros, not ok.
TD83Rates D83RatesFromReply(const QByteArray &reply);

TBlockRequests D83ParamRequests();

} // namespace orvik::panels
