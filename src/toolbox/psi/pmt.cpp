/*
 * Holds the descriptor list of a PMT and converts the table to and from section bytes. Program
 * descriptors become separate items, while the elementary stream loop is carried as raw bytes.
 * Writing derives both length fields from the content, builds the header from them and omits the
 * CRC. Reading fills a local table and replaces the object only once the whole section has been
 * consumed.
 */
#include "toolbox/psi/pmt.h"

#include "toolbox/psi/byte_reader.h"
#include "toolbox/psi/byte_writer.h"

#include <algorithm>

namespace orvik {

TTSDescV2 &TTSDescV2::operator=(const TTSDescV2 &other)
{
    if (this == &other)
        return *this;
    // The copies are complete before the old items are dropped, so a failed allocation leaves this
    // list as it was. Afterwards pointers to the old items are invalid.
    std::vector<std::unique_ptr<TTSDescItem>> items;
    items.reserve(other.m_items.size());
    for (const auto &item : other.m_items)
        items.push_back(std::make_unique<TTSDescItem>(*item));
    m_items = std::move(items);
    return *this;
}

// Each item has its own heap allocation, so the returned pointer stays valid while the list grows,
// until the item is removed or the list is assigned to.
TTSDescItem *TTSDescV2::append(const TTSDescItem &item)
{
    m_items.push_back(std::make_unique<TTSDescItem>(item));
    return m_items.back().get();
}

bool TTSDescV2::remove(const TTSDescItem *item)
{
    // Matches by address, so another item with equal content is not removed.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [item](const auto &p) { return p.get() == item; });
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

bool TTSDescV2::operator==(const TTSDescV2 &other) const
{
    return std::equal(m_items.begin(), m_items.end(), other.m_items.begin(), other.m_items.end(),
                      [](const auto &a, const auto &b) { return *a == *b; });
}

std::array<quint8, CPmt::kHeaderSize> CPmt::BuildHeader() const
{
    std::array<quint8, kHeaderSize> h;
    // Starts from all ones so that the reserved bits, which no mask below covers, stay 1.
    h.fill(0xFF);
    h[0] = 0x02;
    h[1] = SetBitsUnderMask(h[1], 0x80, 1);
    h[1] = SetBitsUnderMask(h[1], 0x40, 0);
    h[1] = SetBitsUnderMask(h[1], 0x0F, quint8(sectionLength >> 8));
    h[2] = quint8(sectionLength);
    h[3] = quint8(programNumber >> 8);
    h[4] = quint8(programNumber);
    h[5] = SetBitsUnderMask(h[5], 0x3E, versionNumber);
    h[5] = SetBitsUnderMask(h[5], 0x01, currentNextIndicator);
    h[6] = 0;
    h[7] = 0;
    h[8] = SetBitsUnderMask(h[8], 0x1F, quint8(pcrPid >> 8));
    h[9] = quint8(pcrPid);
    h[10] = SetBitsUnderMask(h[10], 0x0F, quint8(programInfoLength >> 8));
    h[11] = quint8(programInfoLength);
    return h;
}

bool CPmt::Write(QByteArray &out)
{
    const int counted = std::min(descriptors.size(), 255);
    int infoLength = 0;
    for (int i = 0; i < counted; ++i)
        infoLength += descriptors.at(i)->length + 2;
    // The 13 counts nine header bytes behind the length field and four CRC bytes. With 6
    // descriptor bytes and a 10-byte stream loop the section length is 29, and 28 bytes are
    // appended.
    if (esLoopLength > kMaxEsLoop || esLoopLength + infoLength + 13 > kMaxSectionLength)
        return false;

    // Both fields must be set before BuildHeader reads them; a refused table keeps its old
    // lengths.
    programInfoLength = quint16(infoLength);
    sectionLength = quint16(esLoopLength + infoLength + 13);
    ByteWriter w(out);
    const auto header = BuildHeader();
    w.bytes(header.data(), header.size());
    for (int i = 0; i < counted; ++i) {
        const TTSDescItem *d = descriptors.at(i);
        w.u8(d->tag);
        w.u8(d->length);
        w.bytes(d->data.data(), d->length);
    }
    w.bytes(esLoop.data(), esLoopLength);
    return true;
}

bool CPmt::Read(QByteArrayView section)
{
    ByteReader r(section);
    CPmt p;
    p.tableId = r.u8();
    const quint16 lengthWord = r.u16();
    p.sectionLength = lengthWord & 0x0FFF;
    p.programNumber = r.u16();
    const quint8 versionByte = r.u8();
    p.versionNumber = (versionByte >> 1) & 0x1F;
    p.currentNextIndicator = versionByte & 0x01;
    r.skip(2); // section numbers, 0 in a PMT
    p.pcrPid = r.pid();
    p.programInfoLength = r.length12();
    if (r.error() || p.programInfoLength + 13 > p.sectionLength)
        return false;
    // Cannot be negative after the check above: section length 29 with 6 descriptor bytes leaves a
    // stream loop of 10.
    const int loopLength = p.sectionLength - p.programInfoLength - 13;
    if (loopLength > kMaxEsLoop)
        return false;

    ByteReader info = r.sub(p.programInfoLength);
    while (!info.atEnd() && !info.error()) {
        TTSDescItem item;
        item.tag = info.u8();
        item.length = info.u8();
        info.bytes(item.data.data(), item.length);
        if (info.error())
            return false;
        p.descriptors.append(item);
    }
    p.esLoopLength = quint16(loopLength);
    r.bytes(p.esLoop.data(), loopLength);
    r.skip(4); // CRC_32
    // Reader errors are sticky, so this one check catches input that ended in the descriptors, the
    // stream loop or the CRC.
    if (r.error())
        return false;
    *this = std::move(p);
    return true;
}

} // namespace orvik
