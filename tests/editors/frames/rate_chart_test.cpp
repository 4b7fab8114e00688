/*
 * Checks a chart that keeps a fixed number of the latest samples for each of its series on a
 * common time axis. Each sample takes the next x, so the points slide through the window, whether
 * it starts filled with a constant or empty. Samples may come before the widgets are made: the
 * chart holds them as points, and they stand in the Qt series once the page is shown.
 */
#include "editors/frames/rate_chart.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(RateChartTest, KeepsTheLastWindowOfSamplesPerSeries)
{
    // The options are the series colours, the axis minimum and maximum, the window length and the
    // fill value: here two series of four points at x 0 to 3, filled with -100, which lies below
    // the visible axis.
    TRateChart chart({{Qt::yellow, Qt::blue}, -5, 160, 4, -100});
    ASSERT_EQ(chart.seriesCount(), 2);
    EXPECT_EQ(chart.valueAxis()->min(), -5);
    EXPECT_EQ(chart.valueAxis()->max(), 160);
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(chart.series(s)->count(), 4);
        EXPECT_EQ(chart.series(s)->at(3), QPointF(3, -100));
    }
    chart.AddSample({8, 2});
    chart.AddSample({9}); // a missing value counts as 0
    // The two samples took x 4 and 5 and pushed out x 0 and 1, so the window starts at 2 and still
    // holds two fill points.
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(chart.series(s)->count(), 4);
        EXPECT_EQ(chart.series(s)->at(0), QPointF(2, -100));
    }
    EXPECT_EQ(chart.series(0)->at(2), QPointF(4, 8));
    EXPECT_EQ(chart.series(0)->at(3), QPointF(5, 9));
    EXPECT_EQ(chart.series(1)->at(2), QPointF(4, 2));
    EXPECT_EQ(chart.series(1)->at(3), QPointF(5, 0));

    // Reset takes back the x count as well as the values: the last point is at 3 again, not at 5.
    chart.Reset();
    EXPECT_EQ(chart.series(1)->at(3), QPointF(3, -100));
    chart.setAxisMaximum(70);
    EXPECT_EQ(chart.valueAxis()->max(), 70);
}

TEST(RateChartTest, IsMadeOnFirstShowWithTheSamplesTakenBefore)
{
    QWidget page;
    TRateChart chart({{Qt::yellow}, 0, 50, 3, -1}, &page);
    chart.setTitle(QStringLiteral("Rates"));
    chart.setSeriesNames({QStringLiteral("TOTAL")});
    chart.AddSample({7});
    chart.AddSample({8});
    EXPECT_FALSE(chart.made());
    EXPECT_EQ(chart.points(0).last(), QPointF(4, 8));
    page.show();
    ASSERT_TRUE(chart.made());
    EXPECT_EQ(chart.view()->chart()->title(), QStringLiteral("Rates"));
    EXPECT_EQ(chart.series(0)->name(), QStringLiteral("TOTAL"));
    ASSERT_EQ(chart.series(0)->count(), 3);
    EXPECT_EQ(chart.series(0)->at(0), QPointF(2, -1));
    EXPECT_EQ(chart.series(0)->at(2), QPointF(4, 8));
    chart.AddSample({9});
    EXPECT_EQ(chart.series(0)->at(2), QPointF(5, 9));
    EXPECT_EQ(chart.series(0)->count(), 3);
}

// A made chart changes its series point by point (no whole replacement, which would redraw them).
TEST(RateChartTest, SamplesSlideTheMadeSeriesPointByPoint)
{
    TRateChart chart({{Qt::red, Qt::green}, 0, 10, 4, 0.5});
    QSignalSpy replaced(chart.series(1), &QLineSeries::pointsReplaced);
    QSignalSpy removed(chart.series(1), &QLineSeries::pointRemoved);
    chart.AddSample({1, 2, 3}); // extra values are ignored
    chart.AddSample({4});
    EXPECT_EQ(chart.series(1)->points(), (QList<QPointF>{{2, 0.5}, {3, 0.5}, {4, 2}, {5, 0}}));
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(chart.timeAxis()->min(), 2);
    EXPECT_EQ(chart.timeAxis()->max(), 5);
}

// Started empty, the series fill up first and only then begin to drop points; the time axis spans
// the window all along.
TEST(RateChartTest, EmptySeriesFillBeforeTheyDrop)
{
    TRateChart::Options options{{Qt::red}, 0, 10, 3, -1};
    options.startEmpty = true;
    TRateChart chart(options);
    EXPECT_TRUE(chart.points(0).isEmpty());
    // An empty chart already counts its window as x 0 to 2, so the first sample lands at x 3, not
    // at 0.
    EXPECT_EQ(chart.firstX(), 0);
    for (double v : {7.0, 8.0})
        chart.AddSample({v});
    EXPECT_EQ(chart.points(0), (QList<QPointF>{{3, 7}, {4, 8}}));
    for (double v : {9.0, 10.0})
        chart.AddSample({v});
    // The 9 filled the third and last place; only the 10, at x 6, dropped the point at x 3.
    EXPECT_EQ(chart.points(0), (QList<QPointF>{{4, 8}, {5, 9}, {6, 10}}));
    EXPECT_EQ(chart.series(0)->points(), chart.points(0));
    EXPECT_EQ(chart.timeAxis()->min(), 4);
    chart.Reset();
    EXPECT_TRUE(chart.series(0)->points().isEmpty());
    EXPECT_EQ(chart.lastX(), 2);
}

} // namespace
} // namespace orvik
