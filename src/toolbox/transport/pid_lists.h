#pragma once

// PID pair lists of an input channel (pass-through/remapping tables and the super encoder's lists)
// and their wire blocks; all PIDs travel big-endian.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace orvik {

struct TPidPair {
    std::uint8_t tag = 0;
    std::uint16_t first = 0;  // old (input) PID in the pass-through tables
    std::uint16_t second = 0; // new (output) PID
    bool operator==(const TPidPair &) const = default;
};

// One channel's PID pairs; panels keep one per channel.
struct TPidPairList {
    static constexpr int kMaxEntries = 64;
    std::uint32_t count = 0; // 0 to 64
    std::array<TPidPair, kMaxEntries> entries{};
    bool operator==(const TPidPairList &) const = default;
};

// count (1 byte), then count x {first (2), second (2)}; tags untouched. True when the block held
// every announced entry and the count was at most 64; otherwise the list is left as it was.
bool ParsePidPairBlock(std::span<const std::uint8_t> block, TPidPairList &list);
// count (1 byte), then count x {tag (1), first (2), second (2)}.
bool ParsePidTripleBlock(std::span<const std::uint8_t> block, TPidPairList &list);
// The pairs (4 bytes each) or triples (5 bytes each) without a count byte. Returns the bytes
// written, or -1 (nothing written) when `out` is too small.
int PackPidPairBlock(std::span<std::uint8_t> out, const TPidPairList &list);
int PackPidTripleBlock(std::span<std::uint8_t> out, const TPidPairList &list);

// The super encoder's list reply: 4 echoed header bytes, count (1 byte), then pairs; every tag
// becomes 0xFF. False (list untouched) when the reply is shorter than 5 bytes or cut short.
bool ParsePidPairList(std::span<const std::uint8_t> reply, TPidPairList &list);
// The pairs only, count x 4 bytes; -1 when `out` is too small.
int PackPidPairList(std::span<std::uint8_t> out, const TPidPairList &list);

// The program-wide 4096-byte request buffer of the super encoder's requests, filled with 0xFF.
// GUI thread only.
std::span<std::uint8_t, 4096> ResetRequestBuffer();

// 'G' 'H' 0x13 channel to the selected node's port (1000 ms): returns a reply of at least 5 bytes
// (it lies in the shared request buffer; empty when none came) and fills the list from it when it
// holds the whole list.
std::span<const std::uint8_t> GetSuperEncoderPidList(const QString &ip, int channel, TPidPairList &list);
// 'G' 'H' 0x12 channel count pairs to the selected node's port; true when any reply came.
bool SetSuperEncoderPidList(const QString &ip, int channel, const TPidPairList &list);

// Calls `function` for channels first .. last with one record each: records[0] for `first`.
// Channels without a record are not called.
using PidListChannelFunction = std::function<bool(const QString &ip, int channel, TPidPairList &list)>;
void ForEachChannelRead(const QString &ip, int first, int last, std::span<TPidPairList> records,
                        const PidListChannelFunction &function);
void ForEachChannelWrite(const QString &ip, int first, int last, std::span<TPidPairList> records,
                         const PidListChannelFunction &function);

// One row of a PID pass-through list (13 bytes on the wire of its editors).
struct TTransparentTransmitItem {
    static constexpr int kSize = 13;
    std::uint8_t inputChannel = 0;
    std::uint32_t outputLayer = 0;  // ISDB outputs only
    std::int32_t outputChannel = 0; // negative: no output choice
    std::uint16_t oldPid = 0;
    std::uint16_t newPid = 0;
    bool operator==(const TTransparentTransmitItem &) const = default;
};

// The texts of a pass-through list row: caption (input channel as "0x" + 4 hexadecimal digits, or
// in decimal), old PID and new PID ("0x" + 4 hexadecimal digits each).
QStringList ShowPidPassItem(const TTransparentTransmitItem &item);
QStringList ShowPidPassItemDec(const TTransparentTransmitItem &item);

} // namespace orvik
