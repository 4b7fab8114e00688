#pragma once

// What the IP gateway panel tests share: program-table replies as the device fragments them, and
// the echo of a 3-byte read followed by its payload.

#include "panels/core/ip_gateway_blocks.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/settings_store.h"
#include "support/fake_device.h"

#include <QtCore/QByteArray>

#include <vector>

namespace orvik::test {

inline TPrgInfo IpgwProgram(const char *name, quint16 number, quint8 routing = 0)
{
    TPrgInfo p;
    p.setName(name);
    p.programNumber = number;
    p.pmtPid = quint16(0x100 + number);
    p.pcrPid = quint16(0x200 + number);
    p.routing = routing;
    p.serviceType = 1;
    return p;
}

// One fragment holding a whole program table: the request's first four bytes (the 3-byte requests
// 'G' t c n compare three of them), three bytes of the device's own, the count, then 01 01 01 and
// the entries.
inline QByteArray IpgwTableReply(const QByteArray &request, const std::vector<TPrgInfo> &programs)
{
    QByteArray reply = request.left(4);
    reply.append(3, '\0');
    reply.append(char(programs.size()));
    reply.append("\x01\x01\x01", 3);
    for (const TPrgInfo &p : programs)
        WritePrgTlvFull(p, reply);
    return reply;
}

// The unit answers every program table request beginning with `prefix` with an empty table,
// `delayMs` late: a read that waits long enough for a job's progress form to come up.
inline void IpgwAnswerTablesLate(FakeDevice &device, const QByteArray &prefix, int delayMs)
{
    device.onPrefix(prefix, [delayMs](const QByteArray &request) {
        return std::vector<FakeDatagram>{FakeDatagram(IpgwTableReply(request, {}), delayMs)};
    });
}

// Short program-table time-outs, so that a silent channel costs little.
inline void IpgwQuickTables()
{
    WriteRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName), 300);
}

} // namespace orvik::test
