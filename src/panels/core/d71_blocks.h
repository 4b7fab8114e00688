#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The four-channel SPTS encoders: type 0x71 and its standard-definition successor 0x73. Numbers
// are little-endian unless said.
//
// Main block: four 112-byte channel records at 0, 112, 224, 336; type 0x71 adds the ASI output
// channel (448, 1 byte, 1..4) and the null-packet filter (449), 450 bytes in all; type 0x73 has no
// tail (448 bytes).
//
// Channel record: 0 video input mode, 4 audio input port, 8 resolution, 12 video field mode;
// 16 audio format (0x71, 4 bytes) or program number (0x73, 2 bytes, 18-19 kept as read); 20 bit-rate
// control, 24 video bit rate (kbit/s), 28 audio bit rate, 32 sampling frequency, 36 audio layer,
// 40 audio ES mode (4 bytes each); 44-47 brightness, contrast, saturation, hue (signed); 48
// provider and 69 program name (21 bytes each, NUL-padded, no NUL when 21 long); 90 PMT, 92 video,
// 94 audio, 96 PCR PID; 98 original network id, 100 transport stream id (hex); 102 UDP port; 104
// output IP (first octet first); 108 IP output: on when 1 (0x71), on when 0 (0x73).
//
// Side blocks hold one entry per channel (entry k = channel k + 1). Type 0x71 has five: H.264
// profile and level (0x60/0x61, 32 bytes), program number (0x62/0x63, 4 x 4 signed), service IP
// (0x70/0x71, 4 x 4), MAC (0x72/0x73, 4 x 6), gateway then mask (0x74/0x75, 4 x 4 + 4 x 4). Type
// 0x73 has one net block (0x0A/0x0B, 72 bytes): service IPs at 0, MACs at 16, gateways at 40,
// masks at 56. Their IP words hold the address with the first octet in the top byte, stored
// little-endian (so the first octet is the fourth byte on the wire).

namespace orvik::panels {

inline constexpr int kD71Type = 0x71;
inline constexpr int kD73Type = 0x73;
inline constexpr int kSptsChannels = 4;
inline constexpr int kSptsRecordSize = 112;
inline constexpr int kD71BlockSize = 450;
inline constexpr int kD73BlockSize = 448;
inline constexpr int kSptsProviderNameAt = 48;
inline constexpr int kSptsProgramNameAt = 69;
inline constexpr int kSptsNameRoom = 21;
inline constexpr int kSptsHighestPid = 0x1FFF;

// Video inputs (both types).
inline constexpr int kSptsInputCvbs = 0;
inline constexpr int kSptsInputSVideo = 1;
inline constexpr int kSptsInputYPbPr = 2;
inline constexpr int kSptsInputSdi = 3;
inline constexpr int kSptsInputHdmi = 4;
// Resolutions of 0x71.
inline constexpr int kD71Res1080I = 0;
inline constexpr int kD71Res720P = 1;
inline constexpr int kD71Res576I = 2;
inline constexpr int kD71Res480I = 3;
// Resolutions of 0x73.
inline constexpr int kD73ResD1 = 0;
inline constexpr int kD73ResHD1 = 1;
inline constexpr int kD73ResSif = 2;
inline constexpr int kD73ResTwoThirdsD1 = 3;

extern const TextValueTable kSptsAsiOutputs; // "1".."4" = 1..4
extern const TBlockLayout kD71RecordLayout;
extern const TBlockLayout kD73RecordLayout;
// The 450-byte main block of 0x71: only its tail rows (the records are shown by the channel frames).
extern const TBlockLayout kD71TailLayout;
// The 448-byte main block of 0x73: no rows of its own (the channel frames show the records).
extern const TBlockLayout kD73MainLayout;

// One channel's entry of a side block, gathered from pieces: piece p of channel k lies at
// base + k * stride and is `size` bytes long; the entry is the pieces one after another.
struct SptsSidePiece
{
    int base;
    int stride;
    int size;
};

struct SptsSideBlock
{
    std::uint8_t getCommand;
    std::uint8_t setCommand;
    int size;
    const TBlockLayout *entry;
    std::span<const SptsSidePiece> pieces;
};

extern const std::array<SptsSideBlock, 5> kD71SideBlocks; // 0x60, 0x62, 0x70, 0x72, 0x74
extern const SptsSideBlock kD73NetBlock;                  // 0x0A
inline constexpr std::uint8_t kD71ProfileGet = 0x60;

extern const TBlockLayout kD71ProfileEntryLayout;
extern const TBlockLayout kD71ProgramEntryLayout;
extern const TBlockLayout kD71ServiceIpEntryLayout;
extern const TBlockLayout kD71MacEntryLayout;
extern const TBlockLayout kD71GatewayMaskEntryLayout;
extern const TBlockLayout kD73NetEntryLayout;

QByteArray SptsSideEntry(QByteArrayView block, const SptsSideBlock &side, int channel);
void PlaceSptsSideEntry(QByteArray &block, const SptsSideBlock &side, int channel, QByteArrayView entry);

TBlockRequests SptsMainRequests(int type); // 'G' t 0x01 (1000 ms) / 'G' t 0x02 (3000 ms, echoed)

// A name field: its bytes up to the first NUL within the 21 bytes.
QString SptsName(QByteArrayView record, int at);
// Writes the text into its 21-byte field, NUL-padded; a longer text is cut to the field between
// characters (no NUL then). Raises ConversionError naming the field for a text the device code
// page cannot hold.
void SetSptsName(QByteArray &record, int at, const QString &text, const QString &fieldName);
// Raises ConversionError naming the field when a PID of the record is past 0x1FFF.
void SptsPidCheck(QByteArrayView record);

// Exchanges, all to the address given. A read gives a value only from a reply that begins with
// the request and carries the whole value; a write tells whether any reply came.
// Type 0x71: a side block, read with 'G' 0x71 get (500 ms) into `block` (its size), written with
// 'G' 0x71 set + block.
bool ReadSptsSideBlock(const QString &ip, int port, int type, std::uint8_t command, QByteArray &block);
bool WriteSptsSideBlock(const QString &ip, int port, int type, std::uint8_t command, const QByteArray &block);
// Type 0x71: channel n's audio gain ('G' 0x71 0x08 n / 0x09 n + signed 4 bytes, 500 ms).
std::optional<std::int32_t> ReadD71Gain(const QString &ip, int port, int channel);
bool WriteD71Gain(const QString &ip, int port, int channel, std::int32_t gain);
// Type 0x73 single values (200 ms): the ASI output (0x04 / 0x05), the null-packet filter (0x06 /
// 0x07), both one signed byte; the audio gain (0x08 / 0x09, signed 4 bytes).
inline constexpr std::uint8_t kD73AsiGet = 0x04;
inline constexpr std::uint8_t kD73AsiSet = 0x05;
inline constexpr std::uint8_t kD73FilterGet = 0x06;
inline constexpr std::uint8_t kD73FilterSet = 0x07;
std::optional<std::int8_t> ReadD73Byte(const QString &ip, int port, std::uint8_t command);
bool WriteD73Byte(const QString &ip, int port, std::uint8_t command, std::uint8_t value);
std::optional<std::int32_t> ReadD73Gain(const QString &ip, int port);
bool WriteD73Gain(const QString &ip, int port, std::int32_t gain);

// The monitor ('G' t 0x03, 1000 ms): five rates in kbit/s (channels 1-4, then the total or the ASI
// output). Nothing when the reply is missing, foreign or short.
std::optional<std::array<std::uint32_t, 5>> ReadSptsMonitor(const QString &ip, int port, int type);

} // namespace orvik::panels
