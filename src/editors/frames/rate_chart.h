#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace orvik {

// A scrolling rate chart of a few line series over a fixed window of samples. Reset starts the
// window afresh at x = 0 .. window - 1: every series full of points at a value below the axis (an
// empty-looking chart), or, with startEmpty, no points at all. Each sample adds one point to every
// series at the next x and, once a series is full, drops its oldest point; the series change point
// by point, never replaced whole. The time axis always spans the window.
//
// The chart itself (view, axes, series) is made when the widget is first shown or first looked at:
// a panel made at start-up with its monitor page hidden does not pay for it. Samples taken before
// then are kept and shown.
class TRateChart : public QWidget
{
    Q_OBJECT

public:
    struct Options {
        std::vector<QColor> colours; // one series per colour
        double axisMinimum = 0;
        double axisMaximum = 100;
        int window = 25;
        double emptyValue = -100; // the value of the points Reset makes
        QString timeTitle = {};   // axis titles, none when empty
        QString valueTitle = {};
        bool legend = false;      // shows the series' names
        bool startEmpty = false;  // Reset leaves the series without points
        std::function<void(QChart *)> style = {}; // the owner's looks, applied when the chart is made
    };

    explicit TRateChart(const Options &options, QWidget *parent = nullptr);

    void Reset();
    // One value per series (missing values count as 0, extra ones are ignored).
    void AddSample(std::span<const double> values);
    void AddSample(std::initializer_list<double> values) { AddSample(std::span<const double>(values.begin(), values.size())); }
    void setAxisMaximum(double maximum);
    void setAxisRange(double minimum, double maximum);
    void setTitle(const QString &title);
    // One name per series, in order (shown in the legend when the options ask for one).
    void setSeriesNames(const QStringList &names);

    int seriesCount() const { return int(m_points.size()); }
    // The points of one series, oldest first, whether or not the chart is made yet.
    const QList<QPointF> &points(int index) const { return m_points[std::size_t(index)]; }
    // The x of the window's first and last slot.
    double firstX() const { return m_lastX - m_options.window + 1; }
    double lastX() const { return m_lastX; }

    // These make the chart if it is not made yet.
    QLineSeries *series(int index);
    QValueAxis *valueAxis();
    QValueAxis *timeAxis();
    QChartView *view();
    bool made() const { return m_view != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void make();
    void setTimeRange();

    Options m_options;
    QString m_title;
    QStringList m_names;
    std::vector<QList<QPointF>> m_points; // per series, what the chart shows
    double m_lastX = 0;
    QChartView *m_view = nullptr;
    std::vector<QLineSeries *> m_series;
    QValueAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
};

} // namespace orvik
