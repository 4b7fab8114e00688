/*
 * Lays out the three EIT times as big-endian 32-bit numbers and builds the requests that read and
 * write them for one card.
 */
#include "panels/core/d4a_blocks.h"

#include "toolbox/transport/field_row.h"

namespace orvik::panels {

namespace {

constexpr TFieldRow kD4AEitTimesRows[] = {
    WholeRow("edtParse_time", 0, 4).BigEndian().Caption("Parse Time"),
    WholeRow("edtCurrent_next_update_time", 4, 4).BigEndian().Caption("Current Next Update Time"),
    WholeRow("edtPrearrange_update_time", 8, 4).BigEndian().Caption("Prearrange Update Time"),
};

} // namespace

// The rows cover all 12 bytes, so starting from zeros loses nothing.
const TBlockLayout kD4AEitTimesLayout{"0x4A EIT times", 12, kD4AEitTimesRows, SetStart::Zeros};

TBlockRequests D4AEitTimesRequests(int card)
{
    TBlockRequests r;
    // The card number travels as one byte, right after the command.
    r.readRequest = QByteArray("\x47\x4A\x69", 3) + char(card);
    r.writeHeader = QByteArray("\x47\x4A\x6A", 3) + char(card);
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    return r;
}

} // namespace orvik::panels
