#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <optional>

namespace orvik::nit_bcd {

// Binary-coded decimal fields of the delivery system descriptors: `digits` decimal digits of a
// whole number, most significant first, two per byte, the first of each pair in the high nibble.
// An odd count leaves the low nibble of the last byte free (FEC_inner of the symbol rate).
// A value with more digits than the field holds is refused, never cut to its low digits.
std::optional<QByteArray> Encode(quint64 value, int digits);

// Reads `digits` nibbles from `data` (at least (digits + 1) / 2 bytes). Nibbles above 9 are read
// as their value, as a receiver that does not check them would.
quint64 Decode(const char *data, int digits);

} // namespace orvik::nit_bcd
