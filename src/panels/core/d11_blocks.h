#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// The 4-channel ASI/E1 adapter (panel-table key 17 = 0x11, wire type 0x50): the channel switches
// of each direction (four bytes, not 0 = on) and the lock status (five bytes: ASI, E1 lines 1..4,
// not 0 = locked). Replies carry their bytes after a 3-byte head that is not compared.

namespace orvik::panels {

inline constexpr int kE1TreeType = 17;

// ASI to E1: 'G' 'P' 0x02 reads, 0x00 writes.
extern const TBlockLayout kE1AsiToE1Layout;
TBlockRequests E1AsiToE1Requests();
// E1 to ASI: 0x03 reads, 0x01 writes.
extern const TBlockLayout kE1ToAsiLayout;
TBlockRequests E1ToAsiRequests();
// Lock lamps: 0x04 reads (green locked, red not).
extern const TBlockLayout kE1StatusLayout;
TBlockRequests E1StatusRequests();

} // namespace orvik::panels
