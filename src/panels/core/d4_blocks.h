#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>

// The first-generation QPSK modulator (device-tree type 4, family byte 'I'): its 17-byte parameter
// block (numbers little-endian; the block begins with the 'G' 'I' header, 0x04 in a Set) and its
// output-rate reading.

namespace orvik::panels {

inline constexpr int kD4DeviceType = 4;
inline constexpr int kD4BlockSize = 17;

extern const TBlockLayout kD4Layout;

inline constexpr int kD4GetTimeoutMs = 500;
inline constexpr int kD4NitTimeoutMs = 500;
inline constexpr int kD4RateTimeoutMs = 1000;
inline constexpr int kD4FactoryResetWaitMs = 5000;

QByteArray D4GetRequest();   // 'G' 'I' 0x03
QByteArray D4SetHeader();    // 'G' 'I' 0x04
QByteArray D4RateRequest();  // 'G' 0x96
QByteArray D4ResetRequest(); // 'G' 0x0B

// A Get reply counts when it carries the whole block.
bool D4ReplyIsBlock(QByteArrayView reply);

// Output rate of a rate reply in Mbps: v = bytes 2..4 big-endian, (v >> 7) kbit/s; 0 for a reply too
// short to carry it.
double D4RateMbps(QByteArrayView reply);

} // namespace orvik::panels
