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
        const bool toldByBox = failed.toldByBox || (failed.open && failed.boxesAt != boxes);
        if (told && toldByBox
            && (failure.kind == ExchangeFailureKind::Cancelled || failure.kind == ExchangeFailureKind::NotApplied)) {
            // A cancel, or a result dropped because its unit was left, is an outcome of its own: the
            // box that told an earlier failure of the unit did not tell it.
            failed.entry = {failure, true};
            failed.toldByBox = false;
            failed.open = false;
            return;
        }
        if (told && !failed.entry.told && (failed.notes == 1 || !m_firstFailureStands)) {
            // The teller knows the page and the action; the exchange knows best why it failed when
            // the teller only saw that nothing usable came.
            const ExchangeFailureKind seen = failed.entry.failure.kind;
            const QString seenPart = failed.entry.failure.part;
            failed.entry.failure = failure;
            failed.entry.told = true;
            if (seen == ExchangeFailureKind::LongReply && failure.kind == ExchangeFailureKind::NoReply)
                failed.entry.failure.kind = seen;
            // A short reply's note names its block; a teller that names none keeps it.
            if (failure.part.isEmpty() && seen == ExchangeFailureKind::ShortReply && failure.kind == seen)
                failed.entry.failure.part = seenPart;
        } else if (told) {
            // One row for the unit says everything its teller said went wrong, and of which parts.
            TExchangeFailure &row = failed.entry.failure;
            const auto join = [](QString &into, const QString &piece, const QString &separator) {
                if (piece.isEmpty())
                    return;
                if (into.isEmpty())
                    into = piece;
                else if (!(separator + into + separator).contains(separator + piece + separator))
                    into += separator + piece; // a piece told already (one of several) is not repeated
            };
            join(row.detail, failure.detail, QStringLiteral("; "));
            // The part of a teller's row only: a bare note that stands (a Set whose re-read the kit
            // told) names no part.
            if (failed.entry.told)
                join(row.part, failure.part, QStringLiteral(", "));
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
