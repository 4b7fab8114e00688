#pragma once

#include <cstdint>

namespace orvik {

struct TCountryRow {
    const char *name;   // upper-case English name
    const char *alpha2; // ISO 3166-1 codes
    const char *alpha3;
    qint32 numeric;
};

struct TTimeZoneRow {
    qint32 offset;      // minutes east of UTC
    const char *text;
};

// 241 rows: the countries in ascending order of their numeric code, then "OTHER".
int CountryCount();
// Rows 0 .. CountryCount() - 1; an index outside that range gives the last row ("OTHER").
const TCountryRow &CountryAt(int index);

// 78 rows.
int TimeZoneCount();
// Rows 0 .. TimeZoneCount() - 1; an index outside that range gives row 0 (UTC).
const TTimeZoneRow &TimeZoneAt(int index);

} // namespace orvik
