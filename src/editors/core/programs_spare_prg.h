#pragma once

// The backup program list of a multiplexer: pairs of (port, program sequence number) that name
// which program replaces a failed one, and the device block that carries them.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <cstdint>

namespace orvik {

// One backup pair.
struct TSparePrgItem {
    quint8 srcPort = 0;
    quint8 srcPrgSeq = 0;
    quint8 backupPort = 0;
    quint8 backupPrgSeq = 0;

    bool operator==(const TSparePrgItem &) const = default;
};

// The device block (little-endian): a 32-bit row count, then 4 bytes per row; always 1028 bytes.
struct TSparePrgBlock {
    static constexpr int kMaxRows = 256;
    static constexpr qsizetype kSize = 4 + 4 * kMaxRows; // 1028

    QList<TSparePrgItem> rows;

    bool operator==(const TSparePrgBlock &) const = default;

    // The 1028-byte block; room after the last row is zero. At most kMaxRows rows are written.
    QByteArray encode() const;
    // Reads the rows the block announces. A count above 256 or one that runs past the bytes given is
    // refused (false) and the block is left as it was.
    bool decode(QByteArrayView bytes);
};

} // namespace orvik
