/*
 * Describes the tuner gateway's data as tables of rows, each tying a named control to an offset,
 * and wraps each table in a layout with its block size. The request functions supply the command
 * bytes and time-outs that go with the parameter, SFN and gateway layouts. Channel data takes a
 * further path: a 36-byte record is copied out of the large block, shown or changed on its own,
 * and put back at the same place. A change to a record therefore reaches the block only through
 * PutDA2ChannelRecord.
 */
#include "panels/core/da2_blocks.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kDA2PacketModeRows[] = {{"188B", 0}, {"AUTO", 1}};
constexpr TTextValue kDA2SfnModeRows[] = {{"Normal", 0}, {"SFN", 1}};

// Offset 288 is the first byte after the eight channel records (8 x 36). The MAC address takes one
// row per byte, 292 to 297, and ends just before the input kinds at 300.
constexpr TFieldRow kDA2ParamRows[] = {
    IpRow("ipServiceIP", 288).Caption("Service IP"),
    HexRow("edtMacAddr1", 292, 1).Digits(2),
    HexRow("edtMacAddr2", 293, 1).Digits(2),
    HexRow("edtMacAddr3", 294, 1).Digits(2),
    HexRow("edtMacAddr4", 295, 1).Digits(2),
    HexRow("edtMacAddr5", 296, 1).Digits(2),
    HexRow("edtMacAddr6", 297, 1).Digits(2),
};

// Channels 1 to 6 are tuners, 7 and 8 the ASI inputs.
constexpr TFieldRow kDA2StatusRows[] = {
    LampRow("shaTuner1", kDA2LockOffset + 0, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaTuner2", kDA2LockOffset + 1, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaTuner3", kDA2LockOffset + 2, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaTuner4", kDA2LockOffset + 3, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaTuner5", kDA2LockOffset + 4, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaTuner6", kDA2LockOffset + 5, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaASI1", kDA2LockOffset + 6, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaASI2", kDA2LockOffset + 7, 1).Lights(1, LampColour::Green, LampColour::Red),
    LampRow("shaTuner1Overflow", kDA2OverflowOffset + 0, 1),
    LampRow("shaTuner2Overflow", kDA2OverflowOffset + 1, 1),
    LampRow("shaTuner3Overflow", kDA2OverflowOffset + 2, 1),
    LampRow("shaTuner4Overflow", kDA2OverflowOffset + 3, 1),
    LampRow("shaTuner5Overflow", kDA2OverflowOffset + 4, 1),
    LampRow("shaTuner6Overflow", kDA2OverflowOffset + 5, 1),
    LampRow("shaASI1Overflow", kDA2OverflowOffset + 6, 1),
    LampRow("shaASI2Overflow", kDA2OverflowOffset + 7, 1),
};

// The port edits carry no limits here: a port past 16 bits is refused at Set, never clamped or
// cut; the frame binds the port check on leaving the edit itself.
constexpr TFieldRow kDA2OutputRows[] = {
    IpRow("ipDataIP", 0).Caption("Output IP"),
    WholeRow("edtPortNumber", 12, 2).Caption("Dest Port"),
    FlagRow("chkIPOutEnable", 14, 1).Caption("Enable"),
    WholeRow("edtSourcePort", 32, 2).Caption("Source Port"),
};

constexpr TFieldRow kDA2SfnRows[] = {
    ChoiceRow("cbSFN", 0, 4, kDA2SfnModeRows).NoneWhenAbsent().Caption("SFN"),
};

// BigEndian() is needed on both rows because an address row without it, such as the service IP,
// follows the little-endian order of the other blocks.
constexpr TFieldRow kDA2GatewayRows[] = {
    IpRow("ipGateway", 0).BigEndian().Caption("Gateway"),
    IpRow("ipMask", 4).BigEndian().Caption("Mask"),
};

// The three exchanges differ just in the command byte, so settings changed here affect all of
// them.
TBlockRequests da2Requests(std::uint8_t get, std::uint8_t set)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\xA2", 2) + char(get);
    requests.writeHeader = QByteArray("\x47\xA2", 2) + char(set);
    requests.readTimeoutMs = kDA2TimeoutMs;
    requests.writeTimeoutMs = kDA2TimeoutMs;
    requests.writeReply = WriteReply::None;
    requests.reReadAfterSet = false;
    requests.checkEcho = false;
    return requests;
}

} // namespace

const TBlockLayout kDA2ParamLayout{"DA2 tuner gateway parameters", kDA2BlockSize, kDA2ParamRows, SetStart::Zeros};
const TBlockLayout kDA2StatusLayout{"DA2 tuner gateway status", kDA2BlockSize, kDA2StatusRows, SetStart::LastRead};
// Row offsets count from the start of one record, not of the block, so this layout needs a record
// already cut out. The destination port of channel index 2 lies at 2 x 36 + 12 = 84 in the block,
// but at 12 here.
const TBlockLayout kDA2OutputLayout{"DA2 tuner gateway output channel", kDA2ChannelStride, kDA2OutputRows,
                                    SetStart::Zeros};
const TBlockLayout kDA2SfnLayout{"DA2 tuner gateway SFN mode", 4, kDA2SfnRows, SetStart::Zeros};
const TBlockLayout kDA2GatewayLayout{"DA2 tuner gateway gateway and mask", 8, kDA2GatewayRows, SetStart::Zeros};

const TextValueTable kDA2PacketModes{kDA2PacketModeRows};

TBlockRequests DA2ParamRequests()
{
    return da2Requests(0x03, 0x04);
}

TBlockRequests DA2SfnRequests()
{
    return da2Requests(0x05, 0x06);
}

// In these three pairs the write code follows the read code. The packet modes are the other way
// round, with 0x07 writing and 0x08 reading.
TBlockRequests DA2GatewayRequests()
{
    return da2Requests(0x09, 0x0A);
}

QByteArray DA2ChannelRecord(const QByteArray &block, int channel)
{
    // The padding makes the result 36 bytes long even when the block ends early: for channel 7,
    // which starts at 252, a 260-byte block yields 8 bytes and 28 zeros.
    return block.mid(kDA2ChannelStride * channel, kDA2ChannelStride).leftJustified(kDA2ChannelStride, '\0');
}

void PutDA2ChannelRecord(QByteArray &block, int channel, const QByteArray &record)
{
    const int at = kDA2ChannelStride * channel;
    // A record of the wrong size or a place outside the block leaves the block untouched, with no
    // report to the caller. Channel 7 ends at 288, so the block must hold at least that much.
    if (record.size() != kDA2ChannelStride || at < 0 || at + kDA2ChannelStride > block.size())
        return;
    // Old and new parts have equal length, so nothing behind the record shifts.
    block.replace(at, kDA2ChannelStride, record);
}

TTunerInputParams DA2TunerParams(const QByteArray &record)
{
    return TunerInputRecordAt(record, kDA2TunerInRecord);
}

// Works on the caller's record at bytes 16 to 31; the ports and output address around them belong
// to the output rows.
void PutDA2TunerParams(QByteArray &record, const TTunerInputParams &params)
{
    PutTunerInputRecordAt(record, kDA2TunerInRecord, params);
}

} // namespace orvik::panels
