#pragma once

// The ways a program table reply comes not whole, for the readers that must keep what they had:
// cut inside an entry, cut after the entries, a count larger than the entries it holds, and the echo
// alone.

#include <QtCore/QByteArray>

#include <cstdint>
#include <vector>

namespace orvik::test {

struct TableCutCase
{
    const char *name;
    QByteArray reply;
};

// `head` ends with the table's program count at `countOffset`; `tail` is what follows the entries in
// a whole reply (a CA block).
inline std::vector<TableCutCase> TableCutCases(const QByteArray &head, const QByteArray &entries,
                                               const QByteArray &tail, int countOffset)
{
    const QByteArray whole = head + entries + tail;
    QByteArray countPastEntries = whole;
    countPastEntries[countOffset] = char(std::uint8_t(whole[countOffset]) + 1);
    return {
        {"cut inside an entry", (head + entries).left(head.size() + entries.size() - 7)},
        {"cut after the entries", head + entries},
        {"count larger than the entries", countPastEntries},
        {"empty: the echo only", whole.left(5)},
    };
}

} // namespace orvik::test
