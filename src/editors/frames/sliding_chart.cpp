/*
 * Draws straight into its line series, which are the only store of the points. The constructor
 * builds the chart, axes and series at once; Reset and AddSample then move m_lastX and edit the
 * series, leaving the axis ranges alone.
 */
#include "editors/frames/sliding_chart.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

namespace orvik {

// Both counts are raised to at least 1, so there is a series to draw and room for a point in it.
TSlidingChart::TSlidingChart(int seriesCount, int pointCount, QWidget *parent)
    : QChartView(new QChart, parent)
    , m_pointCount(qMax(1, pointCount))
{
    QChart *plot = chart();
    plot->legend()->hide();
    m_timeAxis = new QValueAxis(plot);
    m_valueAxis = new QValueAxis(plot);
    plot->addAxis(m_timeAxis, Qt::AlignBottom);
    plot->addAxis(m_valueAxis, Qt::AlignLeft);
    for (int i = 0; i < qMax(1, seriesCount); ++i) {
        auto *line = new QLineSeries(plot);
        plot->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        m_series.append(line);
    }
    Reset();
}

void TSlidingChart::Reset(bool filled, double value)
{
    m_lastX = m_pointCount - 1;
    for (QLineSeries *line : m_series) {
        line->clear();
        if (filled)
            for (int x = 0; x < m_pointCount; ++x)
                line->append(x, value);
    }
}

void TSlidingChart::AddSample(std::span<const double> values)
{
    // With pointCount 3, Reset leaves m_lastX at 2; the next sample goes to x = 3 and the window
    // becomes 1 to 3.
    m_lastX += 1;
    for (int i = 0; i < m_series.size(); ++i) {
        QLineSeries *line = m_series[i];
        if (line->count() >= m_pointCount)
            line->remove(0);
        line->append(m_lastX, std::size_t(i) < values.size() ? values[std::size_t(i)] : 0.0);
    }
}

QList<QPointF> TSlidingChart::points(int index) const
{
    return m_series.at(index)->points();
}

} // namespace orvik
