#include "toolbox/transport/exchange_report.h"

#include <mutex>
#include <utility>

namespace orvik {

namespace {

std::mutex g_reporterLock;
ExchangeFailureReporter g_reporter;
thread_local ExchangeFailureCollector t_collector;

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
    case ExchangeFailureKind::NotEchoed:
        return QStringLiteral("not echoed");
    case ExchangeFailureKind::Refused:
        return QStringLiteral("refused by the device");
    case ExchangeFailureKind::NotApplied:
        return QStringLiteral("ended after another unit was shown: nothing applied");
    }
    return QString();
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
    if (t_collector)
        t_collector(TExchangeFailure{ip, port, QString(), QString(), kind}, false);
}

} // namespace orvik
