#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik {

// One region of a country's local time offsets (8 bytes).
struct TRegionOffsetEntry {
    static constexpr int kSize = 8;
    quint8 country_region_id = 0;
    quint8 local_time_offset_polarity = 0; // 1 when the zone's offset is zero or negative
    quint8 minutes_bcd = 0;
    quint8 hours_bcd = 0;
    quint32 time_zone_index = 0;           // row of the console's time-zone table, little-endian

    // The entry for a region of the given id in the time-zone row `zoneIndex`, whose offset is
    // `offsetMinutes` east of UTC.
    static TRegionOffsetEntry make(quint8 regionId, quint32 zoneIndex, int offsetMinutes);

    bool operator==(const TRegionOffsetEntry &) const = default;
};

// A country with its regions: the unit of the local-time-offset exchange (484 bytes).
struct TCountryOffsetRecord {
    static constexpr int kSize = 484;
    static constexpr int kMaxRegions = 60;

    std::array<char, 3> country_code{};   // ISO 3166 alpha-3
    quint8 region_count = 0;               // as stored; at most kMaxRegions are used
    std::array<TRegionOffsetEntry, kMaxRegions> regions{};

    int usedRegions() const { return region_count < kMaxRegions ? region_count : kMaxRegions; }
    QByteArray encode() const;
    static std::optional<TCountryOffsetRecord> decode(QByteArrayView bytes);

    bool operator==(const TCountryOffsetRecord &) const = default;
};

} // namespace orvik
