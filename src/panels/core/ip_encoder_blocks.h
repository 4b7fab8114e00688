#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The single-channel IP encoder (wire type 0x56, tree type 21) and the SDI encoder (type 0x62) that
// shares its design. Numbers are little-endian, addresses travel first octet first.
//
// Main block: 0 PMT, 4 video, 8 audio, 12 PCR PID; 16 video field mode, 20 audio ES mode, 24
// broadcast flag, 28 sampling frequency, 32 audio bit rate, 36 audio layer, 40 resolution, 44 system
// bit rate, 48 port (4 bytes each); 52 provider name and 116 program name (64 bytes each,
// NUL-padded). Then, IP encoder (210 bytes): 180 audio input port, 181 video input mode, 182-184
// brightness, contrast, saturation, 185 hue (sign and magnitude), 186 output enable, 187 VBR flag,
// 188 IP address, 192 output bit rate (4), 196 E1 outputs (4, bit 0 = Out1), 200 original network
// id, 202 program number, 204 transport stream id (2 each), 206 NIT insertion, 207 aspect ratio,
// 208-209 kept as read. SDI encoder (204 bytes): 180 video input mode, 181-184 Y brightness, Y
// contrast, Pb and Pr saturation, 185 output enable, 186 VBR flag, 187 kept, 188 IP address, 192
// output bit rate (4), 196 original network id, 198 program number, 200 transport stream id (2
// each), 202-203 kept.
//
// The IP encoder also moves its audio gain (numbered parameter 1), a 16-byte delay and GOP block
// (0 audio delay in ms, signed; 4 GOP structure; 8 GOP size; 9-15 zero) and an 18-byte service
// address block (service IP, mask, gateway, then six MAC bytes).

namespace orvik::panels {

inline constexpr int kIpEncoderWireType = 0x56;
inline constexpr int kIpEncoderTreeType = 21;
inline constexpr int kSdiEncoderType = 0x62;

inline constexpr int kIpEncoderBlockSize = 210;
inline constexpr int kSdiEncoderBlockSize = 204;
inline constexpr int kIpEncoderNameRoom = 64;
inline constexpr int kIpEncoderProviderNameAt = 52;
inline constexpr int kIpEncoderProgramNameAt = 116;
inline constexpr int kIpEncoderHueAt = 185;
inline constexpr int kIpEncoderVbrAt = 187;
inline constexpr int kIpEncoderE1At = 196;
inline constexpr int kSdiEncoderVbrAt = 186;

extern const TBlockLayout kIpEncoderLayout;
extern const TBlockLayout kSdiEncoderLayout;
extern const TBlockLayout kIpEncoderDelayGopLayout;
extern const TBlockLayout kIpEncoderServiceLayout;

TBlockRequests IpEncoderRequests();        // 'G' 0x56 0x03 / 0x04
TBlockRequests SdiEncoderRequests();       // 'G' 0x62 0x03 / 0x04
TBlockRequests IpEncoderDelayGopRequests(); // 'G' 0x56 0xA5 / 0xA6, write not answered
TBlockRequests IpEncoderServiceRequests();  // 'G' 0x56 0x75 / 0x76, write not answered

// A name field: its bytes up to the first NUL.
QString IpEncoderName(QByteArrayView block, int at);
// Writes the text NUL-padded into its 64-byte field; a longer text is cut to the field (between
// characters, without a NUL). A text the device code page cannot hold raises ConversionError naming
// the field.
void SetIpEncoderName(QByteArray &block, int at, const QString &text, const QString &fieldName);

// The audio gain, parameter 1 of the numbered-parameter exchange. The read gives nothing without an
// echoing reply that carries the value; the write is true once the unit echoed its header.
std::optional<std::int32_t> ReadIpEncoderGain(const QString &ip, int port);
bool WriteIpEncoderGain(const QString &ip, int port, std::int32_t gain);
QByteArray IpEncoderGainWriteRequest(std::int32_t gain);

} // namespace orvik::panels
