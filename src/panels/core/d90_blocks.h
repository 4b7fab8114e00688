#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Blocks and requests of the 0x90 card page that the other card pages share: the data-share
// setting (also on 0x4D and 0x4F), the channel pass-through table and the CA PID tree.

namespace orvik::panels {

// Data share (8 bytes): ShareEMM, ShareNIT, FilterInputCaInfo (1 on, 0 off), five bytes the page
// leaves zero. 'G' T 0x80 reads it, 'G' T 0x81 + the block writes it (the reply is not judged).
extern const TBlockLayout kDataShareLayout;
TBlockRequests DataShareRequests(int type);

// Channel pass-through table: 'G' T 0x54 reads 24 big-endian address slots after the 3 echoed
// bytes; 0x55 adds and 0x56 deletes the address that follows the command (network order).
inline constexpr int kPassTableSlots = 24;
inline constexpr int kPassTableReplySize = 3 + 4 * kPassTableSlots;
// The non-zero slots in slot order (first octet in bits 31..24). Empty when the reply does not
// begin 'G' T 0x54 or does not carry all 24 slots.
std::optional<std::vector<std::uint32_t>> DecodePassTable(int type, std::span<const std::uint8_t> reply);
QByteArray PassTableRequest(int type, std::uint8_t command, std::uint32_t address);

// One CA PID entry (16 bytes, big-endian): CA system id, CA PID, a word not shown, 8 bytes kept.
struct TCaPidEntry
{
    static constexpr int kSize = 16;
    std::uint32_t caSystemId = 0;
    std::uint16_t caPid = 0;
    std::uint16_t extra = 0;
    std::array<std::uint8_t, 8> kept{};
    static TCaPidEntry decode(std::span<const std::uint8_t, kSize> wire);
};
// "CA ID:%4.4X , CA PID:%4.4X"
QString CaPidEntryText(const TCaPidEntry &entry);

// The entries of a CA reply payload (a big-endian count, then the entries): the count bounded by
// `capacity` and by the entries the payload carries.
std::vector<TCaPidEntry> DecodeCaEntries(std::span<const std::uint8_t> payload, int capacity);
inline constexpr int kCaOutputEntries = 40;
inline constexpr int kCaProgramEntries = 4;

// CA levels of a tree entry: of the output, of a program, of an elementary stream.
enum class CaLevel { Output = 0, Program = 1, Stream = 2 };

// CA reads (0x57, 0x59, 0x5B) and changes (0x58, 0x5A, 0x5C). Card byte is always 1.
QByteArray CaReadRequest(int type, CaLevel level, int output, std::uint32_t program, std::uint32_t streamPid);
QByteArray CaChangeRequest(int type, CaLevel level, int output, std::uint32_t program, std::uint32_t streamPid,
                           std::uint16_t oldPid, std::uint16_t newPid);

} // namespace orvik::panels
