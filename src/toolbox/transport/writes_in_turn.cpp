#include "toolbox/transport/writes_in_turn.h"

#include "toolbox/transport/device_job_state.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvik {

namespace {

bool jobCancelled()
{
    const TDeviceJobState *job = ThreadDeviceJob();
    return job && job->Cancelled();
}

// Passes on a failure a step's teller reported as it would have gone without the step's collector:
// to the thread's collector, else to the reporter.
void passOn(const TExchangeFailure &failure)
{
    if (!CollectExchangeFailure(failure, true))
        DeliverExchangeFailure(failure);
}

// Runs one step with the thread's failures taken here. The exchange that ends a failed step (its
// last note, with its teller's report after it) is the step's own: its kind is `noted`, and the
// write's one row tells it. What a teller reported of any other exchange under the step (a read-back
// after an echoed write, a side read) is passed on once the step has returned, in the order it came,
// whatever the step returns. A bare note under a step that went is no failure of the write (a
// datagram the unit never answers waits its time-out and counts once it left): it is dropped, as it
// always was.
bool sendStep(const TWriteStep &step, std::optional<ExchangeFailureKind> &noted)
{
    std::vector<TExchangeFailure> reported; // what tellers said of the exchanges before the last
    std::vector<std::pair<TExchangeFailure, bool>> held; // the last exchange's note, its teller's after it
    bool sent = false;
    {
        // Nothing is passed on under this collector: it would come back to it.
        const TExchangeFailureCollectorScope collect([&held, &reported](const TExchangeFailure &failure, bool told) {
            // A new note is a new exchange: what its teller said of the one before is passed on.
            if (!told) {
                for (const auto &[earlier, earlierTold] : held)
                    if (earlierTold)
                        reported.push_back(earlier);
                held.clear();
            }
            held.emplace_back(failure, told);
        });
        sent = step.send();
    }
    for (const TExchangeFailure &failure : reported)
        passOn(failure);
    if (!sent) {
        if (!held.empty())
            noted = held.back().first.kind;
        return false;
    }
    for (const auto &[failure, told] : held)
        if (told)
            passOn(failure);
    return true;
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
