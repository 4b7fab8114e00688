#pragma once

#include <QtCore/QString>

namespace orvik {

// The program's string table, compiled in: product name and build variant (102, 103), the
// device-kind texts (104 to 124), the display names of the plain device types (50000 + type) and
// of the registered hardware subtypes (see DevSubtypeStringId).
constexpr int kStringIdProductName = 102;
constexpr int kStringIdBuildVariant = 103;
constexpr int kStringIdFirstDeviceType = 50000;

// The text of a string-table entry, at most 1023 characters; empty for an id without an entry.
// Every plain device type without a device of its own is named "Unknown".
QString LoadResString(int id);

} // namespace orvik
