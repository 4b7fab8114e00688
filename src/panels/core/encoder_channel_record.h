#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

// The 104-byte channel record of the four-channel H.264 encoders (types 0x66 and 0x87), part of
// their main parameter block (numbers little-endian; a 4-byte choice with nothing chosen is -1):
//   0 video input mode, 4 audio input port, 8 resolution, 12 video field mode (4 bytes each);
//   16-17 type 0x66: audio gain (1 byte) and audio format (1 byte, 255 when none);
//         type 0x87: audio format (2 bytes, 0xFFFF when none);
//   18 program number (2), 20 bit-rate mode, 24 video bit rate in kbit/s, 28 audio bit rate,
//   32 audio sampling frequency, 36 audio layer, 40 audio ES mode (4 each);
//   44 brightness, 45 contrast, 46 saturation (unsigned), 47 hue (signed), one byte each;
//   48 provider name and 69 program name, 21 bytes each, NUL-padded (no NUL when 21 long);
//   90 PMT PID, 92 video PID, 94 audio PID, 96 PCR PID (2 each); 98-99 kept as read;
//   100 channel multiplexing (4 bytes, 1 or 0).
// The names and the PID limit are the frame's own rules (EncoderRecordName, EncoderPidCheck).

namespace orvik::panels {

inline constexpr int kEncoderRecordSize = 104;
inline constexpr int kEncoderProviderNameAt = 48;
inline constexpr int kEncoderProgramNameAt = 69;
inline constexpr int kEncoderNameRoom = 21;
inline constexpr int kEncoderHighestPid = 0x1FFF;

// Type 0x66, two profiles of one declaration that differ only in the resolution list: the
// standard-definition list (variant 1, and before any variant is known) and the high-definition
// list (variant 0x2001).
extern const TBlockLayout kD66ChannelSdLayout;
extern const TBlockLayout kD66ChannelHdLayout;
// Type 0x87: its own lists, a 16-bit audio format and no audio gain.
extern const TBlockLayout kD87ChannelLayout;

// The output resolution list of a 0x66 channel (the high-definition resolution list).
TextValueTable D66OutputResolutions();
TextValueTable EncoderProfiles(); // "AUTO" 0, "HIGH" 1, "MAIN" 2
TextValueTable EncoderLevels();   // "1.2" 0 .. "4.2" 10

// A name field: its bytes up to the first NUL, at most 21.
QString EncoderRecordName(QByteArrayView record, int at);
// Writes the text into the 21-byte field, NUL-padded; a longer text is cut to 21 bytes (between
// characters), without a terminating NUL. A text the device code page cannot hold raises
// ConversionError. A text still as shown from the record keeps the record's bytes.
void SetEncoderRecordName(QByteArray &record, int at, const QString &text);

// Raises ConversionError (naming the field) when a PID row of the record holds more than 0x1FFF.
void EncoderPidCheck(const TBlockLayout &layout, QByteArrayView record);

} // namespace orvik::panels
