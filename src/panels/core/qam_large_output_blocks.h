#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <array>
#include <cstdint>

// The large QAM output part of the multi-card QAM modulators (types 0x90, 0x4A, 0x4C, 0x4F) and the
// second QAM output design of type 0x4F: the lists that follow the device's hardware variant (or
// output mode) and the J.83 annex, and the blocks they edit. Gain words carry level table codes
// (toolbox/tables/gain_levels.h); the parts snap their gain edits to those tables themselves, so the
// gain words are not rows here.

namespace orvik::panels {

// Constellation lists: DVB-C (and J.83 A) is kQamConstellations; J.83 C and J.83 B carry their own
// values for the same two texts.
extern const TTextValue kQamJ83cConstellations[2]; // "64QAM" 2, "256QAM" 4
extern const TTextValue kQamJ83bConstellations[2]; // "64QAM" 5, "256QAM" 6
// The annex list, in this order: "J.83 A (DVB-C)" 0, "J.83 B" 2, "J.83 C" 1.
extern const TTextValue kQamAnnexes[3];
// Bandwidth lists (kHz).
extern const TTextValue kQamBandwidths6[1];       // "6MHz"
extern const TTextValue kQamBandwidths8[1];       // "8MHz"
extern const TTextValue kQamBandwidths876[3];     // "8MHz", "7MHz", "6MHz"
extern const TTextValue kQamBandwidths86[2];      // "8MHz", "6MHz"
extern const TTextValue kQamBandwidthsAll[3];     // every bandwidth a block may carry
extern const TTextValue kQamFrequencyModes[5];    // "1" 1 .. "5" 5

// Roll-off words; in the J.83 lists a roll-off also names the annex.
enum QamRollOff : int {
    kQamRollOff012 = 0, // J.83 B with 256QAM
    kQamRollOff013 = 1, // J.83 C
    kQamRollOff015 = 2, // J.83 A
    kQamRollOff018 = 3, // J.83 B with 64QAM
};
enum QamAnnex : int { kQamAnnexA = 0, kQamAnnexC = 1, kQamAnnexB = 2 };

// The annex a roll-off word names (-1: none, the selection stays).
int QamAnnexOfRollOff(std::int64_t rollOff);
// The roll-off a Set sends for the annex and the constellation (-1: the selection stays).
int QamRollOffOfAnnex(int annex, int constellation);
// The symbol rate text the J.83 B constellation sets ("5.057" for 5, "5.361" for 6; empty otherwise).
const char *QamJ83bSymbolRate(int constellation);

// Offsets of the gain words in the 60- and 76-byte blocks: channels 1 to 4, then all channels.
inline constexpr std::array<int, 4> kQamChannelGainOffsets{36, 40, 44, 48};
inline constexpr int kQamAllGainOffset = 52;

// The 60-byte block as the large part edits it (word 56 reserved, sent as 0), the same with the
// frequency mode at 56 (type 0x4F), and the 76-byte block of the second design (frequency mode, then
// the four output frequencies in kHz). Requests: QamOutputPartRequests (0x01 / 0x02) and
// QamV2OutputRequests (0x3A / 0x3B).
extern const TBlockLayout kQamLargeOutputLayout;
extern const TBlockLayout kQamLargeOutputLayout4F;
extern const TBlockLayout kQamV2OutputLayout;

inline constexpr std::uint8_t kQamV2OutputGet = 0x3A;
inline constexpr std::uint8_t kQamV2OutputSet = 0x3B;
// 'G' 0x4F 0x3A card part and 'G' 0x4F 0x3B card part + block, 500 ms each; the write's reply is not
// looked at and is followed by a read.
TBlockRequests QamV2OutputRequests(int card, int part);

} // namespace orvik::panels
