/*
 * Checks the conversions between bytes and hexadecimal text, and the byte swaps. Text that cannot
 * be converted fails in one of two ways: HexToBytes returns -1 and leaves the output alone, while
 * HexTextToInt throws ConversionError.
 */
#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/hex_text.h"
#include "transport_test_util.h"

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

TEST(HexText, BytesToText)
{
    EXPECT_EQ(BytesToHex(Bytes({0x0A, 0xFF, 0x00})), QStringLiteral("0AFF00"));
    EXPECT_EQ(BytesToHexSpaced(Bytes({0x0A, 0xFF})), QStringLiteral("0A FF "));
    EXPECT_EQ(BytesToHex({}), QString());
}

TEST(HexText, TextToBytesKeepsWithinTheOutput)
{
    ByteVec out(4, 0xEE);
    EXPECT_EQ(HexToBytes(out, u"a1F"), 2);
    // An odd last digit becomes the high half of its byte, so F gives 0xF0. A zero byte follows
    // the data if there is room, and the rest stays untouched.
    EXPECT_EQ(out, Bytes({0xA1, 0xF0, 0x00, 0xEE}));
    EXPECT_EQ(HexSpacedToBytes(out, u"0A ff 3"), 3);
    EXPECT_EQ(out, Bytes({0x0A, 0xFF, 0x30, 0x00}));

    struct Case { const char16_t *text; };
    for (const Case c : {Case{u"0A:B"}, Case{u"zz"}, Case{u"0102030405"}}) { // bad digit, too long for 4
        out.assign(4, 0xEE);
        EXPECT_EQ(HexToBytes(out, c.text), -1);
        EXPECT_EQ(out, ByteVec(4, 0xEE));
    }
    ByteVec exact(2, 0xEE);
    EXPECT_EQ(HexToBytes(exact, u"1234"), 2); // no room for the NUL: none written
    EXPECT_EQ(exact, Bytes({0x12, 0x34}));
}

TEST(HexText, HexTextToInt)
{
    struct Case { QString text; int value; };
    // Empty text counts as 0, but a bare 0x does not. Eight digits fill all 32 bits, so FFFFFFFF
    // reads as -1, and a ninth digit throws.
    const Case cases[] = {
        {QStringLiteral("10"), 16}, {QStringLiteral("0x1F"), 31}, {QStringLiteral(""), 0},
        {QStringLiteral("F"), 15}, {QStringLiteral("  0X00ff "), 255}, {QStringLiteral("FFFFFFFF"), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexTextToInt(c.text), c.value) << c.text.toStdString();
    for (const QString &bad : {QStringLiteral("G1"), QStringLiteral("1x2"), QStringLiteral("0x"), QStringLiteral("123456789")})
        EXPECT_THROW(HexTextToInt(bad), ConversionError) << bad.toStdString();
}

TEST(ByteOrder, Swaps)
{
    EXPECT_EQ(ByteSwap32(0x01020304u), 0x04030201u);
    // -2 is 0xFFFFFFFE, whose bytes reversed give 0xFEFFFFFF.
    EXPECT_EQ(ByteSwap32Signed(-2), static_cast<std::int32_t>(0xFEFFFFFF));
    EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
    EXPECT_EQ(KeepByte(0x7F), 0x7F);
}

} // namespace
} // namespace orvik::test
