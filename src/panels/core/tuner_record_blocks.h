#pragma once

// Layouts of the blocks whose fields the panels reach through codecs rather than bound rows, so
// that the conformance walk covers them too: the 16-byte tuner record and the blocks that carry
// it (the 0x93 tuner block, the tuner blocks of the 0x4A and 0x4D cards, the tuner records inside
// the 0x88 parameter block and the 0xA2 channel records), the 0x4A card's packed four-output QAM
// record and the 0x80 PID pass-through table.

#include "toolbox/transport/block_layout.h"

namespace orvik::panels {

// The 16-byte tuner record (TTunerInputParams): frequency, second value, symbol rate, two
// selections; the last two bytes are carried as read.
const TBlockLayout &TunerRecordLayout();
// 0x93: six tuner records, the lock bytes of the eight inputs, the input kinds and the signals.
const TBlockLayout &D93TunerBlockLayout();
// The single-card QAM panels' tuner blocks: 0x4A (eight inputs, 200 bytes), 0x4D (six, 142 bytes).
const TBlockLayout &QamTunerBlock8Layout();
const TBlockLayout &QamTunerBlock6Layout();
// The tuner records inside the 0x88 parameter block (inputs 1 to 4) and inside the eight 0xA2
// channel records; the other bytes of those blocks belong to their own layouts.
const TBlockLayout &D88TunerRecordsLayout();
const TBlockLayout &DA2TunerRecordsLayout();
// The 0x4A card's packed four-output QAM record (big-endian; bytes 21 to 43 carried as read).
const TBlockLayout &Out4QamRecordLayout();
// The 0x80 PID pass-through table: entry count, 256 input ports, 256 old PIDs, 256 new PIDs.
const TBlockLayout &D80PassTableLayout();

} // namespace orvik::panels
