/*
 * Converts one program between three forms: the in-memory record, the fixed 471-byte record and
 * the device's tagged block. ToBytes and FromBytes share one set of fixed offsets, so a change in
 * one needs the same change in the other. ReadD89PrgTlv walks the block item by item and fills the
 * record; WriteD89PrgTlv builds a block from it. The tagged block carries neither channel nor
 * index, so a record parsed from one has both at 0 until the caller sets them. The little-endian
 * helpers do no range checks of their own; their callers check lengths first.
 */
#include "panels/core/d89_programs.h"

#include "editors/core/nit_isdb_entry.h"

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr std::uint16_t kD89TagIds = 0x81;
constexpr std::uint16_t kD89TagRouting = 0x82;
constexpr std::uint16_t kD89TagService = 0x83;
constexpr std::uint16_t kD89TagStreams = 0x84;
constexpr std::uint16_t kD89SubTagStream = 0x70;
constexpr qsizetype kD89ItemHead = 6; // u16 tag + u32 length

// Reads `width` bytes, lowest first: 34 12 with width 2 gives 0x1234. The cast through uint8_t
// keeps a byte of 0x80 or more from being sign-extended over the higher bytes. The caller must
// have checked that at + width lies inside the view.
std::uint32_t D89PrgLe(QByteArrayView bytes, qsizetype at, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint32_t(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// Appends the low `width` bytes of the value, lowest first; higher bits are dropped. Used where
// the block grows, while D89PrgPutAt overwrites bytes that already exist.
void D89PrgPut(QByteArray &out, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

void D89PrgPutAt(QByteArray &out, qsizetype at, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

// One item head inside [at, end): its tag and data range; nothing when it does not fit.
struct TD89PrgItem
{
    std::uint16_t tag;
    qsizetype data;
    qsizetype length;
};

// Both the item walk and the sub-item walk go through here, so `end` may be the end of the block
// or of a single stream entry.
std::optional<TD89PrgItem> D89PrgItemAt(QByteArrayView bytes, qsizetype at, qsizetype end)
{
    if (end - at < kD89ItemHead)
        return std::nullopt;
    const auto tag = static_cast<std::uint16_t>(D89PrgLe(bytes, at, 2));
    const std::uint32_t length = D89PrgLe(bytes, at + 2, 4);
    // Compared before the length becomes a signed offset, so a huge announced length is refused
    // instead of moving the position. With 20 bytes left, the largest length accepted is 14.
    if (length > std::uint32_t(end - at - kD89ItemHead))
        return std::nullopt;
    return TD89PrgItem{tag, at + kD89ItemHead, qsizetype(length)};
}

// Stream entries of a 0x84 item; false when one runs past the item.
bool D89PrgReadStreams(QByteArrayView bytes, qsizetype at, qsizetype end, TD89PrgRecord &record)
{
    // The walk must land exactly on `end`: one to three bytes left over cannot hold an entry
    // length and count as a cut. An entry of length 0 is accepted and adds no stream.
    while (at < end) {
        if (end - at < 4)
            return false;
        const std::uint32_t entryLength = D89PrgLe(bytes, at, 4);
        at += 4;
        if (entryLength > std::uint32_t(end - at))
            return false;
        const qsizetype entryEnd = at + qsizetype(entryLength);
        while (at < entryEnd) {
            // Bounded by the entry, not by the whole item, so a sub-item cannot reach into the
            // next entry.
            const auto sub = D89PrgItemAt(bytes, at, entryEnd);
            if (!sub)
                return false;
            // A sub-item that is too short, or that comes after the 32nd stream, is not stored but
            // still stepped over, so the structure behind it goes on being checked.
            if (sub->tag == kD89SubTagStream && sub->length >= 4 &&
                record.streams.size() < size_t(kD89MaxStreams)) {
                record.streams.push_back({static_cast<std::uint8_t>(bytes[sub->data]),
                                          static_cast<std::uint16_t>(D89PrgLe(bytes, sub->data + 2, 2))});
            }
            at = sub->data + sub->length;
        }
    }
    return true;
}

} // namespace

QByteArray TD89PrgRecord::ToBytes() const
{
    // The zero fill supplies the text terminators, the unused type and PID slots, and every byte
    // not assigned below, such as 144 and 149 to 213.
    QByteArray out(kD89PrgRecordSize, '\0');
    D89PrgPutAt(out, 0, channel, 4);
    D89PrgPutAt(out, 4, index, 4);
    D89PrgPutAt(out, 8, pmtPid, 2);
    D89PrgPutAt(out, 10, pcrPid, 2);
    // Streams past the 32nd are left out, and the stored count is the clamped one, so the count
    // matches the slots filled.
    const int count = std::min<int>(int(streams.size()), kD89MaxStreams);
    out[12] = char(count);
    for (int i = 0; i < count; ++i) {
        out[13 + i] = char(streams[size_t(i)].type);
        // The 32 type bytes occupy 13 to 44, so PIDs start at 45; stream 2 has its type at 15 and
        // its PID at 49. The PIDs end at 108, right before the name.
        D89PrgPutAt(out, 45 + 2 * i, streams[size_t(i)].pid, 2);
    }
    // The name field is 109 to 141, one byte more than the longest name, so a 32-byte name still
    // ends in a zero.
    const QByteArray name = serviceName.left(kD89MaxNameChars);
    std::copy(name.begin(), name.end(), out.begin() + 109);
    out[142] = char(layerMask);
    out[143] = char(output);
    D89PrgPutAt(out, 145, programNumber, 4);
    out[214] = char(serviceType);
    // A provider of 255 bytes fills 215 to 469 and leaves the last byte, 470, zero.
    const QByteArray provider = providerName.left(kD89MaxProviderChars);
    std::copy(provider.begin(), provider.end(), out.begin() + 215);
    return out;
}

std::optional<TD89PrgRecord> TD89PrgRecord::FromBytes(QByteArrayView bytes)
{
    // This one check covers all the fixed offsets below. Longer input is accepted and its extra
    // bytes are ignored.
    if (bytes.size() < kD89PrgRecordSize)
        return std::nullopt;
    // A zero-terminated text of at most `room` bytes.
    const auto text = [&](qsizetype at, int room) {
        // When the field holds no zero the whole `room` is the text, so a full-length name is read
        // back complete.
        QByteArray field = bytes.sliced(at, room).toByteArray();
        const qsizetype nul = field.indexOf('\0');
        return nul >= 0 ? field.left(nul) : field;
    };
    TD89PrgRecord record;
    record.channel = D89PrgLe(bytes, 0, 4);
    record.index = D89PrgLe(bytes, 4, 4);
    record.pmtPid = static_cast<std::uint16_t>(D89PrgLe(bytes, 8, 2));
    record.pcrPid = static_cast<std::uint16_t>(D89PrgLe(bytes, 10, 2));
    // Read as unsigned and then clamped: a stored count of 200 reads 32 streams and stays inside
    // the type and PID tables.
    const int count = std::min<int>(static_cast<std::uint8_t>(bytes[12]), kD89MaxStreams);
    for (int i = 0; i < count; ++i)
        record.streams.push_back({static_cast<std::uint8_t>(bytes[13 + i]),
                                  static_cast<std::uint16_t>(D89PrgLe(bytes, 45 + 2 * i, 2))});
    record.serviceName = text(109, kD89MaxNameChars);
    record.layerMask = static_cast<std::uint8_t>(bytes[142]);
    record.output = static_cast<std::uint8_t>(bytes[143]);
    record.programNumber = D89PrgLe(bytes, 145, 4);
    record.serviceType = static_cast<std::uint8_t>(bytes[214]);
    record.providerName = text(215, kD89MaxProviderChars);
    return record;
}

bool ReadD89PrgTlv(QByteArrayView block, TD89PrgRecord &record)
{
    // Clears the channel and index too, so a caller that reuses a record must set them again after
    // parsing.
    record = TD89PrgRecord{};
    if (block.size() < 4)
        return false;
    const std::uint32_t total = D89PrgLe(block, 0, 4);
    // A block shorter than it announces is still parsed as far as it goes, but the result is false
    // even if the last item ends cleanly. With 24 bytes that announce 40, `end` is 24 and `whole`
    // is false. Bytes behind the announced length are ignored.
    bool whole = total <= std::uint32_t(block.size() - 4);
    const qsizetype end = whole ? 4 + qsizetype(total) : block.size();
    qsizetype at = 4;
    while (at < end) {
        const auto item = D89PrgItemAt(block, at, end);
        if (!item)
            return false;
        const QByteArrayView data = block.sliced(item->data, item->length);
        switch (item->tag) {
        case kD89TagIds:
            // Only the first 6 bytes are needed; the spare bytes that WriteD89PrgTlv adds may be
            // absent.
            if (data.size() < 6)
                return false;
            record.programNumber = D89PrgLe(data, 0, 2);
            record.pmtPid = static_cast<std::uint16_t>(D89PrgLe(data, 2, 2));
            record.pcrPid = static_cast<std::uint16_t>(D89PrgLe(data, 4, 2));
            break;
        case kD89TagRouting:
            if (data.size() < 2)
                return false;
            record.output = static_cast<std::uint8_t>(data[0]);
            record.layerMask = static_cast<std::uint8_t>(data[1]);
            break;
        case kD89TagService:
            // With several descriptors the last one wins, since each overwrites the type and both
            // names. An empty item leaves them as they were.
            for (qsizetype pos = 0; pos < data.size();) {
                TServiceDescriptorRecord descriptor;
                const auto used = ReadServiceDescriptor(descriptor, data.sliced(pos));
                // A descriptor that consumed nothing must end the parse, or `pos` would stand
                // still and the loop would not finish.
                if (!used || *used <= 0)
                    return false;
                record.serviceType = descriptor.service_type;
                record.serviceName = descriptor.service_name.left(kD89MaxNameChars);
                record.providerName = descriptor.provider_name.left(kD89MaxProviderChars);
                pos += *used;
            }
            break;
        case kD89TagStreams:
            // Takes offsets into the whole block rather than into `data`. A second 0x84 item adds
            // to the same list, so the limit of 32 holds across both.
            if (!D89PrgReadStreams(block, item->data, item->data + item->length, record))
                return false;
            break;
        default:
            break; // an item this page does not know: stepped over
        }
        // Moves on by at least the 6 head bytes, so even a run of empty items ends the loop.
        at = item->data + item->length;
    }
    return whole;
}

// Channel, index, output and layer mask are not written. Reading the result back therefore gives 0
// for these four, and a caller comparing records must allow for that.
std::optional<QByteArray> WriteD89PrgTlv(const TD89PrgRecord &record)
{
    TServiceDescriptorRecord descriptor;
    descriptor.service_type = record.serviceType;
    descriptor.provider_name = record.providerName;
    descriptor.service_name = record.serviceName;
    // Built first because it is the one step that can fail, before any item is assembled.
    const std::optional<QByteArray> service = WriteServiceDescriptor(descriptor);
    if (!service)
        return std::nullopt;

    QByteArray items;
    D89PrgPut(items, kD89TagIds, 2);
    // 12 is the three 16-bit values plus the 6 spare bytes; it must follow any change to the lines
    // below.
    D89PrgPut(items, 12, 4);
    // The record holds 32 bits but the block has room for 16, so the low half is sent.
    D89PrgPut(items, record.programNumber & 0xFFFF, 2);
    D89PrgPut(items, record.pmtPid, 2);
    D89PrgPut(items, record.pcrPid, 2);
    items.append(6, '\0');

    D89PrgPut(items, kD89TagService, 2);
    D89PrgPut(items, std::uint32_t(service->size()), 4);
    items.append(*service);

    const int count = std::min<int>(int(record.streams.size()), kD89MaxStreams);
    D89PrgPut(items, kD89TagStreams, 2);
    // Each stream takes 14 bytes: a 4-byte entry length, a 6-byte sub-item head and 4 bytes of
    // data. Three streams give 42; with none the item is still written, with length 0.
    D89PrgPut(items, std::uint32_t(14 * count), 4);
    for (int i = 0; i < count; ++i) {
        // The entry length leaves out its own 4 bytes: 6 for the sub-item head plus 4 for the
        // data.
        D89PrgPut(items, 10, 4);
        D89PrgPut(items, kD89SubTagStream, 2);
        D89PrgPut(items, 4, 4);
        items.append(char(record.streams[size_t(i)].type));
        items.append('\0');
        D89PrgPut(items, record.streams[size_t(i)].pid, 2);
    }

    // The leading length counts the items but not itself, as ReadD89PrgTlv expects, so it is
    // written once they are complete.
    QByteArray block;
    D89PrgPut(block, std::uint32_t(items.size()), 4);
    return block + items;
}

} // namespace orvik::panels
