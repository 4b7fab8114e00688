#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <optional>

// The four-channel H.264 encoder (device type 0x66): its 452-byte main block ('G' 0x66 0x01 reads
// it after a 3-byte echo, 'G' 0x66 0x02 + block writes it), numbers little-endian:
//   0, 104, 208, 312: the four channel records (encoder_channel_record.h);
//   416 output bit rate in kbit/s (4), 420 IP output off flag (4; 0 = on), 424 output IP address
//   (network order), 428 output UDP port (2), 430 original network id (2), 432 transport stream id
//   (2), 434 SDT insertion off flag (1; 0 = on), 435 kept as read,
//   436 + 4k the output resolution of channel k + 1 (signed, -1 when none).
// Beside it: the IP TTL ('G' 0x66 0x08 / 0x09 + byte), the profile block (encoder_profile_block.h),
// the 20-byte service-IP block ('G' 0x66 0x62 / 0x63) and the monitor reply ('G' 0x66 0x03).

namespace orvik::panels {

inline constexpr int kD66DeviceType = 0x66;
inline constexpr int kD66BlockSize = 452;
inline constexpr int kD66OutResolutionAt = 436;

// The common page's rows (the channel records and output resolutions are the frames').
extern const TBlockLayout kD66ParamLayout;
// Read 1000 ms; write 3000 ms with the header echoed.
TBlockRequests D66Requests();

// Status words 6 and 7 of these values: the device has no multiplexer.
inline constexpr std::uint16_t kD66NoMuxWord6 = 0x0020;
inline constexpr std::uint16_t kD66NoMuxWord7 = 0x0081;
// The hardware variants: standard definition and high definition.
inline constexpr unsigned kD66VariantSd = 1;
inline constexpr unsigned kD66VariantHd = 0x2001;

// Exchanges beside the main block of the four-channel encoders (type 0x66 or 0x87), each to the
// device at ip:port; a reply counts only when it begins with the request's 'G', type and command.
inline constexpr int kEncoderSideTimeoutMs = 500;
inline constexpr int kEncoderMonitorTimeoutMs = 9000;
// The TTL byte; nothing when no usable reply came.
std::optional<std::uint8_t> GetEncoderTtl(const QString &ip, int port, std::uint8_t type);
// True when the device answered.
bool SetEncoderTtl(const QString &ip, int port, std::uint8_t type, std::uint8_t ttl);
// The 20-byte service-IP block; nothing when no usable reply carried it whole.
std::optional<QByteArray> GetEncoderServiceIp(const QString &ip, int port, std::uint8_t type);
bool SetEncoderServiceIp(const QString &ip, int port, std::uint8_t type, const QByteArray &block);

// One monitor sample: the program count and the rate in kbit/s ((byte 4 x 256 + byte 5) x 188 / 125);
// both 0 when the reply is shorter than 4 bytes or no reply came.
struct EncoderMonitorSample
{
    int programCount = 0;
    int rateKbps = 0;
};
EncoderMonitorSample EncoderMonitorFromReply(QByteArrayView reply);
EncoderMonitorSample GetEncoderMonitorSample(const QString &ip, int port, std::uint8_t type);

} // namespace orvik::panels
