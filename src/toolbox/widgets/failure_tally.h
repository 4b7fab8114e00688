#pragma once

#include "toolbox/transport/exchange_report.h"

#include <vector>

namespace orvik {

// The failed exchanges of one stretch of the window's work (a press, or the reads between two
// returns to the event loop), one entry per device. A failure the kit tells with its page wins over
// the bare note of the exchange it tells of; once the device has failed more than once, the first
// failure stands (a Set whose re-read fails too is told as the Set), and what the teller says is
// added to it. A message box shown after a device's failure and before the next
// exchange is the handler telling that failure itself, so the device needs no report row; a box
// that comes after further exchanges tells of something else. A cancel, or a result dropped because
// its unit was left, always keeps its row: no box told it.
class TFailureTally
{
public:
    // Outside a press the page and action of a bare note are only guessed from what the window was
    // doing: there a teller always wins.
    explicit TFailureTally(bool firstFailureStands = true)
        : m_firstFailureStands(firstFailureStands)
    {
    }

    void collect(const TExchangeFailure &failure, bool told);
    // Any exchange that ended (a reply came): closes the window in which a box tells a failure.
    void exchanged();
    bool empty() const { return m_failed.empty(); }

    struct Entry
    {
        TExchangeFailure failure;
        bool told = false; // reported with its own page and action
    };
    // The entries that need a row, in the order they first failed; the tally is empty afterwards.
    std::vector<Entry> take();

private:
    struct Failed
    {
        Entry entry;
        int boxesAt = 0;        // message boxes asked for when it last failed
        bool open = true;       // no exchange since it last failed
        bool toldByBox = false;
        int notes = 0;          // bare notes of failed exchanges
    };
    void closeOpen();

    bool m_firstFailureStands;
    std::vector<Failed> m_failed;
};

} // namespace orvik
