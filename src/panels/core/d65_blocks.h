#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// The ASI distributor (device type 0x65): six outputs, each carrying input "ASI1" (1) or "ASI2" (2).

namespace orvik::panels {

inline constexpr int kD65DeviceType = 0x65;

// Bytes 0..5: the input of outputs 1..6 (255 for a group with no selection); bytes 6, 7 go back as
// last read. 'G' 0x65 0x03 reads (echoed), 0x04 writes (header echoed).
extern const TBlockLayout kD65OutputsLayout;
TBlockRequests D65OutputsRequests();

// The 20-byte service-IP record: the address in network order; the other 16 bytes go out as 0.
// 0x62 reads (echoed), 0x63 writes.
extern const TBlockLayout kD65ServiceIpLayout;
TBlockRequests D65ServiceIpRequests();

// The input counts (two 16-bit big-endian numbers after a 3-byte head that is not compared): 0x10.
// A count x 188 / 128 is the rate in kbit/s.
extern const TBlockLayout kD65RatesLayout;
TBlockRequests D65RatesRequests();

} // namespace orvik::panels
