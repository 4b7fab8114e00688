#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QtGlobal>

#include <array>
#include <cstdint>
#include <span>

// The satellite modulators: DVB-S2 (device type 0x76) and DVB-S (0x4B). Both keep their
// parameters and BISS settings in one 72-byte block (numbers little-endian), read with 'G' t 0x03
// and written with 'G' t 0x04. The DVB-S2 modulator adds an IP input address block (24 bytes,
// 0x36 / 0x37) and an SFN input block (4 bytes, 0x38 / 0x39).
//
// The rows declare the plain fields. The panel itself handles the bytes whose rule is its own: the
// MODCOD (byte 6, collected only outside DVB-S mode, its list chosen by the mode), the six hidden
// adjusters (20..39 but 30 and 31) and the three BISS words (48..71).

namespace orvik::panels {

inline constexpr int kD76DeviceType = 0x76;
inline constexpr int kD4BDeviceType = 0x4B;

inline constexpr int kSatModBlockSize = 72;
inline constexpr int kSatModModeOffset = 0;
inline constexpr int kSatModModcodOffset = 6;
inline constexpr int kSatModEswOffset = 48;
inline constexpr int kSatModInputIdOffset = 56;
inline constexpr int kSatModSwOffset = 64;
inline constexpr int kSatModWordSize = 8;

// The hidden fine/coarse/DAC adjusters: offset, width and range.
struct TSatModAdjuster
{
    const char *name;
    int offset;
    int width;
    int maximum;
};
inline constexpr TSatModAdjuster kSatModAdjusters[] = {
    {"scbI_FineAdj", 20, 4, 255},  {"scbQ_FineAdj", 24, 4, 255},   {"scbI_CoarseAdj", 28, 1, 15},
    {"scbQ_CoarseAdj", 29, 1, 15}, {"scbI_DACOffset", 32, 4, 1023}, {"scbQ_DACOffset", 36, 4, 1023},
};

// Lists whose items change with the mode or the hardware variant.
extern const TextValueTable kSatModQpskModcods;   // mode 1
extern const TextValueTable kSatMod8pskModcods;   // mode 2
extern const TextValueTable kSatModInputsFour;    // ASI1, ASI2, auto(ASI1), auto(ASI2)
extern const TextValueTable kSatModInputsWithIp;  // ASI1..ASI4, IPIN (variants 0x1234..0x1236)
extern const TextValueTable kSatModOutputModes;   // single tone, modulation, off

// 0x76: every plain row, the two switches (42, 43) included. 0x4B: the same without the switches,
// which go back as read there.
extern const TBlockLayout kD76ParamLayout;
extern const TBlockLayout kD4BParamLayout;

// 1000 ms read with the request echoed; 3000 ms write with the header echoed; no read after a
// write (the panel reads again itself, after its other writes).
TBlockRequests SatModRequests(int deviceType);

// ---- DVB-S2 input address and SFN blocks ---------------------------------------------------------

inline constexpr int kD76InputIpSize = 24;
inline constexpr int kD76InputIpTextSize = 20;
inline constexpr int kD76InputIpPortOffset = 20;
inline constexpr int kD76SfnSize = 4;

// The IPv4 address as dotted text (NUL-terminated) and the UDP port of the IP input.
struct D76InputIpBlock
{
    quint32 address = 0; // host order; 0 when the text is not an address
    quint16 port = 0;
    std::array<std::uint8_t, 2> reserved{};  // 22..23, sent back as read

    static D76InputIpBlock decode(std::span<const std::uint8_t> bytes);
    // Address text zero-padded to its 20 bytes.
    std::array<std::uint8_t, kD76InputIpSize> encode() const;
    bool operator==(const D76InputIpBlock &) const = default;
};

// The ASI inputs taking part in SFN (bits 0..3 of byte 0) and the input mode (byte 3).
struct D76SfnBlock
{
    std::uint8_t asiInputs = 0;
    std::array<std::uint8_t, 2> reserved{}; // 1..2, sent back as read
    std::uint8_t inputMode = 0;             // 0 Normal, 1 SFN

    static D76SfnBlock decode(std::span<const std::uint8_t> bytes);
    std::array<std::uint8_t, kD76SfnSize> encode() const;
    bool operator==(const D76SfnBlock &) const = default;
};

extern const TextValueTable kD76InputModes; // Normal, SFN

} // namespace orvik::panels
