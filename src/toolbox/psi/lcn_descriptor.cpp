/*
 * Builds two forms of logical channel descriptor from one block of channel lists. Both work out
 * the body size first, refuse what a one-byte length cannot express, and only then append. They
 * share the helper that writes four bytes per service.
 */
#include "toolbox/psi/lcn_descriptor.h"

#include "toolbox/psi/byte_writer.h"

#include <algorithm>
#include <cstring>

namespace orvik {
namespace {

int serviceCount(const TLcnChannelList &list)
{
    return std::min<int>(list.serviceCount, TLcnChannelList::kMaxServices);
}

int listCount(const TLcnBlock &block) { return std::min<int>(block.listCount, TLcnBlock::kMaxLists); }

qsizetype nameLength(const TLcnChannelList &list)
{
    // The search leaves out the last array element, so a name without a terminator yields 255,
    // which still fits the length byte.
    const char *end = std::find(list.name.begin(), list.name.end() - 1, '\0');
    return end - list.name.data();
}

void writeServices(ByteWriter &w, const TLcnChannelList &list)
{
    for (int i = 0; i < serviceCount(list); ++i) {
        const TLcnService &s = list.services[size_t(i)];
        w.u16(s.serviceId);
        // The low two bits take bits 8 and 9 of the number: visible channel 800 is written as 83
        // 20.
        w.u8(quint8((s.visibleServiceFlag ? 0x80 : 0x00) | ((s.logicalChannelNumber >> 8) & 0x03)));
        w.u8(quint8(s.logicalChannelNumber));
    }
}

} // namespace

int BuildLcnDescriptor(QByteArray &out, const TLcnBlock &block)
{
    if (listCount(block) == 0)
        return 0;
    const TLcnChannelList &list = block.lists[0];
    const int body = 4 * serviceCount(list);
    if (body > 255)
        return -1;
    ByteWriter w(out);
    w.u8(0x83);
    w.u8(quint8(body));
    writeServices(w, list);
    return int(w.written());
}

int BuildLcnV2Descriptor(QByteArray &out, const TLcnBlock &block)
{
    int body = 0;
    for (int i = 0; i < listCount(block); ++i) {
        const TLcnChannelList &list = block.lists[size_t(i)];
        // Id and name length, name, country code, service length, services: the name ABC with two
        // services takes 2 + 3 + 3 + 1 + 8 = 17 bytes.
        body += 2 + int(nameLength(list)) + 3 + 1 + 4 * serviceCount(list);
    }
    if (body > 255)
        return -1;
    ByteWriter w(out);
    w.u8(0x87);
    w.u8(quint8(body));
    for (int i = 0; i < listCount(block); ++i) {
        const TLcnChannelList &list = block.lists[size_t(i)];
        const qsizetype length = nameLength(list);
        w.u8(list.channelListId);
        w.u8(quint8(length));
        w.bytes(list.name.data(), length);
        w.bytes(list.countryCode.data(), 3);
        w.u8(quint8(4 * serviceCount(list)));
        writeServices(w, list);
    }
    return int(w.written());
}

} // namespace orvik
