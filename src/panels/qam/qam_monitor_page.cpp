/*
 * Plots the live bit rate of one chosen QAM channel as a two-line chart with the figures beside
 * it. Choosing a direction refills the channel box and starts the chart afresh. Each AddSample
 * call copies the selection and the address, queries the device away from the window's thread, and
 * comes back to update the labels and add one point. A generation number shared by ResetChart and
 * AddSample ties an answer to the chart it was asked for. SetCard and Init have to come first:
 * until then there is no address to query and no channel to pick.
 */
#include "panels/qam/qam_monitor_page.h"

#include "editors/frames/rate_chart.h"
#include "panels/core/qam_card_blocks.h"
#include "panels/qam/qam_input_page.h"
#include "panels/qam/qam_output_page.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/texts/language.h"

#include <QtCharts/QChart>
#include <QtGui/QPen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <optional>
#include <span>

namespace orvik {

namespace {

constexpr int kQamMonitorPoints = 25;
constexpr double kQamMonitorGap = -100.0; // below the axis: no line is seen

// Both rates start at the gap value, so a read that fails part-way plots as a break without
// further handling. An output read fills only the effective rate, which leaves the total line
// undrawn.
struct TQamMonitorRates
{
    bool ok = false;
    double total = kQamMonitorGap;
    double effective = kQamMonitorGap;
};

// The span looks into the reply's own bytes without copying, so the reply must outlive the call.
// An empty result makes AddSample treat the whole read as failed.
std::optional<std::int64_t> qamMonitorWord(const QByteArray &reply, int recordOffset, const TBlockLayout &layout,
                                           const char *control)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(reply.constData()), std::size_t(reply.size()));
    return panels::QamRecordValue(bytes, recordOffset, layout, control);
}

} // namespace

// Each case sets only what differs from the defaults of TQamMonitorProfile, so an unknown type
// gets the same profile as 0x91.
TQamMonitorProfile QamMonitorProfile(int type)
{
    TQamMonitorProfile p;
    p.type = type;
    switch (type) {
    case 0x86:
        p.inputs = 14;
        p.inputRecordSize = 24;
        p.outNames = QamMonitorOutNames::DaCh;
        p.parts = 3;
        p.label2Untouched = true;
        break;
    case 0x90:
        p.inputs = 10;
        p.parts = 2;
        break;
    case 0x4A:
        p.sharedDirectionTexts = true;
        // With no inputs the input list stays empty and AddSample plots gaps, until SetInputCount
        // gives a number.
        p.inputs = 0;
        p.outNames = QamMonitorOutNames::Output;
        break;
    case 0x4C:
        p.inputs = 8;
        p.parts = 2;
        break;
    case 0x4D:
        p.sharedDirectionTexts = true;
        p.inputs = 8;
        p.outNames = QamMonitorOutNames::Output;
        p.channelsPerPart = 2;
        p.axisMaximum = 120;
        break;
    case 0x4F:
        p.inputs = panels::kQamStatusBlockInputs;
        p.statusBlocks = true;
        p.channelsPerPart = 8;
        break;
    default: // 0x91
        break;
    }
    return p;
}

TfmQamMonitor::TfmQamMonitor(QWidget *parent, const TQamMonitorProfile &profile)
    : QFrame(parent)
    , m_profile(profile)
    , m_inputs(profile.inputs)
{
    setObjectName(QStringLiteral("fmMonitor"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(41);
    auto *row = new QHBoxLayout(top);
    cbDirection = new QComboBox(top);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    cbCh = new QComboBox(top);
    cbCh->setObjectName(QStringLiteral("cbCh"));
    Label1 = new QLabel(top);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(top);
    Label2->setObjectName(QStringLiteral("Label2"));
    row->addWidget(cbDirection);
    row->addWidget(cbCh);
    row->addWidget(Label1);
    row->addWidget(Label2);
    row->addStretch(1);
    page->addWidget(top);
    TRateChart::Options options;
    // Two colours for the two values of a sample, in the order plot() passes them: total, then
    // effective.
    options.colours = {Qt::yellow, QColor(0, 0xFF, 0)};
    options.axisMaximum = m_profile.axisMaximum;
    options.window = kQamMonitorPoints;
    options.emptyValue = kQamMonitorGap;
    options.style = [](QChart *plot) {
        plot->setBackgroundBrush(QColor(0xC0, 0xC0, 0xC0));
        plot->setPlotAreaBackgroundBrush(Qt::white);
        plot->setPlotAreaBackgroundVisible(true);
        QFont title(QStringLiteral("Arial"));
        title.setPixelSize(13);
        plot->setTitleFont(title);
        plot->setTitleBrush(Qt::blue);
    };
    m_chart = new TRateChart(options, this); // the chart itself is made on first show
    m_chart->setObjectName(QStringLiteral("Chart1"));
    page->addWidget(m_chart, 1);
    connect(cbDirection, &QComboBox::currentIndexChanged, this, [this] { cbDirectionChange(); });
}

void TfmQamMonitor::SetCard(int card, TAddressGetters address)
{
    m_card = card;
    // The getters are kept, not their results. AddSample calls them for each sample, so a changed
    // address applies from the next one.
    m_address = std::move(address);
}

void TfmQamMonitor::Init()
{
    {
        // Clearing the box and adding its first item both change the current index. Unblocked,
        // that would run cbDirectionChange on a half-filled box; the explicit call below runs it
        // once instead.
        const QSignalBlocker quiet(cbDirection);
        cbDirection->clear();
        if (m_profile.sharedDirectionTexts) {
            cbDirection->addItem(Text(TextId::In), 0);
            cbDirection->addItem(Text(TextId::Output), 1);
        } else {
            cbDirection->addItem(QStringLiteral("INPUT"), 0);
            cbDirection->addItem(QStringLiteral("OUTPUT"), 1);
        }
        cbDirection->setCurrentIndex(0);
    }
    cbDirectionChange();
}

void TfmQamMonitor::cbDirectionChange()
{
    FillChannels();
    ResetChart();
    // Holds the item's data (0 input, 1 output), or -1 with nothing selected. AddSample goes by
    // this copy to choose which status to query.
    m_direction = cbDirection->currentIndex() < 0 ? -1 : cbDirection->currentData().toInt();
}

// Refills the list whichever direction is shown, so the selection goes back to the first channel.
// The points already on the chart stay.
void TfmQamMonitor::SetInputCount(int count)
{
    m_inputs = count;
    FillChannels();
}

void TfmQamMonitor::FillChannels()
{
    cbCh->clear();
    const int dir = cbDirection->currentIndex() < 0 ? -1 : cbDirection->currentData().toInt();
    if (dir == 0) {
        const QString in = m_profile.sharedDirectionTexts ? Text(TextId::In).trimmed() : QStringLiteral("IN");
        for (int n = 1; n <= m_inputs; ++n)
            cbCh->addItem(in + QString::asprintf("%2.2d", n), n);
    } else if (dir == 1) {
        const QString output = Text(TextId::Output).trimmed();
        // Counts on across parts, while ch restarts at 1 in each: with two channels per part, the
        // first channel of part 2 is number 3.
        int running = 0;
        for (int part = 1; part <= m_profile.parts; ++part)
            for (int ch = 1; ch <= m_profile.channelsPerPart; ++ch) {
                ++running;
                QString name;
                switch (m_profile.outNames) {
                case QamMonitorOutNames::Ch:
                    name = QStringLiteral("CH") + QString::asprintf("%2.2d", running);
                    break;
                case QamMonitorOutNames::DaCh:
                    name = QString::asprintf("DA%2.2d_CH%2.2d", part, ch);
                    break;
                case QamMonitorOutNames::Output:
                    name = output + QString::asprintf("%2.2d", running);
                    break;
                }
                // Part and channel share one number, which AddSample splits again: part 2, channel
                // 3 is 0x203. The channel must fit in the low byte.
                cbCh->addItem(name, (part << 8) | ch);
            }
    }
    cbCh->setCurrentIndex(cbCh->count() > 0 ? 0 : -1);
}

void TfmQamMonitor::ResetChart()
{
    // Outdates reads still under way, so a late answer for the previous direction cannot land on
    // the new chart.
    ++m_generation;
    m_chart->Reset();
    m_chart->setTitle(Text(TextId::RealtimeMonitor));
}

void TfmQamMonitor::plot(double total, double effective)
{
    m_chart->AddSample({total, effective});
}

void TfmQamMonitor::AddSample()
{
    const int code = cbCh->currentIndex() < 0 ? -1 : cbCh->currentData().toInt();
    const int dir = m_direction;
    if (code < 0 || (dir != 0 && dir != 1)) {
        // Nothing to query still adds a point, so the chart shows a break for this call.
        plot(kQamMonitorGap, kQamMonitorGap);
        return;
    }
    const int type = m_profile.type;
    // The job runs off the window's thread, so it gets plain copies of the members and never
    // touches the widgets.
    const int card = m_card;
    const QString ip = m_address.ip ? m_address.ip() : QString();
    const int port = m_address.port ? m_address.port() : 0;
    const bool blocks = m_profile.statusBlocks;
    const TBlockLayout &inputLayout =
        m_profile.inputRecordSize == 24 ? panels::kQamInputStatusLayout24 : panels::kQamInputStatusLayout;
    const quint64 generation = m_generation;
    PollOffGuiThread<TQamMonitorRates>(
        this, m_busy,
        [=, &inputLayout] {
            TQamMonitorRates rates;
            if (dir == 1) {
                const std::optional<QByteArray> reply = QueryOutputStatus(type, card, ip, port);
                if (!reply)
                    return rates;
                const int part = code >> 8;
                const int ch = code & 0xFF;
                // Records run part-major, four to a part; a part of more channels runs on.
                const int record = (part - 1) * 4 + (ch - 1);
                const auto word = qamMonitorWord(*reply, record * panels::kQamOutputStatusLayout.size,
                                                 panels::kQamOutputStatusLayout, "lblRate");
                if (!word)
                    return rates;
                rates.ok = true;
                // Scales the word to the Mbps shown in the label: 38014 becomes 38.014.
                rates.effective = double(*word) * 0.001;
            } else {
                const std::optional<QByteArray> reply =
                    blocks ? panels::RequestStatusBlocks(card, ip, port) : RequestStatus(type, card, ip, port);
                if (!reply)
                    return rates;
                // Input codes count from 1, so with 24-byte records input 3 starts at byte 48.
                const int offset = (code - 1) * inputLayout.size;
                const auto total = qamMonitorWord(*reply, offset, inputLayout, "lblTotalRate");
                const auto effective = qamMonitorWord(*reply, offset, inputLayout, "lblValidRate");
                // Both words must be readable; one alone would plot half a sample, so neither is
                // used.
                if (!total || !effective)
                    return rates;
                rates.ok = true;
                rates.total = double(*total) * 0.001;
                rates.effective = double(*effective) * 0.001;
            }
            return rates;
        },
        [this, dir, generation](const TQamMonitorRates &rates) {
            if (generation != m_generation)
                return; // the chart was started afresh meanwhile
            // After a failed read the labels keep their last figures, and only the chart shows the
            // gap.
            if (rates.ok) {
                if (dir == 1) {
                    Label1->setText(QString::asprintf("Effective bit rate:%f Mbps", rates.effective));
                    // An output has a single rate, so the second label is hidden here and shown
                    // again by the next input read.
                    if (!m_profile.label2Untouched)
                        Label2->hide();
                } else {
                    Label1->setText(QString::asprintf("Total bit rate:%f Mbps", rates.total));
                    Label2->setText(QString::asprintf("Effective bit rate:%f Mbps", rates.effective));
                    if (!m_profile.label2Untouched)
                        Label2->show();
                }
            }
            plot(rates.total, rates.effective);
        });
}

} // namespace orvik
