#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// Blocks of the 0x4F card page: the anti-jitter switch, the BAT settings and the DVB-T output
// record, and the rule that reads the hardware variant out of the device status record.

namespace orvik::panels {

inline constexpr std::uint8_t kD4FType = 0x4F;

// Anti-jitter (4 bytes, one little-endian word, non-zero on): 'G' 0x4F 0x51 card reads it after the
// 4 echoed bytes, 'G' 0x4F 0x50 card + the word writes it (the reply is not judged).
extern const TBlockLayout kD4FAntiJitterLayout;
TBlockRequests D4FAntiJitterRequests(int card);

// BAT settings (40 bytes, big-endian words): parse flag (0), input channel address (4, first octet
// first), input channel port (8), twenty bytes not interpreted (12), manual (32: 1 manual, 0 auto)
// and custom (36: 1 custom, 0 transparent). The two last are radio pairs the page shows itself.
// 'G' 0x4F 0x41 card reads, 'G' 0x4F 0x40 card + the block writes (the reply is not judged).
extern const TBlockLayout kD4FBatLayout;
inline constexpr int kD4FBatManualOffset = 32;
inline constexpr int kD4FBatCustomOffset = 36;
TBlockRequests D4FBatRequests(int card);

// DVB-T outputs (88 bytes, 22 little-endian words): the modulation shared by both outputs, three DAC
// values, per channel a frequency (kHz), a switch and a gain code, and an all-gain code per output.
// The gain codes are not rows: the tab snaps its gain edits to the gain tables. Both requests carry
// the 8-byte header 'G' 0x4F command card and the DVB-T output block marker; 0x3C reads (the record
// follows the echoed header), 0x3D + the record writes (the reply is not judged).
extern const TBlockLayout kD4FDvbtLayout;
inline constexpr int kD4FDvbtSize = 88;
// Output 1 channel 1, output 1 channel 2, output 2 channel 1, output 2 channel 2.
inline constexpr std::array<int, 4> kD4FDvbtGainOffsets{64, 68, 72, 76};
// Output 1, output 2.
inline constexpr std::array<int, 2> kD4FDvbtAllGainOffsets{80, 84};
TBlockRequests D4FDvbtRequests(int card);

// What the status record says of the hardware: group, subgroup and model. Taken from words 13 to
// 15 (record bytes 26-31, low byte first) unless all three are zero; then from word 3 (bytes 6-7):
// group bits 15..13, subgroup bits 12..9, model bits 8..0.
struct TD4FVariant
{
    unsigned group = 0;
    unsigned subgroup = 0;
    unsigned model = 0;
    bool operator==(const TD4FVariant &) const = default;
};
// The words that decide the variant: word 3, words 13, 14 and 15.
using TD4FVariantWords = std::array<std::uint16_t, 4>;
TD4FVariantWords D4FVariantWords(std::span<const std::uint8_t, 36> record);
TD4FVariant D4FVariantOf(const TD4FVariantWords &words);

// What a variant shows. The defaults, then the row of the group; subgroup 1 adds the BAT group
// and the multiplex page's BAT flag and takes its NIT tab away.
struct TD4FVisibility
{
    // Output channel tabs the group lays out (0: the tabs stay as they are).
    int outTabs = 0;
    // Tabs of the card page.
    bool tabCh = true;
    bool tabOut3 = false;
    bool tabDvbt = false;
    bool tabDvbtTarv = false;
    // Controls of the card page.
    bool psiEdit = true;
    bool filterInputCaInfo = true;
    bool shareEmm = true;
    bool dataShare = true;
    bool bat = false;
    bool antiJitter = false;
    // Controls of the multiplex page.
    bool muxTvct = false;
    bool muxIpScrambled = true;
    bool muxIsBatChannel = false;
    bool muxOutputStream2 = false; // its edit and label, and the Mbps label beside them
    bool muxSdt = true;
    bool muxTransparentIp = true;
    bool muxNitInsert = true;
    bool muxNitTab = true;
    bool muxScramblerTab = true;
    bool operator==(const TD4FVisibility &) const = default;
};
TD4FVisibility D4FVisibilityOf(const TD4FVariant &variant);

} // namespace orvik::panels
