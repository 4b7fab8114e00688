#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>

// Number text of the console, converted exactly. A device takes whole numbers of its own unit
// (Hz, 10 kHz, kbit/s, ...) while the operator types decimals of a larger unit (MHz, Mbit/s).
// The text is turned into the unit digit by digit, with no binary floating point in between, so
// 512.007 MHz is 512007000 Hz and 64.1 MHz is 6410 units of 10 kHz.
//
// Accepted text: optional blanks, an optional sign, digits with at most one decimal point (at least
// one digit in all), an optional exponent (e or E, optional sign, digits), optional blanks.

namespace orvik {

// What to do with digits finer than one unit (each field's rule says which).
enum class FinerDigits {
    Drop,   // cut off: the value is truncated toward zero (54.0009 Mbit/s -> 54000 kbit/s)
    Round,  // half away from zero (0.0005 -> 1 at scale 3)
    Reject, // a text that is not a whole number of units raises ConversionError
};

// The text as a whole number of units of 10^-scale (scale 0 to 18): DecimalToUnits("512.007", 6)
// is 512007000. Raises ConversionError when the text is not a number or the result does not fit
// 64 bits.
std::int64_t DecimalToUnits(QStringView text, int scale, FinerDigits finer = FinerDigits::Drop);

// The same without raising: nothing for a text that does not convert.
std::optional<std::int64_t> TryDecimalToUnits(QStringView text, int scale,
                                              FinerDigits finer = FinerDigits::Drop) noexcept;

// Units back to decimal text without trailing zeros: UnitsToDecimal(512007000, 6) is "512.007",
// UnitsToDecimal(6400, 2) is "64".
QString UnitsToDecimal(std::int64_t units, int scale);
// The same with exactly `decimals` decimals, as "%.6f" writes them: UnitsToDecimal(473000000, 6, 6)
// is "473.000000", UnitsToDecimal(35, 1, 1) is "3.5". Fewer decimals than the scale round half away
// from zero.
QString UnitsToDecimal(std::int64_t units, int scale, int decimals);

// The component library's integer conversion: blanks around are ignored, an optional sign, then
// decimal digits, or hexadecimal digits after "$", "0x" or "0X" (up to 8, taken as 32 bits).
// Raises ConversionError ("'x' is not a valid integer value") for anything else or a decimal
// value outside the 32-bit range.
int StrToInt(QStringView text);
std::optional<int> TryStrToInt(QStringView text) noexcept;

// The component library's floating-point conversion, for values that are not a device unit
// (table look-ups, chart scales). Raises ConversionError for a text that is not a number.
double StrToFloat(QStringView text);

// The repair of a decimal edit on exit (ClampFloatEdit): text that is not a number gives the
// minimum, below the minimum the minimum, above the maximum the maximum, otherwise the value cut
// down toward zero to a multiple of the step. Limits and step are taken at their shortest decimal
// form (0.1 is exactly one tenth) and the arithmetic is exact. The result is written without
// trailing zeros.
QString ClampDecimalText(QStringView text, double minimum, double maximum, double step);

} // namespace orvik
