/*
 * Tests how line edits correct their contents. The limit classes and ExitPortRange are bound to an
 * edit and repair its text when the focus leaves it, ClampHexEdit does the same on a direct call,
 * and TKeyPress_Value16_Limit filters keys as they are typed. Text already within the limits is
 * expected to stay exactly as entered.
 */
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/exit_value10_limit.h"
#include "toolbox/widgets/exit_value16_limit.h"
#include "toolbox/widgets/key_press_value16_limit.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// A window with the edit under test and a second edit to move the focus to.
class EditFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        // Both edits are children of window and are destroyed with it, so the fixture's pointers
        // own nothing.
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        // The exit repairs depend on focus changes, so the window has to be on screen before a
        // test moves the focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
    }

    // Types the text into the edit and leaves it with Tab, the way an operator does.
    void typeAndLeave(const QString &text)
    {
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        // Moving the focus away is what triggers the bound exit check.
        other->setFocus();
    }

    QWidget window;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

using ExitLimitTest = EditFixture;

TEST_F(ExitLimitTest, DecimalLimitsRepairOnExit)
{
    // The third value is the step, and extra digits are cut, not rounded: 3.37 gives 3.3. The 0.3
    // case matters because 0.3 / 0.1 is slightly below 3 in binary floating point, so a plain cut
    // would show 0.2. Text that is no number becomes the lower limit.
    static constexpr TExit_Value10_Limit kAttenuation{0, 16, 0.1};
    kAttenuation.Bind(edit);
    const std::pair<const char *, const char *> cases[] = {
        {"16.05", "16"}, {"3.37", "3.3"}, {"0.3", "0.3"}, {"-1", "0"}, {"abc", "0"},
    };
    for (const auto &[typed, shown] : cases) {
        typeAndLeave(QString::fromLatin1(typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown)) << typed;
    }
    // Nothing is repaired while the operator types.
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("99"));
    EXPECT_EQ(edit->text(), QStringLiteral("99"));
}

TEST_F(ExitLimitTest, FrequencyKeepsItsSixDecimalsExactly)
{
    static constexpr TExit_Value10_Limit kFrequency{110, 870, 0.000001};
    kFrequency.Bind(edit);
    // The value must survive the cut to millionths without losing its last digit or gaining
    // trailing zeros.
    typeAndLeave(QStringLiteral("512.007"));
    EXPECT_EQ(edit->text(), QStringLiteral("512.007"));
    typeAndLeave(QStringLiteral("900"));
    EXPECT_EQ(edit->text(), QStringLiteral("870"));
}

TEST_F(ExitLimitTest, HexLimitsRepairOnExit)
{
    // Only a repaired value is rewritten as four digits; 1ab is in range and keeps its length and
    // lower case.
    static constexpr TExit_Value16_Limit kPid{0, 0x1FFF};
    kPid.Bind(edit);
    const std::pair<const char *, const char *> cases[] = {
        {"2000", "1FFF"}, {"FFFFF", "1FFF"}, {"xyz", "0000"}, {"-1", "0000"}, {"1ab", "1ab"}, {"1FFF", "1FFF"},
    };
    for (const auto &[typed, shown] : cases) {
        typeAndLeave(QString::fromLatin1(typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown)) << typed;
    }
}

TEST_F(ExitLimitTest, PortRangeCheck)
{
    // The port check drops a fraction, so 12.9 becomes 12, and turns text that is no number into
    // 0.
    BindEditExit(edit, ExitPortRange);
    const std::pair<const char *, const char *> cases[] = {
        {"70000", "65535"}, {"12.9", "12"}, {"-5", "0"}, {"x", "0"}, {"2007", "2007"},
    };
    for (const auto &[typed, shown] : cases) {
        typeAndLeave(QString::fromLatin1(typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown)) << typed;
    }
}

TEST(ClampHexEdit, ClampsAndWritesFourDigits)
{
    QLineEdit edit;
    // A 0x prefix is understood: 0x1f is 31, below the minimum of 32, and is rewritten as 0020,
    // while 0x100 is in range and keeps its prefix.
    const std::pair<const char *, const char *> cases[] = {
        {"1", "0020"}, {"FFFF", "1FFE"}, {"zz", "0020"}, {"100", "100"}, {"0x1f", "0020"}, {"0x100", "0x100"},
    };
    for (const auto &[typed, shown] : cases) {
        edit.setText(QString::fromLatin1(typed));
        ClampHexEdit(&edit, 0x20, 0x1FFE);
        EXPECT_EQ(edit.text(), QString::fromLatin1(shown)) << typed;
    }
    edit.setText(QStringLiteral("FFFFF"));
    // The padding does not follow the limit: FF is still written with four digits.
    ClampHexEdit(&edit, 0, 0xFF);
    EXPECT_EQ(edit.text(), QStringLiteral("00FF"));
}

TEST(HexKeyFilter, KeepsHexDigitsAndBackspace)
{
    // The returned character replaces the typed one: letters become upper case, null drops the
    // key, and 8 is the backspace code, which must pass for editing to work.
    EXPECT_EQ(TKeyPress_Value16_Limit::EditKeyPress(u'a'), QChar(u'A'));
    EXPECT_EQ(TKeyPress_Value16_Limit::EditKeyPress(u'F'), QChar(u'F'));
    EXPECT_EQ(TKeyPress_Value16_Limit::EditKeyPress(u'7'), QChar(u'7'));
    EXPECT_TRUE(TKeyPress_Value16_Limit::EditKeyPress(u'g').isNull());
    EXPECT_TRUE(TKeyPress_Value16_Limit::EditKeyPress(u' ').isNull());
    EXPECT_EQ(TKeyPress_Value16_Limit::EditKeyPress(QChar(8)), QChar(8));
}

using HexKeyFilterEdit = EditFixture;

TEST_F(HexKeyFilterEdit, TypingIntoABoundEdit)
{
    TKeyPress_Value16_Limit::instance().Bind(edit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1a-gZ fE"));
    EXPECT_EQ(edit->text(), QStringLiteral("1AFE"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1AF"));
    // The arrow key must get through the filter. It puts the cursor between A and F, so the b
    // typed next has to appear there as B and not at the end.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, QStringLiteral("b"));
    EXPECT_EQ(edit->text(), QStringLiteral("1ABF"));
}

} // namespace
