#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvik {

// A growable byte buffer for a configuration image: the bytes in use and room for 10 more.
class TData {
public:
    // A new size that differs from the current one resizes the buffer (kept bytes stay); the same
    // size leaves it alone. Negative sizes count as 0.
    void SetSize(int size);
    int Size() const { return m_size; }
    std::uint8_t *Data() { return m_bytes.data(); }
    const std::uint8_t *Data() const { return m_bytes.data(); }
    std::span<std::uint8_t> Bytes() { return {m_bytes.data(), static_cast<size_t>(m_size)}; }
    std::span<const std::uint8_t> Bytes() const { return {m_bytes.data(), static_cast<size_t>(m_size)}; }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_size = 0;
};

} // namespace orvik
