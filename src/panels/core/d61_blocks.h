#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

// The single-channel HD encoder (type 0x61, tree type 97). Numbers are little-endian unless said.
//
// Main block (140 bytes): 0 video input mode, 4 audio input port, 8 resolution, 12 video field mode
// (4 bytes each); 16 audio format (2); 18 program number (2); 20 bit-rate control, 24 video bit rate,
// 28 audio bit rate, 32 sampling frequency, 36 audio layer, 40 audio ES mode (4 each); 44-47
// brightness, contrast, saturation, hue (signed byte); 48 video multiplexing flag (4); 52 provider
// and 73 program name (21 bytes each, NUL-padded); 94 PMT, 96 video, 98 audio, 100 PCR PID (2
// each); 102-103 kept as read; 104 IP address (first octet first); 108 port, 110 transport stream
// id (2 each); 112 IP output off, 116..128 E1 outputs 1-4 off (4 each, 0 = on); 132 output bit rate
// (4); 136 original network id (4).
//
// Besides the block the device keeps its audio gain (signed 32-bit), the IP time-to-live and the
// null-packet filter flag (one byte each), each with its own 'G' get and set.

namespace orvik::panels {

inline constexpr int kHdEncoderType = 0x61;
inline constexpr int kHdEncoderBlockSize = 140;
inline constexpr int kHdEncoderNameRoom = 21;
inline constexpr int kHdEncoderProviderNameAt = 52;
inline constexpr int kHdEncoderProgramNameAt = 73;
inline constexpr int kHdEncoderVideoInputAt = 0;
inline constexpr int kHdEncoderAudioInputAt = 4;

// Video inputs, by value.
inline constexpr int kHdInputCvbs = 0;
inline constexpr int kHdInputSVideo = 1;
inline constexpr int kHdInputYPbPr = 2;
inline constexpr int kHdInputSdiHd = 3;
inline constexpr int kHdInputHdmi = 4;
inline constexpr int kHdInputSdiSd = 5;
// Resolutions, by value.
inline constexpr int kHdRes1080I = 0;
inline constexpr int kHdRes720P = 1;
inline constexpr int kHdRes576I = 2;
inline constexpr int kHdRes480I = 3;

extern const TBlockLayout kHdEncoderLayout;

// The single-channel HD encoder with two IP outputs (type 0x77): a 110-byte block with the rows of
// 0x61 where both have them: 0..15 as 0x61, 16-19 kept as read, 20..47 as 0x61, 48 video
// multiplexing flag, 52 and 73 names, 94..100 PIDs, 102-103 kept as read, 104 transport stream id
// (2), 106 output bit rate (4). Its ES-mode list has four modes. Each IP output has a 12-byte record
// of its own ('G' 0x77 0x0A n / 0x0B n): destination IP (first octet first), UDP port (4), output
// off (4, 0 = on).
inline constexpr int kHdEncoder2Type = 0x77;
inline constexpr int kHdEncoder2BlockSize = 110;
inline constexpr int kHdEncoder2OutputSize = 12;
extern const TBlockLayout kHdEncoder2Layout;
extern const TBlockLayout kHdEncoder2Output1Layout;
extern const TBlockLayout kHdEncoder2Output2Layout;
// An IP output's record: read with 'G' 0x77 0x0A n (only a whole echoed record), written with
// 'G' 0x77 0x0B n + record (true when any reply came).
std::optional<QByteArray> ReadHdEncoderOutput(const QString &ip, int port, int output);
bool WriteHdEncoderOutput(const QString &ip, int port, int output, const QByteArray &record);

// The audio input lists by video input, and the audio layer lists by hardware variant.
extern const TextValueTable kHdEncAudioInputsAnalog; // RCA, XLR, AES/EBC
extern const TextValueTable kHdEncAudioInputsSdi;    // + SDICH0, SDICH1
extern const TextValueTable kHdEncAudioInputsHdmi;   // + HDMI
extern const TextValueTable kHdEncLayersVariant1;
extern const TextValueTable kHdEncLayersVariant2;
// The audio input list a video input offers (nothing for a value no input has).
std::optional<TextValueTable> HdEncoderAudioInputs(int videoInput);

TBlockRequests HdEncoderRequests(int type); // 'G' type 0x01 / 0x02

// A name field: its bytes up to the first NUL within the field.
QString HdEncoderName(QByteArrayView block, int at);
// Writes the text into its 21-byte field, NUL-padded; a longer text is cut to the field (no NUL
// then). A character the device code page cannot hold raises ConversionError naming the field.
void SetHdEncoderName(QByteArray &block, int at, const QString &text, const QString &fieldName);

// The single values. A read gives a value only from a reply that begins with the request's three
// bytes and carries the whole value; a write tells whether any reply came.
std::optional<std::int32_t> ReadHdEncoderGain(const QString &ip, int port, int type);      // 'G' t 03
bool WriteHdEncoderGain(const QString &ip, int port, int type, std::int32_t gain);         // 'G' t 04
std::optional<std::uint8_t> ReadHdEncoderByte(const QString &ip, int port, int type, std::uint8_t command);
bool WriteHdEncoderByte(const QString &ip, int port, int type, std::uint8_t command, std::uint8_t value);
inline constexpr std::uint8_t kHdEncTtlGet = 0x08;
inline constexpr std::uint8_t kHdEncTtlSet = 0x09;
inline constexpr std::uint8_t kHdEncFilterGet = 0x05;
inline constexpr std::uint8_t kHdEncFilterSet = 0x06;

} // namespace orvik::panels
