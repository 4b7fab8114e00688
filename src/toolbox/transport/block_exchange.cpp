/*
 * Carries out one request, with at most one reply, per call on a UDP socket of its own and turns
 * the outcome into a BlockExchangeResult. blockExchangeOnce sends and waits; the read and write
 * functions then judge what came back. Failures and answers are also passed to the exchange
 * report, except that a datagram that could not be sent is only returned as NotSent. The remaining
 * functions adapt Qt types or a TBlockRequests and forward to the same two functions.
 */
#include "toolbox/transport/block_exchange.h"

#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/udp_socket.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

// One exchange on its own socket; NotSent when the datagram cannot leave (bad address, port 0 or
// -1, a send error), so the caller is not kept waiting for a reply that cannot come.
BlockExchangeResult blockExchangeOnce(const QString &ip, int port, ConstBytes request, std::vector<std::uint8_t> &reply,
                                      int timeoutMs, bool wantReply, int &length)
{
    // Set before the early returns, so that it holds a byte count only when a reply was awaited
    // and came.
    length = -1;
    if (port <= 0)
        return BlockExchangeResult::NotSent;
    CUdpSocket socket;
    socket.Open(ip, port);
    if (!socket.IsOpen())
        return BlockExchangeResult::NotSent;
    if (socket.Send(request) != static_cast<int>(request.size()))
        return BlockExchangeResult::NotSent;
    if (!wantReply)
        return BlockExchangeResult::Ok;
    socket.SetRecvTimeout(timeoutMs);
    length = socket.Recv(reply);
    if (length < 0)
        NoteExchangeFailure(ip, port, LastReceiveWasTooLong() ? ExchangeFailureKind::LongReply : ExchangeFailureKind::NoReply);
    else
        NoteExchangeAnswered(ip, port, false);
    // A reply that was too long is told apart from silence only in the note above; the caller gets
    // NoReply for both.
    return length < 0 ? BlockExchangeResult::NoReply : BlockExchangeResult::Ok;
}

// A reply that came but is not the one asked for is noted as silence is, so that a caller that
// drops the result (a hand-written Set) is still told; one that passed is noted as answered.
BlockExchangeResult judged(const QString &ip, int port, BlockExchangeResult result)
{
    if (result == BlockExchangeResult::NotEcho)
        NoteExchangeFailure(ip, port, ExchangeFailureKind::NotEchoed);
    else if (result == BlockExchangeResult::Short)
        NoteExchangeFailure(ip, port, ExchangeFailureKind::ShortReply);
    else if (result == BlockExchangeResult::Ok)
        NoteExchangeAnswered(ip, port, true);
    return result;
}

ConstBytes blockAsBytes(const QByteArray &bytes)
{
    // A view, not a copy: the byte array must outlive the exchange that uses it.
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

} // namespace

BlockExchangeResult ReadDeviceBlock(const QString &ip, int port, ConstBytes request, MutableBytes block, int timeoutMs,
                                    bool checkEcho)
{
    // The extra 1024 bytes leave room for a reply longer than expected. An 8-byte request for a
    // 100-byte block gets a buffer of 1132 bytes, and the reply must carry at least 108.
    std::vector<std::uint8_t> reply(request.size() + block.size() + 1024);
    int length = -1;
    const BlockExchangeResult sent = blockExchangeOnce(ip, port, request, reply, timeoutMs, true, length);
    if (sent != BlockExchangeResult::Ok)
        return sent;
    const ConstBytes received = ConstBytes(reply).first(static_cast<std::size_t>(length));
    // The echo is tested before the length, so a reply that fails both tests is reported as
    // NotEcho, not as Short.
    if (checkEcho && !EchoMatches(received, request))
        return judged(ip, port, BlockExchangeResult::NotEcho);
    if (received.size() < request.size() + block.size()) {
        // Noted here and not through judged, so that the note can carry a detail built from the
        // received and expected sizes.
        NoteExchangeFailure(ip, port, ExchangeFailureKind::ShortReply,
                            ShortReplyPart(request, received.size(), request.size() + block.size()));
        return BlockExchangeResult::Short;
    }
    // An empty block may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!block.empty())
        std::memcpy(block.data(), received.data() + request.size(), block.size());
    return judged(ip, port, BlockExchangeResult::Ok);
}

BlockExchangeResult WriteDeviceBlock(const QString &ip, int port, ConstBytes header, ConstBytes block, WriteReply rule,
                                     int timeoutMs)
{
    // Header and block are joined first so that one Send carries both. As two datagrams they could
    // arrive out of order, or only one of them could arrive.
    std::vector<std::uint8_t> datagram(header.begin(), header.end());
    datagram.insert(datagram.end(), block.begin(), block.end());
    std::vector<std::uint8_t> reply(datagram.size() + 1024);
    int length = -1;
    const BlockExchangeResult sent =
        blockExchangeOnce(ip, port, datagram, reply, timeoutMs, rule != WriteReply::None, length);
    // Silence counts as success here because the wait itself is the purpose; NotSent is still
    // passed on.
    if (rule == WriteReply::Paced)
        return sent == BlockExchangeResult::NoReply ? BlockExchangeResult::Ok : sent;
    // Has to return before the echo test: with no reply awaited, length is still -1 and cannot
    // size the view below.
    if (sent != BlockExchangeResult::Ok || rule == WriteReply::None)
        return sent;
    // Only the header is compared, so the reply need not repeat the block that was written.
    return judged(ip, port,
                  EchoMatches(ConstBytes(reply).first(static_cast<std::size_t>(length)), header) ? BlockExchangeResult::Ok
                                                                                                  : BlockExchangeResult::NotEcho);
}

std::optional<QByteArray> ReadWholeBlock(const QString &ip, int port, const QByteArray &request, int size,
                                         int timeoutMs)
{
    // Filled in a local array and returned only on Ok, so a caller never sees the zero bytes of a
    // failed read as data.
    QByteArray block(size, '\0');
    if (ReadDeviceBlock(ip, port,
                        ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())),
                        MutableBytes(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())), timeoutMs)
        != BlockExchangeResult::Ok)
        return std::nullopt;
    return block;
}

bool WriteWholeBlock(const QString &ip, int port, const QByteArray &header, const QByteArray &block, int timeoutMs)
{
    return WriteDeviceBlock(ip, port,
                            ConstBytes(reinterpret_cast<const std::uint8_t *>(header.constData()), std::size_t(header.size())),
                            ConstBytes(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size())),
                            WriteReply::EchoHeader, timeoutMs)
           == BlockExchangeResult::Ok;
}

BlockExchangeResult ReadDeviceBlock(const QString &ip, int port, const TBlockRequests &requests, QByteArray &block)
{
    // The current size of block sets how many bytes are read, so the caller must size it
    // beforehand. The non-const data() detaches a shared array, so other copies keep their bytes.
    return ReadDeviceBlock(ip, port, blockAsBytes(requests.readRequest),
                           MutableBytes(reinterpret_cast<std::uint8_t *>(block.data()), static_cast<std::size_t>(block.size())),
                           requests.readTimeoutMs, requests.checkEcho);
}

BlockExchangeResult WriteDeviceBlock(const QString &ip, int port, const TBlockRequests &requests, const QByteArray &block)
{
    return WriteDeviceBlock(ip, port, blockAsBytes(requests.writeHeader), blockAsBytes(block), requests.writeReply,
                            requests.writeTimeoutMs);
}

std::function<bool()> BlockWriteSend(const QString &ip, int port, const TBlockRequests &requests, const QByteArray &block)
{
    // Everything is captured by value, so the function can run after the caller's variables are
    // gone, and later edits to the caller's block do not change what is sent. Each call makes a
    // new exchange.
    return [ip, port, requests, block] { return WriteDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok; };
}

} // namespace orvik
