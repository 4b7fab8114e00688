#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace orvik {

// "%2.2X " per byte.
QByteArray FormatHexBytes(QByteArrayView data);
// Writes the bytes as hex to the debug output (no user-visible effect).
void DebugHexDump(QByteArrayView data);
// printf-style line to the debug output.
void Trace(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);

} // namespace orvik
