/*
 * Describes the channel switches and lock lamps of the ASI/E1 adapter and builds the requests that
 * carry them. Both directions and the status use the same helper and timeouts, and differ in their
 * command bytes and rows.
 */
#include "panels/core/d11_blocks.h"

namespace orvik::panels {

namespace {

// One byte per channel, at offset channel number minus 1; the E1-to-ASI rows follow the same
// order.
constexpr TFieldRow kD11AsiToE1Rows[] = {
    FlagRow("cbAsiToE1Ch1", 0, 1), FlagRow("cbAsiToE1Ch2", 1, 1),
    FlagRow("cbAsiToE1Ch3", 2, 1), FlagRow("cbAsiToE1Ch4", 3, 1),
};
constexpr TFieldRow kD11E1ToAsiRows[] = {
    FlagRow("cbE1ToAsiCh1", 0, 1), FlagRow("cbE1ToAsiCh2", 1, 1),
    FlagRow("cbE1ToAsiCh3", 2, 1), FlagRow("cbE1ToAsiCh4", 3, 1),
};
// 0 shows red; every other value green.
constexpr TFieldRow kD11StatusRows[] = {
    LampRow("shpAsiLock", 0, 1).Lights(0, LampColour::Red, LampColour::Green),
    LampRow("shpE1H1Lock", 1, 1).Lights(0, LampColour::Red, LampColour::Green),
    LampRow("shpE1H2Lock", 2, 1).Lights(0, LampColour::Red, LampColour::Green),
    LampRow("shpE1H3Lock", 3, 1).Lights(0, LampColour::Red, LampColour::Green),
    LampRow("shpE1H4Lock", 4, 1).Lights(0, LampColour::Red, LampColour::Green),
};

constexpr int kD11TimeoutMs = 500;

// A negative `write` stands for no write command. 0 cannot play that part here, because 0x00 is
// the command that writes the ASI-to-E1 switches.
TBlockRequests d11Requests(char read, char write)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x50", 2) + read;
    // Adding a char appends exactly one byte, so command 0x00 is kept and the header is the three
    // bytes 47 50 00.
    requests.writeHeader = write >= 0 ? QByteArray("\x47\x50", 2) + write : QByteArray();
    requests.readTimeoutMs = kD11TimeoutMs;
    requests.writeTimeoutMs = kD11TimeoutMs;
    requests.writeReply = WriteReply::EchoHeader; // awaited, not examined
    requests.checkEcho = false;
    return requests;
}

} // namespace

// The four one-byte rows cover the whole block, so starting from zeros loses no other setting.
const TBlockLayout kE1AsiToE1Layout{"E1 adapter ASI to E1 channels", 4, kD11AsiToE1Rows, SetStart::Zeros};
const TBlockLayout kE1ToAsiLayout{"E1 adapter E1 to ASI channels", 4, kD11E1ToAsiRows, SetStart::Zeros};
const TBlockLayout kE1StatusLayout{"E1 adapter lock status", 5, kD11StatusRows, SetStart::Zeros};

TBlockRequests E1AsiToE1Requests()
{
    return d11Requests('\x02', '\x00');
}

TBlockRequests E1ToAsiRequests()
{
    return d11Requests('\x03', '\x01');
}

TBlockRequests E1StatusRequests()
{
    return d11Requests('\x04', -1);
}

} // namespace orvik::panels
