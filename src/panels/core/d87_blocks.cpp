/*
 * Maps the output settings at the tail of the encoder's main block to controls and builds its
 * requests.
 */
#include "panels/core/d87_blocks.h"

namespace orvik::panels {

namespace {

// Both flags are stored inverted: ticked is 0, unticked is 1.
constexpr TFieldRow kD87CommonRows[] = {
    IpRow("ipOutput", 424).BigEndian().Caption("Output Ip Address"),
    WholeRow("edtPort", 428, 2).Caption("Port"),
    WholeRow("scbOutput_stream", 416, 4).Caption("Output Bitrate"),
    HexRow("edtorg_network_id", 430, 2).Caption("Original Network ID(0x)"),
    HexRow("edtTrans_stream_id", 432, 2).Caption("Transport Stream ID(0x)"),
    FlagRow("chkIp_out_enable", 420, 4).OnOff(0, 1).Caption("IP Output Enable"),
    FlagRow("chkSDT_insert", 434, 1).OnOff(0, 1).Caption("SDT Insertion"),
};

} // namespace

// The rows start at byte 416, so a Set builds on the last block read; zeros would wipe the channel
// records.
const TBlockLayout kD87ParamLayout{"D87 main block", kD87BlockSize, kD87CommonRows, SetStart::LastRead};

TBlockRequests D87Requests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("G\x87\x01", 3);
    requests.writeHeader = QByteArray("G\x87\x02", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

} // namespace orvik::panels
