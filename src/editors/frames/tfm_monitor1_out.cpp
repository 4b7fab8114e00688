#include "editors/frames/tfm_monitor1_out.h"

#include "editors/frames/sliding_chart.h"
#include "toolbox/texts/language.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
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

    Chart1 = new TSlidingChart(1, kPointCount, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing, false);
    Series1 = Chart1->series(0);
    Series1->setObjectName(QStringLiteral("Series1"));
    QPen pen(Qt::red);
    pen.setWidth(2);
    Series1->setPen(pen);
    Chart1->timeAxis()->setTitleText(QStringLiteral("Seconds"));
    Chart1->timeAxis()->setLabelFormat(QStringLiteral("%d"));
    Chart1->valueAxis()->setTitleText(QStringLiteral("Mbps"));
    layout->addWidget(Chart1, 1);
    Reset();
}

void TfmMonitor1Out::InitTexts()
{
    Chart1->chart()->setTitle(Text(TextId::RealtimeMonitor));
    edtCurPrgCount->clear();
    edtCurStream->clear();
    edtMaxStream->clear();
}

void TfmMonitor1Out::Reset()
{
    Chart1->Reset();
    m_maxRateKbps = 0;
    setAxes();
}

void TfmMonitor1Out::AddSample(std::int32_t programCount, std::int32_t rateKbps)
{
    m_maxRateKbps = std::max(m_maxRateKbps, rateKbps);
    const QByteArray empty;
    edtCurPrgCount->setText(QString::asprintf(TextUtf8(TextId::CurrentProgramCountFmt), empty.constData(),
                                              int(programCount)));
    edtCurStream->setText(QString::asprintf(TextUtf8(TextId::CurrentBitrateFmt), empty.constData(),
                                            double(rateKbps) * 0.001));
    edtMaxStream->setText(QString::asprintf(TextUtf8(TextId::MaxBitrateFmt), empty.constData(),
                                            double(m_maxRateKbps) * 0.001));
    Chart1->AddSample(double(rateKbps) / 1000.0);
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

void TfmMonitor1Out::setAxes()
{
    Chart1->timeAxis()->setRange(Chart1->firstX(), Chart1->lastX());
    double top = 1;
    double bottom = 0;
    for (const QPointF &p : plottedPoints()) {
        top = std::max(top, p.y());
        bottom = std::min(bottom, p.y());
    }
    Chart1->valueAxis()->setRange(bottom, std::ceil(top * 1.1));
}

void MonitorAddSample(TfmMonitor1Out *frame, std::int32_t programCount, std::int32_t rateKbps)
{
    frame->AddSample(programCount, rateKbps);
}

} // namespace orvik
