#pragma once

#include <QtCore/QString>

#include <functional>

class QEvent;
class QObject;

namespace orvik {

// Failures of the window's reads that no press of the operator asked for: a panel reading the unit
// on a selection in the tree, on a tab shown, on a timer. Each reaches the report list once, named
// after the page and what started the read ("read on timer", "read on show", "read on selection",
// "read on tab change", "read"), and a unit that keeps failing for the same cause gets no further row
// until it answers again, so a silent unit does not flood the list. A failure the kit tells with its
// own page and action always gets its row (the kit tells its own polls once). A message box that
// tells the failure itself leaves it without a row, as for a press.
//
// Installed once on the window's thread by the application object; failures of other threads are
// not collected here.
void InstallBackgroundFailures(QObject *owner);
// Forgets which units were told of and drops what is not told yet, as a console just started: the
// test programs start every test so, whatever the tests before it left.
void ResetBackgroundFailures();
// Tells now what the window's reads left untold (rows wait for the return to the event loop): run
// before a panel is left or bound anew, so that its failures are told while it is their cause.
void FlushBackgroundFailures();

// The page named for a read that began outside a tab page (a selection in the tree): the main window
// installs the caption of the page it shows. Returns the one it replaces.
using BackgroundPageProvider = std::function<QString()>;
BackgroundPageProvider SetBackgroundPageProvider(BackgroundPageProvider provider);

// How many marked events are being delivered on this thread, the innermost counted last.
int EventsInDelivery();
// Whether an event marked above the first `depth` is one that starts a read of its own (a timer, a
// selection in a list, a tab change): a read during it belongs to it, not to a press the window was
// handling when it ran (a press whose message box is open).
bool ReadOfItsOwnSince(int depth);

// Marks an event while the application delivers it, so that a failure during it can say what
// started the read. Opened by the application's event delivery around every event of its thread.
class TEventInDelivery
{
public:
    TEventInDelivery(QObject *receiver, const QEvent *event);
    ~TEventInDelivery();
    TEventInDelivery(const TEventInDelivery &) = delete;
    TEventInDelivery &operator=(const TEventInDelivery &) = delete;

private:
    bool m_marked;
};

} // namespace orvik
