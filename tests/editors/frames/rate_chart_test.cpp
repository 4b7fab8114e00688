#include "editors/frames/rate_chart.h"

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

} // namespace
} // namespace orvik
