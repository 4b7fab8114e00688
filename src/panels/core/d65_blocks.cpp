/*
 * Lays out three small blocks of the distributor and pairs each with the requests that carry it.
 * One helper fills in the requests, so the public functions choose only command bytes and
 * timeouts; the rates alone go further and turn the echo check off.
 */
#include "panels/core/d65_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kD65Inputs[] = {{"ASI1", 1}, {"ASI2", 2}};

constexpr TFieldRow kD65OutputRows[] = {
    ChoiceRow("rgOUTChannel1", 0, 1, kD65Inputs), ChoiceRow("rgOUTChannel2", 1, 1, kD65Inputs),
    ChoiceRow("rgOUTChannel3", 2, 1, kD65Inputs), ChoiceRow("rgOUTChannel4", 3, 1, kD65Inputs),
    ChoiceRow("rgOUTChannel5", 4, 1, kD65Inputs), ChoiceRow("rgOUTChannel6", 5, 1, kD65Inputs),
};
constexpr TFieldRow kD65ServiceIpRows[] = {IpRow("ipService", 0).BigEndian()};
constexpr TFieldRow kD65RatesRows[] = {
    WholeRow("edtCurStream1", 0, 2).BigEndian().ReadOnly(),
    WholeRow("edtCurStream2", 2, 2).BigEndian().ReadOnly(),
};

TBlockRequests d65Requests(char read, char write, int readTimeoutMs, int writeTimeoutMs)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x65", 2) + read;
    // A zero write byte leaves the header empty, which is how the rates, whose rows are read-only,
    // go without a write command. Command 0 can therefore not be passed as a real write.
    requests.writeHeader = write ? QByteArray("\x47\x65", 2) + write : QByteArray();
    requests.readTimeoutMs = readTimeoutMs;
    requests.writeTimeoutMs = writeTimeoutMs;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

} // namespace

// No row covers bytes 6 and 7, so starting from zeros instead of the last read block would clear
// them on a write.
const TBlockLayout kD65OutputsLayout{"D65 output inputs", 8, kD65OutputRows, SetStart::LastRead};
const TBlockLayout kD65ServiceIpLayout{"D65 service IP", 20, kD65ServiceIpRows, SetStart::Zeros};
const TBlockLayout kD65RatesLayout{"D65 input counts", 4, kD65RatesRows, SetStart::Zeros};

TBlockRequests D65OutputsRequests()
{
    return d65Requests('\x03', '\x04', 1000, 3000);
}

TBlockRequests D65ServiceIpRequests()
{
    return d65Requests('\x62', '\x63', 500, 500);
}

TBlockRequests D65RatesRequests()
{
    TBlockRequests requests = d65Requests('\x10', 0, 1000, 1000);
    requests.checkEcho = false;
    return requests;
}

} // namespace orvik::panels
