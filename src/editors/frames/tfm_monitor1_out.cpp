/*
 * Shows the bit rate of one output as three read-only texts above a scrolling chart. Samples come
 * in kbit/s through MonitorAddSample or AddSample, which keeps the peak in m_maxRateKbps, writes
 * the texts and plots the rate in Mbit/s. After a new sample, a reset or a new fixed maximum,
 * setAxes refits the value axis to the points the chart then holds.
 */
#include "editors/frames/tfm_monitor1_out.h"

#include "toolbox/texts/language.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvik {

TfmMonitor1Out::TfmMonitor1Out(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    for (QLineEdit **edit : {&edtCurPrgCount, &edtCurStream, &edtMaxStream}) {
        *edit = new QLineEdit(this);
        (*edit)->setReadOnly(true);
        (*edit)->setFrame(false);
        layout->addWidget(*edit);
    }
    edtCurPrgCount->setObjectName(QStringLiteral("edtCurPrgCount"));
    edtCurStream->setObjectName(QStringLiteral("edtCurStream"));
    edtMaxStream->setObjectName(QStringLiteral("edtMaxStream"));

    TRateChart::Options options;
    options.colours = {Qt::red};
    options.axisMaximum = 1;
    options.window = kPointCount;
    options.timeTitle = QStringLiteral("Seconds");
    options.valueTitle = QStringLiteral("Mbps");
    options.startEmpty = true;
    Chart1 = new TRateChart(options, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    layout->addWidget(Chart1, 1);
    // Reset uses Chart1, so it must come after the chart is made.
    Reset();
}

void TfmMonitor1Out::InitTexts()
{
    Chart1->setTitle(Text(TextId::RealtimeMonitor));
    edtCurPrgCount->clear();
    edtCurStream->clear();
    edtMaxStream->clear();
}

// The fixed axis maximum and the three texts survive a reset.
void TfmMonitor1Out::Reset()
{
    Chart1->Reset();
    m_maxRateKbps = 0;
    setAxes();
}

void TfmMonitor1Out::AddSample(std::int32_t programCount, std::int32_t rateKbps)
{
    // The peak is raised first, so a record sample already counts in the maximum text.
    m_maxRateKbps = std::max(m_maxRateKbps, rateKbps);
    const QByteArray empty;
    edtCurPrgCount->setText(QString::asprintf(TextUtf8(TextId::CurrentProgramCountFmt), empty.constData(),
                                              int(programCount)));
    edtCurStream->setText(QString::asprintf(TextUtf8(TextId::CurrentBitrateFmt), empty.constData(),
                                            double(rateKbps) * 0.001));
    edtMaxStream->setText(QString::asprintf(TextUtf8(TextId::MaxBitrateFmt), empty.constData(),
                                            double(m_maxRateKbps) * 0.001));
    Chart1->AddSample({double(rateKbps) / 1000.0});
    setAxes();
}

QList<QPointF> TfmMonitor1Out::plottedPoints() const
{
    return Chart1->points(0);
}

double TfmMonitor1Out::pointTime(int index) const
{
    return Chart1->firstX() + index;
}

void TfmMonitor1Out::setAxisMaximum(double maximum)
{
    m_axisMaximum = maximum;
    setAxes();
}

void TfmMonitor1Out::setAxes()
{
    // Starting from 1 and 0 keeps zero in view and gives an idle chart some height. Without a
    // fixed maximum, a highest point of 8 gives ceil(8.8) = 9; with a maximum of 20 the axis ends
    // at 20, but a point at 25 moves it to ceil(27.5) = 28.
    double top = 1;
    double bottom = 0;
    for (const QPointF &p : plottedPoints()) {
        top = std::max(top, p.y());
        bottom = std::min(bottom, p.y());
    }
    const double fitted = std::ceil(top * 1.1);
    Chart1->setAxisRange(bottom, m_axisMaximum > 0 && top <= m_axisMaximum ? m_axisMaximum : fitted);
}

void MonitorAddSample(TfmMonitor1Out *frame, std::int32_t programCount, std::int32_t rateKbps)
{
    frame->AddSample(programCount, rateKbps);
}

} // namespace orvik
