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

// The ways a table that comes in fragments reaches a joiner: whole (its last fragment short of a
// chunk), a middle fragment short of its chunk, a count larger than the entries it holds, and cut
// inside its last entry. `pieces` are the table bytes each fragment carries behind its own head, in
// order; the joined reply of a joiner that keeps the unit's bytes is `header` followed by them.
// `data` (the table behind its header) must need three fragments and leave the last one short.
struct FragmentCutCase
{
    const char *name;
    QByteArray header;
    std::vector<QByteArray> pieces;
    bool whole = false;

    QByteArray joined() const
    {
        QByteArray out = header;
        for (const QByteArray &piece : pieces)
            out += piece;
        return out;
    }
};

inline std::vector<FragmentCutCase> FragmentCutCases(const QByteArray &header, const QByteArray &data, int countOffset,
                                                     int chunk = 1000)
{
    auto split = [chunk](const QByteArray &bytes) {
        std::vector<QByteArray> pieces;
        for (qsizetype at = 0; at < bytes.size(); at += chunk)
            pieces.push_back(bytes.mid(at, chunk));
        return pieces;
    };
    std::vector<QByteArray> middleShort = split(data);
    middleShort[1].chop(100);
    QByteArray countPastEntries = header;
    countPastEntries[countOffset] = char(std::uint8_t(header[countOffset]) + 1);
    return {
        {"whole, the last fragment short", header, split(data), true},
        {"a middle fragment short", header, middleShort},
        {"count larger than the entries", countPastEntries, split(data)},
        {"cut inside the last entry", header, split(data.chopped(7))},
    };
}

} // namespace orvik::test
