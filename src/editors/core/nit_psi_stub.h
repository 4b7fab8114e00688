#pragma once

// Temporary stand-ins for the toolbox's section CRC and packetizer, used until they land.

#include <QtCore/QByteArray>

#include <cstdint>

namespace orvik::nit_stub {

quint32 Crc32(const char *data, qsizetype count);

// Cuts a section into 188-byte packets on `pid`; `counter` is the continuity counter of the first
// packet and, on return, the counter for the next packet.
QByteArray Packetize(const QByteArray &section, quint16 pid, int &counter);

} // namespace orvik::nit_stub
