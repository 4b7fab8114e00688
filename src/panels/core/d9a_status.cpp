/*
 * Holds the per-type store of the encoder-multiplexer panels and performs their status reads. Each
 * read builds a short request, sends it through encMuxExchange and decodes the reply. Alarm lamps
 * and monitor values have decoders of their own that work on a byte array without the network. A
 * failed flag or lamp read gives nothing, whereas a failed monitor read gives zeros.
 */
#include "panels/core/d9a_status.h"

#include "toolbox/settings/alarm_list.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <map>
#include <memory>

namespace orvik::panels {

namespace {

std::optional<QByteArray> encMuxExchange(const QString &ip, int port, const QByteArray &request, int replySize,
                                         int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    const int length = SendRequestEx(ip, port, std::span(bytes, std::size_t(request.size())), reply, timeoutMs);
    if (length <= 0)
        return std::nullopt;
    QByteArray answer(reinterpret_cast<const char *>(reply.data()), length);
    // Only the device's answer to this request counts.
    const qsizetype head = std::min<qsizetype>(3, request.size());
    // The alarm request has just two bytes, so both are compared; longer requests are compared on
    // their first three.
    if (!answer.startsWith(request.left(head)))
        return std::nullopt;
    return answer;
}

} // namespace

EncMuxTypeStore &EncMuxStore(int type)
{
    static std::map<int, std::unique_ptr<EncMuxTypeStore>> stores;
    // The first call for a type creates its store, and later calls return the same one. Entries
    // are not removed and each store sits in its own allocation, so a returned reference stays
    // valid while other types are added.
    auto &store = stores[type];
    if (!store)
        store = std::make_unique<EncMuxTypeStore>();
    return *store;
}

std::optional<std::vector<bool>> ReadEncMuxAutoFlags(const QString &ip, int port, int type, int count, int timeoutMs)
{
    const QByteArray request = QByteArray("\x47", 1) + char(type) + char(0x15);
    const auto reply = encMuxExchange(ip, port, request, 1024, timeoutMs);
    // Requires a byte for each requested channel, so the caller gets either all flags or none.
    if (!reply || reply->size() < 3 + count)
        return std::nullopt;
    std::vector<bool> flags;
    for (int i = 0; i < count; ++i)
        flags.push_back(reply->at(3 + i) == 1);
    return flags;
}

std::array<bool, 4> EncMuxAlarmLamps(const QByteArray &reply)
{
    std::array<bool, 4> red{};
    TAlarmList list;
    if (!ParseAlarmList(list, reply))
        return red;
    // Only the codes the datagram carries, at most eight of a 20-byte reply.
    for (int i = 0; i < list.count && i < 8; ++i) {
        const quint16 code = list.codes[std::size_t(i)];
        if (code == 0)
            break;
        if (code >= 4 && code <= 7)
            red[std::size_t(code - 4)] = true;
    }
    return red;
}

std::optional<std::array<bool, 4>> ReadEncMuxAlarmLamps(const QString &ip, int port)
{
    const auto reply = encMuxExchange(ip, port, QByteArray("\x47\x95", 2), 20, 100);
    // A reply that is too short gives nothing here, so the caller can tell it from four lamps
    // without an alarm.
    if (!reply || reply->size() < 4)
        return std::nullopt;
    return EncMuxAlarmLamps(*reply);
}

EncMuxMonitor EncMuxMonitorFromReply(const QByteArray &reply, int type)
{
    EncMuxMonitor monitor;
    // Bytes 0 and 1 are compared unsigned, since a type such as 0x9A is negative in a signed char
    // and would not match the int.
    if (reply.size() < 6 || std::uint8_t(reply[0]) != 0x47 || std::uint8_t(reply[1]) != std::uint8_t(type)
        || reply[2] != 0x10)
        return monitor;
    monitor.programs = std::uint8_t(reply[3]);
    const int word = (std::uint8_t(reply[4]) << 8) | std::uint8_t(reply[5]);
    // Multiplying first keeps the precision: 1000 gives 188000 / 128 = 1468, rounded down. The
    // largest word, 65535, still fits an int.
    monitor.rateKbits = word * 188 / 128;
    return monitor;
}

EncMuxMonitor ReadEncMuxMonitor(const QString &ip, int port, int type)
{
    const QByteArray request = QByteArray("\x47", 1) + char(type) + char(0x10) + char(0x00);
    const auto reply = encMuxExchange(ip, port, request, 1024, 100);
    return reply ? EncMuxMonitorFromReply(*reply, type) : EncMuxMonitor{};
}

} // namespace orvik::panels
