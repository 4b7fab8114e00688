/*
 * Runs the D4E request functions against a scripted FakeDevice and checks both what they return
 * and the bytes they send. A test scripts an answer with reply(), calls the function with the
 * device's address and port, and may then compare lastRequest() with the expected datagram.
 * clearScript() separates steps that answer the same request differently. The last test needs no
 * device and derives the variant from a status struct alone.
 */
#include "panels/core/d4e_blocks.h"
#include "support/fake_device.h"

#include <QtCore/QByteArray>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;

TEST(D4ERequests, OnOffTableCountsOnlyAReplyOfTheExactSize)
{
    const QByteArray get = QByteArray::fromHex("474e010200");
    // Four bytes stand between the echoed request and the data, and the last two give the data
    // size, low byte first: 00 02 is 0x0200, or 512. The exact reply is therefore 5 + 4 + 512 =
    // 521 bytes.
    const QByteArray head = get + QByteArray::fromHex("01000002");
    struct Case {
        const char *name;
        QByteArray reply;
        bool ok;
    };
    const Case cases[] = {
        {"exact", head + QByteArray(512, '\x01'), true},
        {"short", head + QByteArray(511, '\x01'), false},
        {"long", head + QByteArray(513, '\x01'), false},
    };
    FakeDevice device;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.reply(get, c.reply);
        // The table starts at zero, so its last byte shows whether a refused reply was copied
        // anyway.
        std::array<std::uint8_t, kD4EOnOffSize> table{};
        EXPECT_EQ(D4EReadOnOffTable(device.ip(), device.port(), 0x4E, table), c.ok);
        EXPECT_EQ(table[511], c.ok ? 1 : 0);
    }

    std::array<std::uint8_t, kD4EOnOffSize> table{};
    table[128 + 3] = 1;
    device.clearScript();
    // The script names just the first three bytes, although the request sent is 521 bytes long.
    // Their echo is enough for the write to succeed.
    device.reply(QByteArray::fromHex("474e02"), QByteArray::fromHex("474e02"));
    EXPECT_TRUE(D4EWriteOnOffTable(device.ip(), device.port(), 0x4E, table));
    QByteArray expected = QByteArray::fromHex("474e02020002000002") + QByteArray(512, '\0');
    // Flag 128 + 3 = 131 lands behind the nine header bytes, at offset 140.
    expected[9 + 131] = 1;
    EXPECT_EQ(device.lastRequest(), expected);
}

TEST(D4ERequests, PassTableReadKeepsTheListUnlessTheWholeReplyArrived)
{
    FakeDevice device;
    const QByteArray get = QByteArray::fromHex("474e1303");
    // The list starts with an entry of its own, so a failed read that cleared or half filled it
    // would show in the comparison.
    TPidPairList list;
    list.count = 1;
    list.entries[0] = {0, 0x100, 0x200};
    const TPidPairList before = list;

    device.reply(get, get + QByteArray::fromHex("02 0011 0022 0033")); // announces 2, carries 1.5
    EXPECT_FALSE(D4EReadPassTable(device.ip(), device.port(), 0x4E, 3, list));
    EXPECT_EQ(list, before);

    device.clearScript();
    device.reply(get, get + QByteArray::fromHex("02 0011 0022 0033 0044"));
    ASSERT_TRUE(D4EReadPassTable(device.ip(), device.port(), 0x4E, 3, list));
    EXPECT_EQ(list.count, 2u);
    // PIDs in this table travel high byte first, so 00 44 reads as 0x44.
    EXPECT_EQ(list.entries[1].second, 0x44);

    // An empty table still goes out, with count 0.
    device.clearScript();
    device.reply(QByteArray::fromHex("474e12"), QByteArray::fromHex("474e120200"));
    EXPECT_TRUE(D4EWritePassTable(device.ip(), device.port(), 0x4E, 2, TPidPairList{}));
    EXPECT_EQ(device.lastRequest(), QByteArray::fromHex("474e120200"));
    // Table number 0 makes the write return false, whereas number 2 with the same empty list
    // succeeds.
    EXPECT_FALSE(D4EWritePassTable(device.ip(), device.port(), 0x4E, 0, TPidPairList{}));
}

TEST(D4ERequests, StreamParameterReadsTellAMissingValueFromZero)
{
    FakeDevice device;
    const QByteArray tsId = QByteArray::fromHex("474e010600");
    // Starts as true, so the first failing read must clear it itself.
    bool ok = true;

    device.reply(tsId, tsId); // exactly the 5 echoed bytes
    D4EReadTsId(device.ip(), device.port(), 0x4E, ok);
    EXPECT_FALSE(ok);

    device.clearScript();
    device.reply(tsId, tsId + QByteArray::fromHex("01000400 3412 0000"));
    // The value follows the four-byte head, low byte first: 34 12 00 00 is 0x1234. This is the
    // opposite order to the PIDs of the pass table.
    EXPECT_EQ(D4EReadTsId(device.ip(), device.port(), 0x4E, ok), 0x1234u);
    EXPECT_TRUE(ok);

    const QByteArray onid = QByteArray::fromHex("474e010700");
    device.clearScript();
    device.reply(onid, onid + QByteArray::fromHex("01")); // 6 bytes: no value in it
    D4EReadOnid(device.ip(), device.port(), 0x4E, ok);
    EXPECT_FALSE(ok);

    device.clearScript();
    device.reply(QByteArray::fromHex("474e0a00"), QByteArray::fromHex("474e0a00 00"));
    // The mapping byte is inverted on the wire: 00 reads as true, and the write further down sends
    // 01 for false.
    EXPECT_TRUE(D4EReadPidMapping(device.ip(), device.port(), 0x4E, ok));
    EXPECT_TRUE(ok);

    device.clearScript();
    device.reply(QByteArray::fromHex("474e02"), QByteArray::fromHex("474e02"));
    EXPECT_TRUE(D4EWriteTsId(device.ip(), device.port(), 0x4E, 0x1234));
    EXPECT_EQ(device.lastRequest(), QByteArray::fromHex("474e02060001000400 34120000"));
    EXPECT_TRUE(D4EWriteSdtOn(device.ip(), device.port(), 0x4E, true));
    // The size in the head is now 1 and a single data byte follows, against 4 for the TS id. The
    // answer scripted for that write serves this one too, since both requests start with the same
    // three bytes.
    EXPECT_EQ(device.lastRequest(), QByteArray::fromHex("474e020500010001 0001"));
    device.reply(QByteArray::fromHex("474e0a01"), QByteArray::fromHex("474e0a01"));
    EXPECT_TRUE(D4EWritePidMapping(device.ip(), device.port(), 0x4E, false));
    EXPECT_EQ(device.lastRequest(), QByteArray::fromHex("474e0a0101"));
}

TEST(D4ERequests, VariantComesFromWordFifteenOrTheLowBitsOfWordThree)
{
    // While words 13 to 15 are all zero, the low bits of word 3 decide, so 0x0202 gives 2. Once
    // one of them is set, word 15 is the variant and word 3 is ignored.
    const struct {
        std::uint16_t word3, word13, word14, word15;
        int variant;
    } cases[] = {
        {0x0202, 0, 0, 0, 2},
        {0x0001, 0, 0, 0, 1},
        {0x0001, 0, 0, 2, 2},
        {0x0002, 1, 0, 0, 0}, // word 13 set: word 15 counts, even when it is 0
        {0x0002, 0, 7, 0, 0},
    };
    for (const auto &c : cases) {
        TDevStatusReply status;
        status.hardwareVariant = c.word3;
        status.subtype = c.word13;
        // The numbers in word28 and word30 are byte offsets: 28 is 2 * 14 and 30 is 2 * 15.
        status.word28 = c.word14;
        status.word30 = c.word15;
        EXPECT_EQ(D4EDeviceVariant(status), c.variant) << c.word3 << " " << c.word13 << " " << c.word15;
    }
}
