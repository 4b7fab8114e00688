#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

// The TS-over-IP adapter (panel-table key 14 = 0x0E, family letter 'I'): separate exchanges for its
// stream settings, encryption switch, password, input address and rates. Addresses travel in
// network order; the stream port little-endian, the input port big-endian. Replies carry their
// fields after a 3-byte head that is not compared.

namespace orvik::panels {

inline constexpr int kTsOverIpTreeType = 14;
// What the adapter answers as its kind in byte 2 of the status reply.
inline constexpr int kTsOverIpStatusKind = 0x49; // 'I'

// Stream address, port, direction and protocol (8 bytes): 'G' 'I' 0x03 reads, 0x04 writes (no reply).
extern const TBlockLayout kTsOverIpStreamLayout;
TBlockRequests TsOverIpStreamRequests();

// The encryption switch (1 byte, not 0 = on): 0x13 reads, 0x14 writes.
extern const TBlockLayout kTsOverIpEncryptLayout;
TBlockRequests TsOverIpEncryptRequests();

// Input address and port (6 bytes): 0x19 reads, 0x1A writes.
extern const TBlockLayout kTsOverIpInputLayout;
TBlockRequests TsOverIpInputRequests();

// The two rates (8 bytes, kbit/s, big-endian): IP to ASI, then ASI to IP. 0x05 reads.
extern const TBlockLayout kTsOverIpRatesLayout;
TBlockRequests TsOverIpRatesRequests();

// The password: 0x15 reads the zero-terminated text after the head; 0x16 writes a 255-byte field
// holding the text, zero-filled (a 255-byte text has no terminator).
QByteArray TsOverIpPasswordReadRequest();
QByteArray TsOverIpPasswordWriteHeader();
inline constexpr int kTsOverIpPasswordField = 255;
inline constexpr int kTsOverIpShortTimeoutMs = 300;

} // namespace orvik::panels
