/*
 * Checks the pass reply parser and the pass and NIT datagram builders on bytes alone, without a
 * device. The parser separates two outcomes: a reply that is too short for its header or has the
 * wrong one gives nothing, while one with fewer pairs than announced, or more than fit, gives a
 * shortened list with its cut flag set. PIDs are big-endian in both directions.
 */
#include "panels/core/d9a_pid_pages.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace orvik;
using namespace orvik::panels;

namespace {

QByteArray d9aPassBytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A read reply of `announced` entries carrying `carried` pairs {0x100 + i, 0x200 + i}.
QByteArray d9aPassReply(int type, int announced, int carried)
{
    QByteArray reply = d9aPassBytes({0x47, type, 0x13, 0x02, announced});
    for (int i = 0; i < carried; ++i)
        reply += d9aPassBytes({0x01, i, 0x02, i});
    return reply;
}

TEST(D9APidPassReply, ReadsUpToTheAnnouncedCountTheReplyAndTheChannelsRoom)
{
    // The fifth byte is the announced count. Announcing 3 but carrying two pairs and a stray byte
    // gives 2, the odd byte being no pair; 70 are held to the 64 a channel can store.
    const struct {
        const char *name;
        QByteArray reply;
        int type;
        int count; // -1: not a usable reply
        bool cut;
    } cases[] = {
        {"two entries", d9aPassReply(0x9A, 2, 2), 0x9A, 2, false},
        {"empty list", d9aPassReply(0x9B, 0, 0), 0x9B, 0, false},
        {"four bytes", d9aPassReply(0x9A, 0, 0).left(4), 0x9A, -1, false},
        {"another type", d9aPassReply(0x9B, 1, 1), 0x9A, -1, false},
        {"another command", d9aPassBytes({0x47, 0x9A, 0x12, 0x02, 0x00}), 0x9A, -1, false},
        {"fewer carried than announced", d9aPassReply(0x9A, 3, 2) + char(0x01), 0x9A, 2, true},
        {"more than a channel holds", d9aPassReply(0x9A, 70, 70), 0x9A, 64, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = EncMuxPassFromReply(c.reply, c.type);
        if (c.count < 0) {
            EXPECT_FALSE(read.has_value());
            continue;
        }
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->list.count, std::uint32_t(c.count));
        EXPECT_EQ(read->cut, c.cut);
        for (int i = 0; i < c.count; ++i) {
            // The first field is not in the reply; the parser sets it to 0xFF.
            EXPECT_EQ(read->list.entries[std::size_t(i)], (TPidPair{0xFF, std::uint16_t(0x100 + i), std::uint16_t(0x200 + i)}));
        }
    }
}

TEST(D9APidPassWrite, CarriesTheCountAndThePairsBigEndian)
{
    TPidPairList list;
    EXPECT_EQ(EncMuxPassWrite(0x9A, 3, list), d9aPassBytes({0x47, 0x9A, 0x12, 0x03, 0x00}));
    list.count = 2;
    list.entries[0] = {0xFF, 0x0100, 0x0200};
    // The first field differs from the other entry's, yet neither value is in the datagram: four
    // bytes go out per pair.
    list.entries[1] = {0x00, 0x1FFF, 0x0011};
    EXPECT_EQ(EncMuxPassWrite(0x9B, 5, list),
              d9aPassBytes({0x47, 0x9B, 0x12, 0x05, 0x02, 0x01, 0x00, 0x02, 0x00, 0x1F, 0xFF, 0x00, 0x11}));
}

TEST(D9ANitDatagram, WrapsThePacketsAndRefusesWhatWouldNotFit)
{
    const QByteArray packets(188 * 2, char(0x47));
    const auto datagram = EncMuxNitDatagram(packets);
    ASSERT_TRUE(datagram.has_value());
    // Two bytes in front and seven zeros behind: 376 + 9 = 385.
    EXPECT_EQ(datagram->size(), packets.size() + 9);
    EXPECT_TRUE(datagram->startsWith(QByteArray("\x47\x04", 2) + packets));
    EXPECT_EQ(datagram->right(7), QByteArray(7, '\0'));

    // The limit of 2048 bytes is for the whole datagram, and the packets need not be whole: 2039
    // is no multiple of 188.
    EXPECT_TRUE(EncMuxNitDatagram(QByteArray(2048 - 9, 'x')).has_value());
    EXPECT_FALSE(EncMuxNitDatagram(QByteArray(2048 - 8, 'x')).has_value());
}

} // namespace
