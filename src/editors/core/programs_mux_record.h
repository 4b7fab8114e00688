#pragma once

// The program record of the multi-card multiplexer panels' input and output program trees, and the
// node that owns one. The record is 328 bytes on the wire, every number big-endian; the structure
// holds the numbers in host order. Two layouts are in use: the canonical one (16-bit service type
// at 8, 16-bit program number at 10) and the first one (one 32-bit program number at 8, no
// service type).

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <span>

namespace orvik {

enum class MuxPrgLayout {
    Canonical, // service type (16 bits) at 8, program number (16 bits) at 10
    First,     // program number (32 bits) at 8
};

struct TMuxPrgStream {
    quint32 pid = 0;
    quint32 streamType = 0;

    bool operator==(const TMuxPrgStream &) const = default;
};

struct TMuxPrgRecord {
    static constexpr int kSize = 328;
    static constexpr int kMaxStreams = 30;
    static constexpr int kNameSize = 32;
    static constexpr int kStreamsOffset = 88;

    quint32 sourceInput = 0; // output records: the input the program comes from, 0 for the first
    quint32 sourceWord2 = 0; // not interpreted
    quint16 serviceType = 0; // canonical layout only
    quint32 programNumber = 0; // 16 bits in the canonical layout, 32 in the first
    quint32 pmtPid = 0;
    quint32 pcrPid = 0;
    std::array<char, kNameSize> programName{}; // zero-padded; no terminator when all 32 are used
    std::array<char, kNameSize> serviceName{};
    quint32 streamCount = 0; // as the device sent it; only the first 30 entries exist
    std::array<TMuxPrgStream, kMaxStreams> streams{};

    bool operator==(const TMuxPrgRecord &) const = default;

    // The names up to their first zero byte, at most 32 bytes.
    QByteArray programNameText() const;
    QByteArray serviceNameText() const;
    // The stream entries that exist: the count, at most 30.
    int shownStreamCount() const { return streamCount > quint32(kMaxStreams) ? kMaxStreams : int(streamCount); }

    // From the wire (big-endian); bytes past the end of `wire` read as zeros.
    static TMuxPrgRecord decode(std::span<const std::uint8_t> wire, MuxPrgLayout layout);
    // To the wire: 328 bytes, big-endian, the stream entries up to the count (at most 30).
    QByteArray encode(MuxPrgLayout layout) const;
};

// The two host-order conversions of a record as received, in place: an output record (command
// 0x14) has the words at 0 and 4 converted as well, an input record (0x17) keeps them as received.
// Only the first stream-count entries (at most 30) are converted.
void MuxOutRecordToHost(std::span<std::uint8_t, TMuxPrgRecord::kSize> record, MuxPrgLayout layout);
void MuxInRecordToHost(std::span<std::uint8_t, TMuxPrgRecord::kSize> record, MuxPrgLayout layout);

// The data of a program node: where the program lies on the device and its record.
struct TMuxPrgNode {
    qint32 channel = 0; // input tree: the input (or source) number; output tree: the output channel
    qint32 index = 0;   // position in the device's list, from 0
    TMuxPrgRecord record;

    bool operator==(const TMuxPrgNode &) const = default;
};

} // namespace orvik
