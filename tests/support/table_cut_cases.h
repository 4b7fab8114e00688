#pragma once

// The ways a program table reply comes not whole, for the readers that must keep what they had:
// cut inside an entry, cut after the entries, a count larger than the entries it holds, and the echo
// alone.

#include "support/fake_device.h"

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
//
// Three cases have fragments that no joiner may take: one whose piece is longer than its 1000-byte
// slot (never trimmed to it), one whose later fragment echoes another request's header
// (`foreignFragment`: its command byte differs) in place of the table's own, and one whose fragments
// announce more of them than the joiner has room for (`announced`). A joiner passes such a
// datagram over or stops at it; either way the table is not whole, and a joiner that waits for the
// fragment that never comes waits `waitMs`.
struct FragmentCutCase
{
    const char *name;
    QByteArray header;
    std::vector<QByteArray> pieces;
    bool whole = false;
    int foreignFragment = -1;
    int waitMs = kAnsweredWaitMs;
    int announced = -1; // the fragment count the fragments carry; -1: as many as there are

    int fragmentCount() const { return announced < 0 ? int(pieces.size()) : announced; }

    QByteArray joined() const
    {
        QByteArray out = header;
        for (const QByteArray &piece : pieces)
            out += piece;
        return out;
    }
    // The head fragment `index` repeats: the reply's own, or another request's.
    QByteArray headOf(int index, qsizetype length) const
    {
        QByteArray head = header.left(length);
        if (index == foreignFragment)
            head[2] = char(std::uint8_t(head[2]) ^ 0x40);
        return head;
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
    // Ten bytes past the slot: every joiner's datagram room still takes the fragment whole.
    std::vector<QByteArray> firstLong = split(data);
    firstLong[0] += QByteArray(10, '\0');
    std::vector<QByteArray> middleLong = split(data);
    middleLong[1] += QByteArray(10, '\0');
    FragmentCutCase foreign{"a later fragment with another request's header", header, split(data)};
    foreign.foreignFragment = 1;
    foreign.waitMs = 2000;
    // 66 fragments announced: past the 64 KiB every joiner holds, and past a room of 65 datagrams.
    FragmentCutCase pastTheRoom{"a fragment count past the room", header, split(data)};
    pastTheRoom.announced = 66;
    pastTheRoom.waitMs = 2000;
    return {
        {"whole, the last fragment short", header, split(data), true},
        {"a middle fragment short", header, middleShort},
        {"count larger than the entries", countPastEntries, split(data)},
        {"cut inside the last entry", header, split(data.chopped(7))},
        {"the first fragment longer than its slot", header, firstLong},
        {"a middle fragment longer than its slot", header, middleLong},
        foreign,
        pastTheRoom,
    };
}

} // namespace orvik::test
