/*
 * Carries table insertion rates and the NIT block to and from an ISDB-T multiplexer. The block
 * moves in 200-byte pieces, each requested or sent with a 12-byte header that gives its offset and
 * length. Reading collects the pieces in order and stops at the first reply that does not fit;
 * writing is prepared as a list of steps that are then run in turn.
 */
#include "toolbox/psi/isdb_mux_exchange.h"

#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"
#include "toolbox/transport/writes_in_turn.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace orvik {
namespace {

void putLe32(quint8 *p, quint32 v)
{
    p[0] = quint8(v);
    p[1] = quint8(v >> 8);
    p[2] = quint8(v >> 16);
    p[3] = quint8(v >> 24);
}

// The first four bytes are what a read reply is matched against. Offset 400 and length 200 follow
// as 90 01 00 00 C8 00 00 00.
std::array<quint8, 12> pieceHeader(quint8 command, quint8 selector, quint32 offset, quint32 length)
{
    std::array<quint8, 12> h{'G', 0x89, command, selector};
    putLe32(h.data() + 4, offset);
    putLe32(h.data() + 8, length);
    return h;
}

} // namespace

bool GetTableSpeed(const QString &ip, int port, quint8 a, quint8 b, quint32 &value)
{
    quint32 v = 0;
    const int n = GetDwordParam5(ip, port, 'G', 0x89, 0x22, a, b, v, 500);
    // The value occupies reply bytes 5 to 8, so a shorter reply cannot hold it.
    if (n < 9)
        return false;
    value = v;
    return true;
}

int SetTableSpeed(const QString &ip, int port, quint8 a, quint8 b, quint32 value)
{
    return SetDwordParam5(ip, port, 'G', 0x89, 0x23, a, b, value);
}

bool ReadIsdbNitBlock(const QString &ip, int port, quint8 selector, TIsdbNitBlock &block)
{
    block.fill(0);
    std::array<quint8, 1036> buffer{};
    int filled = 0;
    // Rounds up: 4268 bytes make 21 full pieces and one of 68, so 22 steps.
    const int pieces = (kIsdbNitBlockSize + kIsdbNitPiece - 1) / kIsdbNitPiece;
    for (int i = 0; filled < kIsdbNitBlockSize; ++i) {
        StepThreadJob(i, pieces);
        const auto request = pieceHeader(0x24, selector, quint32(i * kIsdbNitPiece), kIsdbNitPiece);
        // The reply lands over the request in this buffer, so the request is copied in anew each
        // round and kept apart for the comparison.
        std::memcpy(buffer.data(), request.data(), request.size());
        const int n = SendRequest(ip, port, buffer, int(request.size()), 500);
        // A reply must echo the command and the selector and carry data after its header.
        if (n <= int(request.size()) || std::memcmp(buffer.data(), request.data(), 4) != 0)
            break;
        // The last request, at offset 4200, still asks for 200 bytes; the third bound keeps 68 of
        // them so that the copy stays inside the block.
        const int take = std::min({n - int(request.size()), kIsdbNitPiece, kIsdbNitBlockSize - filled});
        std::memcpy(block.data() + filled, buffer.data() + request.size(), size_t(take));
        filled += take;
        if (take < kIsdbNitPiece && filled < kIsdbNitBlockSize)
            break; // a short piece: the next one would not land at its place
    }
    return filled == kIsdbNitBlockSize;
}

TWriteSteps IsdbNitWriteSteps(const QString &ip, int port, quint8 selector, const TIsdbNitBlock &block)
{
    // The steps may run after the caller's block is gone, so they share one heap copy that lives
    // as long as any of them.
    const auto bytes = std::make_shared<const TIsdbNitBlock>(block);
    TWriteSteps steps;
    for (int offset = 0; offset < kIsdbNitBlockSize; offset += kIsdbNitPiece) {
        const int length = std::min(kIsdbNitPiece, kIsdbNitBlockSize - offset);
        steps.push_back({QStringLiteral("NIT bytes %1 to %2").arg(offset).arg(offset + length - 1),
                         [ip, port, selector, offset, length, bytes] {
                             const auto header = pieceHeader(0x25, selector, quint32(offset), quint32(length));
                             std::array<quint8, 1024> reply{};
                             return SendHeaderAndDataEchoReply(ip, port, header,
                                                               ConstBytes(bytes->data() + offset, size_t(length)), reply,
                                                               500);
                         }});
    }
    return steps;
}

bool WriteIsdbNitBlock(const QString &ip, int port, quint8 selector, const TIsdbNitBlock &block, const QString &page)
{
    return WriteInTurnAndTell(IsdbNitWriteSteps(ip, port, selector, block), ip, port, page);
}

} // namespace orvik
