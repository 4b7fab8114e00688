#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/pid_lists.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <span>

// The four-input transmux (device type 0x4E) and its relatives: the 188-byte settings block
// (inputs and QAM output, little-endian) and the requests the transmux panels share. Every request
// takes the device type byte, so the satellite transmux and the DS3 modulator use the same ones.

namespace orvik::panels {

inline constexpr int kD4EDeviceType = 0x4E;
inline constexpr int kD4EChannels = 4;
inline constexpr int kD4ESettingsSize = 188;
inline constexpr int kD4EOnOffRowSize = 128;
inline constexpr int kD4EOnOffSize = kD4EChannels * kD4EOnOffRowSize; // 512
// Pass-through tables are read for channels 1..8 and written for 1..4.
inline constexpr int kD4EPassReadChannels = 8;
// A list choice that is not selected travels as 255.
inline constexpr std::uint8_t kD4ENoChoice = 255;

// Input types of the settings block's first four bytes.
enum class D4EInputType : std::uint8_t { Asi = 0, Ip = 1, DvbC = 2, DvbS = 3, DvbS2 = 4, DvbT = 5 };

// The settings block, 188 bytes little-endian, as the QAM page shows it:
//   0..3 input type of channels 1..4 (display of channel 1 only), 8 + 16 x i the input record of
//   channel i + 1 (below), 72 + 4 x i signal strength and quality, 88 output frequency (10 kHz),
//   92 symbol rate (ksymbol/s), 96 bandwidth (1 = 6 MHz, 0 = 8 MHz, -1 none), 100 RF attenuation
//   (0.1 dB, signed), 102 constellation (its list follows the standard; the page handles it), 103 NIT
//   insertion, 104 input lock flags, 108..111 output switches, 112..115 TS locked, 116..119
//   overflow, 186 standard (0 J.83A, 1 J.83B, 255 none). Bytes no row names go back as read.
extern const TBlockLayout kD4EQamLayout;
inline constexpr int kD4EConstellationOffset = 102;
inline constexpr int kD4EInputRecordOffset = 8;
inline constexpr int kD4EInputRecordSize = 16;
inline constexpr int kD4EStandardOffset = 186;
inline constexpr int kD4ELockFlagsOffset = 104;
inline constexpr int kD4ETsLockedOffset = 112;
inline constexpr int kD4EOverflowOffset = 116;
inline constexpr int kD4ESignalOffset = 72; // strength, then quality, 4 bytes a channel

// One channel's 16-byte input record, one layout per tuner frame. ASI and IP inputs leave the record
// as it was read.
//   DVB-C: frequency in 10 kHz, symbol rate as typed, constellation 0..4 (16..256 QAM)
//   DVB-S/S2: satellite and LNB frequency and symbol rate as typed, polarisation (0 = 13 V
//     vertical, 1 = 18 V horizontal), 22 kHz tone
//   DVB-T: frequency in kHz, bandwidth (0 = 6, 1 = 7, 2 = 8 MHz), 2K/8K
extern const TBlockLayout kD4EDvbcLayout;
extern const TBlockLayout kD4EDvbsLayout;
extern const TBlockLayout kD4EDvbtLayout;

// The constellation lists of the output: before a standard is known, under J.83A and under J.83B.
extern const TextValueTable kD4EQamChoices;
extern const TextValueTable kD4EJ83aChoices;
extern const TextValueTable kD4EJ83bChoices;

// Read 'G' type 03 and write 'G' type 04 (3000 ms each, the write's header echoed).
TBlockRequests D4ESettingsRequests(std::uint8_t type);

// ---- Requests ('G', type, command ...) -----------------------------------------------------------

// 07 ch 00 (input) or 09 ch 00 (output): the channel's fragmented program information block read
// into its program and CA lists, taken only whole (TakeWholePrgTable): true, with both lists
// replaced, when a block arrived and was read whole; false, with both as they were, otherwise.
bool D4EReadInputPrograms(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs,
                          TPrgInfoList &list, TCaList &caList);
bool D4EReadOutputPrograms(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs,
                           TPrgInfoList &list, TCaList &caList);
// 09 ch 01: makes the device rebuild its output after a selection change; the reply is dropped.
inline constexpr int kD4ERebuildTimeoutMs = 100000;
void D4ERebuildOutput(const QString &ip, int port, std::uint8_t type, int channel,
                      int timeoutMs = kD4ERebuildTimeoutMs);

// Parameter 2: the whole on/off table (one 128-byte row per channel: 512 bytes on the four-channel
// units). The read counts only a reply of exactly 9 + the table's size and leaves `table`
// untouched otherwise.
bool D4EReadOnOffTable(const QString &ip, int port, std::uint8_t type, std::span<std::uint8_t> table);
bool D4EWriteOnOffTable(const QString &ip, int port, std::uint8_t type, std::span<const std::uint8_t> table);

// 13 ch: one channel's pass-through table; `list` untouched unless the reply echoed and parsed.
bool D4EReadPassTable(const QString &ip, int port, std::uint8_t type, int channel, TPidPairList &list);
// 12 ch n + pairs (an empty list sends n = 0). True when the reply echoed.
bool D4EWritePassTable(const QString &ip, int port, std::uint8_t type, int channel, const TPidPairList &list);

// Stream parameters (200 ms). The reads report through `ok` whether the reply carried the value; a
// caller leaves its control as it was otherwise.
std::uint32_t D4EReadTsId(const QString &ip, int port, std::uint8_t type, bool &ok);
bool D4EWriteTsId(const QString &ip, int port, std::uint8_t type, std::uint32_t tsId);
std::uint32_t D4EReadOnid(const QString &ip, int port, std::uint8_t type, bool &ok);
bool D4EWriteOnid(const QString &ip, int port, std::uint8_t type, std::uint32_t onid);
// `byte`, when given, takes the byte as the device sent it (1 is on).
bool D4EReadSdtOn(const QString &ip, int port, std::uint8_t type, bool &ok, std::uint8_t *byte = nullptr);
bool D4EWriteSdtOn(const QString &ip, int port, std::uint8_t type, bool on);
// The SDT byte as given (a byte read goes back as it came).
bool D4EWriteSdtByte(const QString &ip, int port, std::uint8_t type, std::uint8_t value);
// PID remapping: the device's byte 0 means remapping on.
// `byte`, when given, takes the byte as the device sent it (0 is remapping on).
bool D4EReadPidMapping(const QString &ip, int port, std::uint8_t type, bool &ok, std::uint8_t *byte = nullptr);
bool D4EWritePidMapping(const QString &ip, int port, std::uint8_t type, bool remap);
// The PID mapping byte as given (a byte read goes back as it came).
bool D4EWritePidMappingByte(const QString &ip, int port, std::uint8_t type, std::uint8_t value);

// 10: the monitor counters after the 3-byte echo (100 ms): program count and the output rate
// (u32 little-endian). Zeros without a whole reply.
bool D4EReadMonitor(const QString &ip, int port, std::uint8_t type, int &programCount, std::uint32_t &rate);

// The unit's variant from its status record: word 15 when any of words 13..15 is set, else the low
// 9 bits of word 3 (16-bit words, low byte first). Variant 2 has the standard selector.
int D4EDeviceVariant(const TDevStatusReply &status);

} // namespace orvik::panels
