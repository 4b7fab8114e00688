#pragma once

#include "panels/core/d4f_blocks.h"
#include "toolbox/psi/byte_order.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The multiplex page of type 0x4F: per card and output channel a list of IP inputs (address, UDP
// port, multicast flag), the output settings kept beside the transport-stream parameters, the
// input selection record and the ATSC virtual channel tables. Requests begin 'G' 0x4F, the
// command, the card number and the output channel; numbers are big-endian.

namespace orvik::panels {

enum D4FMuxCommand : std::uint8_t {
    kD4FOutputLine = 0x22,    // the output line (rate at offset 8 of its 32 bytes)
    kD4FInputSelectSet = 0x25,
    kD4FInputSelectGet = 0x26,
    kD4FIpInputAdd = 0x27,
    kD4FIpInputModify = 0x28,
    kD4FIpInputDelete = 0x29,
    kD4FIpInputEntry = 0x2A,
    kD4FIpInputCount = 0x2B,
    kD4FIpInputStatus = 0x2D, // six-byte form: one entry's status record
    kD4FParseTimeoutSet = 0x32,
    kD4FTvctGet = 0x38,
    kD4FTvctSet = 0x39,
    kD4FCvctGet = 0x40,
    kD4FCvctSet = 0x41,
};

// ---- Output settings ------------------------------------------------------------------------------

// How a setting travels: a byte or a 32-bit word after the 5-byte header, or a byte after the
// 3-byte header of the whole device ('G' 0x4F cmd, no card or channel).
enum class D4FSettingShape { Byte5, Dword5, Byte3 };

// One output setting: its read and write command, its shape, the read time-out (writes wait
// 500 ms) and the control that shows it.
struct TD4FOutputSetting {
    const char *control;
    std::uint8_t readCmd;
    std::uint8_t writeCmd;
    D4FSettingShape shape;
    int readTimeoutMs;
};

// IP output mode, output bit rate, PCR correction, kind of virtual channel table, null-packet
// filter, BAT channel flag and pass-through input, in the order the parameters are read.
enum class D4FSetting { IpOutputMode, OutputBitrate, PcrCorrection, VctKind, NullFilter, BatChannel, PassInput };
const TD4FOutputSetting &D4FOutputSetting(D4FSetting setting);
std::span<const TD4FOutputSetting> D4FOutputSettings();

// The value the device sent, or nothing when the read failed, was refused or came short.
std::optional<std::uint32_t> ReadD4FSetting(D4FSetting setting, const QString &ip, int port, int card, int outCh);
// True once the unit answered the write (its answer is not compared beyond its head).
bool WriteD4FSetting(D4FSetting setting, const QString &ip, int port, int card, int outCh, std::uint32_t value);

// The output bit rate in kbit/s, typed in Mbit/s (its row converts the text exactly).
extern const TFieldRow kD4FOutputBitrateRow;
// The parse time-out in milliseconds: 'G' 0x4F 0x32 + 32-bit word (no card byte).
void SetD4FParseTimeout(const QString &ip, int port, std::uint32_t milliseconds);

// ---- IP inputs -----------------------------------------------------------------------------------

// One IP input entry, 9 bytes on the wire: address (first octet in the top byte), port word
// (low 16 bits used), multicast byte (1 = multicast).
struct TIpInputEntry {
    static constexpr int kSize = 9;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::uint8_t multicast = 0;

    static TIpInputEntry decode(std::span<const std::uint8_t, kSize> bytes);
    QString caption() const; // "a.b.c.d:port"
    bool operator==(const TIpInputEntry &) const = default;
};
extern const TBlockLayout kIpInputEntryLayout;

// The number of IP inputs of the output channel (0 when the exchange fails).
int GetIpInputCount(const QString &ip, int port, int card, int outCh);
// The same; nothing when the device did not answer (a list it would size keeps what it showed).
std::optional<int> ReadIpInputCount(const QString &ip, int port, int card, int outCh);
// Entry `entry` (1-based); nothing when the reply did not carry the whole entry.
std::optional<TIpInputEntry> GetIpInputEntry(const QString &ip, int port, int card, int outCh, int entry);
// The entry's status record (28 bytes): effective and total bit rate in kbit/s, overflow word.
struct TIpInputRates {
    std::uint32_t overflow = 0;
    std::uint32_t effectiveKbps = 0;
    std::uint32_t totalKbps = 0;
};
std::optional<TIpInputRates> GetIpInputStatus(const QString &ip, int port, int card, int outCh, int entry);
void AddIpInputEntry(const QString &ip, int port, int card, int outCh, const TIpInputEntry &entry);
void ModifyIpInputEntry(const QString &ip, int port, int card, int outCh, const TIpInputEntry &old,
                        const TIpInputEntry &updated);
void DeleteIpInputEntry(const QString &ip, int port, int card, int outCh, int entry);
// The output channel's bit rate in kbit/s (0x22 on a socket of its own: replies from other
// addresses are dropped); nothing without a reply that carries it.
std::optional<std::uint32_t> GetOutputLineRate(const QString &ip, int port, int card, int outCh);

// ---- Input selection -----------------------------------------------------------------------------

// 516 bytes: a 32-bit count n (at most 512), then one byte per input, 1 = selected.
struct TInputSelectRecord {
    static constexpr int kMaxInputs = 512;
    static constexpr int kSize = 4 + kMaxInputs;
    int count = 0;
    std::array<std::uint8_t, kMaxInputs> selected{};

    // The count is bounded by the room and by the bytes given.
    static TInputSelectRecord decode(std::span<const std::uint8_t> bytes);
    QByteArray encode() const;
};
extern const TBlockLayout kInputSelectRecordLayout;

// Nothing when the device refused (FF FF FF FF) or sent nothing.
std::optional<TInputSelectRecord> GetInputSelect(const QString &ip, int port, int card, int outCh, int timeoutMs);
void SetInputSelect(const QString &ip, int port, int card, int outCh, const TInputSelectRecord &record);

// ---- Virtual channel tables ----------------------------------------------------------------------

enum class D4FVctKind { Terrestrial, Cable };
// The table in host order; nothing when the device refused or sent less than the whole record. A
// count above 64 is taken as 64.
std::optional<TVctRecord> GetVctRecord(D4FVctKind kind, const QString &ip, int port, int card, int outCh);
// The record (host order) goes out in the device's order.
void SetVctRecord(D4FVctKind kind, const QString &ip, int port, int card, int outCh, TVctRecord record);

} // namespace orvik::panels
