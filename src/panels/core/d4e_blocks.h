#pragma once

#include "toolbox/psi/prg_info.h"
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

// One channel's input record, 16 bytes. The meaning of each field follows the channel's input type:
//   DVB-C: frequency in 10 kHz, symbol rate, mode = constellation 0..4 (16..256 QAM)
//   DVB-S/S2: satellite and LNB frequency and symbol rate as typed, mode = polarisation
//     (0 = 13 V vertical, 1 = 18 V horizontal), option = 22 kHz tone
//   DVB-T: frequency in kHz, mode = bandwidth (0 = 6, 1 = 7, 2 = 8 MHz), option = 2K/8K
// ASI and IP inputs leave the record as it was read.
struct TD4EInputRecord {
    static constexpr int kSize = 16;
    std::uint32_t frequency = 0;
    std::uint32_t lnbFrequency = 0;
    std::uint32_t symbolRate = 0;
    std::uint8_t mode = 0;
    std::uint8_t option = 0;
    std::array<std::uint8_t, 2> spare{};

    bool operator==(const TD4EInputRecord &) const = default;
    static TD4EInputRecord decode(std::span<const std::uint8_t, kSize> bytes);
    void encode(std::span<std::uint8_t, kSize> bytes) const;
};

// The settings block. Bytes no field names travel back exactly as read (kept in `raw`).
struct TD4ESettingsBlock {
    std::array<std::uint8_t, kD4EChannels> inputType{};
    std::array<TD4EInputRecord, kD4EChannels> inputs{};
    std::array<std::uint8_t, kD4EChannels> strength{}; // read only
    std::array<std::uint8_t, kD4EChannels> quality{};  // read only
    std::uint32_t outFrequency = 0;                     // 10 kHz
    std::uint32_t outSymbolRate = 0;                    // ksymbol/s
    std::int32_t bandwidth = 0;                         // 1 = 6 MHz, 0 = 8 MHz, -1 = none
    std::int16_t attenuation = 0;                       // 0.1 dB
    std::uint8_t constellation = 0;
    std::uint8_t nitInsert = 0;
    std::uint8_t lockFlags = 0; // read only: bit n = channel n + 1 locked
    std::array<std::uint8_t, kD4EChannels> outputSwitch{};
    std::array<std::uint8_t, kD4EChannels> tsLocked{}; // read only
    std::array<std::uint8_t, kD4EChannels> overflow{}; // read only
    std::uint8_t standard = kD4ENoChoice;              // 0 J.83A, 1 J.83B, 255 none
    std::array<std::uint8_t, kD4ESettingsSize> raw{};

    bool operator==(const TD4ESettingsBlock &) const = default;
    // A payload shorter than the block reads as if its tail were zeros; longer ones are cut.
    static TD4ESettingsBlock decode(QByteArrayView payload);
    QByteArray encode() const;
};

// ---- Requests ('G', type, command ...) -----------------------------------------------------------

// 03: the settings block after the 3-byte echo (3000 ms). False (block untouched) without an
// echoing reply.
bool D4EReadSettings(const QString &ip, int port, std::uint8_t type, TD4ESettingsBlock &block);
// 04 + block (3000 ms); true when the reply echoes the 3 header bytes.
bool D4EWriteSettings(const QString &ip, int port, std::uint8_t type, const TD4ESettingsBlock &block);

// 07 ch 00 (input) or 09 ch 00 (output): the channel's fragmented program information block read
// into its program and CA lists. Lists are emptied first, so a read without a reply leaves them
// empty. True when a block arrived and parsed.
bool D4EReadInputPrograms(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs,
                          TPrgInfoList &list, TCaList &caList);
bool D4EReadOutputPrograms(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs,
                           TPrgInfoList &list, TCaList &caList);
// 09 ch 01: makes the device rebuild its output after a selection change; the reply is dropped.
void D4ERebuildOutput(const QString &ip, int port, std::uint8_t type, int channel);
inline constexpr int kD4ERebuildTimeoutMs = 100000;

// Parameter 2: the whole on/off table (one 128-byte row per channel). The read counts only a reply
// of exactly 9 + 512 bytes and leaves `table` untouched otherwise.
bool D4EReadOnOffTable(const QString &ip, int port, std::uint8_t type, std::span<std::uint8_t, kD4EOnOffSize> table);
bool D4EWriteOnOffTable(const QString &ip, int port, std::uint8_t type,
                        std::span<const std::uint8_t, kD4EOnOffSize> table);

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
bool D4EReadSdtOn(const QString &ip, int port, std::uint8_t type, bool &ok);
bool D4EWriteSdtOn(const QString &ip, int port, std::uint8_t type, bool on);
// PID remapping: the device's byte 0 means remapping on.
bool D4EReadPidMapping(const QString &ip, int port, std::uint8_t type, bool &ok);
bool D4EWritePidMapping(const QString &ip, int port, std::uint8_t type, bool remap);

} // namespace orvik::panels
