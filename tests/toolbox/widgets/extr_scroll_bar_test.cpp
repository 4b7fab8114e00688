#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

using namespace orvik;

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
