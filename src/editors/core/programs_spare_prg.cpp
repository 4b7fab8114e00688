/*
 * Converts the backup list to and from its device block. Both directions put row i at byte 4 + 4 *
 * i in the same field order, so they have to change together.
 */
#include "editors/core/programs_spare_prg.h"

#include <QtCore/QtEndian>

namespace orvik {

QByteArray TSparePrgBlock::encode() const
{
    QByteArray out(kSize, '\0');
    // The clamped count is also the one announced: 300 rows go out as 256.
    const auto count = quint32(qMin<qsizetype>(rows.size(), kMaxRows));
    qToLittleEndian(count, out.data());
    for (quint32 i = 0; i < count; ++i) {
        const TSparePrgItem &item = rows[qsizetype(i)];
        char *row = out.data() + 4 + 4 * i;
        row[0] = char(item.srcPort);
        row[1] = char(item.srcPrgSeq);
        row[2] = char(item.backupPort);
        row[3] = char(item.backupPrgSeq);
    }
    return out;
}

bool TSparePrgBlock::decode(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        return false;
    const quint32 count = qFromLittleEndian<quint32>(bytes.data());
    // The first test keeps 4 + 4 * count from overflowing; two rows then need 12 bytes.
    if (count > quint32(kMaxRows) || qsizetype(4 + 4 * count) > bytes.size())
        return false;
    QList<TSparePrgItem> read;
    read.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        const auto *row = reinterpret_cast<const quint8 *>(bytes.data()) + 4 + 4 * i;
        read.append({row[0], row[1], row[2], row[3]});
    }
    rows = std::move(read);
    return true;
}

} // namespace orvik
