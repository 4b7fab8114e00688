/*
 * Reads and writes PID pair lists as wire blocks, exchanges them with the super encoder and
 * formats pass-through rows as text. The public parse and pack functions are thin forms of
 * ParseEntries and PackEntries that differ in where the count lies and what becomes of the tags.
 * The super encoder functions build their requests in one shared buffer, which also receives the
 * reply, so each request overwrites the reply before it.
 */
#include "toolbox/transport/pid_lists.h"

#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"

#include <algorithm>

namespace orvik {

namespace {

// Reads count (byte `countAt`) entries of `width` bytes from `from`; `tags` says whether each entry
// begins with a tag byte, `fixedTag` (>= 0) is stored as every tag instead. The list changes only
// when the block holds every announced entry and they fit: a failed read leaves what a later Set
// would write back as it was.
bool ParseEntries(std::span<const std::uint8_t> block, size_t countAt, size_t from, bool tags, int fixedTag,
                  TPidPairList &list)
{
    if (block.size() <= countAt)
        return false;
    const size_t announced = block[countAt];
    const size_t width = tags ? 5 : 4;
    // Only whole entries count: a 13-byte reply with pairs from byte 5 holds (13 - 5) / 4 = 2, so
    // an announced 3 is rejected.
    const size_t present = block.size() > from ? (block.size() - from) / width : 0;
    if (announced > present || announced > size_t{TPidPairList::kMaxEntries})
        return false;
    // Work goes on in a copy that starts from the old list, so tags survive when neither `tags`
    // nor `fixedTag` sets them, as do entries beyond the new count.
    TPidPairList read = list;
    const size_t n = announced;
    read.count = static_cast<std::uint32_t>(n);
    for (size_t i = 0; i < n; ++i) {
        const std::uint8_t *p = block.data() + from + i * width;
        TPidPair &e = read.entries[i];
        if (tags)
            e.tag = *p++;
        else if (fixedTag >= 0)
            e.tag = static_cast<std::uint8_t>(fixedTag);
        e.first = ReadBe16(p);
        e.second = ReadBe16(p + 2);
    }
    list = read;
    return true;
}

// Writes no count byte, so the caller must send one that matches. A count above 64 is cut to 64,
// and the size is checked before the first write.
int PackEntries(std::span<std::uint8_t> out, const TPidPairList &list, bool tags)
{
    const size_t n = std::min<size_t>(list.count, TPidPairList::kMaxEntries);
    const size_t width = tags ? 5 : 4;
    if (n * width > out.size())
        return -1;
    std::uint8_t *p = out.data();
    for (size_t i = 0; i < n; ++i) {
        const TPidPair &e = list.entries[i];
        if (tags)
            *p++ = e.tag;
        WriteBe16(p, e.first);
        WriteBe16(p + 2, e.second);
        p += 4;
    }
    return static_cast<int>(n * width);
}

std::array<std::uint8_t, 4096> g_requestBuffer;

QString Hex4(unsigned v)
{
    // toUpper applies to the digits only, so the prefix stays lower case: 511 gives "0x01FF".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

// Stops at the last record: channels 2 to 5 with three records call 2, 3 and 4. The function's
// bool result is ignored, so a false does not end the loop.
void ForEachChannel(const QString &ip, int first, int last, std::span<TPidPairList> records,
                    const PidListChannelFunction &function)
{
    for (int channel = first; channel <= last; ++channel) {
        const size_t index = static_cast<size_t>(channel - first);
        if (index >= records.size())
            break;
        function(ip, channel, records[index]);
    }
}

} // namespace

bool ParsePidPairBlock(std::span<const std::uint8_t> block, TPidPairList &list)
{
    return ParseEntries(block, 0, 1, false, -1, list);
}

bool ParsePidTripleBlock(std::span<const std::uint8_t> block, TPidPairList &list)
{
    return ParseEntries(block, 0, 1, true, -1, list);
}

int PackPidPairBlock(std::span<std::uint8_t> out, const TPidPairList &list)
{
    return PackEntries(out, list, false);
}

int PackPidTripleBlock(std::span<std::uint8_t> out, const TPidPairList &list)
{
    return PackEntries(out, list, true);
}

// The 4 header bytes are skipped without being compared with the request.
bool ParsePidPairList(std::span<const std::uint8_t> reply, TPidPairList &list)
{
    if (reply.size() < 5)
        return false;
    return ParseEntries(reply, 4, 5, false, 0xFF, list);
}

int PackPidPairList(std::span<std::uint8_t> out, const TPidPairList &list)
{
    return PackEntries(out, list, false);
}

std::span<std::uint8_t, 4096> ResetRequestBuffer()
{
    g_requestBuffer.fill(0xFF);
    return g_requestBuffer;
}

// The returned view lies in the shared buffer and holds only until the next ResetRequestBuffer. A
// non-empty view does not prove that the list was filled, because the parse result is not passed
// on.
std::span<const std::uint8_t> GetSuperEncoderPidList(const QString &ip, int channel, TPidPairList &list)
{
    const auto buf = ResetRequestBuffer();
    buf[0] = 0x47;
    buf[1] = 'H';
    buf[2] = 0x13;
    buf[3] = static_cast<std::uint8_t>(channel);
    const int n = SendRequest(ip, SelectedPort(), buf, 4, 1000);
    if (n < 5)
        return {};
    const auto reply = std::span<const std::uint8_t>(buf).first(static_cast<size_t>(n));
    ParsePidPairList(reply, list);
    return reply;
}

bool SetSuperEncoderPidList(const QString &ip, int channel, const TPidPairList &list)
{
    const auto buf = ResetRequestBuffer();
    // The same limit as in PackEntries, so the count byte agrees with the pairs that follow; at
    // most 5 + 64 x 4 = 261 bytes are sent.
    const std::uint32_t count = std::min<std::uint32_t>(list.count, TPidPairList::kMaxEntries);
    buf[0] = 0x47;
    buf[1] = 'H';
    buf[2] = 0x12;
    buf[3] = static_cast<std::uint8_t>(channel);
    buf[4] = static_cast<std::uint8_t>(count);
    const int packed = PackPidPairList(std::span<std::uint8_t>(buf).subspan(5), list);
    return SendRequest(ip, SelectedPort(), buf, 5 + packed, 1000) >= 1;
}

void ForEachChannelRead(const QString &ip, int first, int last, std::span<TPidPairList> records,
                        const PidListChannelFunction &function)
{
    ForEachChannel(ip, first, last, records, function);
}

void ForEachChannelWrite(const QString &ip, int first, int last, std::span<TPidPairList> records,
                         const PidListChannelFunction &function)
{
    ForEachChannel(ip, first, last, records, function);
}

// The output layer and output channel have no text here, so rows differing only in those look
// alike.
QStringList ShowPidPassItem(const TTransparentTransmitItem &item)
{
    return {Hex4(item.inputChannel), Hex4(item.oldPid), Hex4(item.newPid)};
}

QStringList ShowPidPassItemDec(const TTransparentTransmitItem &item)
{
    return {QString::number(item.inputChannel), Hex4(item.oldPid), Hex4(item.newPid)};
}

} // namespace orvik
