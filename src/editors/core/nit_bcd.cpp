/*
 * Packs decimal digits into nibbles and reads them back; digit i sits in byte i / 2, in the high
 * nibble when i is even.
 */
#include "editors/core/nit_bcd.h"

namespace orvik::nit_bcd {

std::optional<QByteArray> Encode(quint64 value, int digits)
{
    // The cap keeps limit at 10^18, which fits 64 bits.
    if (digits <= 0 || digits > 18)
        return std::nullopt;
    quint64 limit = 1;
    for (int i = 0; i < digits; ++i)
        limit *= 10;
    if (value >= limit)
        return std::nullopt;
    QByteArray out((digits + 1) / 2, '\0');
    // Filled from the last digit backwards: 274 in three digits gives 0x27 0x40.
    for (int i = digits - 1; i >= 0; --i) {
        const int nibble = static_cast<int>(value % 10);
        value /= 10;
        char &byte = out[i / 2];
        byte = static_cast<char>(static_cast<unsigned char>(byte) | (i % 2 == 0 ? nibble << 4 : nibble));
    }
    return out;
}

quint64 Decode(const char *data, int digits)
{
    quint64 value = 0;
    for (int i = 0; i < digits; ++i) {
        const auto byte = static_cast<unsigned char>(data[i / 2]);
        value = value * 10 + (i % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }
    return value;
}

} // namespace orvik::nit_bcd
