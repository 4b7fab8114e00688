#pragma once

#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <gtest/gtest.h>

namespace orvik::test {

// Clicks one of a scroll bar's arrows (QStyle::SC_ScrollBarAddLine, the one towards the maximum, or
// SC_ScrollBarSubLine) as the operator does, where the bar's style draws it.
inline void ClickScrollBarArrow(QScrollBar *bar, QStyle::SubControl arrow)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
    ASSERT_FALSE(rect.isEmpty()) << "the scroll bar shows no such arrow";
    QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
}

} // namespace orvik::test
