#pragma once

#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <functional>
#include <memory>

namespace orvik {

// Runs one method once on the GUI thread: the worker hands it over and waits until it has run.
// It lets a long job start inside the modal loop of a progress form. The method is set before
// the thread starts.
class TWrapThread : public QThread {
    Q_OBJECT

public:
    using Method = std::function<void()>;

    // `guiContext` lives on the GUI thread; the job runs in its thread.
    explicit TWrapThread(bool createSuspended, QObject *guiContext);

    void SetMethod(Method method) { m_method = std::move(method); }
    QObject *GuiContext() const { return m_gui; }

protected:
    void run() override;

private:
    Method m_method;
    QPointer<QObject> m_gui;
};

// Owns one TWrapThread; destroying the holder waits for the thread to end. If the job was not yet
// served (the progress form closed by its time-out first), it runs here, on the GUI thread.
class TExecuteThread {
public:
    explicit TExecuteThread(QObject *guiContext);
    ~TExecuteThread();
    TExecuteThread(const TExecuteThread &) = delete;
    TExecuteThread &operator=(const TExecuteThread &) = delete;

    TWrapThread *Thread() const { return m_thread.get(); }

private:
    std::unique_ptr<TWrapThread> m_thread;
};

} // namespace orvik
