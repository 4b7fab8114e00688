/*
 * Writes fixed byte sequences to the start of a caller's buffer. Every builder hands its arguments
 * to Write, which does the size check and the copy, so they differ only in how many bytes they
 * take.
 */
#include "toolbox/transport/request_headers.h"

#include <initializer_list>

namespace orvik {

namespace {

// The size is checked before the first byte is stored, so a short buffer is left untouched instead
// of holding part of a header. Bytes past the written ones keep their old values, so the returned
// count tells where the header ends.
int Write(std::span<std::uint8_t> out, std::initializer_list<std::uint8_t> bytes)
{
    if (bytes.size() > out.size())
        return 0;
    size_t i = 0;
    for (std::uint8_t b : bytes)
        out[i++] = b;
    return static_cast<int>(bytes.size());
}

} // namespace

int BuildHeader3(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2)
{
    return Write(out, {b0, b1, b2});
}

int BuildHeader4(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    return Write(out, {b0, b1, b2, b3});
}

int BuildHeader5(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    return Write(out, {b0, b1, b2, b3, b4});
}

int BuildHeader6(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5)
{
    return Write(out, {b0, b1, b2, b3, b4, b5});
}

int BuildHeader7(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6)
{
    return Write(out, {b0, b1, b2, b3, b4, b5, b6});
}

int BuildHeader9(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5, std::uint8_t b6, std::uint8_t b7, std::uint8_t b8)
{
    return Write(out, {b0, b1, b2, b3, b4, b5, b6, b7, b8});
}

// Gives the same result as BuildHeader5 for the same arguments.
int PackBytes5(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4)
{
    return Write(out, {b0, b1, b2, b3, b4});
}

// Likewise the same bytes as BuildHeader6.
int PackBytes6(std::span<std::uint8_t> out, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4, std::uint8_t b5)
{
    return Write(out, {b0, b1, b2, b3, b4, b5});
}

} // namespace orvik
