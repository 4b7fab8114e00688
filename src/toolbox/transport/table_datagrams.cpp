#include "toolbox/transport/table_datagrams.h"

#include "toolbox/transport/device_link.h"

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
    const QByteArrayView chunk = datagram.size() > shape.dataOffset ? datagram.sliced(shape.dataOffset) : QByteArrayView();
    // Only the table's last datagram may be short of a whole chunk: the data behind a short one
    // would not lie where the table puts them. One that carries more than its chunk cuts the table
    // too: its bytes are never trimmed to the chunk.
    if (chunk.size() < shape.chunkBytes && table.gathered + 1 < table.announced)
        table.shortPart = true;
    if (chunk.size() > shape.chunkBytes)
        table.longPart = true;
    table.table += chunk.first(std::min<qsizetype>(chunk.size(), shape.chunkBytes));
    ++table.gathered;
}

bool tableDatagramsWhole(const TGatheredTable &table, int wanted)
{
    return table.gathered == wanted && !table.shortPart && !table.longPart;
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
        table->complete = tableDatagramsWhole(*table, tableDatagramsWanted(*table, roomDatagrams));
    return table;
}

std::optional<TGatheredTable> GatherTableDatagrams(const QString &ip, int port, QByteArrayView request,
                                                   const TTableDatagramShape &shape, int roomDatagrams,
                                                   int timeoutMs)
{
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(LinkBytes(request)))
        return std::nullopt;
    // Every datagram of the reply opens with the request's header; others are passed over. The
    // reply is noted once, whole or not.
    const qsizetype echo = std::min<qsizetype>(shape.echoLength, request.size());
    const TReplyRule rule{LinkBytes(request.first(echo)), 0, true};
    std::array<std::uint8_t, kTableDatagramMax> buffer{};
    const auto datagramOf = [&](const TLinkReply &got) {
        return QByteArrayView(reinterpret_cast<const char *>(buffer.data()), got.length);
    };
    const TLinkReply first = link.ReceivePart(buffer, rule);
    if (!first) {
        NoteLinkOutcome(ip, port, first.outcome);
        return std::nullopt;
    }
    auto table = tableDatagramsStart(datagramOf(first), shape, roomDatagrams);
    if (!table) {
        // A reply too short for the table's header and count is a short one; a reply without the
        // table's flag is the unit's answer that it has no table to give.
        const QByteArrayView datagram = datagramOf(first);
        const bool flagged = shape.flagOffset < 0 || (datagram.size() > shape.flagOffset
                                                      && std::uint8_t(datagram[shape.flagOffset]) == shape.flagValue);
        const bool shortReply = datagram.size() < shape.headerLength || flagged;
        NoteLinkOutcome(ip, port, shortReply ? LinkOutcome::Short : LinkOutcome::Answered);
        return std::nullopt;
    }
    if (table->gathered == 0)
        tableDatagramsAppend(*table, datagramOf(first), shape);
    LinkOutcome outcome = LinkOutcome::Answered;
    while (table->gathered < tableDatagramsWanted(*table, roomDatagrams)) {
        const TLinkReply got = link.ReceivePart(buffer, rule);
        if (!got) {
            outcome = got.outcome == LinkOutcome::Cancelled ? LinkOutcome::Cancelled : LinkOutcome::Cut;
            break;
        }
        tableDatagramsAppend(*table, datagramOf(got), shape);
    }
    table->complete = tableDatagramsWhole(*table, tableDatagramsWanted(*table, roomDatagrams));
    if (outcome == LinkOutcome::Answered && !table->complete)
        outcome = LinkOutcome::Cut;
    NoteLinkOutcome(ip, port, outcome);
    return table;
}

} // namespace orvik
