#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// Blocks of the 0x4A card page.

namespace orvik::panels {

// EIT times (12 bytes, big-endian seconds): parse time, current/next update time, prearranged
// update time. 'G' 0x4A 0x69 card reads it after the 4 echoed bytes; 0x6A card + block writes it.
extern const TBlockLayout kD4AEitTimesLayout;
TBlockRequests D4AEitTimesRequests(int card);

} // namespace orvik::panels
