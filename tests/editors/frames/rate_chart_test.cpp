#include "editors/frames/rate_chart.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(RateChartTest, KeepsTheLastWindowOfSamplesPerSeries)
{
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
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(chart.series(s)->count(), 4);
        EXPECT_EQ(chart.series(s)->at(0), QPointF(2, -100));
    }
    EXPECT_EQ(chart.series(0)->at(2), QPointF(4, 8));
    EXPECT_EQ(chart.series(0)->at(3), QPointF(5, 9));
    EXPECT_EQ(chart.series(1)->at(2), QPointF(4, 2));
    EXPECT_EQ(chart.series(1)->at(3), QPointF(5, 0));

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

} // namespace
} // namespace orvik
