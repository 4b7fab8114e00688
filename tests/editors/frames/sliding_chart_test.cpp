#include "editors/frames/sliding_chart.h"

#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using orvik::TSlidingChart;

// Every sample drops the first point of each full series and appends one at the last x + 1; the
// series change point by point (no whole replacement, which would redraw them).
TEST(SlidingChart, EachSampleSlidesEverySeriesOneStep)
{
    TSlidingChart chart(3, 4);
    chart.Reset(true, 0.5);
    EXPECT_EQ(chart.points(2), (QList<QPointF>{{0, 0.5}, {1, 0.5}, {2, 0.5}, {3, 0.5}}));
    QSignalSpy replaced(chart.series(1), &QLineSeries::pointsReplaced);
    QSignalSpy removed(chart.series(1), &QLineSeries::pointRemoved);

    const double first[] = {1, 2, 3};
    chart.AddSample(first);
    const double second[] = {4}; // fewer values than series: the others get 0
    chart.AddSample(second);
    EXPECT_EQ(chart.points(0), (QList<QPointF>{{2, 0.5}, {3, 0.5}, {4, 1}, {5, 4}}));
    EXPECT_EQ(chart.points(1), (QList<QPointF>{{2, 0.5}, {3, 0.5}, {4, 2}, {5, 0}}));
    EXPECT_EQ(chart.points(2).back(), QPointF(5, 0));
    EXPECT_EQ(chart.firstX(), 2);
    EXPECT_EQ(chart.lastX(), 5);
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(removed.count(), 2);
}

// Empty series fill up first and only then begin to drop points.
TEST(SlidingChart, EmptySeriesFillBeforeTheyDrop)
{
    TSlidingChart chart(1, 3);
    EXPECT_TRUE(chart.points(0).isEmpty());
    EXPECT_EQ(chart.firstX(), 0);
    for (double v : {7.0, 8.0})
        chart.AddSample(v);
    EXPECT_EQ(chart.points(0), (QList<QPointF>{{3, 7}, {4, 8}}));
    for (double v : {9.0, 10.0})
        chart.AddSample(v);
    EXPECT_EQ(chart.points(0), (QList<QPointF>{{4, 8}, {5, 9}, {6, 10}}));
    EXPECT_EQ(chart.firstX(), 4);
    chart.Reset();
    EXPECT_TRUE(chart.points(0).isEmpty());
    EXPECT_EQ(chart.lastX(), 2);
}
