/*
 * Converts the channel, mapping, address, decoder and output records of the IP gateway devices to
 * and from bytes, and describes their editable blocks as layouts. The decoders check the size
 * before they read, since the small integer helpers do no checking of their own. The device
 * profiles gather the layout and offsets that vary by type, so shared code such as
 * ParseMonitorRates can work from a profile. For type 0x69, pass-through rows are checked one by
 * one, gathered into a table per input channel and then packed into a write request.
 */
#include "panels/core/ip_gateway_blocks.h"

#include <QtCore/QtEndian>

namespace orvik::panels {

namespace {

// Fixes the byte order whatever the host uses: 0x01020304 is appended as 04 03 02 01.
void ipgwPut32(QByteArray &out, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// The caller must have made sure that four bytes exist at the offset. The data need not be
// aligned.
std::uint32_t ipgwGet32(QByteArrayView bytes, int at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.data() + at);
}

} // namespace

// Produces eight bytes: address at 0, port at 4, multicast at 6 and igmp at 7. decode reads the
// same offsets, so both must change together.
QByteArray TIpChannelEntry::encode() const
{
    QByteArray out;
    ipgwPut32(out, address);
    char p[2];
    qToLittleEndian(port, p);
    out.append(p, 2);
    out.append(char(multicast));
    out.append(char(igmp));
    return out;
}

bool TIpChannelEntry::decode(QByteArrayView bytes)
{
    // A wrong size is refused before a field is assigned, so the entry keeps its earlier values.
    if (bytes.size() != kSize)
        return false;
    address = ipgwGet32(bytes, 0);
    port = qFromLittleEndian<std::uint16_t>(bytes.data() + 4);
    multicast = std::uint8_t(bytes[6]);
    igmp = std::uint8_t(bytes[7]);
    return true;
}

std::optional<std::vector<TIpChannelEntry>> DecodeIpChannelBlock(QByteArrayView block, int count)
{
    // A negative count is ruled out before it is used as a size, and the product is computed in
    // qsizetype. The block may be longer than needed; the excess is ignored. A count of 0 gives an
    // empty list, not a failure.
    if (count < 0 || block.size() < qsizetype(count) * TIpChannelEntry::kSize)
        return std::nullopt;
    std::vector<TIpChannelEntry> entries(static_cast<std::size_t>(count));
    // The result of decode can be dropped because each slice has exactly the size it asks for.
    for (int i = 0; i < count; ++i)
        entries[std::size_t(i)].decode(block.sliced(qsizetype(i) * TIpChannelEntry::kSize, TIpChannelEntry::kSize));
    return entries;
}

// The byte order is input channel, program, output channel, matching decode below.
QByteArray TProgramMapEntry::encode() const
{
    QByteArray out;
    out.append(char(inputChannel));
    out.append(char(program));
    out.append(char(outputChannel));
    return out;
}

bool TProgramMapEntry::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    inputChannel = std::uint8_t(bytes[0]);
    program = std::uint8_t(bytes[1]);
    outputChannel = std::uint8_t(bytes[2]);
    return true;
}

std::optional<TServiceAddress> ParseServiceAddressReply(QByteArrayView reply)
{
    // 11 bytes are three leading bytes and two 4-byte values, at 3 and 7. The leading bytes are
    // not compared here, so a caller must match the reply to its request.
    if (reply.size() < 11)
        return std::nullopt;
    return TServiceAddress{ipgwGet32(reply, 3), ipgwGet32(reply, 7)};
}

// Puts the address at 3 and the mask at 7, the offsets from which the reply parser takes its two
// values.
QByteArray ServiceAddressWrite(int type, const TServiceAddress &value)
{
    QByteArray out;
    out.append('G');
    out.append(char(type));
    out.append(char(0x0B));
    ipgwPut32(out, value.address);
    ipgwPut32(out, value.mask);
    return out;
}

namespace {

// Channels count from 1 and take 8 bytes each, so channel 12 has its address at 88 and its port at
// 92. The macro expands to two rows separated by a comma and therefore fits only inside an
// initializer list.
#define IPGW_ADDRESS_ROW(n) IpRow("pnlIp" #n, 8 * ((n) - 1)), WholeRow("edtPort" #n, 8 * ((n) - 1) + 4, 2).Port()
#define IPGW_ADDRESS_ROWS                                                                                          \
    IPGW_ADDRESS_ROW(1), IPGW_ADDRESS_ROW(2), IPGW_ADDRESS_ROW(3), IPGW_ADDRESS_ROW(4), IPGW_ADDRESS_ROW(5),       \
        IPGW_ADDRESS_ROW(6), IPGW_ADDRESS_ROW(7), IPGW_ADDRESS_ROW(8), IPGW_ADDRESS_ROW(9), IPGW_ADDRESS_ROW(10),  \
        IPGW_ADDRESS_ROW(11), IPGW_ADDRESS_ROW(12)

// The stored value is the version number, not the list position: Ver2 is the second entry but is
// stored as 2.
constexpr TTextValue kIpgwIgmpVersions[] = {{"No", 0}, {"Ver2", 2}, {"Ver3", 3}};
// Byte 7 of the channel's entry; for channel 12 this is byte 95, the last of a 96-byte block.
#define IPGW_IGMP_ROW(n) ChoiceRow("cbIgmp" #n, 8 * ((n) - 1) + 7, 1, kIpgwIgmpVersions)

constexpr TFieldRow kIpgwAddressRows[] = {IPGW_ADDRESS_ROWS};
constexpr TFieldRow kIpgwAddressRowsIgmp[] = {
    IPGW_ADDRESS_ROWS,  IPGW_IGMP_ROW(1), IPGW_IGMP_ROW(2), IPGW_IGMP_ROW(3),  IPGW_IGMP_ROW(4),
    IPGW_IGMP_ROW(5),   IPGW_IGMP_ROW(6), IPGW_IGMP_ROW(7), IPGW_IGMP_ROW(8),  IPGW_IGMP_ROW(9),
    IPGW_IGMP_ROW(10), IPGW_IGMP_ROW(11), IPGW_IGMP_ROW(12),
};

// Byte 6 is an enable flag in this block, although TIpChannelEntry uses the same position for
// multicast.
#define IPGW_D72_ROW(n) IPGW_ADDRESS_ROW(n), FlagRow("cbIpEnable" #n, 8 * ((n) - 1) + 6, 1)
constexpr TFieldRow kD72PanelRows[] = {
    IPGW_D72_ROW(1),  IPGW_D72_ROW(2),  IPGW_D72_ROW(3), IPGW_D72_ROW(4),
    IPGW_D72_ROW(5),  IPGW_D72_ROW(6),  IPGW_D72_ROW(7), IPGW_D72_ROW(8),
    IPGW_D72_ROW(9),  IPGW_D72_ROW(10), IPGW_D72_ROW(11), IPGW_D72_ROW(12),
    IpRow("pnlUnicastIp", 96), IpRow("pnlUnicastMark", 100),
};

#undef IPGW_D72_ROW
#undef IPGW_IGMP_ROW
#undef IPGW_ADDRESS_ROWS
#undef IPGW_ADDRESS_ROW

} // namespace

const TBlockLayout kIpgwAddressLayout{"IP gateway input addresses", 96, kIpgwAddressRows, SetStart::LastRead};
// Uses the same twelve-channel rows on a block of 13 entries, 13 * 8 = 104 bytes. Bytes 96 to 103
// have no row, so they depend on starting from the last read to keep their values.
const TBlockLayout kIpgwAddressLayout13{"IP gateway multiplexer input addresses", 104, kIpgwAddressRows,
                                        SetStart::LastRead};
const TBlockLayout kIpgwAddressLayoutIgmp{"IP gateway receiver input addresses", 96, kIpgwAddressRowsIgmp,
                                          SetStart::LastRead};
const TBlockLayout kD72PanelLayout{"IP gateway transmitter outputs", kD72PanelBlockSize, kD72PanelRows,
                                   SetStart::LastRead};

// Serves the types that differ in their type byte alone; 0x01 reads and 0x02 writes.
TBlockRequests IpgwAddressRequests(int type)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47", 1) + char(type) + char(0x01);
    requests.writeHeader = QByteArray("\x47", 1) + char(type) + char(0x02);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

// The profile is built on the first call and lives until the program ends, so the reference may be
// kept. Its values are given by position and must follow the field order of TIpGatewayProfile.
const TIpGatewayProfile &D69Profile()
{
    static const TIpGatewayProfile profile{kD69DeviceType, &kIpgwAddressLayout13, 13, false, 0x12, 108, 56, 104, 200};
    return profile;
}

const TIpGatewayProfile &D59Profile()
{
    static const TIpGatewayProfile profile{kD59DeviceType, &kIpgwAddressLayout, 12, false, 0x10, 52, 0, 48, 160};
    return profile;
}

const TIpGatewayProfile &D67Profile()
{
    static const TIpGatewayProfile profile{kD67DeviceType, &kIpgwAddressLayoutIgmp, 12, true, 0x10, 52, 0, 48, 160};
    return profile;
}

const TIpGatewayProfile &D72Profile()
{
    // This profile has no address layout, so code that reaches the layout through a profile must
    // test the pointer for null.
    static const TIpGatewayProfile profile{kD72DeviceType, nullptr, 12, false, 0x10, 52, 0, 48, 200};
    return profile;
}

// Index 0 of the result is the total rate and 1 to 12 are the channels, so a channel number can be
// used directly as index. Channel 12 is read 44 bytes after the first channel. The size test is
// enough only while the profile's monitorPayload covers both the total and the last channel rate.
std::optional<std::array<std::uint32_t, 13>> ParseMonitorRates(const TIpGatewayProfile &profile,
                                                              QByteArrayView payload)
{
    if (payload.size() < profile.monitorPayload)
        return std::nullopt;
    std::array<std::uint32_t, 13> rates{};
    rates[0] = ipgwGet32(payload, profile.totalRateAt);
    for (int ch = 1; ch <= 12; ++ch)
        rates[std::size_t(ch)] = ipgwGet32(payload, profile.channelRatesAt + 4 * (ch - 1));
    return rates;
}

// ---- 0x69 ------------------------------------------------------------------------------------------

namespace {

constexpr TTextValue kD69Insertion[] = {{"Enable", 1}, {"Disable", 0}};

constexpr TFieldRow kD69RemoteRows[] = {
    DecimalRow("edtOutput_stream", 0, 4, 3).Finer(FinerDigits::Drop).Caption("Output").Unit("Mbps"),
    WholeRow("edtStreamId", 4, 4).Caption("TS ID"),
    ChoiceRow("gbSDT_InsertA", 8, 4, kD69Insertion),
    ChoiceRow("rgChaNitInsert", 12, 4, kD69Insertion),
};

} // namespace

const TBlockLayout kD69RemoteLayout{"D69 remote parameters", kD69RemoteSize, kD69RemoteRows, SetStart::Zeros};

// Writes get no answer, and the re-read after a set is switched off as well, so a set ends with
// the sending.
TBlockRequests D69RemoteRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x69\x0C", 3);
    requests.writeHeader = QByteArray("\x47\x69\x0D", 3);
    requests.readTimeoutMs = 200;
    requests.writeTimeoutMs = 200;
    requests.writeReply = WriteReply::None;
    requests.reReadAfterSet = false;
    return requests;
}

// Returns an empty string when the row may be added, otherwise the reason for the user. The row at
// index replacing is left out of the count, so editing a row of a full channel is still accepted
// while adding another is refused. PIDs and the output channel are not examined.
QString D69PassRowRefusal(const QList<TTransparentTransmitItem> &items, const TTransparentTransmitItem &row,
                          int replacing)
{
    if (row.inputChannel < 1 || row.inputChannel > kD69PassChannels)
        return QStringLiteral("Input channel %1 is outside 1..%2.").arg(row.inputChannel).arg(kD69PassChannels);
    int same = 0;
    for (int i = 0; i < items.size(); ++i)
        if (i != replacing && items[i].inputChannel == row.inputChannel)
            ++same;
    if (same >= TPidPairList::kMaxEntries)
        return QStringLiteral("Input channel %1 already passes %2 PIDs, the most it takes.")
            .arg(row.inputChannel)
            .arg(TPidPairList::kMaxEntries);
    return {};
}

TD69PassTables BuildD69PassTables(const QList<TTransparentTransmitItem> &items)
{
    TD69PassTables result;
    for (int i = 0; i < items.size(); ++i) {
        const TTransparentTransmitItem &item = items[i];
        // Each row is checked against the rows before it, which have already been placed. This
        // keeps inputChannel - 1 a valid index and guarantees a free entry for the increment
        // below.
        const QString refusal = D69PassRowRefusal(items.mid(0, i), item);
        if (!refusal.isEmpty()) {
            result.refusal = refusal;
            // Drops the tables filled so far, so a refusal never comes with a partial result.
            result.tables = {};
            return result;
        }
        TPidPairList &table = result.tables[std::size_t(item.inputChannel - 1)];
        table.entries[table.count++] = {std::uint8_t(item.outputChannel & 0xFF), item.oldPid, item.newPid};
    }
    return result;
}

// The request is the three command bytes, the channel, the entry count and the packed entries, for
// which 5 bytes each are reserved. When packing yields no bytes, the request ends after the count.
QByteArray D69PassTableWrite(int channel, const TPidPairList &table)
{
    QByteArray out("\x47\x69\x09", 3);
    out.append(char(channel));
    out.append(char(table.count));
    std::array<std::uint8_t, 5 * TPidPairList::kMaxEntries> packed{};
    const int length = PackPidTripleBlock(packed, table);
    if (length > 0)
        out.append(reinterpret_cast<const char *>(packed.data()), length);
    return out;
}

std::optional<QByteArray> D69NitDatagram(const QByteArray &packets, QString *refusal)
{
    const int packetCount = int(packets.size() / 188);
    // An MPEG transport stream packet has 188 bytes. Input of 376 bytes gives a count of 2 and a
    // datagram of 4 + 376 = 380 bytes; empty input or a remainder is refused. The refusal pointer
    // may be null, and its text is left unchanged on success.
    if (packets.isEmpty() || packets.size() % 188 != 0) {
        if (refusal)
            *refusal = QStringLiteral("The NIT could not be built into whole packets.");
        return std::nullopt;
    }
    if (packetCount > kD69NitMaxPackets) {
        if (refusal)
            *refusal = QStringLiteral("The NIT takes %1 packets; the device takes at most %2.")
                           .arg(packetCount)
                           .arg(kD69NitMaxPackets);
        return std::nullopt;
    }
    QByteArray out("\x47\x69\x0E", 3);
    out.append(char(packetCount));
    out.append(packets);
    return out;
}

// ---- 0x59 ------------------------------------------------------------------------------------------

QByteArray TDecoderChannelParams::encode() const
{
    QByteArray out;
    // The list order is the byte order that decode expects; note that saturation comes before
    // contrast.
    for (std::uint8_t b : {audioMode, volume, brightness, saturation, contrast})
        out.append(char(b));
    return out;
}

bool TDecoderChannelParams::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    audioMode = std::uint8_t(bytes[0]);
    volume = std::uint8_t(bytes[1]);
    brightness = std::uint8_t(bytes[2]);
    saturation = std::uint8_t(bytes[3]);
    contrast = std::uint8_t(bytes[4]);
    return true;
}

QList<std::uint16_t> ParseAudioPidList(QByteArrayView payload)
{
    QList<std::uint16_t> pids;
    if (payload.isEmpty())
        return pids;
    const int announced = std::uint8_t(payload[0]);
    const int available = int((payload.size() - 1) / 2);
    // The announced count is not relied on alone: it is limited by the whole pairs present and by
    // the maximum. Six bytes announcing 5 PIDs hold (6 - 1) / 2 = 2 pairs, so at most 2 are
    // returned and the odd last byte is ignored.
    const int count = std::min({announced, available, kAudioPidsMax});
    for (int i = 0; i < count; ++i)
        pids.append(qFromBigEndian<std::uint16_t>(payload.data() + 1 + 2 * i));
    return pids;
}

// ---- 0x72 ------------------------------------------------------------------------------------------

QByteArray D72OutputWrite(int output, const TIpChannelEntry &entry)
{
    // The request has 12 bytes. The last two are zeros where a channel entry would have multicast
    // and igmp, so those fields of the entry are not sent.
    QByteArray out("\x47\x72\x02", 3);
    out.append(char(output));
    ipgwPut32(out, entry.address);
    char p[2];
    qToLittleEndian(entry.port, p);
    out.append(p, 2);
    out.append(2, '\0');
    return out;
}

std::optional<TIpChannelEntry> ParseD72OutputReply(QByteArrayView reply)
{
    // Four leading bytes, the address at 4 and the port at 8 make 10 bytes. Multicast and igmp are
    // not taken from the reply.
    if (reply.size() < 10)
        return std::nullopt;
    TIpChannelEntry entry;
    entry.address = ipgwGet32(reply, 4);
    entry.port = qFromLittleEndian<std::uint16_t>(reply.data() + 8);
    return entry;
}

std::optional<std::array<bool, kD72Outputs>> ParseD72EnableReply(QByteArrayView reply)
{
    if (reply.size() < 3 + kD72Outputs)
        return std::nullopt;
    std::array<bool, kD72Outputs> enabled{};
    for (int n = 1; n <= kD72Outputs; ++n)
        enabled[std::size_t(n - 1)] = std::uint8_t(reply[2 + n]) == 1;
    return enabled;
}

// Sends the state of all outputs in one request, one byte each from byte 3, so a caller changing a
// single output must supply the current state of the others.
QByteArray D72EnableWrite(const std::array<bool, kD72Outputs> &enabled)
{
    QByteArray out("\x47\x72\x0D", 3);
    for (bool on : enabled)
        out.append(on ? '\x01' : '\0');
    return out;
}

} // namespace orvik::panels
