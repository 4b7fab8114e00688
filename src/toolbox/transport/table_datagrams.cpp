#include "toolbox/transport/table_datagrams.h"

#include "toolbox/transport/udp_socket.h"

#include <QtCore/QElapsedTimer>

#include <algorithm>
#include <array>

namespace orvik {

namespace {

constexpr int kTableDatagramMax = 2048;

// Starts the table from the first datagram; nothing when it lacks its flag.
std::optional<TGatheredTable> tableDatagramsStart(QByteArrayView first, const TTableDatagramShape &shape,
                                                  int roomDatagrams)
{
    if (first.size() < shape.headerLength)
        return std::nullopt;
    const bool flagged = shape.flagOffset < 0
                         || (first.size() > shape.flagOffset && std::uint8_t(first[shape.flagOffset]) == shape.flagValue);
    if (!flagged) {
        if (!shape.singleWithoutFlag)
            return std::nullopt;
        TGatheredTable single;
        single.table = first.toByteArray();
        single.gathered = 1;
        return single;
    }
    if (first.size() <= shape.countOffset)
        return std::nullopt;
    TGatheredTable table;
    table.announced = std::uint8_t(first[shape.countOffset]);
    table.cut = table.announced > roomDatagrams;
    table.table = first.first(shape.headerLength).toByteArray();
    return table;
}

void tableDatagramsAppend(TGatheredTable &table, QByteArrayView datagram, const TTableDatagramShape &shape)
{
    QByteArray chunk = datagram.size() > shape.dataOffset
                           ? datagram.sliced(shape.dataOffset).first(std::min<qsizetype>(datagram.size() - shape.dataOffset,
                                                                                          shape.chunkBytes)).toByteArray()
                           : QByteArray();
    chunk.append(QByteArray(shape.chunkBytes - chunk.size(), '\0'));
    table.table += chunk;
    ++table.gathered;
}

int tableDatagramsWanted(const TGatheredTable &table, int roomDatagrams)
{
    // The first datagram counts even when it announces none.
    return std::max(1, std::min(table.announced, roomDatagrams));
}

} // namespace

bool TableDatagramAnswers(QByteArrayView datagram, QByteArrayView request, const TTableDatagramShape &shape)
{
    const qsizetype echo = std::min<qsizetype>(shape.echoLength, request.size());
    return datagram.size() >= echo && datagram.first(echo) == request.first(echo);
}

std::optional<TGatheredTable> JoinTableDatagrams(QByteArrayView request, const QList<QByteArray> &datagrams,
                                                 const TTableDatagramShape &shape, int roomDatagrams)
{
    std::optional<TGatheredTable> table;
    for (const QByteArray &datagram : datagrams) {
        if (!TableDatagramAnswers(datagram, request, shape))
            continue;
        if (!table) {
            table = tableDatagramsStart(datagram, shape, roomDatagrams);
            if (!table)
                return std::nullopt;
        }
        if (table->gathered >= tableDatagramsWanted(*table, roomDatagrams))
            break;
        tableDatagramsAppend(*table, datagram, shape);
    }
    if (table)
        table->complete = table->gathered == tableDatagramsWanted(*table, roomDatagrams);
    return table;
}

std::optional<TGatheredTable> GatherTableDatagrams(const QString &ip, int port, QByteArrayView request,
                                                   const TTableDatagramShape &shape, int roomDatagrams,
                                                   int timeoutMs)
{
    CUdpSocket socket;
    socket.Open(ip, port);
    if (!socket.IsOpen())
        return std::nullopt;
    socket.Send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(request.data()),
                                              std::size_t(request.size())));
    std::array<std::uint8_t, kTableDatagramMax> buffer{};
    // One datagram of the reply, passing over foreign ones until the time-out has passed.
    const auto next = [&]() -> std::optional<QByteArrayView> {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            const int length = ReceiveFromPeer(socket.Handle(), socket.Peer().sin_addr.s_addr, buffer,
                                               int(timeoutMs - waited.elapsed()));
            if (length < 0)
                return std::nullopt;
            const QByteArrayView datagram(reinterpret_cast<const char *>(buffer.data()), length);
            if (TableDatagramAnswers(datagram, request, shape))
                return datagram;
        }
        return std::nullopt;
    };
    const auto first = next();
    if (!first)
        return std::nullopt;
    auto table = tableDatagramsStart(*first, shape, roomDatagrams);
    if (!table)
        return std::nullopt;
    if (table->gathered == 0)
        tableDatagramsAppend(*table, *first, shape);
    while (table->gathered < tableDatagramsWanted(*table, roomDatagrams)) {
        const auto datagram = next();
        if (!datagram)
            break;
        tableDatagramsAppend(*table, *datagram, shape);
    }
    table->complete = table->gathered == tableDatagramsWanted(*table, roomDatagrams);
    return table;
}

} // namespace orvik
