#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

// One PID filter item, moved unchanged between the device and the table.
struct tagPidFilterDescriptor {
    static constexpr std::uint8_t kBlocked = 0x80; // flags bit 7: the PID is blocked
    std::uint8_t flags = 0;                        // the other bits travel back as they came
    std::uint16_t pid = 0;                         // big-endian on the wire
    bool operator==(const tagPidFilterDescriptor &) const = default;
};

// The PID filter items of a device. Wire block: count (1 byte), 0x00, count x {flags, PID}.
class CPidFilterTable {
public:
    // Most items a block can carry: a count byte of 128 or more reads as no items.
    static constexpr int kMaxItems = 127;
    static constexpr int kItemSize = 3;

    // Empties the table, then reads the items of the block. A count of 128 or more leaves it
    // empty; a block cut short yields the whole items it holds. True when the block held every
    // announced item (and the count was below 128).
    bool Parse(std::span<const std::uint8_t> block);
    // Writes count, 0x00 and the items; returns the item count and sets `outLength` to
    // 2 + 3 x count. Returns -1 (outLength 0, nothing written) when the table holds more than 127
    // items or `out` is too small.
    int Serialize(std::span<std::uint8_t> out, int &outLength) const;

    std::vector<tagPidFilterDescriptor> &Items() { return m_items; }
    const std::vector<tagPidFilterDescriptor> &Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear() { m_items.clear(); }

    bool operator==(const CPidFilterTable &) const = default;

private:
    std::vector<tagPidFilterDescriptor> m_items;
};

} // namespace orvik
