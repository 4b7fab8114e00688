/*
 * Tests key filtering at two levels and the dotted address conversion built on a plain line edit.
 * A table first asks KeyFilterPasses about single characters. The same kinds are then bound to a
 * real QLineEdit and exercised with typed and hand-made key events. The last test sends a
 * four-byte block through TBlockBinder into an edit and back.
 */
#include "toolbox/widgets/block_binder.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/char_key_filter.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(CharKeyFilter, EachKindPassesItsCharactersAndOnlyPlainKindsCopyAndPaste)
{
    const struct {
        KeyFilterKind kind;
        const char *passes;
        const char *drops;
        bool copyPaste;
    } cases[] = {
        {KeyFilterKind::Decimal, "0189", "a.-x ", true},
        {KeyFilterKind::DecimalStrict, "0189", "a.-x ", false},
        {KeyFilterKind::Address, "09.", "a-x ", true},
        {KeyFilterKind::AddressStrict, "09.", "a-x ", false},
        {KeyFilterKind::Hex, "09AFaf", "gG.x ", true},
        {KeyFilterKind::HexStrict, "09AFaf", "gG.x ", false},
    };
    for (const auto &c : cases) {
        for (const char *k = c.passes; *k; ++k)
            EXPECT_TRUE(KeyFilterPasses(c.kind, QLatin1Char(*k))) << int(c.kind) << *k;
        for (const char *k = c.drops; *k; ++k)
            EXPECT_FALSE(KeyFilterPasses(c.kind, QLatin1Char(*k))) << int(c.kind) << *k;
        EXPECT_TRUE(KeyFilterPasses(c.kind, QChar(kKeyBackspace)));
        // A strict kind has the same passes and drops strings as its plain partner, so these two
        // control characters are the only difference the table expects between them.
        EXPECT_EQ(KeyFilterPasses(c.kind, QChar(kKeyCopy)), c.copyPaste);
        EXPECT_EQ(KeyFilterPasses(c.kind, QChar(kKeyPaste)), c.copyPaste);
    }
}

TEST(CharKeyFilter, BoundEditDropsTypedKeysAndStrictEditsRefusePaste)
{
    QLineEdit edit;
    BindKeyFilter(&edit, KeyFilterKind::Address);
    // Each key is judged alone: a and x are lost and 19.2 remains, with no demand that the text be
    // a complete address.
    QTest::keyClicks(&edit, QStringLiteral("1a9.x2"));
    EXPECT_EQ(edit.text(), QStringLiteral("19.2"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("19."));

    // Binding again replaces the kind.
    BindKeyFilter(&edit, KeyFilterKind::HexStrict);
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("1f.G"));
    EXPECT_EQ(edit.text(), QStringLiteral("1f"));
    edit.selectAll();
    // The event carries kKeyPaste as its text; the assert below makes sure that Qt also recognises
    // it as the Paste shortcut.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(kKeyPaste)));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(kKeyCopy)));
    ASSERT_TRUE(paste.matches(QKeySequence::Paste));
    QObject *filter = edit.findChild<QObject *>(QStringLiteral("charKeyFilter"));
    ASSERT_NE(filter, nullptr);
    // Calling the filter directly shows its verdict: true swallows the event, false lets it go on
    // to the edit.
    EXPECT_TRUE(filter->eventFilter(&edit, &paste));
    EXPECT_TRUE(filter->eventFilter(&edit, &copy));
    BindKeyFilter(&edit, KeyFilterKind::Hex);
    // The pointer found earlier is used again, so a second Bind has to keep the same filter object
    // and change its kind in place.
    EXPECT_FALSE(filter->eventFilter(&edit, &paste));
}

// An address row may be bound to a plain edit holding the dotted text.
TEST(BlockBinderAddressEdit, ShowsAndCollectsDottedTextAndRefusesOtherText)
{
    static constexpr TFieldRow kRows[] = {IpRow("editAddress", 0).BigEndian()};
    static const TBlockLayout kLayout{"address", 4, kRows, SetStart::LastRead};
    QWidget form;
    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("editAddress"));
    TBlockBinder binder(&form, kLayout);
    EXPECT_TRUE(binder.Bind().isEmpty());
    binder.Show(QByteArray::fromHex("0a141e28"));
    EXPECT_EQ(edit->text(), QStringLiteral("10.20.30.40"));
    edit->setText(QStringLiteral(" 192.168.1.2 "));
    // Surrounding blanks are ignored, and the first part lands in the first byte: 192, 168, 1 and
    // 2 become c0, a8, 01 and 02.
    EXPECT_EQ(binder.Collect(QByteArray(4, '\0'), QByteArray(4, '\0')).toHex(), QByteArray("c0a80102"));
    // Empty text, too few parts, a part above 255 and letters each throw, so no block comes back
    // from them.
    for (const char *bad : {"", "1.2.3", "1.2.3.256", "a.b.c.d"}) {
        edit->setText(QLatin1String(bad));
        EXPECT_THROW(binder.Collect(QByteArray(4, '\0'), QByteArray(4, '\0')), ConversionError) << bad;
    }
}

} // namespace
} // namespace orvik
