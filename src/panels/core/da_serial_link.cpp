#include "panels/core/da_serial_link.h"

#include <QtCore/QDeadlineTimer>
#include <QtSerialPort/QSerialPort>

namespace orvik::panels {

DaStepOutcome DaSerialSession::Step(int address, std::uint8_t command, QByteArrayView data, const DaStepRule &rule)
{
    DaStepOutcome outcome;
    m_port.write(BuildSerialRequest(address, command, data));
    m_port.waitForBytesWritten(rule.timeoutMs * 50);

    // What had arrived before the reply was asked for: a queue fuller than the rule allows holds
    // bytes no request of ours asked for.
    while (m_port.waitForReadyRead(0)) {
    }
    if (m_port.bytesAvailable() > rule.maxQueued) {
        m_port.clear(QSerialPort::Input);
        m_port.readAll();
        outcome.result = DaLinkResult::Purged;
        return outcome;
    }

    // The read ends when the byte count came, when no byte follows within the interval, or when the
    // total time (per byte of the count, plus once more) has run out.
    QDeadlineTimer total(qint64(rule.timeoutMs) * (rule.readSize + 1));
    while (outcome.reply.size() < rule.readSize) {
        if (m_port.bytesAvailable() == 0) {
            const qint64 wait = outcome.reply.isEmpty() ? total.remainingTime()
                                                        : std::min<qint64>(rule.timeoutMs, total.remainingTime());
            if (wait <= 0 || !m_port.waitForReadyRead(int(wait)))
                break;
        }
        outcome.reply.append(m_port.read(rule.readSize - outcome.reply.size()));
    }

    outcome.check = CheckSerialReply(outcome.reply, address, command, &outcome.dataEnd);
    if (outcome.check == DaReplyCheck::Ok)
        outcome.result = DaLinkResult::Ok;
    else if (outcome.check == DaReplyCheck::Short)
        outcome.result = DaLinkResult::NoReply;
    else
        outcome.result = DaLinkResult::BadReply;
    return outcome;
}

DaSerialLink::DaSerialLink(PathResolver resolver) : m_resolver(std::move(resolver)) {}

DaLinkResult DaSerialLink::Transaction(const QString &portName,
                                       const std::function<DaLinkResult(DaSerialSession &)> &steps)
{
    const QMutexLocker<QRecursiveMutex> held(&m_lock);
    const QString path = m_resolver && !portName.isEmpty() ? m_resolver(portName) : QString();
    if (path.isEmpty())
        return DaLinkResult::PortError;
    // Made, used and destroyed on the calling thread; the destructor closes the port on every way
    // out, an exception included.
    QSerialPort port;
    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite))
        return DaLinkResult::PortError;
    if (!port.setBaudRate(QSerialPort::Baud9600) || !port.setDataBits(QSerialPort::Data8)
        || !port.setParity(QSerialPort::NoParity) || !port.setStopBits(QSerialPort::OneStop))
        return DaLinkResult::SetError;
    // Whatever the line delivered while no transaction listened belongs to none of ours.
    port.clear(QSerialPort::Input);
    DaSerialSession session(port);
    const DaLinkResult result = steps(session);
    port.close();
    return result;
}

} // namespace orvik::panels
