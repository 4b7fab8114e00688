#pragma once

// Program-list replies that may come in fragments. The device answers a list request with one
// datagram, or, when the list is long, with a first datagram that carries the list header, a
// fragment flag and the fragment count, followed by further datagrams of 1000 list bytes each.
//
// With a list header of H bytes (8 or 9): byte H - 2 is 1 for a fragmented reply, byte H + 2 is the
// fragment count N, and every datagram carries its list bytes from offset H + 3. The first
// datagram's list bytes move behind its header; the list bytes of the i-th further datagram go to
// H + 1000 x i, in the order the datagrams arrive.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

namespace orvik {

class CUdpSocket;

// Room of the assembled list: the header and every fragment must fit.
inline constexpr int kFragmentedListRoom = 65536;
inline constexpr int kListFragmentBytes = 1000;
// Largest further fragment datagram taken.
inline constexpr int kListFragmentDatagram = 1024;

// Receives a list reply on an open socket (its receive time-out applies to every datagram). Returns
// the list bytes: a single datagram as received, or the header followed by N x 1000 fragment bytes.
// Empty when no first datagram came, when a further fragment is missing or too long, or when the
// announced fragments would not fit kFragmentedListRoom. With a `head`, datagrams that do not begin
// with it (another exchange's reply) are dropped and the wait goes on.
QByteArray ReceiveFragmentedList(CUdpSocket &socket, int headerLength, QByteArrayView head = {});

// The assembly alone, from datagrams already received (the first one first): what
// ReceiveFragmentedList returns for them, empty when `further` holds fewer fragments than the
// first datagram announces.
QByteArray JoinListFragments(QByteArrayView first, const QList<QByteArray> &further, int headerLength);

} // namespace orvik
