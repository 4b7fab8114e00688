/*
 * Runs a job on the GUI thread for a worker that blocks until it is done. The holder's destructor
 * therefore keeps delivering posted calls while it waits, or the two threads would wait for each
 * other.
 */
#include "shell/monitor/wrap_thread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace orvik {

TWrapThread::TWrapThread(bool createSuspended, QObject *guiContext)
    : m_gui(guiContext)
{
    if (!createSuspended)
        start();
}

void TWrapThread::run()
{
    // Without a method or a GUI object the thread ends at once.
    if (!m_method || !m_gui)
        return;
    QMetaObject::invokeMethod(m_gui, [this] { m_method(); }, Qt::BlockingQueuedConnection);
}

TExecuteThread::TExecuteThread(QObject *guiContext)
    : m_thread(std::make_unique<TWrapThread>(true, guiContext))
{
}

TExecuteThread::~TExecuteThread()
{
    QObject *gui = m_thread->GuiContext();
    while (!m_thread->wait(QDeadlineTimer(5))) {
        if (gui)
            QCoreApplication::sendPostedEvents(gui, QEvent::MetaCall);
    }
}

} // namespace orvik
