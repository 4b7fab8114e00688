#pragma once

// Tables a device sends as several datagrams, each opening with the request's header: the first
// carries the table header and the number of datagrams, every datagram a chunk of table data.
// Datagrams that come from another address or do not open with the request's header belong to
// something else: they are passed over and the wait for the table's own goes on.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace orvik {

// Where the parts of one kind of table reply lie.
struct TTableDatagramShape
{
    int echoLength = 4;    // request bytes every datagram must open with
    int headerLength = 8;  // bytes of the first datagram that open the table
    int flagOffset = 6;    // byte of the first datagram that must hold flagValue (-1: no flag)
    int flagValue = 1;
    int countOffset = 10;  // byte of the first datagram that counts the datagrams
    int dataOffset = 11;   // where every datagram's data begin
    int chunkBytes = 1000; // data bytes per datagram
    // A first datagram without the flag is the whole table in one datagram (otherwise it is no
    // table at all).
    bool singleWithoutFlag = false;
};

struct TGatheredTable
{
    QByteArray table;  // the header, then each datagram's data in arrival order, ending with the last one's
    int announced = 0; // datagrams the first one announced
    int gathered = 0;  // datagrams taken
    bool cut = false;  // the announced count passed the room and was held to it
    bool shortPart = false; // a datagram before the announced last was short of its chunk: the reply was cut
    bool longPart = false;  // a datagram carried more than its chunk: the reply was cut (never trimmed to fit)
    bool complete = false;  // every datagram wanted came, each before the last with its whole chunk, none over it
};

// Whether the datagram belongs to the request's reply (opens with its header).
bool TableDatagramAnswers(QByteArrayView datagram, QByteArrayView request, const TTableDatagramShape &shape);

// The table from datagrams already received, in arrival order: foreign ones are passed over, the
// count is held to `roomDatagrams`. Nothing when no datagram of the reply is there or the first
// lacks its flag (unless the shape takes it as a table in one datagram).
std::optional<TGatheredTable> JoinTableDatagrams(QByteArrayView request, const QList<QByteArray> &datagrams,
                                                 const TTableDatagramShape &shape, int roomDatagrams);

// Sends the request to ip:port on a TDeviceLink and gathers the reply, waiting up to timeoutMs for
// each datagram. A datagram that does not come ends the gathering with what came (complete false).
// Nothing when the first datagram did not come or lacks its header or flag. The reply is noted once:
// answered when complete or when the first datagram lacks only the flag (the unit has no table to
// give), else as what it is (no reply, short, cut, ...).
std::optional<TGatheredTable> GatherTableDatagrams(const QString &ip, int port, QByteArrayView request,
                                                   const TTableDatagramShape &shape, int roomDatagrams,
                                                   int timeoutMs);

} // namespace orvik
