/*
 * Builds region offset entries and converts a country record to and from its fixed 484-byte form:
 * three code bytes, a count and 60 slots of 8 bytes. encode and decode walk the same offsets, so a
 * change of layout has to be made in both.
 */
#include "editors/core/nit_time_offset.h"

#include <QtCore/QtEndian>

#include <cstdlib>
#include <cstring>

namespace orvik {

namespace {
quint8 bcd2(int v)
{
    // 45 becomes 0x45; only the tens and units digits are kept.
    return static_cast<quint8>(((v / 10) % 10) << 4 | (v % 10));
}
} // namespace

TRegionOffsetEntry TRegionOffsetEntry::make(quint8 regionId, quint32 zoneIndex, int offsetMinutes)
{
    TRegionOffsetEntry e;
    e.country_region_id = regionId;
    e.local_time_offset_polarity = offsetMinutes <= 0 ? 1 : 0;
    // The sign is already in the polarity, so the digits come from the magnitude: -210 gives
    // polarity 1, hours 0x03 and minutes 0x30.
    const int m = std::abs(offsetMinutes);
    e.hours_bcd = bcd2(m / 60);
    e.minutes_bcd = bcd2(m % 60);
    e.time_zone_index = zoneIndex;
    return e;
}

QByteArray TCountryOffsetRecord::encode() const
{
    QByteArray out(kSize, '\0');
    char *p = out.data();
    std::memcpy(p, country_code.data(), 3);
    p[3] = static_cast<char>(region_count);
    // Every slot is written whatever region_count says, so entries beyond the count survive a
    // round trip. Minutes come before hours in each slot.
    for (int j = 0; j < kMaxRegions; ++j) {
        char *e = p + 4 + TRegionOffsetEntry::kSize * j;
        e[0] = static_cast<char>(regions[j].country_region_id);
        e[1] = static_cast<char>(regions[j].local_time_offset_polarity);
        e[2] = static_cast<char>(regions[j].minutes_bcd);
        e[3] = static_cast<char>(regions[j].hours_bcd);
        qToLittleEndian(regions[j].time_zone_index, e + 4);
    }
    return out;
}

std::optional<TCountryOffsetRecord> TCountryOffsetRecord::decode(QByteArrayView bytes)
{
    // The size must match exactly, because the loop below reads all 60 slots without further
    // checks.
    if (bytes.size() != kSize)
        return std::nullopt;
    const char *p = bytes.data();
    TCountryOffsetRecord r;
    std::memcpy(r.country_code.data(), p, 3);
    r.region_count = static_cast<quint8>(p[3]);
    for (int j = 0; j < kMaxRegions; ++j) {
        const char *e = p + 4 + TRegionOffsetEntry::kSize * j;
        r.regions[j].country_region_id = static_cast<quint8>(e[0]);
        r.regions[j].local_time_offset_polarity = static_cast<quint8>(e[1]);
        r.regions[j].minutes_bcd = static_cast<quint8>(e[2]);
        r.regions[j].hours_bcd = static_cast<quint8>(e[3]);
        r.regions[j].time_zone_index = qFromLittleEndian<quint32>(e + 4);
    }
    return r;
}

} // namespace orvik
