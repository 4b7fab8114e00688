#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// Blocks of the 0x4D card page that the 0x4F card page shares.

namespace orvik::panels {

// Packet count (1 byte, 0..255): 'G' T 0x35 reads it after the 3 echoed bytes, 'G' T 0x34 + the
// byte writes it (the reply is not judged). Types 0x4D and 0x4F.
extern const TBlockLayout kPacketCountLayout;
TBlockRequests PacketCountRequests(int type);

} // namespace orvik::panels
