#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QChar>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

// The stand-alone scrambler (tree type 8): requests 'G' 0x40 command. Its 544-byte configuration
// block holds up to four CA channel records of 120 bytes, the scrambled-stream masks of 32 program
// slots, the output bit rate and crypto period, and the redundant ECMG addresses of the four
// channels. Numbers are little-endian; IPv4 addresses travel first octet first.

namespace orvik::pages {

inline constexpr std::uint8_t kScramblerFamily = 0x40;
inline constexpr std::uint8_t kScramblerReadConfig = 0x03;
inline constexpr std::uint8_t kScramblerWriteConfig = 0x04;
inline constexpr std::uint8_t kScramblerProtocolVersions = 0x0B;

inline constexpr int kScramblerBlockSize = 544;
inline constexpr int kScramblerTwoChannelSize = 304; // what a two-channel device reads and writes
inline constexpr int kScramblerRecordSize = 120;
inline constexpr int kScramblerChannels = 4;
inline constexpr int kScramblerSlots = 32;
inline constexpr int kScramblerMasksOffset = 240;
inline constexpr int kScramblerReadTimeoutMs = 10000;
inline constexpr int kScramblerWriteTimeoutMs = 500;
inline constexpr int kScramblerVersionTimeoutMs = 1000;
inline constexpr int kScramblerMaxPid = 0x1FFF;

// First byte of each channel's record in the block (channel 0 = "CH1").
inline constexpr std::array<int, kScramblerChannels> kScramblerRecordOffsets{0, 120, 280, 400};

// The fields of one channel record, offsets inside the record.
namespace ScramblerRecordField {
inline constexpr TFieldRow EcmgIp = IpRow("EcmgIp", 0).BigEndian();
inline constexpr TFieldRow SuperCasId = HexRow("Super_CAS_ID", 4, 4);
inline constexpr TFieldRow EcmgPort = WholeRow("EcmgPort", 8, 2);
inline constexpr TFieldRow EcmChId = WholeRow("EcmChId", 10, 2);
inline constexpr TFieldRow EmmPid = HexRow("EmmPid", 12, 2);
inline constexpr TFieldRow EmmgPort = WholeRow("EmmgPort", 14, 2);
inline constexpr TFieldRow EmmgMode = WholeRow("EmmgCommType", 20, 1);
inline constexpr TFieldRow Active = FlagRow("Enable", 21, 1);
inline constexpr int EcmPids = 22;   // u16 per program slot
inline constexpr int AcIndices = 86; // one byte per program slot, 0xFF = none
} // namespace ScramblerRecordField

// The fields outside the channel records.
namespace ScramblerField {
inline constexpr TFieldRow OutputBitrate = WholeRow("edtScramblerOutputStream", 272, 4).Unit("kbit/s");
inline constexpr TFieldRow CryptoPeriod = WholeRow("edtCryptoPeriod", 276, 4).Unit("Sec");
} // namespace ScramblerField
constexpr TFieldRow ScramblerRedundantIpRow(int channel)
{
    return IpRow("EcmgRebundIp", 520 + 4 * channel).BigEndian();
}
constexpr TFieldRow ScramblerRedundantPortRow(int channel)
{
    return WholeRow("EcmgRebundPort", 536 + 2 * channel, 2);
}

extern const TBlockLayout kScramblerRecordLayout;
extern const TBlockLayout kScramblerBlockLayout;

// Channel count a reply length identifies: 547 and 523 bytes (request echo + block) are a
// four-channel device, 307 a two-channel one; nothing for any other length.
std::optional<int> ScramblerChannelCountForReply(int replyLength);

struct ScramblerBlock
{
    std::array<std::uint8_t, kScramblerBlockSize> bytes{};

    std::int64_t get(int channel, const TFieldRow &recordRow) const;
    void set(int channel, const TFieldRow &recordRow, std::int64_t value);
    std::int64_t get(const TFieldRow &blockRow) const;
    void set(const TFieldRow &blockRow, std::int64_t value);

    std::uint16_t ecmPid(int channel, int slot) const;
    void setEcmPid(int channel, int slot, std::uint16_t pid);
    std::uint8_t acIndex(int channel, int slot) const;
    void setAcIndex(int channel, int slot, std::uint8_t index);
    std::uint8_t mask(int slot) const { return bytes[std::size_t(kScramblerMasksOffset + slot)]; }
    void setMask(int slot, std::uint8_t m) { bytes[std::size_t(kScramblerMasksOffset + slot)] = m; }

    bool operator==(const ScramblerBlock &) const = default;
};

// ---- Checks of the page's edits ---------------------------------------------------------------------

// The page's IPv4 check: exactly three dots, none first or last, parts of one to three characters,
// a three-character part below 256.
bool ScramblerIpv4Ok(const QString &text);

// Port edits on exit: empty or 0 or less gives "1", 64001 or more gives "64000", else the text as
// typed. Raises ConversionError for a text that is not a number.
QString ScramblerPortExitText(const QString &text);

// The outcome of a PID or super CAS id edit's exit check.
struct ScramblerExitCheck
{
    QString text;                    // the edit's text afterwards
    QString message;                 // empty when the text passed
    bool focusBack = false;          // the edit takes the focus again
    std::optional<std::uint16_t> pid; // a valid PID to store
};

enum class ScramblerPidEdit { EmmPid, EcmPid };
// The exit rule of a PID edit of a channel (0..3); the channels differ only in this table.
struct ScramblerPidRule
{
    bool padZeros;     // zeros put in front up to four digits
    bool focusOnRange; // the range message brings the focus back
    bool focusOnEmpty; // the empty message brings the focus back
};
ScramblerPidRule ScramblerPidExitRule(ScramblerPidEdit edit, int channel);
// Raises ConversionError for a text that is not hexadecimal.
ScramblerExitCheck CheckScramblerPidExit(ScramblerPidEdit edit, int channel, const QString &text);
// Super CAS id: shorter than 8 characters gets zeros in front; empty is refused.
ScramblerExitCheck CheckScramblerSuperCasExit(const QString &text);

// Key filters of the channel edits: which characters an edit takes is its kind (address, decimal
// or hexadecimal digits); whether it also takes copy and paste depends on the channel.
enum class ScramblerKeyEdit { Ip, DecimalNumber, EmmgPort, EmmPid, HexNumber };
// True when the channel's edit drops copy and paste.
bool ScramblerKeyStrict(ScramblerKeyEdit edit, int channel);

// ---- Confirm -----------------------------------------------------------------------------------------

// The texts of one channel's controls.
struct ScramblerChannelTexts
{
    QString ecmgIp, ecmgPort, redundantIp, redundantPort;
    QString emmPid, tcpPort, udpPort, superCasId, ecmChId;
    int emmgMode = 0; // item index, -1 when none is chosen
    bool active = false;
};

// Writes a channel's texts into its record (and its redundant ECMG fields when the block carries
// them). Every text is checked first: a refused channel leaves the block as it was and returns the
// message to show.
std::optional<QString> CollectScramblerChannel(ScramblerBlock &block, int channel, const ScramblerChannelTexts &texts);
// "Output Bitrate" (Mbps, exact to the kbit/s) and "Crypto Period" (seconds) into the block.
std::optional<QString> CollectScramblerBasics(ScramblerBlock &block, const QString &bitrateMbps,
                                              const QString &cryptoPeriod);
// The bitrate field as the page shows it: 50000 -> "50", 38015 -> "38.015".
QString ScramblerBitrateText(std::uint32_t kbits);

// ---- Exchanges -----------------------------------------------------------------------------------------

struct ScramblerConfigRead
{
    ScramblerBlock block; // bytes no reply filled are zero
    int channelCount = 0;
};
// 'G' 0x40 0x03 0x00; only a reply whose length identifies the device counts.
std::optional<ScramblerConfigRead> ReadScramblerConfig(const QString &ip, int port);
// The datagram Confirm sends: 'G' 0x40 0x04 and the first 544 bytes (four channels) or 304 bytes.
QByteArray ScramblerConfigDatagram(const ScramblerBlock &block, int channelCount);
// Sends it and waits once for a reply that is not examined.
void SendScramblerConfig(const QString &ip, int port, const ScramblerBlock &block, int channelCount);

// 'G' 0x40 0x0B 0x00: the versions of channels 1..4, only from a reply that echoes the request and
// carries the four bytes.
std::optional<std::array<std::uint8_t, kScramblerChannels>> ReadScramblerProtocolVersions(const QString &ip, int port);
// 'G' 0x40 0x0B 0x01 v1 v2 v3 v4.
void SendScramblerProtocolVersions(const QString &ip, int port, const std::array<std::uint8_t, kScramblerChannels> &v);

} // namespace orvik::pages
