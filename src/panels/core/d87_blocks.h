#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// The four-channel H.264 encoder with IP output (device type 0x87): its 435-byte main block
// ('G' 0x87 0x01 reads it after a 3-byte echo, 'G' 0x87 0x02 + block writes it), numbers
// little-endian: the four channel records at 0, 104, 208 and 312 (the 0x87 layout of
// encoder_channel_record.h), then 416 output bit rate in kbit/s (4), 420 IP output off flag (4;
// 0 = on), 424 output IP address (network order), 428 output UDP port (2), 430 original network
// id (2), 432 transport stream id (2) and 434 SDT insertion off flag (1; 0 = on). The TTL and the
// profile block travel beside it as for type 0x66 (d66_blocks.h); there is no service IP.

namespace orvik::panels {

inline constexpr int kD87DeviceType = 0x87;
inline constexpr int kD87BlockSize = 435;

extern const TBlockLayout kD87ParamLayout;
// Read 1000 ms; write 3000 ms with the header echoed.
TBlockRequests D87Requests();

} // namespace orvik::panels
