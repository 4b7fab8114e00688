/*
 * Words failed exchanges for the report list and routes them to whoever shows them. A noted
 * failure reaches only the calling thread's collector; a reported one goes to that collector or,
 * where none is set, to the one reporter all threads share. The reporter is guarded by a mutex,
 * while the collector, the part name and the answered observer are thread-local, so they must be
 * set on the thread that runs the exchange. Each setter hands back what it replaced, which lets
 * callers nest and restore.
 */
#include "toolbox/transport/exchange_report.h"

#include <QtCore/QStringList>

#include <mutex>
#include <utility>

namespace orvik {

namespace {

std::mutex g_reporterLock;
ExchangeFailureReporter g_reporter;
thread_local ExchangeFailureCollector t_collector;
thread_local QString t_partNamed; // the read TExchangePartScope names; empty when none
thread_local ExchangeAnsweredObserver t_answered;

} // namespace

QString ExchangeFailureText(ExchangeFailureKind kind)
{
    switch (kind) {
    case ExchangeFailureKind::NotSent:
        return QStringLiteral("not sent");
    case ExchangeFailureKind::NoReply:
        return QStringLiteral("no reply");
    case ExchangeFailureKind::ShortReply:
        return QStringLiteral("short reply");
    case ExchangeFailureKind::Cut:
        return QStringLiteral("reply cut");
    case ExchangeFailureKind::NotEchoed:
        return QStringLiteral("not echoed");
    case ExchangeFailureKind::Refused:
        return QStringLiteral("refused by the device");
    case ExchangeFailureKind::LongReply:
        return QStringLiteral("reply longer than expected");
    case ExchangeFailureKind::NotApplied:
        return QStringLiteral("ended after another unit was shown: nothing applied");
    case ExchangeFailureKind::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enumeration; the message then ends without a reason.
    return QString();
}

QString ExchangeFailureMessage(const TExchangeFailure &failure, const QString &unit)
{
    QString where = unit.trimmed();
    // A port of 0 is left out, so the address then stands alone instead of reading "address:0".
    if (!failure.ip.isEmpty()) {
        if (!where.isEmpty())
            where += QLatin1Char(' ');
        where += failure.port > 0 ? QStringLiteral("%1:%2").arg(failure.ip).arg(failure.port) : failure.ip;
    }
    // Action "Get" with part "D65 service IP" gives "Get (D65 service IP)"; without an action the
    // bracketed part stands alone.
    QString action = failure.action;
    if (!failure.part.isEmpty())
        action += (action.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + failure.part + QLatin1Char(')');
    for (const QString &piece : {failure.page, action})
        if (!piece.isEmpty())
            where += (where.isEmpty() ? QString() : QStringLiteral(", ")) + piece;
    QString what = ExchangeFailureText(failure.kind);
    if (!failure.detail.isEmpty()) {
        // "Set: the device did not answer" under the action Set says it once.
        QStringList pieces = failure.detail.split(QStringLiteral("; "));
        const QString prefix = failure.action + QStringLiteral(": ");
        // Each joined piece loses the prefix on its own: under Set, "Set: a; Set: b" becomes "a;
        // b". An empty action would make the prefix a bare ": ", so such pieces are left whole.
        for (QString &piece : pieces)
            if (!failure.action.isEmpty() && piece.startsWith(prefix))
                piece.remove(0, prefix.size());
        what = pieces.join(QStringLiteral("; "));
        // The panel saw nothing usable; the reply was there, only longer than it reads.
        if (failure.kind == ExchangeFailureKind::LongReply)
            what += QStringLiteral(" (") + ExchangeFailureText(failure.kind) + QLatin1Char(')');
    }
    return where.isEmpty() ? what : where + QStringLiteral(": ") + what;
}

ExchangeFailureReporter SetExchangeFailureReporter(ExchangeFailureReporter reporter)
{
    std::lock_guard lock(g_reporterLock);
    return std::exchange(g_reporter, std::move(reporter));
}

ExchangeFailureCollector SetExchangeFailureCollector(ExchangeFailureCollector collector)
{
    return std::exchange(t_collector, std::move(collector));
}

bool CollectExchangeFailure(const TExchangeFailure &failure, bool told)
{
    if (!t_collector)
        return false;
    t_collector(failure, told);
    return true;
}

void DeliverExchangeFailure(const TExchangeFailure &failure)
{
    // The reporter is copied under the lock and called after its release, so it may install
    // another reporter or deliver a failure itself without a deadlock. A reporter just replaced
    // can therefore still receive a call that had already copied it.
    ExchangeFailureReporter reporter;
    {
        std::lock_guard lock(g_reporterLock);
        reporter = g_reporter;
    }
    if (reporter)
        reporter(failure);
}

void ReportExchangeFailure(const TExchangeFailure &failure)
{
    if (t_collector)
        t_collector(failure, true);
    else
        DeliverExchangeFailure(failure);
}

void NoteExchangeFailure(const QString &ip, int port, ExchangeFailureKind kind)
{
    NoteExchangeFailure(ip, port, kind, QString());
}

void NoteExchangeFailure(const QString &ip, int port, ExchangeFailureKind kind, const QString &part)
{
    if (!t_collector)
        return;
    // The scope's name comes first, then the helper's: "hardware variant" and "reply to 47 92 11,
    // 40 of 99 bytes" are joined with a comma.
    QString named = t_partNamed;
    if (!part.isEmpty())
        named = named.isEmpty() ? part : QStringLiteral("%1, %2").arg(named, part);
    t_collector(TExchangeFailure{ip, port, QString(), QString(), kind, QString(), named}, false);
}

// Only the scope that found no name sets one and later clears it; a nested scope changes nothing,
// so the outer name survives the inner destructor.
TExchangePartScope::TExchangePartScope(QString part)
    : m_named(t_partNamed.isEmpty())
{
    if (m_named)
        t_partNamed = std::move(part);
}

TExchangePartScope::~TExchangePartScope()
{
    if (m_named)
        t_partNamed.clear();
}

QString ShortReplyPart(std::span<const std::uint8_t> request, std::size_t got, std::size_t wanted)
{
    QStringList head;
    // Bytes are padded to two hex digits, 5 becoming "05"; a request shorter than three bytes
    // lists what it has.
    for (std::size_t i = 0; i < request.size() && i < 3; ++i)
        head << QStringLiteral("%1").arg(request[i], 2, 16, QLatin1Char('0'));
    return QStringLiteral("reply to %1, %2 of %3 bytes").arg(head.join(QLatin1Char(' '))).arg(got).arg(wanted);
}

} // namespace orvik

namespace orvik {

ExchangeAnsweredObserver SetExchangeAnsweredObserver(ExchangeAnsweredObserver observer)
{
    return std::exchange(t_answered, std::move(observer));
}

void NoteExchangeAnswered(const QString &ip, int port, bool checked)
{
    if (t_answered)
        t_answered(ip, port, checked);
}

} // namespace orvik
