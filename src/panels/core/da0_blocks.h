#pragma once

#include "panels/core/d92_blocks.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <vector>

// The H.264-to-MPEG-2 transcoder (device type 0xA0): its parameter block (96 bytes, 'G' 0xA0
// 0x11 / 0x12), rate block (12 bytes, 0x4D / 0x4C), network block (24 bytes, 0x1A / 0x1B), status
// block (16 bytes, 0x1C) and the audio-track names (0x47). Numbers little-endian, IPv4 addresses
// in network order.

namespace orvik::panels {

inline constexpr int kDA0DeviceType = 0xA0;
inline constexpr int kDA0ParamSize = 96;
inline constexpr int kDA0RateSize = 12;
inline constexpr int kDA0NetworkSize = 24;
inline constexpr int kDA0StatusSize = 16;

inline constexpr int kDA0ReadParams = 0x11;
inline constexpr int kDA0WriteParams = 0x12;
inline constexpr int kDA0ProgramList = 0x13;
inline constexpr int kDA0SearchStatus = 0x17;
inline constexpr int kDA0ReadNetwork = 0x1A;
inline constexpr int kDA0WriteNetwork = 0x1B;
inline constexpr int kDA0ReadStatus = 0x1C;
inline constexpr int kDA0ReadAudioNames = 0x47;
inline constexpr int kDA0WriteRates = 0x4C;
inline constexpr int kDA0ReadRates = 0x4D;

// Parameter-block bytes the panel handles by hand.
inline constexpr int kDA0EsModeOffset = 33;    // bits 7-4 the audio ES mode, bits 3-0 kept
inline constexpr int kDA0ResolutionOffset = 34;
inline constexpr int kDA0AudioTrackOffset = 55; // bits 7-4 the named tracks, bits 3-0 the selection

// Audio-track names: 1025 bytes after the reply header; track i at 1 + 32 i, 32 bytes.
inline constexpr int kDA0AudioNamesSize = 1025;
inline constexpr int kDA0AudioNameBytes = 32;

extern const TBlockLayout kDA0ParamLayout;
extern const TBlockLayout kDA0RateLayout;
extern const TBlockLayout kDA0NetworkLayout;
extern const TBlockLayout kDA0StatusLayout;

// The output standards (SD hardware) or resolutions (HD hardware); empty for another type.
TextValueTable DA0Resolutions(int hardwareType);
// The volume bar's maximum for the hardware type; 0 when the type says nothing.
int DA0VolumeMaximum(int hardwareType);

// Byte 55 with the selected track (-1: none selected, the byte stays as it was).
std::uint8_t DA0TrackByte(std::uint8_t stored, int track);
// Byte 33 with the ES mode in its upper four bits (-1: none selected, 0xF).
std::uint8_t DA0EsModeByte(std::uint8_t stored, int mode);
// Number of named tracks (bits 7-4 of byte 55).
inline int DA0TrackCount(std::uint8_t byte55) { return byte55 >> 4; }

// The names of the first `count` tracks (trimmed); blank names where the data is short.
std::vector<QString> DA0TrackNames(const QByteArray &names, int count);
// The item text of track i: its number from 1 and its name.
QString DA0TrackText(int track, const QString &name);

struct DA0Status
{
    quint32 programs = 0;
    quint32 effectiveKbits = 0;
};
DA0Status DecodeDA0Status(const QByteArray &block);

} // namespace orvik::panels
