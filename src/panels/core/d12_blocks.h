#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

// The DVB-T modulator (panel-table key 18 = 0x12, family letter 'S'): its parameter block and the
// NIT datagram header.

namespace orvik::panels {

// What the device answers as its type in the status reply.
inline constexpr int kDvbtStatusType = 0x53; // 'S'
inline constexpr int kDvbtParamSize = 32;

// The 32-byte parameter block: 'G' 'S' 0x03 reads it, 'G' 'S' 0x04 + block writes it. A Set builds
// it afresh: the reserved bytes 24..26 and 29..31 go out as 0.
extern const TBlockLayout kDvbtParamLayout;
TBlockRequests DvbtParamRequests();

// The input selector beside the block (hidden, not carried): its one row "SPI" = 1.
TextValueTable DvbtInputChoices();

// The header of the NIT datagrams ('G' 'S' 0x0C); the NIT packets follow in 1000-byte fragments.
QByteArray DvbtNitHeader();
inline constexpr int kDvbtNitChunk = 1000;
// The largest NIT the panel sends (the packets of one section fit many times over).
inline constexpr int kDvbtNitBufferSize = 65536;

} // namespace orvik::panels
