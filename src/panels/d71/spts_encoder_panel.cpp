/*
 * Builds the window shared by the SPTS encoder types: a common page, four channel frames from the
 * type's factory, a rate monitor and the Get and Set buttons. The main block's binding passes each
 * block it shows to the frames, cut into one record per channel. InitUI must run before data is
 * shown, as it fills the lists and binds the controls. StartPoll copies what it needs from the
 * panel, queries the device off the GUI thread and hands the results back to ApplyStatusWord and
 * showRates.
 */
#include "panels/d71/spts_encoder_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d71_blocks.h"
#include "panels/d71/spts_channel_frame.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QLocale>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// The report list's image of a device event that went wrong.
constexpr double kSptsAxisMinimum = -5;
// Only the chart's starting limit; tabMonitorShow lowers it to kSptsShownMaximum when the page
// opens.
constexpr double kSptsAxisMaximum = 160;
constexpr double kSptsShownMaximum = 70;

// The channel must be 0 to 3, as the table is indexed without a check.
QString sptsChannelText(int channel)
{
    static constexpr TextId kIds[] = {TextId::Channel1, TextId::Channel2, TextId::Channel3, TextId::Channel4};
    return Text(kIds[channel]).trimmed();
}

// A rate in Mbit/s, in its shortest decimal form.
QString sptsMbps(std::uint32_t kbps)
{
    // Dividing by 1000.0 keeps the fraction: 3500 gives "3.5Mbps", 4000 gives "4Mbps" and 0 gives
    // "0Mbps".
    return QString::number(kbps / 1000.0, 'g', QLocale::FloatingPointShortest) + QStringLiteral("Mbps");
}

} // namespace

// Creates the controls with most captions empty; InitUI supplies them. The type is also kept in
// m_type, which StartPoll needs to read the rates.
TSptsEncoderPanel::TSptsEncoderPanel(int type, const TBlockLayout &mainLayout, const FrameFactory &makeFrame,
                                     QWidget *owner)
    : TfmDev(owner)
    , m_fifthRateCaption(QStringLiteral("Total "))
    , m_type(type)
{
    FDevType = type;
    auto *fill = new QVBoxLayout(this);
    pgc = Named(new QTabWidget(this), QStringLiteral("pgc"));
    fill->addWidget(pgc, 1);

    tabCommon = Named(new QWidget(pgc), QStringLiteral("tabCommon"));
    pgc->addTab(tabCommon, QString());
    auto *commonColumn = new QVBoxLayout(tabCommon);
    m_commonForm = new QFormLayout;
    commonColumn->addLayout(m_commonForm);
    commonColumn->addStretch();
    lblAsiNumber = Named(new QLabel(tabCommon), QStringLiteral("lblAsiNumber"));
    cbAsiNumber = Named(new QComboBox(tabCommon), QStringLiteral("cbAsiNumber"));
    m_commonForm->addRow(lblAsiNumber, cbAsiNumber);
    chkFilterNullPkt = Named(new QCheckBox(tabCommon), QStringLiteral("chkFilterNullPkt"));
    m_commonForm->addRow(chkFilterNullPkt);

    for (int k = 0; k < 4; ++k) {
        // A reference into tabCH, so the assignment below fills the member itself.
        QWidget *&tab = tabCH[std::size_t(k)];
        tab = Named(new QWidget(pgc), QStringLiteral("tabCH%1").arg(k + 1));
        pgc->addTab(tab, QString());
        // Adding the frame to the tab's layout makes it a child of the tab, which then deletes it;
        // m_frames only points to it.
        TSptsChannelFrame *channel = makeFrame(tab);
        channel->setObjectName(QStringLiteral("fmD66EncoderCh%1").arg(k + 1));
        channel->setChannelIndex(k);
        (new QVBoxLayout(tab))->addWidget(channel);
        m_frames[std::size_t(k)] = channel;
    }

    tabMonitor = Named(new QWidget(pgc), QStringLiteral("tabMonitor"));
    pgc->addTab(tabMonitor, QString());
    auto *monitor = new QVBoxLayout(tabMonitor);
    // Five colours for five series: the four channels in order, then the rate captioned by
    // m_fifthRateCaption.
    Chart1 = Named(new TRateChart({{Qt::red, Qt::green, Qt::blue, Qt::magenta, Qt::darkYellow},
                                            kSptsAxisMinimum, kSptsAxisMaximum, 25, -100},
                                           tabMonitor),
                            QStringLiteral("Chart1"));
    monitor->addWidget(Chart1, 1);
    auto *rates = new QHBoxLayout;
    for (int k = 0; k < 4; ++k) {
        lblCh[std::size_t(k)] = Named(new QLabel(tabMonitor), QStringLiteral("lblCh%1").arg(k + 1));
        rates->addWidget(lblCh[std::size_t(k)]);
    }
    lblTotal = Named(new QLabel(tabMonitor), QStringLiteral("lblTotal"));
    rates->addWidget(lblTotal);
    monitor->addLayout(rates);

    auto *buttons = new QHBoxLayout;
    btnGet = Named(new QPushButton(this), QStringLiteral("btnGet"));
    btnSet = Named(new QPushButton(this), QStringLiteral("btnSet"));
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    fill->addLayout(buttons);

    // The main block: the channel frames show their records of it, the layout's rows the rest.
    m_main = new TBlockBinding(this, mainLayout, SptsMainRequests(type),
                               {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // Each time the binding shows a block, every frame gets its own slice. No side blocks are
    // passed, so the controls filled from them are left alone.
    m_main->afterShow = [this](const QByteArray &block) {
        for (int k = 0; k < kSptsChannels; ++k)
            m_frames[std::size_t(k)]->ShowRecord(Record(block, k), {});
    };

    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    // The chart starts afresh each time the operator opens the monitor page.
    connect(pgc, &QTabWidget::currentChanged, this, [this] {
        if (pgc->currentWidget() == tabMonitor)
            tabMonitorShow();
    });
}

TSptsEncoderPanel::~TSptsEncoderPanel() = default;

const QByteArray &TSptsEncoderPanel::kept() const
{
    return m_main->kept();
}

QString TSptsEncoderPanel::setPage()
{
    return QStringLiteral("SPTS encoder");
}

// Like the frames' InitFrame it may run again: captions are renewed and the first page selected on
// each call, while filling and binding happen once.
void TSptsEncoderPanel::InitUI()
{
    // Pages are looked up by widget, so the captions stay right if the page order changes.
    pgc->setTabText(pgc->indexOf(tabCommon), Text(TextId::GeneralParameters));
    for (int k = 0; k < 4; ++k)
        pgc->setTabText(pgc->indexOf(tabCH[std::size_t(k)]), sptsChannelText(k));
    pgc->setTabText(pgc->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    lblAsiNumber->setText(QStringLiteral("ASI Out"));
    chkFilterNullPkt->setText(Text(TextId::FilterNullPkt));
    Chart1->setTitle(Text(TextId::RealtimeMonitor));
    for (TSptsChannelFrame *channel : m_frames)
        channel->InitFrame();
    pgc->setCurrentIndex(0);
    if (m_ready)
        return;
    m_ready = true;
    {
        // Keeps filling the list and selecting its first item from running handlers as if the
        // operator had chosen it.
        const QSignalBlocker quiet(cbAsiNumber);
        FillStringsTable(cbAsiNumber, kSptsAsiOutputs);
        cbAsiNumber->setCurrentIndex(0);
    }
    m_main->binder().Bind(); // 0x71: the ASI output and the filter are rows of the main block
}

// Goes through the button, so it does nothing while btnGet is disabled.
void TSptsEncoderPanel::FactorySetting()
{
    btnGet->click();
}

// InitUI sets only the chart's title; the series get their names here at each opening, so they
// follow the current channel texts.
void TSptsEncoderPanel::tabMonitorShow()
{
    Chart1->Reset();
    Chart1->setAxisMaximum(kSptsShownMaximum);
    for (int k = 0; k < 4; ++k)
        Chart1->series(k)->setName(sptsChannelText(k));
    Chart1->series(4)->setName(m_fifthRateCaption);
}

// Asks for the status word, the rates or both in one background job. Rates are read only while the
// monitor page is open; if neither is wanted, no job is started.
void TSptsEncoderPanel::StartPoll(bool withStatusWord)
{
    struct Result
    {
        bool withWord = false;
        bool wordOk = false;
        std::uint16_t word = 0;
        bool withRates = false;
        // Empty when no rates came. withRates tells that case from rates that were not asked for:
        // the first charts zeros, the second adds no sample.
        std::optional<std::array<std::uint32_t, 5>> rates;
    };
    // Everything the worker needs is copied here; it touches nothing of the panel.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const int type = m_type;
    // Read now because the worker may not touch widgets. If the operator leaves the page
    // meanwhile, the sample is still added.
    const bool withRates = pgc->currentWidget() == tabMonitor;
    if (!withStatusWord && !withRates)
        return;
    PollOffGuiThread<Result>(
        this, m_pollBusy,
        [ip, port, type, withStatusWord, withRates] {
            Result result;
            result.withWord = withStatusWord;
            result.withRates = withRates;
            if (withStatusWord)
                result.word = QueryDeviceType(ip, port, &result.wordOk);
            if (withRates)
                result.rates = ReadSptsMonitor(ip, port, type);
            return result;
        },
        [this](const Result &result) {
            // A failed query changes nothing, so the last applied status word stays in force.
            if (result.withWord && result.wordOk)
                ApplyStatusWord(result.word);
            if (result.withRates)
                showRates(result.rates);
        });
}

void TSptsEncoderPanel::showRates(const std::optional<std::array<std::uint32_t, 5>> &rates)
{
    // A device that says nothing is charted at zero.
    const std::array<std::uint32_t, 5> kbps = rates.value_or(std::array<std::uint32_t, 5>{});
    // The order must match the series names set in tabMonitorShow, with the fifth rate last. Rates
    // come in kbit/s, so 3500 is drawn at 3.5.
    Chart1->AddSample({kbps[0] / 1000.0, kbps[1] / 1000.0, kbps[2] / 1000.0, kbps[3] / 1000.0, kbps[4] / 1000.0});
    for (int k = 0; k < 4; ++k)
        lblCh[std::size_t(k)]->setText(sptsChannelText(k) + QLatin1Char(' ') + sptsMbps(kbps[std::size_t(k)]));
    lblTotal->setText(m_fifthRateCaption + sptsMbps(kbps[4]));
}

// Channel k starts at k * kSptsRecordSize. A block that ends early gives a short or empty slice,
// which ShowRecord ignores.
QByteArray TSptsEncoderPanel::Record(const QByteArray &block, int channel)
{
    return block.mid(channel * kSptsRecordSize, kSptsRecordSize);
}

// The reverse of Record. The new record must be exactly kSptsRecordSize bytes long; any other
// length would shift the records behind it and change the block's size.
void TSptsEncoderPanel::PutRecord(QByteArray &block, int channel, const QByteArray &record)
{
    block.replace(channel * kSptsRecordSize, kSptsRecordSize, record);
}

} // namespace orvik
