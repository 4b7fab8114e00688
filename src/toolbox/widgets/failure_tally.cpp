#include "toolbox/widgets/failure_tally.h"

#include "toolbox/widgets/message_box.h"

#include <QtCore/QStringList>

namespace orvik {

void TFailureTally::closeOpen()
{
    const int boxes = MessageBoxesShown();
    for (Failed &failed : m_failed) {
        if (!failed.open)
            continue;
        failed.open = false;
        if (failed.boxesAt != boxes)
            failed.toldByBox = true;
    }
}

void TFailureTally::exchanged()
{
    closeOpen();
}

void TFailureTally::collect(const TExchangeFailure &failure, bool told)
{
    // A bare note is an exchange that just failed; a told failure is one already noted (or one a
    // job's worker saw), so it opens no new window of its own over an entry.
    if (!told)
        closeOpen();
    const int boxes = MessageBoxesShown();
    for (Failed &failed : m_failed) {
        if (failed.entry.failure.ip != failure.ip || failed.entry.failure.port != failure.port)
            continue;
        if (told && !failed.entry.told && (failed.notes == 1 || !m_firstFailureStands)) {
            // The teller knows the page and the action; the exchange knows best why it failed when
            // the teller only saw that nothing usable came.
            const ExchangeFailureKind seen = failed.entry.failure.kind;
            failed.entry.failure = failure;
            failed.entry.told = true;
            if (seen == ExchangeFailureKind::LongReply && failure.kind == ExchangeFailureKind::NoReply)
                failed.entry.failure.kind = seen;
        } else if (told && !failure.detail.isEmpty()) {
            // One row for the unit says everything its teller said went wrong.
            TExchangeFailure &row = failed.entry.failure;
            if (row.detail.isEmpty())
                row.detail = failure.detail;
            else if (!row.detail.split(QStringLiteral("; ")).contains(failure.detail))
                row.detail += QStringLiteral("; ") + failure.detail;
        }
        if (!told) {
            failed.boxesAt = boxes;
            failed.open = true;
            ++failed.notes;
        }
        return;
    }
    m_failed.push_back({{failure, told}, boxes, true, false, told ? 0 : 1});
}

std::vector<TFailureTally::Entry> TFailureTally::take()
{
    closeOpen();
    std::vector<Entry> rows;
    for (Failed &failed : m_failed)
        if (!failed.toldByBox)
            rows.push_back(std::move(failed.entry));
    m_failed.clear();
    return rows;
}

} // namespace orvik
