#pragma once

#include "panels/core/da_serial_protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>

class QSerialPort;

// Port transactions of the analog modulator. A transaction takes the link's re-entrant lock, opens
// the chosen port ("COM1" or "COM2", resolved to a device path at each transaction) read-write at
// 9600 baud, 8 data bits, no parity, one stop bit, runs its request steps with blocking calls on the
// calling thread and closes the port; every way out closes the port and releases the lock, so the
// GUI's worker and the presence monitor's probe never share the line.

namespace orvik::panels {

enum class DaLinkResult {
    Ok,
    PortError,  // the port could not be opened
    SetError,   // the line settings could not be applied
    Purged,     // the input queue held more than the step allows: discarded, the step failed
    NoReply,    // nothing, or too little, arrived
    BadReply,   // a reply that is not the request's (see CheckSerialReply)
};

struct DaStepOutcome
{
    DaLinkResult result = DaLinkResult::NoReply;
    DaReplyCheck check = DaReplyCheck::Short;
    QByteArray reply;
    int dataEnd = -1;

    bool ok() const { return result == DaLinkResult::Ok; }
};

// The open port of one transaction.
class DaSerialSession
{
public:
    explicit DaSerialSession(QSerialPort &port) : m_port(port) {}

    // Writes the request, checks the input queue against the rule, reads the rule's byte count
    // (until it came or the time-outs ran out) and judges the reply.
    DaStepOutcome Step(int address, std::uint8_t command, QByteArrayView data, const DaStepRule &rule);

private:
    QSerialPort &m_port;
};

class DaSerialLink
{
public:
    // The device path of a port name ("COM1", "COM2"); empty when there is none.
    using PathResolver = std::function<QString(const QString &portName)>;

    explicit DaSerialLink(PathResolver resolver);

    // Runs the steps inside one transaction. The result of the opening when the port did not
    // open, else what the steps return.
    DaLinkResult Transaction(const QString &portName, const std::function<DaLinkResult(DaSerialSession &)> &steps);

    // Held for the whole of each transaction (re-entrant for its holder).
    QRecursiveMutex &Lock() { return m_lock; }

private:
    PathResolver m_resolver;
    QRecursiveMutex m_lock;
};

} // namespace orvik::panels
