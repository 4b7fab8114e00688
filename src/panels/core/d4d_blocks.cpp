/*
 * Lays out the one-byte packet count and builds its read and write requests for the card type the
 * caller names.
 */
#include "panels/core/d4d_blocks.h"

#include "toolbox/transport/field_row.h"

namespace orvik::panels {

namespace {

constexpr TFieldRow kD4DPacketCountRows[] = {
    WholeRow("edtPkt_count", 0, 1).Caption("PACKETS_COUNT"),
};

} // namespace

const TBlockLayout kPacketCountLayout{"QAM card packet count", 1, kD4DPacketCountRows, SetStart::Zeros};

TBlockRequests PacketCountRequests(int type)
{
    TBlockRequests r;
    // The type byte is the caller's, so one function serves both card pages.
    r.readRequest = QByteArray("\x47", 1) + char(type) + char(0x35);
    r.writeHeader = QByteArray("\x47", 1) + char(type) + char(0x34);
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    return r;
}

} // namespace orvik::panels
