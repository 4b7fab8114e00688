/*
 * Runs a stored callback in a loop on its own thread, pausing after each call, until the
 * termination flag is seen.
 */
#include "shell/monitor/ca_thread.h"

namespace orvik {

CAThread::CAThread(bool createSuspended, Method method, QObject *parent, bool autoDelete, int periodMs)
    : QThread(parent)
    , m_method(std::move(method))
    , m_periodMs(periodMs)
{
    // Connected before start(), so even a run that ends at once triggers the deletion.
    if (autoDelete)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (!createSuspended)
        start();
}

void CAThread::run()
{
    while (!Terminated()) {
        if (m_method)
            m_method();
        QThread::msleep(static_cast<unsigned long>(m_periodMs));
    }
}

} // namespace orvik
