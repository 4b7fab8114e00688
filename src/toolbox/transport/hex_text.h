#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

// The value of one hexadecimal digit (0-9, A-F, a-f); -1 for any other character.
int HexDigitValue(QChar c);

// Two upper-case hexadecimal digits per byte: {0x0A, 0xFF} -> "0AFF".
QString BytesToHex(std::span<const std::uint8_t> data);
// "XX " per byte: {0x0A, 0xFF} -> "0A FF ".
QString BytesToHexSpaced(std::span<const std::uint8_t> data);

// One byte per two digits (either case); an odd last digit becomes the high nibble of a last byte
// whose low nibble is 0. A NUL byte follows when `out` has room for it. Returns the number of
// bytes, or -1 (nothing written) when the text holds a character that is not a hexadecimal digit
// or the bytes do not fit `out`.
int HexToBytes(std::span<std::uint8_t> out, QStringView text);
// The same reading "XX " groups: two digits, then one character that is skipped.
int HexSpacedToBytes(std::span<std::uint8_t> out, QStringView text);

// Hexadecimal text as typed ("1F", "0x1F", blanks around): the value; 0 for an empty text.
// Raises ConversionError for a text that is not a hexadecimal number of at most 8 digits.
int HexTextToInt(const QString &text);

} // namespace orvik
