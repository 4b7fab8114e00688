#pragma once

#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace orvik {

// The request that carries a channel's CA list: b0 b1 b2 channel, the 0xA4 item's length
// (big-endian), two zero bytes, then the item. Empty when the list does not fit the item.
QByteArray BuildCaListRequest(quint8 b0, quint8 b1, quint8 b2, quint8 channel, const TCaList &caList);

// Sends the CA list (callers send 'G', type, 0x07 or 0x08) and waits up to 1000 ms. Returns the
// reply length, or -1 when no reply came or the list does not fit the item (nothing is sent then).
int SendCaList(quint8 b0, quint8 b1, quint8 b2, const QString &ip, int port, quint8 channel,
               const TCaList &caList);

} // namespace orvik
