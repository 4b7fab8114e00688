#include "toolbox/transport/fragmented_list.h"

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A datagram of a list reply: the 8-byte header (fragment flag in byte 6), then bytes 8 to 10 and
// `fill` list bytes of the value `mark`.
QByteArray ListDatagram(bool fragmented, int count, char mark, int fill)
{
    QByteArray d(8, '\0');
    d[0] = 0x47;
    d[3] = 2;
    d[6] = fragmented ? 1 : 0;
    d[7] = 5;
    d.append(char(0)).append(char(1)).append(char(count));
    d.append(QByteArray(fill, mark));
    return d;
}

} // namespace

TEST(FragmentedList, JoinsFragmentsInArrivalOrderBehindTheHeader)
{
    const QByteArray first = ListDatagram(true, 3, 'a', 1000);
    const QByteArray joined =
        JoinListFragments(first, {ListDatagram(true, 3, 'c', 1000), ListDatagram(true, 3, 'b', 400)}, 8);
    // The list ends where the last fragment's bytes end.
    ASSERT_EQ(joined.size(), 8 + 2400);
    EXPECT_EQ(joined.left(8), first.left(8));
    EXPECT_EQ(joined.mid(8, 1000), QByteArray(1000, 'a'));
    EXPECT_EQ(joined.mid(1008, 1000), QByteArray(1000, 'c'));
    EXPECT_EQ(joined.mid(2008), QByteArray(400, 'b'));
}

TEST(FragmentedList, RefusesWhatCannotBeWhole)
{
    // A single datagram comes back as received.
    const QByteArray single = ListDatagram(false, 0, 'x', 30);
    EXPECT_EQ(JoinListFragments(single, {}, 8), single);
    // A missing fragment, or more fragments than the 64 KB room holds, give nothing.
    EXPECT_TRUE(JoinListFragments(ListDatagram(true, 3, 'a', 1000), {ListDatagram(true, 3, 'b', 1000)}, 8).isEmpty());
    QList<QByteArray> many(65, ListDatagram(true, 66, 'm', 1000));
    EXPECT_TRUE(JoinListFragments(ListDatagram(true, 66, 'a', 1000), many, 8).isEmpty());
    EXPECT_TRUE(JoinListFragments(QByteArray(), {}, 8).isEmpty());
    // A fragment before the last short of its 1000 bytes, or a flagged reply announcing none: cut.
    EXPECT_TRUE(
        JoinListFragments(ListDatagram(true, 3, 'a', 1000), {ListDatagram(true, 3, 'b', 999), ListDatagram(true, 3, 'c', 5)}, 8)
            .isEmpty());
    EXPECT_TRUE(JoinListFragments(ListDatagram(true, 0, 'a', 20), {}, 8).isEmpty());
}
