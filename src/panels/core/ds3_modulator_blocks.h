#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

// The DS3 QAM modulator with multiplexer: tree type 23, wire type 0x58. Its QAM block is 16 bytes
// little-endian, read with 'G' 0x58 0x03 and written with 'G' 0x58 0x04 (3000 ms each):
//   0 RF frequency (10 kHz), 4 symbol rate (ksymbol/s), 8 spectrum inversion, 9 RF attenuation
//   (0.1 dB), 10 constellation, 11 J.83 annex, 12 IF setting, 13 input lock flags (read only: bit 0
//   ASI1, 1 ASI2, 2 QPSK, 3 ASI3), 14 DS3 protocol, 15 kept as read.

namespace orvik::panels {

inline constexpr int kDs3TreeType = 23;
inline constexpr int kDs3WireType = 0x58;
inline constexpr int kDs3QamBlockSize = 16;
inline constexpr int kDs3LockFlagsOffset = 13;
inline constexpr int kDs3Channels = 2;

extern const TBlockLayout kDs3QamLayout;

TBlockRequests Ds3QamRequests();

// The unit's settings file ("MODX"): magic, a 0 word, the QAM block, output lists 1 and 2 (count and
// 128 records each) and up to two pass-through records (a 32-bit length, then the 4-byte entries as
// the device sent them; record k belongs to channel k). Numbers little-endian.
inline constexpr int kDs3FileListsEnd = 8 + kDs3QamBlockSize + 2 * 60036; // 120096
struct TDs3SettingsFile {
    QByteArray qamBlock;
    std::vector<TPrgInfoList> outputs = std::vector<TPrgInfoList>(kDs3Channels);
    std::vector<QByteArray> passRecords; // 0, 1 or 2
};
QByteArray EncodeDs3SettingsFile(const TDs3SettingsFile &file);
// Checks the whole file first: the magic, the QAM block's values, both lists (counts up to 128),
// each pass-through record (a multiple of 4 bytes, at most 64 entries, inside the file). Nothing
// and the reason in `error` when any check fails.
std::optional<TDs3SettingsFile> DecodeDs3SettingsFile(QByteArrayView bytes, QString *error);

} // namespace orvik::panels
