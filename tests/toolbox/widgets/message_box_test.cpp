/*
 * Checks how message boxes are answered in tests and how conversion errors reach the operator.
 * While a MessageBoxRecorder lives, ShowMessageBox() stores its request there and returns a
 * prepared answer. The error tests use such a recorder to read the text shown when a conversion
 * throws, once inside GuardConversion() and once from a button's click handler.
 */
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include "toolbox/tables/decimal_text.h"

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(MessageBoxSeam, RecorderAnswersQueuedThenStandingButtons)
{
    // No is the standing answer, given once the queue is used up: the three calls below return
    // Yes, Cancel, then No.
    MessageBoxRecorder recorder(QMessageBox::No);
    recorder.queueAnswers({QMessageBox::Yes, QMessageBox::Cancel});
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("first"), QStringLiteral("ORVIK"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question),
              QMessageBox::Yes);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("second"), QStringLiteral("ORVIK")), QMessageBox::Cancel);
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("third"), QStringLiteral("ORVIK")), QMessageBox::No);

    ASSERT_EQ(recorder.count(), 3);
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    const MessageBoxRequest &first = recorder.requests().first();
    EXPECT_EQ(first.caption, QStringLiteral("ORVIK"));
    EXPECT_EQ(first.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(first.icon, QMessageBox::Question);
}

TEST(MessageBoxSeam, NestedRecorderRestoresTheOuterOne)
{
    MessageBoxRecorder outer;
    {
        // The inner recorder takes over until its block ends. The outer one then holds only the
        // later text, so requests are not passed on to it.
        MessageBoxRecorder inner(QMessageBox::Yes);
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("inner"), QString()), QMessageBox::Yes);
    }
    ShowMessageBox(nullptr, QStringLiteral("outer"), QString());
    EXPECT_EQ(outer.texts(), QStringList{QStringLiteral("outer")});
}

TEST(MessageBoxSeam, OffscreenWithoutAnswererShowsNothing)
{
    // No recorder may be alive here. The call must come back at once with NoButton, since a modal
    // box would wait for a click that does not come.
    EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("nobody answers"), QString()), QMessageBox::NoButton);
}

TEST(ConversionErrors, GuardStopsTheActionAndShowsTheError)
{
    MessageBoxRecorder recorder;
    int reached = 0;
    const bool completed = GuardConversion([&] {
        reached = 1;
        // Throws, so the next line is not run and reached stays 1. The guard shows the error and
        // returns false.
        StrToInt(u"12x");
        reached = 2;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(reached, 1);
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("'12x' is not a valid integer value"));
    EXPECT_EQ(recorder.requests().first().icon, QMessageBox::Critical);
    EXPECT_TRUE(GuardConversion([] { StrToInt(u"12"); }));
    // Still the one box from the failed call: an action that completes shows nothing.
    EXPECT_EQ(recorder.count(), 1);
}

TEST(ConversionErrors, ApplicationHandlerShowsAnEscapedErrorAndCarriesOn)
{
    MessageBoxRecorder recorder;
    QPushButton button(QStringLiteral("Set"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&] {
        ++clicks;
        // No guard here: the error leaves the slot and has to be caught further up, where the
        // click is delivered. The counter goes up before the throw, so it counts failed clicks
        // too.
        DecimalToUnits(u"8o2.5", 2);
    });
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QTest::mouseClick(&button, Qt::LeftButton);
    // A second click shows that the button still works after the first error; each click adds its
    // own box.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("'8o2.5' is not a valid floating point value"),
                                             QStringLiteral("'8o2.5' is not a valid floating point value")}));
}

} // namespace
