#include "toolbox/transport/silent_unit_scope.h"

#include "toolbox/transport/exchange_report.h"

#include "toolbox/transport/udp_socket.h"

#include <mutex>
#include <utility>

namespace orvik {

namespace {

struct TUnitSeen
{
    QString ip;
    int port = 0;
    bool answered = false;
    int missesInRow = 0;
    bool silent = false;
    int held = 0;
    // What was said of the unit once it was silent, told at the end of the scope.
    std::vector<std::pair<TExchangeFailure, bool>> withheld;
};

struct TScopeState
{
    std::vector<TUnitSeen> units;
    ExchangeFailureCollector previous;
};

// The open scope and the thread that opened it. Its state is shared with the device jobs and polls
// the scope's work starts (threads with an exchange cancel flag): their datagrams to a silent unit
// are held too. Other threads (the presence monitor) are left alone.
std::mutex g_scopeLock;
TScopeState *g_scope = nullptr;
thread_local TScopeState *t_scope = nullptr;
thread_local bool t_keptOut = false;

// Whether the calling thread's exchanges take part in the open scope; with g_scopeLock held.
bool takesPart()
{
    return g_scope && (t_scope == g_scope || (ThreadHasExchangeCancel() && !t_keptOut));
}

TUnitSeen &unitOf(TScopeState &scope, const QString &ip, int port)
{
    for (TUnitSeen &unit : scope.units)
        if (unit.ip == ip && unit.port == port)
            return unit;
    TUnitSeen seen;
    seen.ip = ip;
    seen.port = port;
    scope.units.push_back(std::move(seen));
    return scope.units.back();
}

// The unit when its last read went unanswered (or it is silent already): what is said of it then
// may be the start of its silence.
TUnitSeen *unansweredUnit(TScopeState &scope, const QString &ip, int port)
{
    for (TUnitSeen &unit : scope.units)
        if ((unit.silent || (unit.missesInRow > 0 && !unit.answered)) && unit.ip == ip && unit.port == port)
            return &unit;
    return nullptr;
}

void forward(const TScopeState &scope, const TExchangeFailure &failure, bool told)
{
    if (scope.previous)
        scope.previous(failure, told);
    else if (told)
        DeliverExchangeFailure(failure);
}

} // namespace

TSilentUnitScope::TSilentUnitScope()
{
    if (t_scope)
        return;
    {
        const std::lock_guard lock(g_scopeLock);
        if (g_scope)
            return; // another thread's scope is open
        m_holds = true;
        t_scope = new TScopeState;
        g_scope = t_scope;
    }
    // What the reads of a unit that has just not answered, and their tellers, say of it waits for the
    // end of the scope: told once there when the unit fell silent, else as it came. A cancel or a
    // dropped result is an outcome of its own and passes.
    t_scope->previous = SetExchangeFailureCollector([](const TExchangeFailure &failure, bool told) {
        TScopeState &scope = *t_scope;
        const bool outcome =
            failure.kind == ExchangeFailureKind::Cancelled || failure.kind == ExchangeFailureKind::NotApplied;
        {
            const std::lock_guard lock(g_scopeLock);
            if (TUnitSeen *unit = unansweredUnit(scope, failure.ip, failure.port); unit && !outcome) {
                unit->withheld.emplace_back(failure, told);
                return;
            }
        }
        forward(scope, failure, told);
    });
}

TSilentUnitScope::~TSilentUnitScope()
{
    if (!m_holds)
        return;
    tellSilent();
    SetExchangeFailureCollector(std::move(t_scope->previous));
    {
        const std::lock_guard lock(g_scopeLock);
        g_scope = nullptr;
    }
    delete t_scope;
    t_scope = nullptr;
}

std::vector<TSilentUnitScope::Silent> TSilentUnitScope::silentUnits() const
{
    std::vector<Silent> found;
    const std::lock_guard lock(g_scopeLock);
    if (m_holds)
        for (const TUnitSeen &unit : t_scope->units)
            if (unit.silent)
                found.push_back({unit.ip, unit.port, unit.held});
    return found;
}

void TSilentUnitScope::tellSilent() const
{
    std::vector<TUnitSeen> units;
    {
        const std::lock_guard lock(g_scopeLock);
        units = t_scope->units;
    }
    for (const TUnitSeen &unit : units) {
        if (unit.held == 0) {
            // Nothing was held back: what was said is told as it came.
            for (const auto &[failure, told] : unit.withheld)
                forward(*t_scope, failure, told);
            continue;
        }
        const QString detail = QStringLiteral("no reply; %1 further %2 of this selection %3 not sent")
                                   .arg(unit.held)
                                   .arg(unit.held == 1 ? QStringLiteral("read") : QStringLiteral("reads"),
                                        unit.held == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        forward(*t_scope, {unit.ip, unit.port, QString(), QString(), ExchangeFailureKind::NoReply, detail}, true);
    }
}

void KeepThreadOutOfSilentScopes()
{
    t_keptOut = true;
}

bool SilentScopeOpen()
{
    const std::lock_guard lock(g_scopeLock);
    return takesPart();
}

bool SilentScopeHoldsSend(const QString &ip, int port)
{
    const std::lock_guard lock(g_scopeLock);
    if (!takesPart())
        return false;
    for (TUnitSeen &unit : g_scope->units) {
        if (unit.silent && unit.ip == ip && unit.port == port) {
            ++unit.held;
            return true;
        }
    }
    return false;
}

void SilentScopeNoteReceive(const QString &ip, int port, bool answered)
{
    const std::lock_guard lock(g_scopeLock);
    if (!takesPart())
        return;
    TUnitSeen &unit = unitOf(*g_scope, ip, port);
    if (answered) {
        unit.answered = true;
        unit.missesInRow = 0;
        return;
    }
    // One unanswered read may be a request the unit does not know; two in a row from a unit that
    // answered nothing in the scope, it is not there. A unit that answers is asked on.
    if (++unit.missesInRow >= 2 && !unit.answered)
        unit.silent = true;
}

} // namespace orvik
