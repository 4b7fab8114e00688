/*
 * Converts the modulator's fixed-size program records and its PID table from bytes to structures,
 * and the table back to bytes. Both decoders read words through a helper that checks no bounds, so
 * each guards the offsets itself. No state is kept between calls.
 */
#include "panels/core/d83_programs.h"

#include "toolbox/texts/device_text.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace orvik::panels {

namespace {

quint16 d83pWord(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.data() + at);
}

} // namespace

TD83Program TD83Program::decode(QByteArrayView record)
{
    // Cut or zero-padded to exactly 120 bytes, so the fixed offsets below stay inside the buffer.
    QByteArray r = record.first(std::min<qsizetype>(record.size(), kD83ProgramRecordSize)).toByteArray();
    r.append(QByteArray(kD83ProgramRecordSize - r.size(), '\0'));
    TD83Program p;
    p.number = d83pWord(r, 0);
    p.pmtPid = d83pWord(r, 2);
    p.pcrPid = d83pWord(r, 4);
    // The limit protects both arrays and the record: the tenth stream ends at byte 47, just before
    // this count.
    p.streamCount = std::min<int>(quint8(r[48]), kD83MaxStreams);
    for (int i = 0; i < p.streamCount; ++i) {
        p.streamTypes[size_t(i)] = d83pWord(r, 8 + 4 * i);
        p.streamPids[size_t(i)] = d83pWord(r, 8 + 4 * i + 2);
    }
    p.layerCode = quint8(r[49]);
    QByteArray name = r.mid(52, 68);
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    p.name = DecodeDeviceText(name);
    return p;
}

QString D83LayerSuffix(int code)
{
    static const char *const suffixes[] = {"->Layer NO",  "->Layer A",   "->Layer B",   "->Layer C",
                                           "->Layer A,B", "->Layer A,C", "->Layer B,C", "->Layer A,B,C"};
    return code >= 0 && code < 8 ? QString::fromLatin1(suffixes[code]) : QString();
}

QList<TD83PassRow> D83PassRows(QByteArrayView table)
{
    QList<TD83PassRow> rows;
    if (table.size() < 4)
        return rows;
    const quint32 announced = qFromLittleEndian<quint32>(table.data());
    // Widening the index before multiplying keeps a huge announced count from wrapping the offset.
    // A 14-byte table announcing 5 entries yields 2, since a third would need 16 bytes.
    for (quint32 i = 0; i < announced && 4 + 4 * qsizetype(i) + 4 <= table.size(); ++i)
        rows.append({d83pWord(table, 4 + 4 * qsizetype(i)), d83pWord(table, 4 + 4 * qsizetype(i) + 2)});
    return rows;
}

QByteArray D83PassTable(const QList<TD83PassRow> &rows)
{
    QByteArray table(4 + 4 * rows.size(), '\0');
    qToLittleEndian<quint32>(quint32(rows.size()), table.data());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        qToLittleEndian<quint16>(rows[i].oldPid, table.data() + 4 + 4 * i);
        qToLittleEndian<quint16>(rows[i].newPid, table.data() + 4 + 4 * i + 2);
    }
    return table;
}

} // namespace orvik::panels
