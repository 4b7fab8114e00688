/*
 * Converts a PID filter table between its wire block and a vector of items. Parse replaces the
 * items, Serialize writes them back with the flags unchanged.
 */
#include "toolbox/transport/pid_filter_table.h"

#include "toolbox/transport/byte_order.h"

namespace orvik {

bool CPidFilterTable::Parse(std::span<const std::uint8_t> block)
{
    m_items.clear();
    if (block.empty())
        return false;
    const size_t announced = block[0];
    if (announced > kMaxItems)
        return false;
    // A block of 9 bytes that announces 3 items holds (9 - 2) / 3 = 2, so two are kept and the
    // result is false.
    const size_t present = block.size() > 2 ? (block.size() - 2) / kItemSize : 0;
    const size_t n = std::min(announced, present);
    m_items.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const std::uint8_t *p = block.data() + 2 + i * kItemSize;
        m_items.push_back({p[0], ReadBe16(p + 1)});
    }
    return n == announced;
}

int CPidFilterTable::Serialize(std::span<std::uint8_t> out, int &outLength) const
{
    outLength = 0;
    const size_t length = 2 + m_items.size() * kItemSize;
    // Items() lets callers grow the vector freely, so the limit is checked here, before the first
    // write.
    if (m_items.size() > kMaxItems || length > out.size())
        return -1;
    out[0] = static_cast<std::uint8_t>(m_items.size());
    out[1] = 0;
    std::uint8_t *p = out.data() + 2;
    for (const tagPidFilterDescriptor &item : m_items) {
        p[0] = item.flags;
        WriteBe16(p + 1, item.pid);
        p += kItemSize;
    }
    outLength = static_cast<int>(length);
    return static_cast<int>(m_items.size());
}

} // namespace orvik
