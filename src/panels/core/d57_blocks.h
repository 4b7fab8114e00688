#pragma once

#include "panels/core/d66_blocks.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/pid_lists.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

// The 100-byte channel record of the 4-in-1 encoder of type 0x57 (numbers little-endian; a 4-byte
// choice with nothing chosen is -1):
//   0 channel bit rate in kbit/s; 4 video PID, 8 audio PID, 12 PMT PID, 16 PCR PID (4 bytes each);
//   20 audio bit rate in kbit/s, 24 audio sampling frequency in Hz, 28 video field mode;
//   32 video multiplexing availability (1 or 0); 36 resolution, 40 audio layer, 44 audio ES mode;
//   48 mux (1 or 0); 52 bit-rate control (0 CBR, anything else VBR);
//   53 brightness, 54 contrast, 55 saturation (unsigned bytes); 56 hue (sign and magnitude);
//   57 provider name and 78 program name, 21 bytes each, NUL-padded (no NUL when 21 long);
//   99 audio gain (signed byte).
// The bit-rate control, the hue and the names are the frame's own rules; the rest is declared.
// The channel's aspect ratio is a byte of its own outside the record (0xFF when none is chosen).

namespace orvik::panels {

inline constexpr int kD57RecordSize = 100;
inline constexpr int kD57BitrateModeAt = 52;
inline constexpr int kD57HueAt = 56;
inline constexpr int kD57ProviderNameAt = 57;
inline constexpr int kD57ProgramNameAt = 78;
inline constexpr std::uint8_t kD57NoAspect = 0xFF;

extern const TBlockLayout kD57ChannelLayout;

TextValueTable D57AspectRatios(); // "4:3" 0, "16:9" 1

// The hue byte: sign and magnitude, a hue h >= 0 stored as h, h < 0 as 128 - h (-1 is 0x81). The
// frame's hue runs from -127 to 127, which the byte holds without loss; a hue past that range is
// limited to it first. A stored byte of 129 or more reads back as 128 - byte, any other as itself
// (so 128 reads as 128, past the bar's top, and the bar shows 127).

// The panel's 420-byte parameter block ('G' 0x57 0x03 reads it after a 3-byte echo, 'G' 0x57 0x04
// + block writes it), numbers little-endian:
//   0, 100, 200, 300: the four channel records above;
//   400 output IP address (network order), 404 output port (4), 408 system count rate in kbit/s
//   (4; typed in Mbit/s, finer digits dropped), 412 original network id (2), 414 transport stream
//   id (2), 416 output enable (1/0), 417 SDT insertion (1/0), 418 two bytes kept as read.
inline constexpr std::uint8_t kD57DeviceType = 0x57;
inline constexpr int kD57BlockSize = 420;
inline constexpr int kD57Channels = 4;
// The program multiplexer and the pass-through tables serve five input channels.
inline constexpr int kD57InputChannels = 5;
inline constexpr int kD57ProgramsPerChannel = 32;
// The output program tables are read with a time-out of their own.
inline constexpr int kD57OutputTableTimeoutMs = 30000;

// The common rows (the channel records are the frames').
extern const TBlockLayout kD57ParamLayout;
// Read 1000 ms; write 3000 ms with the header echoed.
TBlockRequests D57Requests();

// Exchanges beside the block, each to the device at ip:port; a reply counts only when it begins
// with the request's 'G', 0x57 and command bytes (and, for the pass-through read, its channel).
inline constexpr int kD57SideTimeoutMs = 500;
inline constexpr int kD57PassTimeoutMs = 3000;
using D57Aspects = std::array<std::uint8_t, kD57Channels>;
// 'G' 0x57 0x71: the four aspect bytes; nothing when no usable reply carried them.
std::optional<D57Aspects> GetD57Aspects(const QString &ip, int port);
// The writes beside the block that the unit does not answer (aspects, service IP, remapping): each
// waits its time-out as ever, looks at no reply, and is true once it left.
// 'G' 0x57 0x72 + the four bytes.
bool SetD57Aspects(const QString &ip, int port, const D57Aspects &aspects);
// 'G' 0x57 0x63 + the 20-byte service-IP record (the address in its first 4 bytes).
bool SetD57ServiceIp(const QString &ip, int port, const QByteArray &record);
// 'G' 0x57 0x73: the PID remapping byte as the unit gave it (not 0: on); nothing when no usable
// reply came.
std::optional<std::uint8_t> GetD57PidRemapping(const QString &ip, int port);
// 'G' 0x57 0x74 + the byte (1 or 0 as the operator chose, else the byte read).
bool SetD57PidRemapping(const QString &ip, int port, std::uint8_t value);
// 'G' 0x57 0x10: the monitor sample (zeros when no usable reply came).
EncoderMonitorSample GetD57MonitorSample(const QString &ip, int port);
// 'G' 0x57 0x64 ch: the channel's pass-through table (a count byte, then old and new PID pairs,
// big-endian); nothing when the reply does not answer or does not hold every announced pair.
std::optional<TPidPairList> GetD57PassTable(const QString &ip, int port, std::uint8_t ch);
// The table goes twice, as 'G' 0x57 0x12 ch count pairs and as 'G' 0x57 0x65 ch count pairs
// (`command`); each is true when the device echoed it.
inline constexpr std::uint8_t kD57PassWrite = 0x12;
inline constexpr std::uint8_t kD57PassWriteAgain = 0x65;
bool SetD57PassTable(const QString &ip, int port, std::uint8_t ch, const TPidPairList &list, std::uint8_t command);

} // namespace orvik::panels
