#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

class QWidget;

namespace orvik {

// The window stays alive while its thread waits for a device (see toolbox/transport/receive_wait.h).
// Between the slices of a wait the window's events run: it paints, moves and resizes. While the wait
// lasts the cursor is busy and the operator's input is dropped (a second press does nothing), and
// timers of the window's thread skip their ticks: a tick that started another exchange would send
// its datagram out of its turn. A spontaneous close of a window is refused until the wait is over.
//
// A widget that must stay usable (the Cancel of a progress form) or a timer that must keep ticking
// (the form's tick) sets the property kLiveWhileWaiting to true on itself or an ancestor. A window
// first shown during the wait takes input as well.
inline constexpr char kLiveWhileWaiting[] = "orvikLiveWhileWaiting";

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
