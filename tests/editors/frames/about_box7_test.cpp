/*
 * Drives a small input dialog with mouse clicks and key strokes, and checks when it closes, what
 * it says and what its caller gets back. Kind selects the check made on OK as well as the keys
 * that Edit1 lets in. Some tests call show() and read from the dialog's visibility whether it
 * closed; others run Execute and let a queued timer act on the dialog meanwhile. A cancel leaves
 * BitBtn2 disabled, and a later run has to enable it again.
 */
#include "editors/frames/t_about_box7.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Shows the dialog for a kind with a text, presses OK and tells what happened.
struct OkOutcome {
    bool closed;
    // Text of the last message box, empty if none came up.
    QString message;
};

OkOutcome PressOk(int kind, const QString &text)
{
    TAboutBox7 dialog;
    dialog.Kind = kind;
    dialog.BitBtn2->setEnabled(true);
    dialog.show();
    // QLineEdit cuts a set text at its maximum length, so the room has to be there before setText.
    // Setting the text sends no key strokes, so even 2004-ab-10 reaches the check made on OK.
    dialog.Edit1->setMaxLength(32);
    dialog.Edit1->setText(text);
    // Has to exist before the click to catch a message that the click brings up.
    MessageBoxRecorder boxes;
    QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    return {!dialog.isVisible(), boxes.lastText()};
}

} // namespace

TEST(AboutBox7, OkChecksTheTextByKind)
{
    // The limits themselves are accepted, and fractions count: 16.5 is above 16 and 7.9 is below
    // 8. A date needs the same separator twice and two digits for the month. Kind 0 stays open
    // without a message.
    struct Case {
        int kind;
        const char *text;
        bool closes;
        const char *message;
    } const cases[] = {
        {1, "", false, "Please Input Parameters Value"},
        {1, "256", false, "Input Value (0--255)"},
        {1, "255", true, ""},
        {1, "0", true, ""},
        {2, "474.5", true, ""},
        {3, "16", true, ""},
        {3, "16.5", false, "Input Value (0--16)"},
        {5, "101", false, "Input Value (0--100)"},
        {5, "100", true, ""},
        {6, "7.9", false, "Input Value -(8--22)"},
        {6, "8", true, ""},
        {6, "22", true, ""},
        {8, "2004-11-14", true, ""},
        {8, "2004/11/14", true, ""},
        {8, "2004-02-29", true, ""},
        // Only dates that exist: no 31st of February or April, no 29th of February outside leap years.
        {8, "2004-02-31", false, "Input Day Error，Example(2001/01/01)"},
        {8, "2004-04-31", false, "Input Day Error，Example(2001/01/01)"},
        {8, "2003-02-29", false, "Input Day Error，Example(2001/01/01)"},
        {8, "2004-11/14", false, "Input Error，Example(2001/01/01)"},
        {8, "2004-1-14", false, "Input Error，Example(2001/01/01)"},
        {8, "2004-13-01", false, "Input Month Error，Example(2001/01/01)"},
        {8, "2004-00-10", false, "Input Month Error，Example(2001/01/01)"},
        {8, "2004-01-32", false, "Input Day Error，Example(2001/01/01)"},
        {0, "anything", false, ""},
    };
    for (const Case &c : cases) {
        const OkOutcome outcome = PressOk(c.kind, QString::fromUtf8(c.text));
        EXPECT_EQ(outcome.closed, c.closes) << c.kind << " " << c.text;
        // The date messages contain a full-width comma, so the expected text is decoded as UTF-8.
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message)) << c.kind << " " << c.text;
    }
}

TEST(AboutBox7, TextThatIsNotANumberShowsTheConversionErrorAndStays)
{
    const OkOutcome lonePoint = PressOk(3, QStringLiteral("."));
    EXPECT_FALSE(lonePoint.closed);
    EXPECT_TRUE(lonePoint.message.contains(QStringLiteral("not a valid"))) << lonePoint.message.toStdString();
    // The month is not a number; the wording is left open here, but some message has to appear.
    const OkOutcome badMonth = PressOk(8, QStringLiteral("2004-ab-10"));
    EXPECT_FALSE(badMonth.closed);
    EXPECT_FALSE(badMonth.message.isEmpty());
}

TEST(AboutBox7, KeyFilterAndLengthLimits)
{
    TAboutBox7 dialog;
    dialog.Kind = 1;
    dialog.show();
    QTest::keyClicks(dialog.Edit1, QStringLiteral("1a2.-3"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("123"));
    // Backspace has to get through the filter although it is not a digit.
    QTest::keyClick(dialog.Edit1, Qt::Key_Backspace);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("12"));
    dialog.hide();

    dialog.Kind = 8;
    dialog.Edit1->clear();
    dialog.show();
    // The filter lets both separators in, even mixed, and drops the x. Refusing 2004-11/14 is left
    // to the check on OK.
    QTest::keyClicks(dialog.Edit1, QStringLiteral("2004-11/14x"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("2004-11/14"));
    dialog.hide();

    dialog.Kind = 3; // after "1." three characters, after "16" four
    dialog.Edit1->clear();
    dialog.show();
    QTest::keyClicks(dialog.Edit1, QStringLiteral("1.55"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("1.5"));
    dialog.Edit1->clear();
    // The dialog is not shown again between the two texts, so the limit has to follow what the
    // edit holds while typing.
    QTest::keyClicks(dialog.Edit1, QStringLiteral("16.55"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("16.5"));
    dialog.hide();

    dialog.Kind = 7; // letters only while shorter than 16
    dialog.Edit1->clear();
    dialog.show();
    // 18 characters are typed, and D and E come when 16 are already there.
    QTest::keyClicks(dialog.Edit1, QStringLiteral("PN-0123456789ABCDE"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("PN-0123456789ABC"));
}

TEST(AboutBox7, CancelMarksTheDialogAndTheCallerIgnoresTheText)
{
    TAboutBox7 dialog;
    // Execute does not return until the dialog is done, so the click has to be queued before the
    // call and happens while the dialog runs.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.Edit1->setText(QStringLiteral("200"));
        QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
    });
    EXPECT_FALSE(TAboutBox7::Execute(&dialog, QStringLiteral("Address(0-255)  "), 1));
    EXPECT_FALSE(dialog.BitBtn2->isEnabled());

    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.Edit1->setText(QStringLiteral("200"));
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(TAboutBox7::Execute(&dialog, QStringLiteral("Address(0-255)  "), 1), QStringLiteral("200"));
    // The cancelled run before this one left the button disabled, so this shows that the mark does
    // not carry over into a new run.
    EXPECT_TRUE(dialog.BitBtn2->isEnabled());
    EXPECT_EQ(dialog.label->text(), QStringLiteral("Address(0-255)  "));

    // Escape has to count as a cancel, just like a click on BitBtn2.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_FALSE(TAboutBox7::Execute(&dialog, QStringLiteral("Frequency  "), 2));
}

// The caller may start the edit with a value; OK without typing returns it.
TEST(AboutBox7, EditStartsWithTheCallersValue)
{
    TAboutBox7 dialog;
    QString shown;
    QTimer::singleShot(0, &dialog, [&dialog, &shown] {
        // Read while the dialog is open and before the click, so it is the starting value itself
        // and not the result.
        shown = dialog.Edit1->text();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(TAboutBox7::Execute(&dialog, QStringLiteral("Video Data  "), 4, 0, QStringLiteral("120")),
              QStringLiteral("120"));
    EXPECT_EQ(shown, QStringLiteral("120"));
}
