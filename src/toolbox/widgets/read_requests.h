#pragma once

#include <QtCore/QByteArray>

#include <initializer_list>
#include <vector>

class QObject;

namespace orvik {

// A read request a panel or page sends to its bound unit by hand (outside the kit's block bindings):
// the bytes it starts with and its whole length (0: the prefix is the whole request). A datagram of
// that length that starts so is the read; anything longer may carry data and is not.
struct TReadRequest {
    QByteArray prefix;
    int length = 0;
    bool Matches(const QByteArray &datagram) const;
};

// Declares the read requests `owner` (a panel, page or frame) sends by hand, so that a walk over it
// tells them from writes. The kit's block bindings declare theirs by themselves; a request that is
// only the three-byte header needs no declaration.
//
//   DeclareReadRequests(this, {{QByteArray("\x47\x88\x03", 3), 4}}); // the read of one channel
void DeclareReadRequests(QObject *owner, std::initializer_list<TReadRequest> requests);

// The opening of the configuration backup read ('G' 0xB0 0x00 0x00): a page whose Local Save reads
// the unit's backup declares it with its own reads.
TReadRequest ConfigBackupReadRequest();

// Every read request declared under root (root's own included), with the read requests of every
// TBlockBinding under it.
std::vector<TReadRequest> DeclaredReadRequestsUnder(const QObject *root);

// Whether `datagram` is a declared read request of `requests`, or a command that carries no data
// (the three-byte header alone).
bool IsReadOrDataFree(const QByteArray &datagram, const std::vector<TReadRequest> &requests);

} // namespace orvik
