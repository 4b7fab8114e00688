#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/pid_lists.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The IP gateways (multiplexer 0x69, receiver 0x67, transmitter 0x72) and the IP decoder (0x59):
// the blocks they exchange and what tells the four panels apart. Numbers are little-endian unless
// stated; IPv4 addresses travel as a 32-bit little-endian number whose top byte is the first octet.

namespace orvik::panels {

inline constexpr int kD69DeviceType = 0x69;
inline constexpr int kD67DeviceType = 0x67;
inline constexpr int kD72DeviceType = 0x72;
inline constexpr int kD59DeviceType = 0x59;

// The settings name of the program-table time-out (ms) that every IP gateway panel shares.
inline constexpr char kIpGatewayTableTimeoutName[] = "DecoderFrame59";
inline constexpr int kIpGatewayTableTimeoutDefault = 10000;

// One address row: address, UDP port, multicast (the transmitter: enabled) and, on the receiver, the
// IGMP version (0 none, 2, 3; 255 when no version is chosen). 8 bytes.
struct TIpChannelEntry
{
    static constexpr int kSize = 8;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::uint8_t multicast = 0;
    std::uint8_t igmp = 0;

    bool operator==(const TIpChannelEntry &) const = default;
    QByteArray encode() const;
    // Exactly kSize bytes; anything else is refused and leaves the entry as it was.
    bool decode(QByteArrayView bytes);
};

// The entries of an address block, `count` x 8 bytes; nothing when the block is shorter.
std::optional<std::vector<TIpChannelEntry>> DecodeIpChannelBlock(QByteArrayView block, int count);

// One output channel's entry of the program mapping table (3 bytes): input channel, program
// position in that channel's table from 1, output channel (0: the output carries nothing).
struct TProgramMapEntry
{
    static constexpr int kSize = 3;
    std::uint8_t inputChannel = 0;
    std::uint8_t program = 0;
    std::uint8_t outputChannel = 0;

    bool operator==(const TProgramMapEntry &) const = default;
    QByteArray encode() const;
    bool decode(QByteArrayView bytes);
};

inline constexpr int kProgramMapEntries = 12;
inline constexpr int kProgramMapSize = kProgramMapEntries * TProgramMapEntry::kSize; // 36

// The service address: the device's own address and subnet mask (8 bytes after the 3-byte header
// of the reply). Nothing when the reply does not carry both numbers.
struct TServiceAddress
{
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    bool operator==(const TServiceAddress &) const = default;
};
std::optional<TServiceAddress> ParseServiceAddressReply(QByteArrayView reply);
// 'G' t 0x0B, address, mask (11 bytes).
QByteArray ServiceAddressWrite(int type, const TServiceAddress &value);

// The address blocks as the IP settings page shows them: per row the address edit pnlIp<n> and the
// port edit edtPort<n> (the unicast/multicast byte is the page's own rule). The multiplexer's block
// holds a 13th entry that is not shown; the receiver's rows carry the IGMP version in cbIgmp<n>.
extern const TBlockLayout kIpgwAddressLayout;     // 12 entries, 96 bytes
extern const TBlockLayout kIpgwAddressLayout13;   // 13 entries, 104 bytes
extern const TBlockLayout kIpgwAddressLayoutIgmp; // 12 entries with the IGMP version, 96 bytes
// 'G' t 0x01 (1000 ms); the rows are written one datagram each ('G' t 0x02 n + entry, 3000 ms).
TBlockRequests IpgwAddressRequests(int type);

// What tells the panels' shared pages apart.
struct TIpGatewayProfile
{
    int type = 0;
    const TBlockLayout *addressLayout = nullptr;
    int entryCount = 12;          // address entries in the block (the multiplexer keeps 13)
    bool igmp = false;            // the receiver's IGMP column (entry byte 7)
    int monitorCommand = 0x10;    // 'G' t command
    int monitorPayload = 52;      // bytes after the echoed 3-byte request
    int channelRatesAt = 0;       // channels 1 to 12, 4 bytes each
    int totalRateAt = 48;
    int axisMaximum = 160;
};
const TIpGatewayProfile &D69Profile();
const TIpGatewayProfile &D59Profile();
const TIpGatewayProfile &D67Profile();
const TIpGatewayProfile &D72Profile();

// The 13 rates of a monitor payload, total first then channels 1 to 12 (kbit/s); nothing when the
// payload is shorter than the profile's.
std::optional<std::array<std::uint32_t, 13>> ParseMonitorRates(const TIpGatewayProfile &profile,
                                                              QByteArrayView payload);

// ---- The multiplexer (0x69) -----------------------------------------------------------------------

// Output bit rate (kbit/s, typed in Mbit/s, finer digits dropped), transport stream id, SDT and NIT
// insertion: 16 bytes, read with 'G' 0x69 0x0C and written whole with 'G' 0x69 0x0D.
inline constexpr int kD69RemoteSize = 16;
extern const TBlockLayout kD69RemoteLayout;
TBlockRequests D69RemoteRequests();

inline constexpr int kD69PassChannels = 13; // twelve IP inputs and the ASI input (13)

// The thirteen pass-through tables built from list rows: input channel, output channel, PIDs. A
// row whose input channel lies outside 1 to 13 or that would put a 65th row into its channel is
// refused: the message names it and no table is built.
struct TD69PassTables
{
    std::array<TPidPairList, kD69PassChannels> tables{};
    QString refusal;
};
TD69PassTables BuildD69PassTables(const QList<TTransparentTransmitItem> &items);
// 'G' 0x69 0x09 n c + c x {output channel, old PID, new PID} (PIDs big-endian).
QByteArray D69PassTableWrite(int channel, const TPidPairList &table);
// Why a row cannot join the list of `items` (empty when it can).
QString D69PassRowRefusal(const QList<TTransparentTransmitItem> &items, const TTransparentTransmitItem &row,
                          int replacing = -1);

// The NIT datagram: 'G' 0x69 0x0E k + the k packets; nothing (and the message) when the packets
// are not whole or more than ten.
inline constexpr int kD69NitMaxPackets = 10;
std::optional<QByteArray> D69NitDatagram(const QByteArray &packets, QString *refusal);

// ---- The IP decoder (0x59) ------------------------------------------------------------------------

inline constexpr int kDecoderChannels = 12;

// One decoder channel's picture and sound: audio mode (0 Auto, 1 Left, 2 Right, 3 Stereo; 255 none
// chosen), volume, brightness, saturation, contrast (0 to 100). 5 bytes; the twelve travel as 60.
struct TDecoderChannelParams
{
    static constexpr int kSize = 5;
    std::uint8_t audioMode = 0;
    std::uint8_t volume = 0;
    std::uint8_t brightness = 0;
    std::uint8_t saturation = 0;
    std::uint8_t contrast = 0;

    bool operator==(const TDecoderChannelParams &) const = default;
    QByteArray encode() const;
    bool decode(QByteArrayView bytes);
};
inline constexpr int kDecoderSettingsSize = kDecoderChannels * TDecoderChannelParams::kSize; // 60

// A channel's audio PIDs: count byte, then big-endian PIDs. At most 128 are kept.
inline constexpr int kAudioPidsMax = 128;
QList<std::uint16_t> ParseAudioPidList(QByteArrayView payload);

// ---- The transmitter (0x72) -----------------------------------------------------------------------

inline constexpr int kD72Outputs = 12;
// What the panel keeps of the device: per output {address, port, enabled, 0} (8 bytes each), then
// the service address and mask. Each part travels in requests of its own.
inline constexpr int kD72PanelBlockSize = kD72Outputs * 8 + 8;
extern const TBlockLayout kD72PanelLayout;
// 'G' 0x72 0x02 n + address + port (little-endian) + 2 bytes of zeros (12 bytes).
QByteArray D72OutputWrite(int output, const TIpChannelEntry &entry);
// Address and port of an output read reply ('G' 0x72 0x01 n ...); nothing when it is too short.
std::optional<TIpChannelEntry> ParseD72OutputReply(QByteArrayView reply);
// The twelve enable flags of a 'G' 0x72 0x0C reply; nothing when it is too short.
std::optional<std::array<bool, kD72Outputs>> ParseD72EnableReply(QByteArrayView reply);
QByteArray D72EnableWrite(const std::array<bool, kD72Outputs> &enabled);

} // namespace orvik::panels
