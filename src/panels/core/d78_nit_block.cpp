/*
 * Packs the ISDB NIT block into bytes and unpacks it, and moves its 4268 bytes to and from the
 * unit in 200-byte pieces. Encoding and decoding work on memory alone. The read requests one piece
 * after another and joins their data into raw bytes, leaving the decoding to the caller; the write
 * prepares a step per piece and sends nothing until those steps are run. Both directions take
 * their request header from the same function.
 */
#include "panels/core/d78_nit_block.h"

#include "panels/core/d78_blocks.h"
#include "toolbox/transport/device_job_state.h"

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr int kD78NitNameOffset = 4;
constexpr int kD78NitCountOffset = 107;
// With 20 entries of 208 bytes the table ends at 108 + 4160 = 4268, exactly the block's end.
constexpr int kD78NitEntriesOffset = 108;

void D78NitPut32(QByteArray &bytes, int offset, quint32 value)
{
    // Low byte first: offset 4200 (0x1068) goes out as 68 10 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char(value >> (8 * i));
}

} // namespace

QByteArray D78NitBlock::encode() const
{
    QByteArray block(kD78NitBlockSize, '\0');
    block[0] = char(enabled ? 1 : 0);
    block[1] = char(version);
    block[2] = char(networkId & 0xFF);
    block[3] = char(networkId >> 8);
    // The removed length equals the inserted one, so the name overwrites zeros in place; unequal
    // lengths would shift the count byte and the entries. A name of 100 bytes leaves no NUL behind
    // it.
    block.replace(kD78NitNameOffset, int(std::min<qsizetype>(name.size(), kD78NitNameSize)),
                  name.left(kD78NitNameSize));
    const int count = int(std::min<size_t>(entries.size(), kD78NitMaxEntries));
    block[kD78NitCountOffset] = char(count);
    for (int i = 0; i < count; ++i)
        block.replace(kD78NitEntriesOffset + i * TIsdbNitTsEntry::kSize, TIsdbNitTsEntry::kSize,
                      entries[size_t(i)].encode());
    return block;
}

std::optional<D78NitBlock> D78NitBlock::decode(QByteArrayView block, int *announced)
{
    if (block.size() < kD78NitBlockSize)
        return std::nullopt;
    D78NitBlock out;
    out.enabled = block[0] != 0;
    out.version = quint8(block[1]);
    out.networkId = quint16(quint8(block[2]) | quint8(block[3]) << 8);
    const QByteArrayView name = block.sliced(kD78NitNameOffset, kD78NitNameSize);
    const qsizetype end = name.indexOf('\0');
    out.name = name.first(end < 0 ? kD78NitNameSize : end).toByteArray();
    const int count = quint8(block[kD78NitCountOffset]);
    // Reported before the limit is applied: a count byte of 25 gives 25 here while at most 20
    // entries are decoded.
    if (announced)
        *announced = count;
    for (int i = 0; i < std::min(count, kD78NitMaxEntries); ++i) {
        const auto entry =
            TIsdbNitTsEntry::decode(block.sliced(kD78NitEntriesOffset + i * TIsdbNitTsEntry::kSize, TIsdbNitTsEntry::kSize));
        // One entry that does not decode rejects the whole block, though the announced count is
        // already set.
        if (!entry)
            return std::nullopt;
        out.entries.push_back(*entry);
    }
    return out;
}

QByteArray D78NitPieceHeader(int command, int selector, int offset, int length)
{
    QByteArray header = D78Request(command, QByteArray(1, char(selector)));
    // The request so far is 'G', type, command and selector, 4 bytes, so the two numbers fit at 4
    // and 8.
    header.resize(kD78NitHeaderSize, '\0');
    D78NitPut32(header, 4, quint32(offset));
    D78NitPut32(header, 8, quint32(length));
    return header;
}

D78NitReadResult D78ReadNitBlock(const QString &ip, int port, int selector)
{
    QByteArray area;
    // Rounded up: (4268 + 199) / 200 = 22, used for the progress display.
    const int pieces = (kD78NitBlockSize + kD78NitPieceSize - 1) / kD78NitPieceSize;
    for (int piece = 0; piece < kD78NitMaxPieces && area.size() < kD78NitBlockSize; ++piece) {
        StepThreadJob(piece, pieces);
        const int offset = piece * kD78NitPieceSize;
        const QByteArray request = D78NitPieceHeader(kD78NitReadCommand, selector, offset, kD78NitPieceSize);
        // The query drops 3 header bytes itself, so the payload may hold the other 9 plus 200 data
        // bytes.
        const auto reply = D78QueryAny(ip, port, request, 3, kD78NitHeaderSize - 3 + kD78NitPieceSize, kD78NitTimeoutMs);
        if (!reply)
            return {std::nullopt, QStringLiteral("no answer to the piece at offset %1").arg(offset)};
        const QByteArray data = reply->mid(kD78NitHeaderSize - 3);
        if (data.isEmpty())
            break; // the device has no more
        // The last piece starts at 4200 and needs 68 bytes, although 200 were asked for.
        const int wanted = std::min(kD78NitPieceSize, kD78NitBlockSize - offset);
        if (data.size() < wanted)
            return {std::nullopt, QStringLiteral("the piece at offset %1 carried %2 of %3 bytes")
                                      .arg(offset)
                                      .arg(data.size())
                                      .arg(wanted)};
        area += data;
    }
    // Cuts what the last piece brought beyond the block, or fills with zeros when the device ended
    // early.
    area.resize(kD78NitBlockSize, '\0');
    return {area, {}};
}

TWriteSteps D78NitWriteSteps(const QString &ip, int port, int selector, const QByteArray &block)
{
    TWriteSteps steps;
    for (int offset = 0; offset < kD78NitBlockSize; offset += kD78NitPieceSize) {
        const int length = std::min(kD78NitPieceSize, kD78NitBlockSize - offset);
        // A block shorter than 4268 bytes is padded with zeros, so the data matches the length in
        // the header.
        const QByteArray request = D78NitPieceHeader(kD78NitWriteCommand, selector, offset, length)
                                   + block.mid(offset, length).leftJustified(length, '\0');
        steps.push_back({QStringLiteral("ISDB NIT bytes %1 to %2").arg(offset).arg(offset + length - 1),
                         [ip, port, request] { return D78Send(ip, port, request, kD78NitTimeoutMs); }});
    }
    return steps;
}

} // namespace orvik::panels
