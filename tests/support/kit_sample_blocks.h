#pragma once

#include "toolbox/transport/block_layout.h"

// Sample layouts of the kit's own tests: every kind, both byte orders, signs, read-only rows, shared
// bytes and undeclared gaps, in the shapes the panels use.

namespace orvik::test {

inline constexpr TTextValue kSampleModes[] = {{"2k", 0}, {"4k", 2}, {"8k", 1}};
inline constexpr TTextValue kSampleDepths[] = {{"240", 240}, {"720", 720}};
inline constexpr TTextValue kSampleChannels[] = {{"24", 0x24}, {"25", 0x25}, {"36", 0x36}};

// 24 bytes; undeclared: 11, 21..23.
inline constexpr TFieldRow kSampleRows[] = {
    ChoiceRow("cbDepth", 4, 2, kSampleDepths).Caption("Mingle depth"),
    HexRow("edtPid", 6, 2).Limits({0, 0x1FFF, 1}).Caption("PID(Hex)"),
    ChoiceRow("cbMode", 8, 1, kSampleModes).Caption("FFT"),
    DecimalRow("edtRf", 9, 1, 1).Limits({0, 16, 0.5}).Caption("RF Attenuation").Unit("db"),
    FlagRow("chkOn", 10, 1).Caption("Modu On"),
    IpRow("ipAddress", 12).Caption("ipaddr"),
    DecimalRow("edtFrequency", 16, 4, 6).Fixed(6).Limits({110, 870, 0.000001}).Caption("RF Frequency").Unit("MHz"),
    WholeRow("edtCount", 20, 1).ReadOnly().SharesBytes().Caption("Count"),
    LampRow("shpAlarm", 20, 1, 0).Lights(0, LampColour::Red, LampColour::Silver).SharesBytes(),
    DecimalRow("edtDelay", 0, 4, 4).Caption("Longest Delay Time").Unit("ms"), // rows need not follow offsets
};
inline constexpr TBlockLayout kSampleLayout{"Sample", 24, kSampleRows, SetStart::LastRead};

// Big-endian and signed 4-byte rows, with a choice that is a 4-byte signed value, from zeros.
inline constexpr TFieldRow kSampleWideRows[] = {
    DecimalRow("edtLevel", 0, 4, 1).Signed().BigEndian().Caption("Output Level"),
    ChoiceRow("cbRefch", 4, 4, kSampleChannels).Signed(),
    WholeRow("edtFrames", 8, 4).ReadOnly(),
    WholeRow("edtPort", 12, 2).Port(),
};
inline constexpr TBlockLayout kSampleWideLayout{"SampleWide", 16, kSampleWideRows, SetStart::Zeros};

inline constexpr TBlockLayout kKitSampleBlocks[] = {kSampleLayout, kSampleWideLayout};

} // namespace orvik::test
