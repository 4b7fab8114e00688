#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace orvik {

// Text conversions used by the NIT editors. Each returns nothing when the text does not convert,
// so the caller can report which field was wrong.
namespace nit_text {

// Whole number as the operator types it: decimal, or hexadecimal after "0x", "0X" or "$";
// an optional sign; the result must fit 32 signed bits.
std::optional<qint64> ParseInt(const QString &text);

// Hexadecimal number with or without a "0x" prefix; an empty text is 0.
std::optional<qint64> ParseHex(const QString &text);

// Non-negative decimal number ("474", "6.875", ".5") as an exact count of 10^-decimals units
// (the toolbox's exact decimal conversion): digits finer than the unit are dropped.
std::optional<quint64> ParseDecimalUnits(const QString &text, int decimals);

// Hexadecimal digit pairs, high nibble first. Only 0-9, A-F and a-f are accepted.
std::optional<QByteArray> ParseHexBytes(const QString &text);

// Shortest decimal text that reads back as the same double ("100", "6.875").
QString ShortestDecimal(double value);

} // namespace nit_text
} // namespace orvik
