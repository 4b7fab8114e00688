/*
 * Keeps each series' points in m_points from construction on and mirrors them in chart objects
 * that make() builds later. Reset and AddSample always update m_points, and touch the drawn series
 * only once m_view exists. Titles, names and axis limits are stored the same way, so make() can
 * apply whatever was set before it ran. The accessors for the view, axes and series call make()
 * first, so they also work on a widget that was never shown.
 */
#include "editors/frames/rate_chart.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TRateChart::TRateChart(const Options &options, QWidget *parent)
    : QWidget(parent), m_options(options), m_points(options.colours.size())
{
    // At least 1, because with a window of 0 AddSample would call removeFirst on an empty list.
    m_options.window = qMax(1, m_options.window);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    Reset();
}

void TRateChart::make()
{
    if (m_view)
        return;
    auto *plot = new QChart;
    plot->legend()->setVisible(m_options.legend);
    plot->setTitle(m_title);
    m_timeAxis = new QValueAxis(plot);
    m_timeAxis->setLabelFormat(QStringLiteral("%d"));
    m_valueAxis = new QValueAxis(plot);
    m_valueAxis->setRange(m_options.axisMinimum, m_options.axisMaximum);
    m_timeAxis->setTitleText(m_options.timeTitle);
    m_valueAxis->setTitleText(m_options.valueTitle);
    plot->addAxis(m_timeAxis, Qt::AlignBottom);
    plot->addAxis(m_valueAxis, Qt::AlignLeft);
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        auto *line = new QLineSeries(plot);
        line->setObjectName(QStringLiteral("Series%1").arg(i + 1));
        QPen pen(m_options.colours[i]);
        pen.setWidth(2);
        line->setPen(pen);
        plot->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        // Catches up with the samples taken while there was no chart; from here on AddSample feeds
        // both copies.
        line->replace(m_points[i]);
        line->setName(m_names.value(qsizetype(i)));
        m_series.push_back(line);
    }
    if (m_options.style)
        m_options.style(plot);
    // Set after the series are in place: the other methods take a non-null m_view to mean that
    // m_series has an entry for each series.
    m_view = new QChartView(plot, this);
    m_view->setRenderHint(QPainter::Antialiasing, false);
    layout()->addWidget(m_view);
    // Earlier calls did nothing because the axis was missing, so the current range is applied now.
    setTimeRange();
}

void TRateChart::setTimeRange()
{
    if (m_timeAxis)
        m_timeAxis->setRange(firstX(), lastX());
}

void TRateChart::showEvent(QShowEvent *event)
{
    make();
    QWidget::showEvent(event);
}

QLineSeries *TRateChart::series(int index)
{
    make();
    return m_series[std::size_t(index)];
}

QValueAxis *TRateChart::valueAxis()
{
    make();
    return m_valueAxis;
}

QValueAxis *TRateChart::timeAxis()
{
    make();
    return m_timeAxis;
}

QChartView *TRateChart::view()
{
    make();
    return m_view;
}

void TRateChart::Reset()
{
    QList<QPointF> start;
    if (!m_options.startEmpty)
        for (int i = 0; i < m_options.window; ++i)
            start.append(QPointF(i, m_options.emptyValue));
    // With a window of 25 this is 24, also when startEmpty leaves no points. The first sample then
    // lands at x = 25 and the axis runs from 1 to 25.
    m_lastX = m_options.window - 1;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        m_points[i] = start;
        if (m_view)
            m_series[i]->replace(start);
    }
    setTimeRange();
}

void TRateChart::AddSample(std::span<const double> values)
{
    m_lastX += 1;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const double y = i < values.size() ? values[i] : 0;
        QList<QPointF> &points = m_points[i];
        // A series that started empty grows to the window's size before it begins to drop points.
        if (points.size() >= m_options.window)
            points.removeFirst();
        points.append(QPointF(m_lastX, y));
        if (m_view) {
            if (m_series[i]->count() >= m_options.window)
                m_series[i]->remove(0);
            m_series[i]->append(m_lastX, y);
        }
    }
    setTimeRange();
}

void TRateChart::setAxisMaximum(double maximum)
{
    setAxisRange(m_options.axisMinimum, maximum);
}

void TRateChart::setAxisRange(double minimum, double maximum)
{
    // Kept in the options too, as make() takes the range from there when the axis does not exist
    // yet.
    m_options.axisMinimum = minimum;
    m_options.axisMaximum = maximum;
    if (m_valueAxis)
        m_valueAxis->setRange(minimum, maximum);
}

void TRateChart::setTitle(const QString &title)
{
    m_title = title;
    if (m_view)
        m_view->chart()->setTitle(title);
}

void TRateChart::setSeriesNames(const QStringList &names)
{
    m_names = names;
    for (std::size_t i = 0; i < m_series.size(); ++i)
        m_series[i]->setName(m_names.value(qsizetype(i)));
}

} // namespace orvik
