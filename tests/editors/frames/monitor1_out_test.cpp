/*
 * Tests the bitrate monitor, whose samples arrive in kbit/s through MonitorAddSample and update
 * the text fields, the frame's own maximum and a scrolling chart. A new sample enters at the end
 * and the oldest point leaves, so the time of a place grows by one per sample; Reset empties the
 * points and clears the maximum. The drawing test renders the chart into an image and looks for
 * the colour of the line.
 */
#include "editors/frames/tfm_monitor1_out.h"
#include "toolbox/texts/language.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

class MonitorFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // A fixed size gives the plot enough pixels for the drawing test to find the line.
        frame.resize(480, 360);
        frame.InitTexts();
        frame.Reset();
    }

    // Pixels of the series' colour in the chart's plot area.
    QImage render()
    {
        QChartView *view = frame.Chart1->view();
        QImage image(view->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // QGraphicsView has a render() of its own that hides the one of QWidget; the cast picks
        // the version that paints the widget into an image.
        static_cast<QWidget *>(view)->render(&image);
        return image;
    }

    int linePixels()
    {
        const QImage image = render();
        const QColor line = frame.Chart1->series(0)->pen().color();
        int count = 0;
        // Only exact matches count. Edge pixels blended with the background are left out, so the
        // result is less than the full area of the line.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == line)
                    ++count;
        return count;
    }

    TfmMonitor1Out frame;
};

} // namespace

TEST_F(MonitorFrame, SampleLinesAndScrollingPoints)
{
    EXPECT_EQ(frame.Chart1->view()->chart()->title(), QStringLiteral("Realtime Monitor"));
    EXPECT_TRUE(frame.plottedPoints().isEmpty());
    // Empty points already have times, although plottedPoints() leaves them out.
    EXPECT_EQ(frame.pointTime(0), 0);

    MonitorAddSample(&frame, 5, 38015);
    EXPECT_EQ(frame.edtCurPrgCount->text(), QStringLiteral(" Current Program Count: 5"));
    EXPECT_EQ(frame.edtCurStream->text(), QStringLiteral(" Current Bitrate: 38.015Mbps"));
    EXPECT_EQ(frame.edtMaxStream->text(), QStringLiteral(" Max Bitrate: 38.015Mbps"));
    ASSERT_EQ(frame.plottedPoints().size(), 1);
    // After Reset the points stand at times 0 to 24, so the first sample takes 25.
    EXPECT_EQ(frame.plottedPoints().front(), QPointF(25, 38.015)); // fractional Mbit/s
    EXPECT_EQ(frame.pointTime(0), 1);                              // the point of time 0 went
    EXPECT_EQ(frame.Chart1->series(0)->points(), frame.plottedPoints());

    MonitorAddSample(&frame, 4, 20000);
    EXPECT_EQ(frame.edtMaxStream->text(), QStringLiteral(" Max Bitrate: 38.015Mbps"));
    MonitorAddSample(&frame, 4, 999);
    EXPECT_EQ(frame.edtCurStream->text(), QStringLiteral(" Current Bitrate: 0.999Mbps"));
    EXPECT_EQ(frame.plottedPoints().back(), QPointF(27, 0.999));

    // Thirty more samples push out the last empty points. With the three above, the newest time is
    // 24 + 33 = 57, and the number of points stays at its limit.
    for (int i = 0; i < 30; ++i)
        MonitorAddSample(&frame, 1, 1000 * i);
    EXPECT_EQ(frame.plottedPoints().size(), TfmMonitor1Out::kPointCount);
    EXPECT_EQ(frame.pointTime(TfmMonitor1Out::kPointCount - 1), 57);
}

TEST_F(MonitorFrame, EachFrameKeepsItsOwnMaximumUntilReset)
{
    TfmMonitor1Out other;
    other.InitTexts();
    MonitorAddSample(&frame, 1, 50000);
    // A maximum shared between frames would show 50000 here instead of 1000.
    MonitorAddSample(&other, 1, 1000);
    EXPECT_EQ(frame.maxRateKbps(), 50000);
    EXPECT_EQ(other.maxRateKbps(), 1000);
    EXPECT_EQ(other.edtMaxStream->text(), QStringLiteral(" Max Bitrate: 1.000Mbps"));

    frame.Reset();
    EXPECT_EQ(frame.maxRateKbps(), 0);
    // Lower than the 50000 before the Reset, so it can only become the maximum if the old one was
    // really dropped.
    MonitorAddSample(&frame, 1, 2000);
    EXPECT_EQ(frame.edtMaxStream->text(), QStringLiteral(" Max Bitrate: 2.000Mbps"));
}

TEST_F(MonitorFrame, ChartDrawsTheLineOfTheSamples)
{
    EXPECT_EQ(linePixels(), 0); // empty points are not drawn
    for (int rate : {10000, 30000, 20000, 38015, 5000})
        MonitorAddSample(&frame, 1, rate);
    EXPECT_GT(linePixels(), 20);

    // The line passes through each sample's place in the plot.
    const QImage image = render();
    const QColor line = frame.Chart1->series(0)->pen().color();
    QChart *chart = frame.Chart1->view()->chart();
    for (const QPointF &point : frame.plottedPoints()) {
        // The point goes from chart to scene to view coordinates. These are also image
        // coordinates, because the image was made in the view's size.
        const QPoint at =
            frame.Chart1->view()->mapFromScene(chart->mapToScene(chart->mapToPosition(point, frame.Chart1->series(0))));
        bool found = false;
        // Two pixels of slack each way absorb rounding. valid() is asked first so that pixel() is
        // not called outside the image.
        for (int dy = -2; dy <= 2 && !found; ++dy)
            for (int dx = -2; dx <= 2 && !found; ++dx)
                found = image.valid(at.x() + dx, at.y() + dy) && QColor(image.pixel(at.x() + dx, at.y() + dy)) == line;
        EXPECT_TRUE(found) << point.x() << "," << point.y() << " at " << at.x() << "," << at.y();
    }

    frame.Reset();
    EXPECT_EQ(linePixels(), 0);
}

// An owner's fixed maximum holds while the samples stay below it; a sample above it still shows whole.
TEST_F(MonitorFrame, FixedAxisMaximumGrowsOnlyForASampleAboveIt)
{
    EXPECT_LT(frame.Chart1->valueAxis()->max(), 70); // without one the axis follows the samples
    frame.setAxisMaximum(70);
    // The new maximum is checked after a Reset, which also brings the axis back to 70 at the end,
    // once a sample has pushed it up.
    frame.Reset();
    EXPECT_EQ(frame.Chart1->valueAxis()->max(), 70);
    MonitorAddSample(&frame, 1, 38015);
    EXPECT_EQ(frame.Chart1->valueAxis()->max(), 70);
    MonitorAddSample(&frame, 1, 100000);
    // The sample is 100 Mbit/s; the axis has to end above it, not at it.
    EXPECT_GT(frame.Chart1->valueAxis()->max(), 100);
    frame.Reset();
    EXPECT_EQ(frame.Chart1->valueAxis()->max(), 70);
}
