/*
 * Pins the byte layout of the messages that carry PID pass-through entries and a program record.
 * Replies written out as hex are decoded into entries and a display row, while entries and a
 * program are encoded into requests. The expected bytes are mostly literal, because a plain round
 * trip would miss a mistake made the same way in both directions.
 */
#include "panels/core/da0_mux.h"
#include "toolbox/psi/prg_tlv.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

TEST(DA0PidPass, RepliesReadWithinTheirLengthAndTheRoom)
{
    // Channel 3, two entries.
    const QByteArray two = QByteArray::fromHex("47a04b03" "02" "0301000200" "01 1fff 0010");
    // After the count, an entry takes five bytes: a mask and two big-endian PIDs. 03 0100 0200
    // gives mask 3, shown as A,B.
    const auto read = DecodeDA0PidPass(two, 3);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->cut);
    ASSERT_EQ(read->entries.size(), 2u);
    EXPECT_EQ(read->entries[0], (PidPassEntry{3, 3, 0x0100, 0x0200}));
    EXPECT_EQ(read->entries[1], (PidPassEntry{3, 1, 0x1FFF, 0x0010}));
    EXPECT_EQ(DA0PidPassRow(read->entries[0]),
              (QStringList{QStringLiteral("0x0003"), QStringLiteral("A,B"), QStringLiteral("0x0100"),
                           QStringLiteral("0x0200")}));

    // An announced count past the data or the room is cut, and said so.
    const auto shortReply = DecodeDA0PidPass(QByteArray::fromHex("47a04b0105" "0101000200"), 1);
    ASSERT_TRUE(shortReply);
    EXPECT_TRUE(shortReply->cut);
    EXPECT_EQ(shortReply->entries.size(), 1u);
    // All 100 announced entries are present, so only the room can cut this list.
    QByteArray many = QByteArray::fromHex("47a04b01") + char(100);
    for (int i = 0; i < 100; ++i)
        many += QByteArray::fromHex("0100010002");
    const auto held = DecodeDA0PidPass(many, 1);
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->cut);
    EXPECT_EQ(held->entries.size(), std::size_t(kDA0PidPassRoom));

    // Another command's reply, or one without a count, is no reply.
    EXPECT_FALSE(DecodeDA0PidPass(QByteArray::fromHex("47a04a0102"), 1));
    EXPECT_FALSE(DecodeDA0PidPass(QByteArray::fromHex("47a04b01"), 1));

    EXPECT_EQ(DA0PidPassRequest(2, {{2, 2, 0x0101, 0x1ABC}}).toHex(), QByteArray("47a04a02010201011abc"));
    EXPECT_EQ(DA0PidPassRequest(1, {}).toHex(), QByteArray("47a04a0100"));
}

TEST(DA0ProgramRecord, RequestCarriesTheFullEntry)
{
    TPrgInfo program;
    program.channel = 2;
    program.index = 4;
    program.pmtPid = 0x100;
    QByteArray entry;
    const int n = WritePrgTlvFull(program, entry);
    const QByteArray request = DA0RecordRequest(program);
    // The 12 extra bytes are a 4-byte header, a 2-byte length, 2 bytes before the entry and 4
    // closing FF bytes. The length counts the entry and the 2 bytes before it.
    ASSERT_EQ(request.size(), n + 12);
    EXPECT_EQ(request.left(4).toHex(), QByteArray("47a02202"));
    EXPECT_EQ((std::uint8_t(request[4]) << 8 | std::uint8_t(request[5])), n + 2);
    EXPECT_EQ(request.mid(6, 2).toHex(), QByteArray("0105"));
    EXPECT_EQ(request.mid(8, n), entry.left(n));
    EXPECT_EQ(request.right(4), QByteArray(4, char(0xFF)));
}
