/*
 * Converts a conditional access table between its record and the bytes of an MPEG-2 section.
 * Encoding measures and checks the descriptors before it writes the first byte, and leaves out the
 * CRC although section_length counts it. Decoding fills a local record through a bounds-checked
 * reader and replaces the object only after the whole section has been read.
 */
#include "toolbox/psi/ca_section.h"

#include "toolbox/psi/byte_reader.h"
#include "toolbox/psi/byte_writer.h"

namespace orvik {

bool TCA_section::encodeSection(QByteArray &out) const
{
    int descriptorBytes = 0;
    for (const TCA_desc &d : descriptors) {
        if (d.privateLength > TCA_desc::kMaxPrivate)
            return false;
        descriptorBytes += 6 + d.privateLength;
    }
    // The 9 counts five header bytes behind the length field and four CRC bytes. One descriptor
    // with 2 private bytes adds 8, so length is 17 and 16 bytes are appended.
    const int length = 9 + descriptorBytes;
    if (length > kMaxSectionLength)
        return false;

    ByteWriter w(out);
    w.u8(tableId);
    w.u8(quint8((sectionSyntaxIndicator ? 0x80 : 0x00) | 0x30 | ((length >> 8) & 0x0F)));
    w.u8(quint8(length));
    w.u8(0xFF);
    w.u8(0xFF);
    w.u8(quint8(0xC0 | ((versionNumber & 0x1F) << 1) | (currentNextIndicator & 0x01)));
    w.u8(sectionNumber);
    w.u8(lastSectionNumber);
    for (const TCA_desc &d : descriptors) {
        w.u8(d.tag);
        w.u8(quint8(d.privateLength + 4));
        w.u16(d.caSystemId);
        w.pid(d.caPid);
        w.bytes(d.privateData.data(), d.privateLength);
    }
    return true;
}

bool TCA_section::decodeSection(QByteArrayView section)
{
    ByteReader r(section);
    TCA_section s;
    s.tableId = r.u8();
    const quint8 flags = r.u8();
    s.sectionSyntaxIndicator = (flags >> 7) & 1;
    s.sectionLength = quint16(((flags & 0x0F) << 8) | r.u8());
    r.skip(2);
    const quint8 versionByte = r.u8();
    s.versionNumber = (versionByte >> 1) & 0x1F;
    s.currentNextIndicator = versionByte & 0x01;
    s.sectionNumber = r.u8();
    s.lastSectionNumber = r.u8();
    if (r.error() || s.sectionLength < 9)
        return false;

    // Confines the descriptors to the declared loop, so none can read into the CRC. If the input
    // is shorter, sub marks r in error and the last check refuses the section.
    ByteReader loop = r.sub(s.sectionLength - 9);
    while (!loop.atEnd() && !loop.error()) {
        TCA_desc d;
        d.tag = loop.u8();
        const quint8 length = loop.u8();
        // A value under 4 would wrap privateLength below; the largest, 255, leaves 251 private
        // bytes, which fit the array.
        if (length < 4)
            return false;
        d.caSystemId = loop.u16();
        d.caPid = loop.pid();
        d.privateLength = quint8(length - 4);
        loop.bytes(d.privateData.data(), d.privateLength);
        if (loop.error())
            return false;
        s.descriptors.append(d);
    }
    r.skip(4); // CRC_32
    if (r.error())
        return false;
    *this = s;
    return true;
}

} // namespace orvik
