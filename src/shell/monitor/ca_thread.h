#pragma once

#include <QtCore/QThread>

#include <atomic>
#include <functional>

namespace orvik {

// Calls one method every 1000 ms on its own thread until told to terminate. The method must hand
// whatever it shows to the GUI thread. A termination request is tested before each call, so a
// request made during a sleep ends the thread after that sleep, with no further call. The thread
// deletes itself when it ends (unless created with autoDelete false).
class CAThread : public QThread {
    Q_OBJECT

public:
    using Method = std::function<void()>;

    CAThread(bool createSuspended, Method method, QObject *parent = nullptr, bool autoDelete = true,
             int periodMs = 1000);

    void Terminate() { m_terminated.store(true); }
    bool Terminated() const { return m_terminated.load(); }

protected:
    void run() override;

private:
    Method m_method;
    int m_periodMs;
    std::atomic<bool> m_terminated{false};
};

} // namespace orvik
