#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace orvik {

// The window stays alive while its thread waits for a device (see toolbox/transport/receive_wait.h).
// Between the slices of a wait the window's events run: it paints, moves and resizes. While the wait
// lasts the cursor is busy and the operator's input is dropped (a second press does nothing), and
// timers of the window's thread skip their ticks: a tick that started another exchange would send
// its datagram out of its turn. A spontaneous close of a window is put off until the wait is over
// (CloseWhenWindowFree), then carried out.
//
// A widget that must stay usable (the Cancel of a progress form) or a timer that must keep ticking
// (the form's tick) sets the property kLiveWhileWaiting to true on itself or an ancestor. A window
// first shown during the wait takes input as well.
inline constexpr char kLiveWhileWaiting[] = "orvikLiveWhileWaiting";

// True while the window's thread is inside work it must finish first: a wait for a device or a job
// (ReceiveWaitBusy), or a modal dialog (the handler that opened it waits below it, holding what it
// found before).
bool WindowThreadHeld();

// Runs `work` on the window's thread once WindowThreadHeld() is false: at once when it is already,
// else from a timer of `context` that looks again every few milliseconds (dropped with `context`).
// One pending work a `key` and context: a second call while the first waits adds nothing.
void RunWhenWindowFree(QObject *context, const QString &key, std::function<void()> work);

// The operator's close of `window` that came during a wait or a job: carried out once it is over.
void CloseWhenWindowFree(QWidget *window);

class TWindowWait : public QObject
{
    Q_OBJECT

public:
    // Installs the wait hooks for the calling thread and filters the application's events. Made once
    // with the application (ConsoleApplication does it); the hooks go when it is destroyed.
    explicit TWindowWait(QObject *application);
    ~TWindowWait() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void end();
    bool takesInput(QObject *receiver) const;

    QSet<QWidget *> m_windowsBefore; // windows already shown when the wait began
};

} // namespace orvik
