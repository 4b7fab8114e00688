#pragma once

// The node record of the multi-card multiplexer panels' input and output program trees. The panel
// owns it; the tree node only points at it. Numbers are in host order (the panel converts the
// device's big-endian record on receipt).

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>

namespace orvik {

struct MuxProgramStream {
    quint32 pid = 0;
    quint32 streamType = 0;

    bool operator==(const MuxProgramStream &) const = default;
};

struct MuxProgramNodeRecord {
    static constexpr int kMaxStreams = 30;
    static constexpr int kNameSize = 32;

    qint32 channel = 0;
    qint32 index = 0;
    // The program record as the device sends it (328 bytes on the wire).
    quint32 sourceInput = 0; // output records: the input the program comes from
    quint32 sourceWord2 = 0; // not interpreted
    quint16 serviceType = 0;
    quint16 programNumber = 0;
    quint32 pmtPid = 0;
    quint32 pcrPid = 0;
    std::array<char, kNameSize> programName{}; // zero-padded; no terminator when all 32 are used
    std::array<char, kNameSize> serviceName{};
    quint32 streamCount = 0;
    std::array<MuxProgramStream, kMaxStreams> streams{};

    bool operator==(const MuxProgramNodeRecord &) const = default;

    // The program name up to its first zero byte, at most 32 bytes.
    QByteArray programNameText() const;
    // The stream entries to show: the count, at most 30.
    int shownStreamCount() const { return streamCount > quint32(kMaxStreams) ? kMaxStreams : int(streamCount); }
};

} // namespace orvik
