/*
 * Describes where each value sits in the blocks of the TS-over-IP adapter and builds the command
 * bytes that read and write them. The four blocks each pair a layout with a request function, and
 * those functions share one helper. The password is plain text, so it has command bytes but no
 * layout.
 */
#include "panels/core/d0e_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD0eDirections[] = {{"ASI2IP", 1}, {"IP2ASI", 2}, {"IP2ASI + ASI2IP", 3}};
constexpr TTextValue kD0eProtocols[] = {{"RTP", 1}, {"UDP", 2}};

// The rows fill the block without gaps: 4 + 2 + 1 + 1 = 8 bytes, the size given to the layout.
constexpr TFieldRow kD0eStreamRows[] = {
    IpRow("ipStream", 0).BigEndian(),
    WholeRow("edtPort", 4, 2),
    ChoiceRow("rgDirection", 6, 1, kD0eDirections),
    ChoiceRow("rgProtocol", 7, 1, kD0eProtocols),
};
constexpr TFieldRow kD0eEncryptRows[] = {FlagRow("chkEncrypt", 0, 1)};
constexpr TFieldRow kD0eInputRows[] = {
    IpRow("ipInput", 0).BigEndian(),
    WholeRow("edtInpu_port", 4, 2).BigEndian().Port(),
};
constexpr TFieldRow kD0eRatesRows[] = {
    WholeRow("edtIP2ASI", 0, 4).BigEndian().ReadOnly(),
    WholeRow("edtASI2IP", 4, 4).BigEndian().ReadOnly(),
};

// A `write` of 0 means the block cannot be written and leaves the header empty; this works because
// no write command passed here is 0. Read command 0x03 gives the request 47 49 03.
TBlockRequests d0eRequests(char read, char write, int readTimeoutMs, WriteReply reply)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x49", 2) + read;
    requests.writeHeader = write ? QByteArray("\x47\x49", 2) + write : QByteArray();
    requests.readTimeoutMs = readTimeoutMs;
    requests.writeTimeoutMs = kTsOverIpShortTimeoutMs;
    requests.writeReply = reply;
    requests.checkEcho = false;
    return requests;
}

} // namespace

const TBlockLayout kTsOverIpStreamLayout{"TS-over-IP stream settings", 8, kD0eStreamRows, SetStart::LastRead};
const TBlockLayout kTsOverIpEncryptLayout{"TS-over-IP encryption", 1, kD0eEncryptRows, SetStart::Zeros};
const TBlockLayout kTsOverIpInputLayout{"TS-over-IP input address", 6, kD0eInputRows, SetStart::Zeros};
const TBlockLayout kTsOverIpRatesLayout{"TS-over-IP rates", 8, kD0eRatesRows, SetStart::Zeros};

TBlockRequests TsOverIpStreamRequests()
{
    return d0eRequests('\x03', '\x04', 500, WriteReply::None);
}

TBlockRequests TsOverIpEncryptRequests()
{
    return d0eRequests('\x13', '\x14', kTsOverIpShortTimeoutMs, WriteReply::EchoHeader);
}

TBlockRequests TsOverIpInputRequests()
{
    return d0eRequests('\x19', '\x1A', kTsOverIpShortTimeoutMs, WriteReply::EchoHeader);
}

TBlockRequests TsOverIpRatesRequests()
{
    // The rates come from the adapter and their rows are read-only, so no write command is passed.
    return d0eRequests('\x05', 0, 500, WriteReply::None);
}

QByteArray TsOverIpPasswordReadRequest()
{
    return QByteArray("\x47\x49\x15", 3);
}

QByteArray TsOverIpPasswordWriteHeader()
{
    return QByteArray("\x47\x49\x16", 3);
}

} // namespace orvik::panels
