/*
 * Converts multiplex program records between their big-endian wire form and host order. decode and
 * encode go through a TMuxPrgRecord, while MuxOutRecordToHost and MuxInRecordToHost swap the words
 * of a raw record in place. All of them use the same fixed offsets, so a change to one has to be
 * made in the others too. The layout decides only how the word at offset 8 is read: as one program
 * number, or as a service type and a program number of 16 bits each.
 */
#include "editors/core/programs_mux_record.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

namespace orvik {

namespace {

// A name that fills its field has no terminating zero; find then returns the end and the whole
// field is taken.
QByteArray muxRecordName(const std::array<char, TMuxPrgRecord::kNameSize> &field)
{
    const auto end = std::find(field.begin(), field.end(), '\0');
    return QByteArray(field.data(), qsizetype(end - field.begin()));
}

// Bytes past the end of the wire data count as 0, so a record cut off after 0x12 0x34 reads as
// 0x12340000.
quint32 muxRecordBe32(std::span<const std::uint8_t> wire, int offset)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t at = size_t(offset + i);
        value = (value << 8) | (at < wire.size() ? wire[at] : 0u);
    }
    return value;
}

void muxRecordPutBe32(QByteArray &out, int offset, quint32 value)
{
    qToBigEndian(value, out.data() + offset);
}

// Swaps the 32-bit word at `offset` from big-endian to host order, in place.
void muxRecordWordToHost(std::uint8_t *record, int offset)
{
    const quint32 value = qFromBigEndian<quint32>(record + offset);
    std::memcpy(record + offset, &value, 4);
}

void muxRecordHalfToHost(std::uint8_t *record, int offset)
{
    const quint16 value = qFromBigEndian<quint16>(record + offset);
    std::memcpy(record + offset, &value, 2);
}

void muxRecordToHost(std::uint8_t *record, MuxPrgLayout layout, bool sourceWords)
{
    if (sourceWords) {
        muxRecordWordToHost(record, 0);
        muxRecordWordToHost(record, 4);
    }
    if (layout == MuxPrgLayout::First) {
        muxRecordWordToHost(record, 8);
    } else {
        // The halves are swapped one by one; swapping all four bytes as a word would make service
        // type and program number trade places on a little-endian host.
        muxRecordHalfToHost(record, 8);
        muxRecordHalfToHost(record, 10);
    }
    muxRecordWordToHost(record, 12);
    muxRecordWordToHost(record, 16);
    // The count has to be read before its word is swapped. Read afterwards on a little-endian
    // host, 2 would appear as 0x02000000 and be limited to kMaxStreams, so unused entries would be
    // swapped too.
    const quint32 count = std::min<quint32>(qFromBigEndian<quint32>(record + 84), TMuxPrgRecord::kMaxStreams);
    muxRecordWordToHost(record, 84);
    for (quint32 s = 0; s < count; ++s) {
        muxRecordWordToHost(record, TMuxPrgRecord::kStreamsOffset + 8 * int(s));
        muxRecordWordToHost(record, TMuxPrgRecord::kStreamsOffset + 8 * int(s) + 4);
    }
}

} // namespace

QByteArray TMuxPrgRecord::programNameText() const
{
    return muxRecordName(programName);
}

QByteArray TMuxPrgRecord::serviceNameText() const
{
    return muxRecordName(serviceName);
}

TMuxPrgRecord TMuxPrgRecord::decode(std::span<const std::uint8_t> wire, MuxPrgLayout layout)
{
    TMuxPrgRecord r;
    r.sourceInput = muxRecordBe32(wire, 0);
    r.sourceWord2 = muxRecordBe32(wire, 4);
    if (layout == MuxPrgLayout::First) {
        r.programNumber = muxRecordBe32(wire, 8);
    } else {
        // The upper half is the service type: 0x00010064 gives type 1 and program number 100.
        const quint32 word = muxRecordBe32(wire, 8);
        r.serviceType = quint16(word >> 16);
        r.programNumber = word & 0xFFFFu;
    }
    r.pmtPid = muxRecordBe32(wire, 12);
    r.pcrPid = muxRecordBe32(wire, 16);
    for (int i = 0; i < kNameSize; ++i) {
        r.programName[size_t(i)] = size_t(20 + i) < wire.size() ? char(wire[size_t(20 + i)]) : '\0';
        r.serviceName[size_t(i)] = size_t(52 + i) < wire.size() ? char(wire[size_t(52 + i)]) : '\0';
    }
    // Kept as received, even if it is larger than the number of entries read below, so encode
    // writes the same count back.
    r.streamCount = muxRecordBe32(wire, 84);
    for (int s = 0; s < r.shownStreamCount(); ++s) {
        r.streams[size_t(s)].pid = muxRecordBe32(wire, kStreamsOffset + 8 * s);
        r.streams[size_t(s)].streamType = muxRecordBe32(wire, kStreamsOffset + 8 * s + 4);
    }
    return r;
}

QByteArray TMuxPrgRecord::encode(MuxPrgLayout layout) const
{
    // Starts from zeros, so stream entries that are not written below go out as zero bytes.
    QByteArray out(kSize, '\0');
    muxRecordPutBe32(out, 0, sourceInput);
    muxRecordPutBe32(out, 4, sourceWord2);
    if (layout == MuxPrgLayout::First)
        muxRecordPutBe32(out, 8, programNumber);
    else
        muxRecordPutBe32(out, 8, (quint32(serviceType) << 16) | (programNumber & 0xFFFFu));
    muxRecordPutBe32(out, 12, pmtPid);
    muxRecordPutBe32(out, 16, pcrPid);
    std::memcpy(out.data() + 20, programName.data(), kNameSize);
    std::memcpy(out.data() + 52, serviceName.data(), kNameSize);
    muxRecordPutBe32(out, 84, streamCount);
    for (int s = 0; s < shownStreamCount(); ++s) {
        muxRecordPutBe32(out, kStreamsOffset + 8 * s, streams[size_t(s)].pid);
        muxRecordPutBe32(out, kStreamsOffset + 8 * s + 4, streams[size_t(s)].streamType);
    }
    return out;
}

// Call this once per record: on a little-endian host a second call would swap the words back.
void MuxOutRecordToHost(std::span<std::uint8_t, TMuxPrgRecord::kSize> record, MuxPrgLayout layout)
{
    muxRecordToHost(record.data(), layout, true);
}

// Leaves the first 8 bytes as they are, unlike MuxOutRecordToHost, which swaps the two source
// words there.
void MuxInRecordToHost(std::span<std::uint8_t, TMuxPrgRecord::kSize> record, MuxPrgLayout layout)
{
    muxRecordToHost(record.data(), layout, false);
}

} // namespace orvik
