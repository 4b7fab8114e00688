#pragma once

#include "editors/core/nit_section.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// The NIT of the transmux units when the network name goes under the first transport-stream loop:
// no name in the network loop (only the private descriptor, when its tag is not 0), and each cable
// entry carries its own network name descriptor after its delivery descriptor; satellite entries
// carry none. The section is refused (with the reason) when it would exceed 1024 bytes, or the name
// or the private descriptor's content 255 bytes.

namespace orvik::panels {

NitBuildResult BuildTransmuxNitSection(const NitContent &content, int version);

// The section as 188-byte packets on PID 0x10, continuity counter from 0.
QByteArray TransmuxNitPackets(const QByteArray &section);

// Sends the packets to the device as 'G' type 0x0C fragments of at most 1000 bytes (no reply is
// awaited). False when nothing could be sent.
bool SendTransmuxNit(const QString &ip, int port, std::uint8_t type, const QByteArray &packets);

// One NIT version counter per panel class: the first build carries version 1, then 2 ... 31, 0, 1.
class TTransmuxNitVersion
{
public:
    int next() const { return (m_current + 1) % 32; }
    void commit(int version) { m_current = version % 32; }

private:
    int m_current = 0;
};

} // namespace orvik::panels
