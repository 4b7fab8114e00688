#pragma once

#include <QtCharts/QChartView>
#include <QtGui/QColor>

#include <initializer_list>
#include <span>
#include <vector>

class QLineSeries;
class QValueAxis;

namespace orvik {

// A scrolling rate chart of a few line series over a fixed window of samples. Reset fills every
// series with the window's points at a value below the axis (an empty-looking chart); each sample
// then drops the oldest point of every series and adds one at the next x.
class TRateChart : public QChartView
{
    Q_OBJECT

public:
    struct Options {
        std::vector<QColor> colours; // one series per colour
        double axisMinimum = 0;
        double axisMaximum = 100;
        int window = 25;
        double emptyValue = -100; // the value of the points Reset makes
    };

    explicit TRateChart(const Options &options, QWidget *parent = nullptr);

    void Reset();
    // One value per series (missing values count as 0); x = the last x of the first series + 1.
    void AddSample(std::initializer_list<double> values);
    void setAxisMaximum(double maximum);

    int seriesCount() const { return int(m_series.size()); }
    QLineSeries *series(int index) const { return m_series[std::size_t(index)]; }
    QValueAxis *valueAxis() const { return m_valueAxis; }

private:
    Options m_options;
    std::vector<QLineSeries *> m_series;
    QValueAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
};

} // namespace orvik
