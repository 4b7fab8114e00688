/*
 * Checks an IPv4 address editor made of four line edits, through its value calls and through
 * simulated keys. The value tests use a bare widget and compare the number, the texts shown and
 * the count of change signals. The keyboard tests share a window with a second line edit, so the
 * focus can enter the editor, move between its fields and leave it. Several results depend on the
 * focus, so the order of the calls within a test matters.
 */
#include "toolbox/widgets/ip_edit.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Reads the texts of the fields and not GetIP(), so what is displayed and what is stored are
// checked apart.
QString shown(const TIPEdit &edit)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << edit.fieldEdit(i)->text();
    return parts.join(u'.');
}

// Types each character into whichever field has the focus, as a keyboard does.
void typeText(const QString &text)
{
    // The focus widget is asked for anew for each character, because the previous one may have
    // moved the focus to the next field.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The window owns both children. Each test starts with the focus on the other edit, so the first
// SetFieldFocus() really enters the editor.
class IpEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        ip = new TIPEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(ip);
        layout->addWidget(other);
        window.show();
        // Focus needs a window on screen; a failure here skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        other->setFocus();
    }

    QWidget window;
    TIPEdit *ip = nullptr;
    QLineEdit *other = nullptr;
};

TEST(TIPEditValue, MadeWithoutAChangeAndShowsZeros)
{
    TIPEdit ip;
    EXPECT_EQ(shown(ip), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(ip.GetIP(), 0u);
    // Zero is not the same as blank: a new editor has the value 0 and is not blank, while after
    // Clear() the value is also 0 but GetBlank() is true.
    EXPECT_FALSE(ip.GetBlank());
    EXPECT_EQ(ip.sizeHint(), QSize(152, 25));
}

TEST(TIPEditValue, SetIpRoundTripInHostOrder)
{
    TIPEdit ip;
    QSignalSpy changes(&ip, &TIPEdit::changed);
    // Field 0 is the highest byte: 0xE0 is 224 and the last byte is 1, which gives 224.0.0.1.
    ip.SetIP(0xE0000001);
    EXPECT_EQ(shown(ip), QStringLiteral("224.0.0.1"));
    EXPECT_EQ(ip.GetIP(), 0xE0000001u);
    EXPECT_EQ(ip.GetField(0), 224);
    EXPECT_EQ(ip.GetField(3), 1);
    EXPECT_EQ(ip.GetField(4), 0);
    EXPECT_EQ(changes.count(), 1);

    // The value already shown: nothing happens.
    ip.SetIP(0xE0000001);
    EXPECT_EQ(changes.count(), 1);

    ip.SetField(2, 7);
    EXPECT_EQ(ip.GetIP(), 0xE0000701u);
    // There is no field 9, so the call changes nothing. The count of 2 comes from the first
    // SetIP() and from SetField(2, 7).
    ip.SetField(9, 7);
    EXPECT_EQ(changes.count(), 2);

    ip.Clear();
    EXPECT_TRUE(ip.GetBlank());
    EXPECT_EQ(ip.GetIP(), 0u);
    EXPECT_EQ(changes.count(), 3);
}

TEST(TIPEditValue, FieldRanges)
{
    TIPEdit ip;
    // The upper bound sits in the high byte and the lower in the low byte: 239 is 0xEF and 224 is
    // 0xE0.
    EXPECT_EQ(FieldRange(224, 239), 0xEFE0);
    EXPECT_EQ(ip.GetFieldRange(0), FieldRange(0, 255));
    // Bounds in the wrong order are refused and the earlier range stays.
    ip.SetFieldRange(0, FieldRange(239, 224));
    EXPECT_EQ(ip.GetFieldRange(0), FieldRange(0, 255));
    ip.SetFieldRange(0, FieldRange(224, 239));
    EXPECT_EQ(ip.GetFieldRange(0), FieldRange(224, 239));
    ip.SetFieldRange(4, FieldRange(1, 2));
}

TEST_F(IpEditTest, TypingMovesThroughTheFields)
{
    QSignalSpy changes(ip, &TIPEdit::changed);
    QSignalSpy fields(ip, &TIPEdit::fieldChanged);
    QSignalSpy entered(ip, &TIPEdit::entered);
    QSignalSpy exited(ip, &TIPEdit::exited);

    ip->SetFieldFocus(0);
    EXPECT_EQ(entered.count(), 1);
    typeText(QStringLiteral("192"));
    // Three digits move on to the next field; a dot does too.
    typeText(QStringLiteral("168.1.20"));
    EXPECT_EQ(shown(*ip), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(ip->GetIP(), 0xC0A80114u);
    EXPECT_GT(changes.count(), 0);
    // One signal for each field left: 0 and 1 after their third digit, 2 after the dot. Field 3
    // holds only "20" and still has the focus.
    EXPECT_EQ(fields.count(), 3);
    EXPECT_EQ(fields.at(1).at(0).toInt(), 1);
    EXPECT_EQ(fields.at(1).at(1).value<std::uint8_t>(), 168);

    other->setFocus();
    EXPECT_EQ(exited.count(), 1);
    // Leaving the editor also leaves field 3, which adds the fourth signal. Moves between the
    // fields did not count as entering again.
    EXPECT_EQ(fields.count(), 4);
    EXPECT_EQ(entered.count(), 1);

    // Letters are not taken.
    ip->SetFieldFocus(3);
    typeText(QStringLiteral("x5"));
    // The field held "20" before, so the typed 5 replaced that text and was not added to it.
    EXPECT_EQ(ip->fieldEdit(3)->text(), QStringLiteral("5"));
}

TEST_F(IpEditTest, DestroyedWhileAFieldHasTheFocusSignalsNothing)
{
    ip->SetFieldFocus(2);
    ASSERT_EQ(QApplication::focusWidget(), ip->fieldEdit(2));
    int exits = 0;
    // The receiver is the window, which outlives the editor, so a signal sent during the
    // destruction would still be counted.
    QObject::connect(ip, &TIPEdit::exited, &window, [&exits] { ++exits; });
    delete ip; // the field gives up the focus while the base destructor runs
    ip = nullptr;
    EXPECT_EQ(exits, 0);
}

TEST_F(IpEditTest, FieldIsBroughtIntoItsRangeWhenLeft)
{
    ip->SetFieldRange(0, FieldRange(224, 239));
    ip->SetFieldFocus(0);
    typeText(QStringLiteral("10."));
    // The dot leaves the field with 10, below the range, so it becomes the lower bound. Below, the
    // third digit of 250 leaves it and gives the upper bound.
    EXPECT_EQ(ip->fieldEdit(0)->text(), QStringLiteral("224"));
    ip->SetFieldFocus(0);
    typeText(QStringLiteral("250"));
    EXPECT_EQ(ip->fieldEdit(0)->text(), QStringLiteral("239"));
    // Above 255 in a full range field.
    ip->SetFieldFocus(1);
    typeText(QStringLiteral("300"));
    // 300 is held at 255 and does not wrap to 44. The two top bytes are then 239 and 255, or
    // 0xEFFF.
    EXPECT_EQ(ip->fieldEdit(1)->text(), QStringLiteral("255"));
    EXPECT_EQ(ip->GetIP() >> 16, 0xEFFFu);
}

TEST_F(IpEditTest, BackspaceAtAFieldStartGoesBack)
{
    ip->SetIP(0x0A000001);
    ip->SetFieldFocus(1);
    ip->fieldEdit(1)->setCursorPosition(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), ip->fieldEdit(0));
    // The first Backspace only moved the focus. This one deletes the last digit of "10", so the
    // cursor must have landed at the end of the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(ip->fieldEdit(0)->text(), QStringLiteral("1"));
}

} // namespace
