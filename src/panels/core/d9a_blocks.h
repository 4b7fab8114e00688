#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

// The SD encoder-multiplexers: type 0x9A (four encoder channels) and type 0x9B (one encoder
// channel and an ASI input). Each keeps one parameter block, read with 'G' t 0x04 and written with
// 'G' t 0x05 + block: the channel records first, then the multiplexer's common part. Numbers are
// little-endian, IPv4 addresses in network order (first octet first).

namespace orvik::panels {

inline constexpr int kD9ADeviceType = 0x9A;
inline constexpr int kD9BDeviceType = 0x9B;
inline constexpr int kD9AChannels = 4;
inline constexpr int kD9AChannelRecordSize = 120;
inline constexpr int kD9ABlockSize = 508;
inline constexpr int kD9ACommonAt = kD9AChannels * kD9AChannelRecordSize; // 480
inline constexpr int kD9BChannelRecordSize = 140;
inline constexpr int kD9BBlockSize = 168;
inline constexpr int kD9BCommonAt = kD9BChannelRecordSize; // 140
inline constexpr int kD9AHighestPid = 0x1FFF;

// One encoder channel of 0x9A (120 bytes): video input, levels, coding, bit rates, audio, PIDs,
// IP output and stream ids. Bytes 24-51, 55, 64-75, 93 and 99-119 are kept as read.
extern const TBlockLayout kD9AChannelLayout;
// The common part of 0x9A's block, as rows of the whole 508-byte block (the channel records are
// the frames' own): output bit rate, stream ids, NIT and SDT insertion, IP output, device mode,
// ASI output channel, TS packets per UDP datagram and the null-packet filter.
extern const TBlockLayout kD9ACommonLayout;
// The one channel of 0x9B (140 bytes): 0x9A's rows moved, a second audio program, the input
// interfaces and the audio output choice, no audio gain.
extern const TBlockLayout kD9BChannelLayout;
// The common part of 0x9B's 168-byte block (no TS packet count).
extern const TBlockLayout kD9BCommonLayout;

// Read 'G' t 0x04 (5000 ms, the reply echoes the request), write 'G' t 0x05 + block (500 ms).
TBlockRequests D9ARequests(int type);
// 'G' t 0x15: the hidden auto flag of each channel, reply bytes 3.. (3000 ms).
QByteArray D9AAutoFlagsRequest(int type);

// Raises ConversionError (naming the field) when a PID row of a channel record holds more than 0x1FFF.
void D9APidCheck(const TBlockLayout &layout, QByteArrayView record);

} // namespace orvik::panels
