#pragma once

#include "editors/frames/rate_chart.h"

#include <QtCore/QPointF>
#include <QtWidgets/QFrame>

#include <cstdint>

class QLineEdit;

namespace orvik {

// The real-time monitor of one output: the program count, the current and the maximum bit rate
// above a scrolling line chart of the last 25 samples. The owning panel polls its device and hands
// each sample over with MonitorAddSample.
class TfmMonitor1Out : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kPointCount = 25;

    explicit TfmMonitor1Out(QWidget *parent = nullptr);

    void InitTexts();
    // Starts the chart afresh: 25 empty points and the maximum rate back to 0.
    void Reset();
    // Gives the value axis a fixed maximum (Mbit/s), kept while the samples stay below it; a sample
    // above it still shows whole: the axis grows to take it. Without one the axis follows the samples.
    void setAxisMaximum(double maximum);
    // One sample: program count and rate in kbit/s.
    void AddSample(std::int32_t programCount, std::int32_t rateKbps);

    std::int32_t maxRateKbps() const { return m_maxRateKbps; }
    // The chart's points, oldest first: x = time, y = Mbit/s; empty points are not charted.
    QList<QPointF> plottedPoints() const;
    double pointTime(int index) const;

    QLineEdit *edtCurPrgCount = nullptr;
    QLineEdit *edtCurStream = nullptr;
    QLineEdit *edtMaxStream = nullptr;
    TRateChart *Chart1 = nullptr; // made on first show

private:
    void setAxes();

    std::int32_t m_maxRateKbps = 0;
    double m_axisMaximum = 0; // 0: none
};

void MonitorAddSample(TfmMonitor1Out *frame, std::int32_t programCount, std::int32_t rateKbps);

} // namespace orvik
