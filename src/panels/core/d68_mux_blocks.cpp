/*
 * Converts the D68 byte blocks to program and PID structures and back. D68ParseProgramList splits
 * a list into records and hands each one to D68ProgramFromRecord, while D68RecordFromProgram
 * writes the same offsets in the other direction. The word helpers read and write without a bounds
 * check, so the program readers first copy their input into a zero-padded buffer of full size. The
 * functions keep no state between calls.
 */
#include "panels/core/d68_mux_blocks.h"

#include <QtCore/QtEndian>

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr TTextValue kD68RemapChoices[] = {{"No", 0}, {"Yes", 1}};

constexpr TFieldRow kD68MuxRows[] = {
    HexRow("edtTransport_stream_id", 0, 4).Caption("Transport Stream ID(0x)"),
    HexRow("edtOriginal_network_id", 4, 4).Caption("Original Network ID(0x)"),
    ChoiceRow("gbPidMapping", 8, 4, kD68RemapChoices).Caption("PID Remapping"),
};

quint16 d68Word(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.data() + at);
}

void d68PutWord(QByteArray &b, qsizetype at, quint16 value)
{
    qToLittleEndian<quint16>(value, b.data() + at);
}

// Copies a NUL-padded text field, at most `most` bytes.
QByteArray d68FieldText(QByteArrayView field, qsizetype most)
{
    QByteArrayView text = field.first(std::min(most, field.size()));
    const qsizetype nul = text.indexOf('\0');
    return (nul >= 0 ? text.first(nul) : text).toByteArray();
}

} // namespace

const TBlockLayout kD68MuxLayout{"D68 output ids", kD68MuxSize, kD68MuxRows, SetStart::Zeros};
// These copies are taken by position, so reordering kD68MuxRows would silently attach them to
// other fields.
const TFieldRow kD68TsIdRow = kD68MuxRows[0];
const TFieldRow kD68NetworkIdRow = kD68MuxRows[1];
const TFieldRow kD68RemapRow = kD68MuxRows[2];

TPrgInfo D68ProgramFromRecord(QByteArrayView record, quint32 channel, quint32 index, bool *streamsCut)
{
    // A short record is padded to 140 bytes, so fields beyond its end read as 0 or as empty text.
    QByteArray r = record.first(std::min<qsizetype>(record.size(), kD68ProgramRecordSize)).toByteArray();
    r.append(QByteArray(kD68ProgramRecordSize - r.size(), '\0'));
    TPrgInfo p;
    p.channel = channel;
    p.index = index;
    p.programNumber = d68Word(r, 8);
    p.pmtPid = d68Word(r, 10);
    p.pcrPid = d68Word(r, 12);
    const int announced = quint8(r[14]);
    p.esCount = quint8(std::min(announced, kD68MaxStreams));
    if (streamsCut)
        *streamsCut = announced > kD68MaxStreams;
    // Each stream takes 4 bytes: the type, one byte not read, then the PID. Stream 9 has its type
    // at 52 and its PID at 54, so ten streams end before the routing byte at 58.
    for (int i = 0; i < p.esCount; ++i) {
        p.esTypes[size_t(i)] = quint8(r[16 + 4 * i]);
        p.esPids[size_t(i)] = d68Word(r, 16 + 4 * i + 2);
    }
    p.routing = quint8(r[58]);
    p.serviceType = quint8(r[59]);
    p.setName(d68FieldText(QByteArrayView(r).sliced(60, 40), 32));
    p.setProvider(d68FieldText(QByteArrayView(r).sliced(100, 40), 40));
    return p;
}

bool D68RecordFromProgram(const TPrgInfo &program, QByteArray &record)
{
    if (program.esCount > kD68MaxStreams)
        return false;
    QByteArray r(kD68ProgramRecordSize, '\0');
    d68PutWord(r, 8, quint16(program.programNumber));
    d68PutWord(r, 10, program.pmtPid);
    d68PutWord(r, 12, program.pcrPid);
    // Written as a word, but the count is at most 10 here, so the high byte at 15 stays 0 and the
    // reader's single byte at 14 is enough.
    d68PutWord(r, 14, program.esCount);
    for (int i = 0; i < program.esCount; ++i) {
        r[16 + 4 * i] = char(program.esTypes[size_t(i)]);
        d68PutWord(r, 16 + 4 * i + 2, program.esPids[size_t(i)]);
    }
    r[58] = char(program.routing);
    r[59] = char(program.serviceType);
    const QByteArray name = program.nameText().left(40);
    const QByteArray provider = program.providerText().left(40);
    // Replacing exactly as many bytes as are inserted keeps the record at 140 bytes and leaves the
    // zero padding behind a shorter text.
    r.replace(60, name.size(), name);
    r.replace(100, provider.size(), provider);
    record = r;
    return true;
}

TD68ProgramListRead D68ParseProgramList(QByteArrayView data, int received)
{
    TD68ProgramListRead out;
    // Padding makes every record slice valid; `received`, not the buffer size, decides which bytes
    // count as data.
    QByteArray d = data.first(std::min<qsizetype>(data.size(), kD68ListUsed)).toByteArray();
    d.append(QByteArray(kD68ListUsed - d.size(), '\0'));
    received = std::clamp(received, 0, kD68ListUsed);
    if (received < kD68ListHeaderSize)
        return out;
    const quint32 channel = qFromLittleEndian<quint32>(d.constData());
    out.announced = d68Word(d, 4);
    // Only records that arrived whole count: 1000 received bytes give (1000 - 8) / 140 = 7. With
    // 40 programs announced and all 4488 bytes received, 32 are kept and `cut` becomes 8.
    const int whole = (received - kD68ListHeaderSize) / kD68ProgramRecordSize;
    const int count = int(std::min<quint32>({out.announced, quint32(kD68MaxPrograms), quint32(whole)}));
    out.cut = int(out.announced) - count;
    for (int i = 0; i < count; ++i) {
        bool streamsCut = false;
        out.list.prg[size_t(i)] = D68ProgramFromRecord(
            QByteArrayView(d).sliced(kD68ListHeaderSize + i * kD68ProgramRecordSize, kD68ProgramRecordSize), channel,
            quint32(i), &streamsCut);
        if (streamsCut)
            out.streamsCut.append(i);
    }
    out.list.count = quint32(count);
    return out;
}

QByteArray D68PassTableOfOne(const TD68PassEntry &entry)
{
    QByteArray table(kD68PassTableSize, '\0');
    table[0] = 1;
    d68PutWord(table, 4, entry.oldPid);
    d68PutWord(table, 6, entry.newPid);
    return table;
}

QList<TD68PassEntry> D68PassEntries(QByteArrayView table)
{
    QList<TD68PassEntry> entries;
    if (table.isEmpty())
        return entries;
    const int announced = quint8(table[0]);
    // The size test stops at the last whole entry: a 10-byte table announcing 3 entries yields
    // one, since the second would need bytes 8 to 11.
    for (int i = 0; i < announced && 4 + 4 * i + 4 <= table.size(); ++i)
        entries.append({d68Word(table, 4 + 4 * i), d68Word(table, 4 + 4 * i + 2)});
    return entries;
}

} // namespace orvik::panels
