#pragma once

#include <QtCharts/QChartView>
#include <QtCore/QList>
#include <QtCore/QPointF>

#include <span>

class QLineSeries;
class QValueAxis;

namespace orvik {

// A real-time line chart of n series that slides one step per sample. Each series holds at most a
// fixed number of points; a sample appends one point to every series at x = the last x + 1 and,
// once a series is full, drops its first point. Series are changed point by point, never replaced
// whole. The owner sets the axes' titles and ranges (valueAxis, timeAxis); timeRange() gives the x
// span of the window the points lie in.
class TSlidingChart : public QChartView
{
    Q_OBJECT

public:
    TSlidingChart(int seriesCount, int pointCount, QWidget *parent = nullptr);

    int seriesCount() const { return int(m_series.size()); }
    int pointCount() const { return m_pointCount; }
    QLineSeries *series(int index) const { return m_series.at(index); }
    QValueAxis *timeAxis() const { return m_timeAxis; }
    QValueAxis *valueAxis() const { return m_valueAxis; }

    // Starts afresh: the window covers x = 0 .. pointCount - 1. With `filled` every series holds a
    // point of value `value` at each x; without, the series are empty (nothing is drawn until the
    // samples come).
    void Reset(bool filled = false, double value = 0);
    // One sample: values[i] goes to series i (missing values count as 0, extra ones are ignored).
    void AddSample(std::span<const double> values);
    void AddSample(double value) { AddSample(std::span<const double>(&value, 1)); }

    // The x of the window's first and last slot.
    double firstX() const { return m_lastX - m_pointCount + 1; }
    double lastX() const { return m_lastX; }
    // The points of one series, oldest first.
    QList<QPointF> points(int index) const;

private:
    QList<QLineSeries *> m_series;
    int m_pointCount;
    double m_lastX = 0;
    QValueAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
};

} // namespace orvik
