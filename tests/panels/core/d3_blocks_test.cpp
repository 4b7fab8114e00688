/*
 * Checks the D3 helper functions on hand-built byte arrays and texts, with no device involved. The
 * tests cover the checking of typed values, the rate in a status reply, the PID flag table in both
 * directions and the settings file. Each test builds its own input, so their order does not
 * matter.
 */
#include "panels/core/d3_blocks.h"

#include <gtest/gtest.h>

using namespace orvik::panels;

namespace {

TEST(D3Blocks, EditChecksTellFormatAndRange)
{
    // An empty message means the text is accepted. Malformed text such as "1.2." gets a format
    // message with an example, while a well-formed number outside the limits gets a range message:
    // 16.0 passes, 16.01 does not.
    struct Case {
        D3Edit edit;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {D3Edit::RfAttenuation, "1.2.", "Format Error (example:16.0)"},
        {D3Edit::SymbolRate, ".5", "Format Error (example:6.875)"},
        {D3Edit::Frequency, "1..", "Format Error (example:870.00)"},
        {D3Edit::RfAttenuation, "17", "input out of Range "},
        {D3Edit::RfAttenuation, "16.0", ""},
        {D3Edit::RfAttenuation, "16.01", "input out of Range "},
        {D3Edit::SymbolRate, "7.001", "input out of Range "},
        {D3Edit::SymbolRate, "7", ""},
        {D3Edit::Frequency, "1000", "Range<1000"},
        {D3Edit::Frequency, "999.99", ""},
        {D3Edit::Frequency, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D3CheckEditText(c.edit, QString::fromLatin1(c.text)), QString::fromLatin1(c.message)) << c.text;
}

TEST(D3Blocks, StatusRateFromTheReplyWord)
{
    // The product is computed in float and then widened, so a plain double 0.142 would not compare
    // equal here.
    EXPECT_DOUBLE_EQ(*D3StatusRateMbps(QByteArray::fromHex("4796 6400")), double(142 * 0.001f));
    EXPECT_DOUBLE_EQ(*D3StatusRateMbps(QByteArray::fromHex("4796 0000")), 0.0);
    // A wrong start or a reply under four bytes gives an empty optional, which keeps a failed read
    // apart from a true rate of 0.
    EXPECT_FALSE(D3StatusRateMbps(QByteArray::fromHex("ffff 6400")));
    EXPECT_FALSE(D3StatusRateMbps(QByteArray::fromHex("4796 64")));
}

TEST(D3Blocks, PidFlagsAndTheirTexts)
{
    QByteArray reply = QByteArray("GD\x05", 3) + QByteArray(kD3PidCount, '\0');
    // The flag of PID n sits at 3 + n, after the three header bytes.
    reply[3 + 0x11] = 1;
    reply[3 + 0x1FFF] = 1;
    reply[3 + 0x20] = 2; // only 1 flags a PID
    EXPECT_EQ(D3FlaggedPids(reply), (std::vector<int>{0x11, 0x1FFF}));
    EXPECT_EQ(D3FlaggedPids(reply.first(3 + 0x1FFF)), (std::vector<int>{0x11})); // flags past the reply are 0

    const int pids[] = {32, 33};
    const QByteArray datagram = D3PidFilterDatagram(pids);
    ASSERT_EQ(datagram.size(), 3 + kD3PidCount);
    EXPECT_EQ(datagram.first(3), QByteArray("GD\x06", 3));
    // None of the header bytes is 1, so a count of 2 shows that no other PID was flagged.
    EXPECT_EQ(datagram.count('\x01'), 2);
    EXPECT_EQ(datagram[3 + 32], 1);
    EXPECT_EQ(datagram[3 + 33], 1);

    EXPECT_EQ(D3PidHexText(5), QStringLiteral("0x05"));
    EXPECT_EQ(D3PidHexText(255), QStringLiteral("0xFF"));
    EXPECT_EQ(D3PidHexText(8191), QStringLiteral("0x1FFF"));
}

TEST(D3Blocks, SettingsFileLoadsOnlyWhatSaveWrites)
{
    const QByteArray block = QByteArray::fromHex("474404 01320000 db1a0000 00 01 01 00 19 02 00 05 01 00 01");
    ASSERT_EQ(block.size(), kD3BlockSize);
    const QByteArray file = D3ConfigFileBytes(block);
    EXPECT_EQ(file.first(4), QByteArray::fromHex("034d4151"));

    const D3ConfigLoad good = D3ParseConfigFile(file);
    EXPECT_TRUE(good.ok);
    EXPECT_EQ(good.block, block);

    const D3ConfigLoad foreign = D3ParseConfigFile(QByteArray("ENC5") + block);
    EXPECT_FALSE(foreign.ok);
    EXPECT_TRUE(foreign.silent);

    QByteArray badChoice = file;
    // Block byte 16 holds 2 in the good file. The four marker bytes shift it to file byte 20.
    badChoice[4 + 16] = 9; // no such QAM mode
    QByteArray badHeader = file;
    badHeader[4 + 2] = 3;
    // The good file has 26 bytes, so the first two entries are one byte short and one byte long.
    // Unlike a foreign marker, these failures must carry a message.
    for (const QByteArray &bad : {file.first(25), file + '\0', badChoice, badHeader}) {
        const D3ConfigLoad load = D3ParseConfigFile(bad);
        EXPECT_FALSE(load.ok);
        EXPECT_FALSE(load.silent);
        EXPECT_FALSE(load.message.isEmpty());
    }
}

} // namespace
