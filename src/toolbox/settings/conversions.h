#pragma once

#include <QtCore/QString>

namespace orvik {

// Decimal text to integer the way the C library's atol reads it: leading white space skipped, an
// optional sign, then digits up to the first other character. Empty or non-numeric text gives 0.
// Never raises; a number beyond the 32-bit range is held at the nearest limit.
qint32 TextToInt(const QString &text);

// The same for a floating-point number (strtod rules, C locale): 0 when nothing converts. A number
// that does not fit a double, and infinity or NaN written out, also give 0.
double TextToFloat(const QString &text);

// The integer part, truncated toward zero, of x + 0.5 (2.5 gives 3, -2.5 gives -2, -0.4 gives 0).
// Held at the 32-bit limits; NaN gives 0.
qint32 RoundToInt(double x);

// A dotted IPv4 text as a 32-bit value in network order: up to four parts separated by '.', each
// read like TextToInt (at most 63 characters of it) into one byte, the first part into the
// lowest-addressed byte. Reading stops after the part that ends the text; bytes of missing parts
// are 0. So "10.1.2.3" gives the bytes 10, 1, 2, 3 in memory order.
quint32 ParseDottedIp(const QString &text);

} // namespace orvik
