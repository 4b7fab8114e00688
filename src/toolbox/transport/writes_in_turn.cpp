#include "toolbox/transport/writes_in_turn.h"

#include "toolbox/transport/device_job_state.h"

#include <optional>

namespace orvik {

namespace {

bool jobCancelled()
{
    const TDeviceJobState *job = ThreadDeviceJob();
    return job && job->Cancelled();
}

// Runs one step with the thread's failures taken here; the kind of the last one noted, if any.
bool sendStep(const TWriteStep &step, std::optional<ExchangeFailureKind> &noted)
{
    const TExchangeFailureCollectorScope collect(
        [&noted](const TExchangeFailure &failure, bool) { noted = failure.kind; });
    return step.send();
}

} // namespace

QString TWritesInTurn::Detail() const
{
    QString text = failed + QStringLiteral(": ") + ExchangeFailureText(kind) + QStringLiteral("; ");
    text += went.isEmpty() ? QStringLiteral("nothing written") : QStringLiteral("written: ") + went.join(QStringLiteral(", "));
    if (!notSent.isEmpty())
        text += QStringLiteral("; not sent: ") + notSent.join(QStringLiteral(", "));
    return text;
}

TWritesInTurn WriteInTurn(const TWriteSteps &steps)
{
    TWritesInTurn writes;
    std::size_t i = 0;
    for (; i < steps.size(); ++i) {
        const TWriteStep &step = steps[i];
        if (jobCancelled()) {
            writes.cancelled = true;
            break;
        }
        std::optional<ExchangeFailureKind> noted;
        if (!sendStep(step, noted)) {
            if (jobCancelled()) {
                writes.cancelled = true; // the step is counted as not sent
                break;
            }
            writes.failed = step.name;
            writes.kind = noted.value_or(ExchangeFailureKind::NotEchoed);
            ++i;
            break;
        }
        writes.went << step.name;
        if (step.went)
            step.went();
    }
    for (; i < steps.size(); ++i)
        writes.notSent << steps[i].name;
    return writes;
}

void TellWritesInTurn(const TWritesInTurn &writes, const QString &ip, int port, const QString &page,
                      const QString &action)
{
    if (writes.failed.isEmpty() || writes.cancelled)
        return;
    ReportExchangeFailure({ip, port, page, action, writes.kind, writes.Detail()});
}

bool WriteInTurnAndTell(const TWriteSteps &steps, const QString &ip, int port, const QString &page,
                        const QString &action)
{
    const TWritesInTurn writes = WriteInTurn(steps);
    TellWritesInTurn(writes, ip, port, page, action);
    return writes.complete();
}

} // namespace orvik
