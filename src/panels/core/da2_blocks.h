#pragma once

#include "toolbox/psi/tuner_input_params.h"
#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

#include <cstdint>

// The tuner gateway (device type 0xA2): up to eight tuner or ASI inputs, each sent out as an IP
// stream. One 676-byte parameter block ('G' A2 03 read, 'G' A2 04 write) holds a 36-byte record
// per channel (output address and ports, tuner settings), the service address, the MAC address,
// the input kinds and the channel status. The packet mode of each output, the SFN mode and the
// gateway and mask travel in requests of their own. Numbers are little-endian except the gateway
// and mask, which travel in network order. A read's reply carries its bytes after a 3-byte head
// that is not compared; a write counts as answered only by a reply that begins with 'G', the type
// and the command of its request.

namespace orvik::panels {

inline constexpr int kDA2DeviceType = 0xA2;
inline constexpr int kDA2BlockSize = 676;
inline constexpr int kDA2Channels = 8;
inline constexpr int kDA2ChannelStride = 36;
inline constexpr int kDA2TimeoutMs = 500;

// Within a channel record.
inline constexpr int kDA2TunerInRecord = 16; // 16-byte tuner record (TTunerInputParams)

// Within the block (+ channel index 0..7).
inline constexpr int kDA2InputKindOffset = 300;
inline constexpr int kDA2LockOffset = 308;
inline constexpr int kDA2SignalOffset = 316; // + 4 x channel index: strength, then quality
inline constexpr int kDA2OverflowOffset = 349;

// Packet modes: 'G' A2 08 reads, 'G' A2 07 writes one byte per output channel.
inline constexpr int kDA2PacketModeCount = 8;
inline constexpr std::uint8_t kDA2GetPacketModes = 0x08;
inline constexpr std::uint8_t kDA2SetPacketModes = 0x07;

// Service address and MAC address of the "Parameters" page.
extern const TBlockLayout kDA2ParamLayout;
// Lock and overflow lamps of the eight channels (read only; the status poll shows them).
extern const TBlockLayout kDA2StatusLayout;
// One 36-byte channel record as its output frame shows it: output address, destination port,
// enable, source port. The tuner settings of bytes 16 to 31 are the tuner frames'.
extern const TBlockLayout kDA2OutputLayout;
// The SFN mode: one 32-bit value; no selection sends all ones.
extern const TBlockLayout kDA2SfnLayout;
// Gateway, then mask, each in network order.
extern const TBlockLayout kDA2GatewayLayout;

TBlockRequests DA2ParamRequests();
TBlockRequests DA2SfnRequests();
TBlockRequests DA2GatewayRequests();

extern const TextValueTable kDA2PacketModes; // "188B" = 0, "AUTO" = 1

// The 36-byte record of channel 0..7, and its tuner settings.
QByteArray DA2ChannelRecord(const QByteArray &block, int channel);
void PutDA2ChannelRecord(QByteArray &block, int channel, const QByteArray &record);
TTunerInputParams DA2TunerParams(const QByteArray &record);
void PutDA2TunerParams(QByteArray &record, const TTunerInputParams &params);

} // namespace orvik::panels
