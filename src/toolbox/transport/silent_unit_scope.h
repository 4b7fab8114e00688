#pragma once

// The reads of one selection in the device tree (a panel bound and activated, a page filled) run on
// the window's thread, one after the other, each with its own time-out. A unit that does not answer
// would hold the window for the sum of them. While a scope is open on a thread, a unit that answered
// nothing in it and lets two receives in a row time out (one may be a request it does not know) is
// taken as silent: the scope's further datagrams to it are not sent, also those of the device jobs and
// polls its work starts meanwhile (the exchange fails at once, as a datagram that cannot leave), and
// what its reads and their tellers say of it is told once when the scope ends. Each read keeps its
// own time-out. Core only: no widget header.

#include <QtCore/QString>

#include <functional>
#include <vector>

namespace orvik {

class TSilentUnitScope
{
public:
    // A unit the scope found silent, and how many of its datagrams were held back afterwards.
    struct Silent
    {
        QString ip;
        int port = 0;
        int held = 0;
    };

    // Opens the scope on the calling thread; a scope inside another one adds nothing (the outer
    // one holds and tells), and so does one while another thread's scope is open.
    TSilentUnitScope();
    ~TSilentUnitScope();
    TSilentUnitScope(const TSilentUnitScope &) = delete;
    TSilentUnitScope &operator=(const TSilentUnitScope &) = delete;

    // Whether this scope is the one that holds (the outermost of its thread).
    bool holds() const { return m_holds; }
    // The units found silent so far, in the order they were found.
    std::vector<Silent> silentUnits() const;

private:
    // At the end: each silent unit whose datagrams were held back is told once, as one failure
    // ("no reply; N further reads of this selection were not sent") to the thread's collector; what
    // was said of a silent unit with nothing held back is told as it came.
    void tellSilent() const;

    bool m_holds = false;
};

// A thread of its own that watches units at its own rhythm (the presence monitor, a link poll) calls
// this once: its exchanges never take part in a scope, so a unit it finds answering is not held.
void KeepThreadOutOfSilentScopes();

// Used by the socket. Whether the calling thread's exchanges take part in an open scope.
bool SilentScopeOpen();
// Whether a datagram to ip:port is held back (the unit is
// silent in the open scope); counts it.
bool SilentScopeHoldsSend(const QString &ip, int port);
// A receive from ip:port ended: with a datagram (`answered`) or with its time-out.
void SilentScopeNoteReceive(const QString &ip, int port, bool answered);

} // namespace orvik
