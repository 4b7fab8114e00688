#include "editors/frames/tfm_monitor1_out.h"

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

    auto *chart = new QChart;
    chart->legend()->hide();
    Series1 = new QLineSeries(chart);
    Series1->setObjectName(QStringLiteral("Series1"));
    QPen pen(Qt::red);
    pen.setWidth(2);
    Series1->setPen(pen);
    chart->addSeries(Series1);
    m_timeAxis = new QValueAxis(chart);
    m_timeAxis->setTitleText(QStringLiteral("Seconds"));
    m_timeAxis->setLabelFormat(QStringLiteral("%d"));
    m_rateAxis = new QValueAxis(chart);
    m_rateAxis->setTitleText(QStringLiteral("Mbps"));
    chart->addAxis(m_timeAxis, Qt::AlignBottom);
    chart->addAxis(m_rateAxis, Qt::AlignLeft);
    Series1->attachAxis(m_timeAxis);
    Series1->attachAxis(m_rateAxis);
    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing, false);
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
    m_points.clear();
    for (int i = 0; i < kPointCount; ++i)
        m_points.push_back(Point{double(i), 0, true});
    m_maxRateKbps = 0;
    redraw();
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
    const double time = m_points.back().time + 1;
    m_points.pop_front();
    m_points.push_back(Point{time, double(rateKbps) / 1000.0, false});
    redraw();
}

QList<QPointF> TfmMonitor1Out::plottedPoints() const
{
    QList<QPointF> points;
    for (const Point &p : m_points)
        if (!p.empty)
            points.append(QPointF(p.time, p.mbps));
    return points;
}

void TfmMonitor1Out::redraw()
{
    const QList<QPointF> points = plottedPoints();
    Series1->replace(points);
    m_timeAxis->setRange(m_points.front().time, m_points.back().time);
    double top = 1;
    double bottom = 0;
    for (const QPointF &p : points) {
        top = std::max(top, p.y());
        bottom = std::min(bottom, p.y());
    }
    m_rateAxis->setRange(bottom, std::ceil(top * 1.1));
}

void MonitorAddSample(TfmMonitor1Out *frame, std::int32_t programCount, std::int32_t rateKbps)
{
    frame->AddSample(programCount, rateKbps);
}

} // namespace orvik
