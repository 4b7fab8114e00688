/*
 * Converts program and CA records between memory and their fixed-size byte images. One writer and
 * one reader walk the program fields in the same order, so a field added or moved in one has to
 * change in the other too. The decoders fill a separate copy and assign it only after the size,
 * reader and count checks pass, so a refused image leaves the target as it was. The 470-byte form
 * goes through the same pair, with one spare byte asked for after the name.
 */
#include "toolbox/psi/prg_info.h"

#include "toolbox/psi/byte_reader.h"
#include "toolbox/psi/byte_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace orvik {
namespace {

// Both layouts share the fields up to the name; the 0x78 form has one spare byte after it.
void writePrg(ByteWriter &w, const TPrgInfo &p, int nameSpare)
{
    w.u32le(p.channel);
    w.u32le(p.index);
    w.u16le(p.pmtPid);
    w.u16le(p.pcrPid);
    w.u8(p.esCount);
    w.bytes(p.esTypes.data(), p.esTypes.size());
    for (quint16 pid : p.esPids)
        w.u16le(pid);
    w.bytes(p.name.data(), p.name.size());
    // With nameSpare 1 the name area takes 34 bytes, which moves routing from offset 142 to 143.
    w.fill(nameSpare, 0);
    w.u8(p.routing);
    w.u8(p.scrambled);
    w.u32le(p.programNumber);
    w.u8(p.ecmCount);
    for (quint16 pid : p.ecmPids)
        w.u16le(pid);
    w.u8(p.serviceType);
    w.bytes(p.provider.data(), p.provider.size());
}

// Has to read in exactly the order writePrg writes: nothing in the image marks a field, so one
// step out of line shifts everything after it.
void readPrg(ByteReader &r, TPrgInfo &p, int nameSpare)
{
    p.channel = r.u32le();
    p.index = r.u32le();
    p.pmtPid = r.u16le();
    p.pcrPid = r.u16le();
    p.esCount = r.u8();
    r.bytes(p.esTypes.data(), p.esTypes.size());
    for (quint16 &pid : p.esPids)
        pid = r.u16le();
    r.bytes(p.name.data(), p.name.size());
    r.skip(nameSpare);
    p.routing = r.u8();
    p.scrambled = r.u8();
    p.programNumber = r.u32le();
    p.ecmCount = r.u8();
    for (quint16 &pid : p.ecmPids)
        pid = r.u16le();
    p.serviceType = r.u8();
    r.bytes(p.provider.data(), p.provider.size());
}

template <size_t N>
QByteArray textOf(const std::array<quint8, N> &field)
{
    const auto *begin = reinterpret_cast<const char *>(field.data());
    // The search stops one byte before the field's end, so a name without a terminator still gives
    // at most 32 of its 33 bytes.
    const auto *end = std::find(begin, begin + N - 1, '\0');
    return QByteArray(begin, end - begin);
}

template <size_t N>
void setText(std::array<quint8, N> &field, QByteArrayView text)
{
    field.fill(0);
    // One byte is kept back for the terminator: a 40-byte name is cut to 32, and byte 32 stays
    // zero from the fill.
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(N) - 1);
    // An empty view may carry a null pointer, which memcpy must not get even for length zero.
    if (n > 0)
        std::memcpy(field.data(), text.data(), size_t(n));
}

} // namespace

QByteArray TPrgInfo::encode() const
{
    QByteArray out;
    out.reserve(kSize);
    ByteWriter w(out);
    writePrg(w, *this, 0);
    return out;
}

bool TPrgInfo::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    ByteReader r(bytes);
    TPrgInfo p;
    readPrg(r, p, 0);
    if (r.error() || !r.atEnd())
        return false;
    *this = p;
    return true;
}

QByteArray TPrgInfo::nameText() const { return textOf(name); }
QByteArray TPrgInfo::providerText() const { return textOf(provider); }
void TPrgInfo::setName(QByteArrayView text) { setText(name, text); }
void TPrgInfo::setProvider(QByteArrayView text) { setText(provider, text); }

QByteArray TPrgInfoList::encode() const
{
    QByteArray out;
    out.reserve(kSize);
    ByteWriter w(out);
    w.u32le(count);
    for (const TPrgInfo &p : prg)
        writePrg(w, p, 0);
    return out;
}

bool TPrgInfoList::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    ByteReader r(bytes);
    // Built on the heap, since a list takes more than 60 kB.
    auto list = std::make_unique<TPrgInfoList>();
    list->count = r.u32le();
    for (TPrgInfo &p : list->prg)
        readPrg(r, p, 0);
    // A count of 128 passes and 129 is refused, so a loop up to a decoded count stays inside prg.
    if (r.error() || !r.atEnd() || list->count > quint32(kMaxPrograms))
        return false;
    *this = *list;
    return true;
}

QByteArray TCaList::encode() const
{
    QByteArray out;
    out.reserve(kSize);
    ByteWriter w(out);
    w.u8(count);
    for (quint16 id : caSystemId)
        w.u16le(id);
    for (quint16 pid : emmPid)
        w.u16le(pid);
    return out;
}

bool TCaList::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    ByteReader r(bytes);
    TCaList l;
    l.count = r.u8();
    for (quint16 &id : l.caSystemId)
        id = r.u16le();
    for (quint16 &pid : l.emmPid)
        pid = r.u16le();
    if (r.error() || !r.atEnd() || l.count > kMaxPairs)
        return false;
    *this = l;
    return true;
}

void CopyPrgInfoToD78Layout(quint8 *dest, const TPrgInfo &src)
{
    QByteArray out;
    out.reserve(kD78PrgSize);
    ByteWriter w(out);
    writePrg(w, src, 1);
    std::memcpy(dest, out.constData(), size_t(kD78PrgSize));
}

bool CopyPrgInfoFromD78Layout(TPrgInfo &dest, QByteArrayView src)
{
    if (src.size() < kD78PrgSize)
        return false;
    // Longer input is accepted; cutting the view to 470 bytes keeps the reader off whatever
    // follows the record.
    ByteReader r(src.first(kD78PrgSize));
    TPrgInfo p;
    readPrg(r, p, 1);
    if (r.error())
        return false;
    dest = p;
    return true;
}

void CopyPrgListToD78Layout(quint8 *dest, const TPrgInfoList &src)
{
    const quint32 count = src.count;
    dest[0] = quint8(count);
    dest[1] = quint8(count >> 8);
    dest[2] = quint8(count >> 16);
    dest[3] = quint8(count >> 24);
    // Records from n on are not written, so their bytes in dest keep what they held. Record 2, for
    // example, starts at 4 + 2 * 470 = 944.
    const quint32 n = std::min<quint32>(count, TPrgInfoList::kMaxPrograms);
    for (quint32 i = 0; i < n; ++i)
        CopyPrgInfoToD78Layout(dest + 4 + qsizetype(i) * kD78PrgSize, src.prg[i]);
}

} // namespace orvik
