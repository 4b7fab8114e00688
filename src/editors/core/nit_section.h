#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace orvik {

// One transport stream of the NIT lists, held as the operator typed it: ids as integer texts
// ("0x1F" or decimal), frequency and symbol rate as decimal texts. `choice` is the cable
// modulation value (cable rows) or the polarization value (satellite rows); 0xFF = not in its table.
struct NitEntryRow {
    QString tsId;
    QString originalNetworkId;
    QString frequency;   // MHz for cable, GHz for satellite
    QString symbolRate;  // Msymbol/s
    quint8 choice = 0xFF;

    bool operator==(const NitEntryRow &) const = default;
};

// The content of a NIT as the NIT frames keep it.
struct NitContent {
    QString networkId = QStringLiteral("1");
    QString networkName = QStringLiteral("DTV");
    QString privateTag;      // hexadecimal; empty or 0 = no private descriptor
    QString privateContent;  // hexadecimal digits
    QByteArray lcnDescriptor; // a ready logical channel descriptor appended after the private one
    QList<NitEntryRow> cable;
    QList<NitEntryRow> satellite;

    bool operator==(const NitContent &) const = default;
};

struct NitBuildResult {
    QByteArray section;        // the whole section, CRC included; empty on error
    QString error;             // what did not convert or fit; empty on success
    QString privateContent;    // the content text as used (an odd digit count gets a trailing "0")
    bool ok() const { return error.isEmpty(); }
};

// Delivery descriptor entries of the transport-stream loop (19 bytes each).
struct NitEntryBytes {
    QByteArray bytes;
    QString error;
};
NitEntryBytes BuildCableEntry(const NitEntryRow &row);
NitEntryBytes BuildSatelliteEntry(const NitEntryRow &row);

// Builds the one NIT section (table_id 0x40, actual network) with the given version_number
// (taken modulo 32). The section never exceeds the 1024 bytes the standard allows.
NitBuildResult BuildNitSection(const NitContent &content, int version);

// The NIT version counter shared by every NIT frame of the process: the first section built
// after start carries version 1, then 2 ... 31, 0, 1 ...
class NitVersionCounter {
public:
    static int current();
    static int next() { return (current() + 1) % 32; }
    // Makes `version` the current one (after a section with it was built).
    static void commit(int version);
    static void resetForTest();
};

inline constexpr int kNitMaxSectionBytes = 1024;
inline constexpr quint16 kNitPid = 0x0010;

} // namespace orvik
