#pragma once

#include "toolbox/transport/exchange.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The two exchanges of a panel's block: a read ('G' X get: the reply echoes the request and carries
// the block after it) and a write ('G' X set followed by the block). Each opens its own socket, as
// every exchange does (exchange.h), so they may run on any thread.

namespace orvik {

enum class BlockExchangeResult {
    Ok,
    NotSent,  // the address does not take a datagram (bad IP text, port -1, port 0): failed at once
    NoReply,  // nothing came within the time-out
    NotEcho,  // the reply does not begin with the request (or, for a write, its header)
    Short,    // the reply echoes the request but carries less than the whole block
};

// How a write's reply is judged.
enum class WriteReply {
    EchoHeader, // wait for a reply that begins with the header (SendHeaderAndDataEcho's rule)
    None,       // only send; the result is Ok once the datagram is out
    Paced,      // send, then wait up to the time-out for any reply, which is not examined: the wait
                // keeps a device that drops a burst of writes from being sent the next one too soon.
                // The result is Ok once the datagram is out.
};

// The requests of one block.
struct TBlockRequests
{
    QByteArray readRequest;  // the whole read request ('G' X 0x03 ...)
    QByteArray writeHeader;  // what precedes the block in a write ('G' X 0x04 ...)
    int readTimeoutMs = 1000;
    int writeTimeoutMs = 3000;
    WriteReply writeReply = WriteReply::EchoHeader;
    bool reReadAfterSet = false; // a Set is followed by a Get
    // Whether a read's reply must begin with the request. Some devices answer with a head of the
    // request's length that is not compared; the block still starts after it.
    bool checkEcho = true;
};

// Reads a block of block.size() bytes. The block is written only on Ok: from a reply that echoes
// the whole request and carries every byte of the block after it; any other reply leaves it as it
// was. Bytes past the block in a longer reply are ignored. Without `checkEcho` the reply's first
// request.size() bytes are skipped uncompared (never NotEcho).
BlockExchangeResult ReadDeviceBlock(const QString &ip, int port, ConstBytes request, MutableBytes block,
                                    int timeoutMs, bool checkEcho = true);
// ReadDeviceBlock of `size` bytes for `request`: the block, only from an echoed reply that carries
// it whole; nothing otherwise.
std::optional<QByteArray> ReadWholeBlock(const QString &ip, int port, const QByteArray &request, int size,
                                         int timeoutMs);
// Sends header + block as one datagram and judges the reply by `rule`.
BlockExchangeResult WriteDeviceBlock(const QString &ip, int port, ConstBytes header, ConstBytes block,
                                     WriteReply rule, int timeoutMs);
// WriteDeviceBlock of header + block, the header echoed: true once the unit took it.
bool WriteWholeBlock(const QString &ip, int port, const QByteArray &header, const QByteArray &block, int timeoutMs);

// The same with a panel's requests.
BlockExchangeResult ReadDeviceBlock(const QString &ip, int port, const TBlockRequests &requests, QByteArray &block);
BlockExchangeResult WriteDeviceBlock(const QString &ip, int port, const TBlockRequests &requests,
                                     const QByteArray &block);
// The send of one step of a write in turn (writes_in_turn.h) that writes `block` whole with
// WriteDeviceBlock: true once the unit took it.
std::function<bool()> BlockWriteSend(const QString &ip, int port, const TBlockRequests &requests, const QByteArray &block);

} // namespace orvik
