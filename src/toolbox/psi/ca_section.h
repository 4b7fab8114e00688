#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <array>
#include <cstdint>

namespace orvik {

// One CA descriptor of a CAT; numbers in host order.
struct TCA_desc {
    static constexpr int kMaxPrivate = 251; // the length byte also counts the 4 id and PID bytes

    quint8 tag = 0x09;
    quint16 caSystemId = 0;
    quint16 caPid = 0; // 13 bits
    quint8 privateLength = 0;
    std::array<quint8, 256> privateData{};

    bool operator==(const TCA_desc &) const = default;
};

// The CAT of the stand-alone scrambler as the console holds it.
struct TCA_section {
    static constexpr int kMaxSectionLength = 1021;

    quint8 tableId = 0x01;
    quint8 sectionSyntaxIndicator = 1;
    quint16 sectionLength = 0; // 12 bits
    quint8 versionNumber = 0;  // 5 bits
    quint8 currentNextIndicator = 1;
    quint8 sectionNumber = 0;
    quint8 lastSectionNumber = 0;
    QList<TCA_desc> descriptors;

    bool operator==(const TCA_section &) const = default;

    // Appends the section without its CRC: the 8-byte header with section_length = 9 + the
    // descriptors' bytes, then each descriptor. Refuses (false, nothing appended) private data
    // longer than a descriptor holds or a section longer than MPEG-2 allows.
    bool encodeSection(QByteArray &out) const;
    // Reads a section with its CRC bytes behind it (bytes after them are ignored). A descriptor
    // length below 4, or lengths that run past the data, refuse the section; the record then
    // keeps what it held.
    bool decodeSection(QByteArrayView section);
};

} // namespace orvik
