/*
 * Checks the list of online devices, whose entries are pairs of a converted IPv4 address and a
 * type number. The address conversion is tested first because the list stores its result, so
 * equality and lookups depend on it. The later tests fill lists of their own by address text, and
 * the last one lets one thread change a list while another reads snapshots of it.
 */
#include "panels/base/dev_mange.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvik {
namespace {

TEST(InetAddr, ConvertsLikeThePlatform)
{
    // Network byte order as it lies in memory: the first octet is the lowest-addressed byte.
    const std::uint32_t address = InetAddr(QStringLiteral("10.1.2.3"));
    const auto *bytes = reinterpret_cast<const unsigned char *>(&address);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[3], 3);
    EXPECT_EQ(InetAddr(QStringLiteral("not an address")), 0xFFFFFFFFu);
    EXPECT_EQ(InetAddr(QString()), 0xFFFFFFFFu);
}

TEST(DevMange, AddRemoveAndLookUpByPair)
{
    TDevMange list;
    EXPECT_TRUE(list.Add(QStringLiteral("10.0.0.1"), 0x4A));
    EXPECT_FALSE(list.Add(QStringLiteral("10.0.0.1"), 0x4A));   // already listed: one entry
    EXPECT_TRUE(list.Add(QStringLiteral("10.0.0.1"), 0x86));    // same address, other type
    EXPECT_TRUE(list.Add(QStringLiteral("10.0.0.2"), 0x4A));
    EXPECT_EQ(list.count(), 3);
    // Index 2, not 3: the refused duplicate took no place, and entries keep the order in which
    // they were added.
    EXPECT_EQ(list.IndexOf(InetAddr(QStringLiteral("10.0.0.2")), 0x4A), 2);
    EXPECT_TRUE(list.Contains(QStringLiteral("10.0.0.1"), 0x86));
    EXPECT_FALSE(list.Contains(QStringLiteral("10.0.0.2"), 0x86));

    EXPECT_TRUE(list.Remove(QStringLiteral("10.0.0.1"), 0x4A));
    EXPECT_FALSE(list.Remove(QStringLiteral("10.0.0.1"), 0x4A));
    EXPECT_EQ(list.entries(), (QList<TOnlineDev>{{InetAddr(QStringLiteral("10.0.0.1")), 0x86},
                                                  {InetAddr(QStringLiteral("10.0.0.2")), 0x4A}}));
}

TEST(DevMange, TextsThatAreNoAddressShareOneKey)
{
    TDevMange list;
    EXPECT_TRUE(list.Add(QStringLiteral("bogus"), 3));
    // Both texts convert to 0xFFFFFFFF, so for one type the broadcast address and an unreadable
    // text are the same entry.
    EXPECT_TRUE(list.Contains(QStringLiteral("255.255.255.255"), 3));
    EXPECT_FALSE(list.Add(QStringLiteral("also bogus"), 3));
}

TEST(DevMange, ReaderOnAnotherThreadSeesAConsistentList)
{
    auto churn = [](TDevMange &list) {
        for (int round = 0; round < 2000; ++round) {
            list.Add(QStringLiteral("10.0.0.%1").arg(round % 8), 1);
            list.Remove(QStringLiteral("10.0.0.%1").arg((round + 4) % 8), 1);
        }
    };
    TDevMange list;
    std::thread writer([&] { churn(list); });
    for (int round = 0; round < 2000; ++round) {
        const QList<TOnlineDev> snapshot = list.entries();
        ASSERT_LE(snapshot.size(), 8);
        for (const TOnlineDev &entry : snapshot)
            ASSERT_EQ(entry.type, 1);
        list.Contains(QStringLiteral("10.0.0.3"), 1);
    }
    writer.join();
    TDevMange replay;
    churn(replay);
    EXPECT_EQ(list.entries(), replay.entries());
    EXPECT_EQ(GetDevMange(), GetDevMange());
}

} // namespace
} // namespace orvik
