/*
 * Builds, sends and parses the datagrams for an encoder-multiplexer's PID pass-through lists and
 * its NIT. Byte handling is kept apart from the network: EncMuxPassWrite, EncMuxPassFromReply and
 * EncMuxNitDatagram work on memory alone, while the Read, Write and Send functions pass the bytes
 * through encMuxPidExchange. A NIT takes two calls: build the datagram, then send it if there is
 * one. Nothing is kept between calls.
 */
#include "panels/core/d9a_pid_pages.h"

#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <span>
#include <vector>

namespace orvik::panels {

namespace {

// The reply when one came from the device and begins with the request's first `echo` bytes.
std::optional<QByteArray> encMuxPidExchange(const QString &ip, int port, const QByteArray &request, int replySize,
                                            int timeoutMs, int echo)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    const int length = SendRequestEx(ip, port, std::span(bytes, std::size_t(request.size())), reply, timeoutMs);
    if (length <= 0)
        return std::nullopt;
    // The buffer has replySize bytes, but the answer takes just the received length, so later size
    // checks see what really arrived.
    QByteArray answer(reinterpret_cast<const char *>(reply.data()), length);
    // Pass-list calls compare 3 bytes, which leaves the channel out; the NIT call compares its 2
    // fixed bytes.
    if (!answer.startsWith(request.left(echo)))
        return std::nullopt;
    return answer;
}

QByteArray encMuxPassHead(int type, int command, int channel)
{
    QByteArray head("\x47", 1);
    head.append(char(type)).append(char(command)).append(char(channel));
    return head;
}

} // namespace

std::optional<EncMuxPassList> EncMuxPassFromReply(const QByteArray &reply, int type)
{
    // Channel 0 is a filler that left(3) cuts off again, so the reply may belong to any channel.
    // The size check covers the count byte at index 4.
    if (reply.size() < 5 || !reply.startsWith(encMuxPassHead(type, 0x13, 0).left(3)))
        return std::nullopt;
    EncMuxPassList read;
    const int announced = std::uint8_t(reply[4]);
    // Whole pairs only: a 14-byte reply has 9 bytes after the count, which makes 2 pairs and
    // ignores the odd byte.
    const int carried = int((reply.size() - 5) / 4);
    const int count = std::min({announced, carried, TPidPairList::kMaxEntries});
    read.cut = count < announced;
    read.list.count = std::uint32_t(count);
    // The casts stop bytes from 0x80 upwards being sign-extended where char is signed, which would
    // spoil the combined word.
    const auto word = [&reply](int at) { return std::uint16_t((std::uint8_t(reply[at]) << 8) | std::uint8_t(reply[at + 1])); };
    for (int i = 0; i < count; ++i)
        read.list.entries[std::size_t(i)] = {0xFF, word(5 + 4 * i), word(7 + 4 * i)};
    return read;
}

std::optional<EncMuxPassList> ReadEncMuxPass(const QString &ip, int port, int type, int channel, int timeoutMs)
{
    const auto reply = encMuxPidExchange(ip, port, encMuxPassHead(type, 0x13, channel), kEncMuxPassReplyRoom,
                                         timeoutMs, 3);
    return reply ? EncMuxPassFromReply(*reply, type) : std::nullopt;
}

QByteArray EncMuxPassWrite(int type, int channel, const TPidPairList &list)
{
    // One clamped count serves both the count byte and the loop, so the two agree and the index
    // stays inside the entries. The entries' tags are not sent.
    const int count = int(std::min<std::uint32_t>(list.count, TPidPairList::kMaxEntries));
    QByteArray datagram = encMuxPassHead(type, 0x12, channel);
    datagram.append(char(count));
    for (int i = 0; i < count; ++i) {
        const TPidPair &pair = list.entries[std::size_t(i)];
        for (const std::uint16_t pid : {pair.first, pair.second})
            datagram.append(char(pid >> 8)).append(char(pid & 0xFF));
    }
    return datagram;
}

bool WriteEncMuxPass(const QString &ip, int port, int type, int channel, const TPidPairList &list, int timeoutMs)
{
    return encMuxPidExchange(ip, port, EncMuxPassWrite(type, channel, list), kEncMuxPassReplyRoom, timeoutMs, 3)
        .has_value();
}

std::optional<QByteArray> EncMuxNitDatagram(const QByteArray &packets)
{
    // The 9 bytes around the packets leave 2039 for them: ten 188-byte packets make 1889 bytes and
    // pass, eleven make 2077 and give nothing.
    const QByteArray datagram = QByteArray("\x47\x04", 2) + packets + QByteArray(kEncMuxNitTail, '\0');
    if (datagram.size() > kEncMuxNitRoom)
        return std::nullopt;
    return datagram;
}

bool SendEncMuxNit(const QString &ip, int port, const QByteArray &datagram, int timeoutMs)
{
    return encMuxPidExchange(ip, port, datagram, kEncMuxNitRoom, timeoutMs, 2).has_value();
}

} // namespace orvik::panels
