#include "editors/frames/rate_chart.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace orvik {

TRateChart::TRateChart(const Options &options, QWidget *parent)
    : QChartView(new QChart, parent), m_options(options)
{
    QChart *plot = chart();
    plot->legend()->hide();
    m_timeAxis = new QValueAxis(plot);
    m_timeAxis->setLabelFormat(QStringLiteral("%d"));
    m_valueAxis = new QValueAxis(plot);
    m_valueAxis->setRange(m_options.axisMinimum, m_options.axisMaximum);
    plot->addAxis(m_timeAxis, Qt::AlignBottom);
    plot->addAxis(m_valueAxis, Qt::AlignLeft);
    for (const QColor &colour : m_options.colours) {
        auto *line = new QLineSeries(plot);
        QPen pen(colour);
        pen.setWidth(2);
        line->setPen(pen);
        plot->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        m_series.push_back(line);
    }
    setRenderHint(QPainter::Antialiasing, false);
    Reset();
}

void TRateChart::Reset()
{
    QList<QPointF> empty;
    for (int i = 0; i < m_options.window; ++i)
        empty.append(QPointF(i, m_options.emptyValue));
    for (QLineSeries *line : m_series)
        line->replace(empty);
    m_timeAxis->setRange(0, std::max(1, m_options.window - 1));
}

void TRateChart::AddSample(std::initializer_list<double> values)
{
    if (m_series.empty())
        return;
    const QLineSeries *first = m_series.front();
    const double x = first->count() > 0 ? std::trunc(first->at(first->count() - 1).x()) + 1 : 0;
    auto value = values.begin();
    for (QLineSeries *line : m_series) {
        const double y = value != values.end() ? *value++ : 0;
        if (line->count() >= m_options.window)
            line->remove(0);
        line->append(x, y);
    }
    m_timeAxis->setRange(std::trunc(first->at(0).x()), x);
}

void TRateChart::setAxisMaximum(double maximum)
{
    m_options.axisMaximum = maximum;
    m_valueAxis->setMax(maximum);
}

} // namespace orvik
