#pragma once

// Request header writers: the byte arguments in argument order at the start of the buffer (by
// convention 0x47, the type byte or family letter, the command, then sub-bytes). Each returns the
// number of bytes written, or 0 (nothing written) when the buffer is too small.

#include <cstdint>
#include <span>

namespace orvik {


int BuildHeader3(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);
int BuildHeader4(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
int BuildHeader5(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
int BuildHeader6(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5);
int BuildHeader7(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6);
int BuildHeader9(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7, std::uint8_t b8);
int PackBytes5(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
int PackBytes6(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5);

} // namespace orvik
