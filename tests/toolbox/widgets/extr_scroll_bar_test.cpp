#include "support/scroll_bar_click.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvik;
using orvik::test::ClickScrollBarArrow;

namespace {

class ExtrScrollBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        placeholder = new QWidget(&window);
        placeholder->setFixedSize(300, 24);
        other = new QLineEdit(&window);
        layout->addWidget(placeholder);
        layout->addWidget(other);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        bar = new TExtrScrollBar(placeholder);
        bar->SetMin(0);
        bar->SetMax(100);
        bar->show();
        QObject::connect(bar, &TExtrScrollBar::changed, bar, [this] { ++changes; });
    }

    void typeIntoEdit(const QString &text)
    {
        bar->edit()->setFocus();
        bar->edit()->selectAll();
        QTest::keyClicks(bar->edit(), text);
    }

    QWidget window;
    QWidget *placeholder = nullptr;
    QLineEdit *other = nullptr;
    TExtrScrollBar *bar = nullptr;
    int changes = 0;
};

TEST_F(ExtrScrollBarTest, LaysOutLabelsBarAndEditAcrossItsParent)
{
    EXPECT_EQ(bar->size(), QSize(300, 24));
    EXPECT_EQ(bar->minLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(bar->maxLabel()->text(), QStringLiteral("100"));
    EXPECT_EQ(bar->findChild<QLineEdit *>(QStringLiteral("Edit")), bar->edit());
    EXPECT_EQ(bar->minLabel()->x(), 0);
    EXPECT_EQ(bar->scrollBar()->x(), bar->minLabel()->width() + 4);
    EXPECT_EQ(bar->maxLabel()->x(), bar->scrollBar()->geometry().right() + 1 + 4);
    EXPECT_EQ(bar->edit()->x(), bar->maxLabel()->geometry().right() + 1 + 4);
    EXPECT_EQ(bar->edit()->width(), bar->maxLabel()->width() + 8);
    EXPECT_EQ(bar->edit()->geometry().right() + 1, 300);
}

// A value shown past the limits (a record read before the unit's variant set the range) stays the
// control's value: the bar stands at its nearest limit, the edit shows the value, and new limits
// move the bar to it. Only the operator's move (the bar, or a number typed into the edit) makes the
// bar's position the value.
TEST_F(ExtrScrollBarTest, AValueShownPastTheLimitsStaysItsValueUntilTheOperatorMovesIt)
{
    bar->SetPosition(150);
    EXPECT_EQ(bar->scrollBar()->value(), 100);
    EXPECT_EQ(bar->GetPosition(), 150);
    EXPECT_EQ(bar->edit()->text(), QStringLiteral("150"));
    EXPECT_FALSE(bar->movedByOperator());
    bar->SetPosition(-3);
    EXPECT_EQ(bar->scrollBar()->value(), 0);
    EXPECT_EQ(bar->GetPosition(), -3);

    // New limits: the value stays, and the bar goes to it where they hold it.
    bar->SetPosition(150);
    bar->SetMax(50);
    EXPECT_EQ(bar->GetPosition(), 150);
    EXPECT_EQ(bar->scrollBar()->value(), 50);
    bar->SetMax(200);
    EXPECT_EQ(bar->scrollBar()->value(), 150);
    EXPECT_EQ(bar->edit()->text(), QStringLiteral("150"));
    bar->SetMax(100);
    EXPECT_EQ(bar->GetPosition(), 150);

    // Leaving the edit as it stands is no move.
    bar->edit()->setFocus();
    other->setFocus();
    EXPECT_EQ(bar->GetPosition(), 150);

    // A move of the operator's: from the nearest limit.
    bar->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_TRUE(bar->movedByOperator());
    EXPECT_EQ(bar->GetPosition(), 99);
    EXPECT_EQ(bar->edit()->text(), QStringLiteral("99"));
    bar->SetMax(300);
    EXPECT_EQ(bar->GetPosition(), 99);

    // A number typed is a move too, taken in the limits.
    bar->SetPosition(250);
    typeIntoEdit(QStringLiteral("280"));
    QTest::keyClick(bar->edit(), Qt::Key_Return);
    EXPECT_EQ(bar->GetPosition(), 280);
    bar->SetMax(100);
    EXPECT_EQ(bar->GetPosition(), 100);
}

// The bar's own actions, each as the operator makes it: a click on an arrow, a page key, Home, End
// and an arrow key, each towards either limit. One that leaves the bar where it stands (at the limit it goes to) changes
// nothing: a value shown past the limits stays the value and the edit still shows it. One that moves
// the bar makes its position the value, and the edit shows that.
TEST_F(ExtrScrollBarTest, AnActionThatLeavesTheBarWhereItStandsChangesNothing)
{
    enum class Action { AddArrow, SubArrow, PageToMax, PageToMin, Home, End, KeyToMax, KeyToMin };
    const auto act = [this](Action action) {
        QScrollBar *scroll = bar->scrollBar();
        const bool inverted = scroll->invertedControls();
        switch (action) {
        case Action::AddArrow: ClickScrollBarArrow(scroll, QStyle::SC_ScrollBarAddLine); break;
        case Action::SubArrow: ClickScrollBarArrow(scroll, QStyle::SC_ScrollBarSubLine); break;
        // A scroll bar's keys go as its controls are inverted (by default PageDown and Left move
        // it towards the maximum).
        case Action::PageToMax: QTest::keyClick(scroll, inverted ? Qt::Key_PageDown : Qt::Key_PageUp); break;
        case Action::PageToMin: QTest::keyClick(scroll, inverted ? Qt::Key_PageUp : Qt::Key_PageDown); break;
        case Action::Home: QTest::keyClick(scroll, Qt::Key_Home); break;
        case Action::End: QTest::keyClick(scroll, Qt::Key_End); break;
        case Action::KeyToMax: QTest::keyClick(scroll, inverted ? Qt::Key_Left : Qt::Key_Right); break;
        case Action::KeyToMin: QTest::keyClick(scroll, inverted ? Qt::Key_Right : Qt::Key_Left); break;
        }
    };
    const struct {
        const char *name;
        int shown;
        Action action;
        int value; // GetPosition and the edit after the action
        bool moves;
    } cases[] = {
        // A value read past the maximum (the bar at 100).
        {"past the maximum, + arrow", 150, Action::AddArrow, 150, false},
        {"past the maximum, page to the maximum", 150, Action::PageToMax, 150, false},
        {"past the maximum, End", 150, Action::End, 150, false},
        {"past the maximum, key to the maximum", 150, Action::KeyToMax, 150, false},
        {"past the maximum, - arrow", 150, Action::SubArrow, 99, true},
        {"past the maximum, page to the minimum", 150, Action::PageToMin, 90, true},
        {"past the maximum, Home", 150, Action::Home, 0, true},
        {"past the maximum, key to the minimum", 150, Action::KeyToMin, 99, true},
        // A value read past the minimum (the bar at 0).
        {"past the minimum, - arrow", -3, Action::SubArrow, -3, false},
        {"past the minimum, page to the minimum", -3, Action::PageToMin, -3, false},
        {"past the minimum, Home", -3, Action::Home, -3, false},
        {"past the minimum, key to the minimum", -3, Action::KeyToMin, -3, false},
        {"past the minimum, + arrow", -3, Action::AddArrow, 1, true},
        {"past the minimum, page to the maximum", -3, Action::PageToMax, 10, true},
        {"past the minimum, End", -3, Action::End, 100, true},
        {"past the minimum, key to the maximum", -3, Action::KeyToMax, 1, true},
        // A value read at a limit, inside them.
        {"at the maximum, + arrow", 100, Action::AddArrow, 100, false},
        {"at the maximum, End", 100, Action::End, 100, false},
        {"at the maximum, - arrow", 100, Action::SubArrow, 99, true},
        {"at the minimum, - arrow", 0, Action::SubArrow, 0, false},
        {"at the minimum, Home", 0, Action::Home, 0, false},
        {"at the minimum, page to the maximum", 0, Action::PageToMax, 10, true},
        // Inside, away from the limits.
        {"inside, + arrow", 50, Action::AddArrow, 51, true},
        {"inside, Home", 50, Action::Home, 0, true},
    };
    int scrolls = 0;
    QObject::connect(bar, &TExtrScrollBar::scrolled, bar, [&scrolls](int, int) { ++scrolls; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetPosition(c.shown);
        changes = 0;
        scrolls = 0;
        act(c.action);
        EXPECT_EQ(bar->GetPosition(), c.value);
        EXPECT_EQ(bar->edit()->text(), QString::number(c.value));
        EXPECT_EQ(bar->movedByOperator(), c.moves);
        EXPECT_EQ(changes, c.moves ? 1 : 0);
        EXPECT_EQ(scrolls, c.moves ? 1 : 0);
    }
}

TEST_F(ExtrScrollBarTest, EnterInTheEditMovesTheBarOnce)
{
    typeIntoEdit(QStringLiteral("50"));
    EXPECT_EQ(changes, 0);
    QTest::keyClick(bar->edit(), Qt::Key_Return);
    EXPECT_EQ(bar->GetPosition(), 50);
    EXPECT_EQ(changes, 1);

    typeIntoEdit(QStringLiteral("250"));
    QTest::keyClick(bar->edit(), Qt::Key_Return);
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(bar->edit()->text(), QStringLiteral("100"));
}

TEST_F(ExtrScrollBarTest, LeavingTheEditTakesItsNumberAndBadTextIsShown)
{
    typeIntoEdit(QStringLiteral("30"));
    other->setFocus();
    EXPECT_EQ(bar->GetPosition(), 30);

    MessageBoxRecorder recorder;
    typeIntoEdit(QStringLiteral("3x"));
    other->setFocus();
    EXPECT_EQ(bar->GetPosition(), 30);
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("'3x' is not a valid integer value")});
}

TEST_F(ExtrScrollBarTest, OperatorScrollingUpdatesTheEdit)
{
    int lastAction = -1;
    QObject::connect(bar, &TExtrScrollBar::scrolled, bar, [&](int action, int) { lastAction = action; });
    bar->SetPosition(10);
    changes = 0;
    bar->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(lastAction, QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->edit()->text(), QStringLiteral("11"));
    EXPECT_EQ(changes, 1);
}

} // namespace
