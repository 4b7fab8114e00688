#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

// The SFN adapter of a DTMB single-frequency network (panel-table key 20 = 0x14, family letter 'U'):
// its parameter block and its alarm status.

namespace orvik::panels {

inline constexpr int kSfnStatusType = 0x55; // 'U'
// The tree type of its nodes: the type the panel is listed under in the online list.
inline constexpr int kSfnDevType = 20;
inline constexpr int kSfnParamSize = 24;

// The 24-byte parameter block, kept in the panel: 'G' 'U' 0x03 reads it, 'G' 'U' 0x04 + block
// writes it. Bytes 21..23 are not shown and go back as last read.
extern const TBlockLayout kSfnParamLayout;
TBlockRequests SfnParamRequests();

// The alarm status: 'G' 'U' 0x05, one byte after the echo; 0 lights the lamp red, any other value
// shows it silver.
extern const TBlockLayout kSfnStatusLayout;
TBlockRequests SfnStatusRequests();

} // namespace orvik::panels
