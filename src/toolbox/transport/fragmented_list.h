#pragma once

// Program-list replies that may come in fragments. The device answers a list request with one
// datagram, or, when the list is long, with a first datagram that carries the list header, a
// fragment flag and the fragment count, followed by further datagrams of 1000 list bytes each.
//
// With a list header of H bytes (8 or 9): byte H - 2 is 1 for a fragmented reply, byte H + 2 is the
// fragment count N, and every datagram carries its list bytes from offset H + 3. The first
// datagram's list bytes move behind its header; the list bytes of the i-th further datagram go to
// H + 1000 x i, in the order the datagrams arrive. Every fragment but the last carries its 1000
// list bytes; the list ends where the last fragment's bytes end.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

namespace orvik {

// Room of the assembled list: the header and every fragment must fit.
inline constexpr int kFragmentedListRoom = 65536;
inline constexpr int kListFragmentBytes = 1000;
// Largest further fragment datagram taken.
inline constexpr int kListFragmentDatagram = 1024;

// Joins a list reply from its datagrams (the first one first; TDeviceLink::ReceiveFragmentedList
// receives them). Returns the list bytes: a single datagram as received, or the header followed by
// the list bytes of the N fragments. Empty, a cut reply, when `further` holds fewer fragments than
// the first datagram announces, when it announces none, when a fragment before the last carries
// fewer than 1000 list bytes (the bytes behind it would not be where the list puts them), when any
// fragment carries more than 1000 (its bytes are never trimmed to the slot), or when the announced
// fragments would not fit kFragmentedListRoom.
QByteArray JoinListFragments(QByteArrayView first, const QList<QByteArray> &further, int headerLength);

} // namespace orvik
