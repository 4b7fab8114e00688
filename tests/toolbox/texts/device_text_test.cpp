#include "toolbox/settings/settings_store.h"
#include "toolbox/texts/device_text.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

const DeviceTextCodec &gb18030()
{
    static const DeviceTextCodec codec(QStringLiteral("GB18030"));
    return codec;
}

TEST(DeviceText, DecodesAndEncodesTheCodePage)
{
    ASSERT_TRUE(gb18030().isAvailable());
    struct Case {
        const char *bytes;
        QString text;
    };
    const Case cases[] = {
        {"4343545620312b", QStringLiteral("CCTV 1+")},          // ASCII passes unchanged
        {"d6d0cec4", QString::fromUtf8("中文")},                  // two-byte characters
        {"41a2e3", QString::fromUtf8("A€")},                      // the euro sign of the code page
        {"9439fc36", QString::fromUtf8("\xF0\x9F\x98\x80")},      // a four-byte character
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(gb18030().decode(hex(c.bytes)), c.text);
        const DeviceTextBytes encoded = gb18030().encode(c.text, 64);
        EXPECT_TRUE(encoded.ok());
        EXPECT_FALSE(encoded.cut);
        EXPECT_EQ(encoded.bytes.toHex(), QByteArray(c.bytes));
    }
}

// What a device sent goes back byte for byte when the operator did not change it: bytes that are
// no character of the code page included, and with the original also what follows its NUL.
TEST(DeviceText, UnchangedTextsGoBackByteForByte)
{
    const QByteArray fields[] = {hex("d6d0cec4"), hex("80ff41d6"), hex("41fe"), hex("d6d0cec4004142")};
    for (const QByteArray &field : fields) {
        SCOPED_TRACE(field.toHex().toStdString());
        const QString text = gb18030().decode(field);
        const QByteArray beforeNul = field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0'));
        EXPECT_EQ(gb18030().encode(text, field.size()).bytes.toHex(), beforeNul.toHex());
        EXPECT_EQ(gb18030().encode(text, field.size(), field).bytes.toHex(), field.toHex());
    }
    // A changed text is encoded afresh.
    EXPECT_EQ(gb18030().encode(QStringLiteral("AB"), 8, hex("d6d0cec4004142")).bytes, QByteArray("AB"));
}

TEST(DeviceText, LongTextsAreCutBetweenCharacters)
{
    const QString text = QString::fromUtf8("中文台");
    struct Case {
        qsizetype field;
        const char *bytes;
        bool cut;
    };
    const Case cases[] = {{6, "d6d0cec4cca8", false}, {5, "d6d0cec4", true}, {3, "d6d0", true}, {1, "", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const DeviceTextBytes encoded = gb18030().encode(text, c.field);
        EXPECT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.cut, c.cut);
        EXPECT_EQ(encoded.bytes.toHex(), QByteArray(c.bytes));
        EXPECT_EQ(encoded.message().isEmpty(), !c.cut);
    }
}

TEST(DeviceText, CharactersTheCodePageCannotHoldAreRefusedWithAMessage)
{
    const DeviceTextCodec latin1(QStringLiteral("ISO-8859-1"));
    const DeviceTextBytes refused = latin1.encode(QString::fromUtf8("A中B"), 16);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.bytes.isEmpty());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("U+4E2D"))) << refused.error.toStdString();
    EXPECT_EQ(refused.message(), refused.error);
    // Past the field too: the operator learns of it rather than of a cut text.
    EXPECT_FALSE(latin1.encode(QString::fromUtf8("ABC中"), 2).ok());
    // A lone surrogate is no character of any code page.
    EXPECT_FALSE(gb18030().encode(QString(QChar(char16_t(0xD800))), 16).ok());

    // A code page the system does not know passes ASCII and refuses the rest.
    const DeviceTextCodec unknown(QStringLiteral("NO-SUCH-CODE-PAGE"));
    EXPECT_FALSE(unknown.isAvailable());
    EXPECT_EQ(unknown.encode(QStringLiteral("DTV"), 8).bytes, QByteArray("DTV"));
    EXPECT_FALSE(unknown.encode(QString::fromUtf8("中"), 8).ok());
    EXPECT_EQ(unknown.encode(unknown.decode(hex("d6d041")), 8).bytes, hex("d6d041"));
}

TEST(DeviceText, TheProgramCodecComesFromTheSettings)
{
    const QString ini = test::testRoot() + QStringLiteral("/device_text.ini");
    SettingsStore store(ini);
    EXPECT_EQ(store.deviceTextCodec(), QStringLiteral("GB18030"));
    EXPECT_TRUE(store.contains(QStringLiteral("DeviceTextCodec")));
    store.setDeviceTextCodec(QStringLiteral(" ISO-8859-1 "));
    EXPECT_EQ(SettingsStore(ini).deviceTextCodec(), QStringLiteral("ISO-8859-1"));

    EXPECT_EQ(ProgramDeviceTextCodec().name(), SettingsStore::instance().deviceTextCodec());
    SetProgramDeviceTextCodec(QStringLiteral("ISO-8859-1"));
    EXPECT_EQ(EncodeDeviceText(QString::fromUtf8("é"), 4).bytes, hex("e9"));
    SetProgramDeviceTextCodec(QStringLiteral("GB18030"));
    EXPECT_EQ(DecodeDeviceText(hex("d6d0cec4")), QString::fromUtf8("中文"));
    EXPECT_EQ(EncodeDeviceText(QString::fromUtf8("中文"), 4, hex("d6d0cec4")).bytes, hex("d6d0cec4"));
}

} // namespace
} // namespace orvik
