/*
 * Builds the two-part panel from an EncMuxShape and runs its parameter exchange and status poll.
 * One binding carries the general page and the channel frames together: two hooks cut the block
 * into channel records when it is shown and put the records back when it is collected, so Get and
 * Set each deal with a single block. The poll copies what it needs from the widgets, does its
 * device reads in a worker and returns a plain result, and only the second callback touches the
 * controls. The highest bitrate lies in a store looked up by device type, so it outlasts a page
 * change.
 */
#include "panels/encmux/d9a_enc_mux_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d9a_blocks.h"
#include "panels/core/d9a_status.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/tfrm_prg_editing.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "panels/d9a/d9a_channel_frame.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCharts/QValueAxis>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvik {

using panels::EncMuxMonitor;
using panels::EncMuxStore;

namespace {

constexpr int kEncMuxChartPoints = 25;
// Lies far below the chart's axis minimum of -5, so a slot of the window that has no sample yet
// falls outside the plotted range instead of looking like a rate of zero.
constexpr double kEncMuxHiddenPoint = -100;

QWidget *encMuxTab(QTabWidget *tabs, const char *name, const QString &caption)
{
    auto *tab = new QWidget(tabs);
    tab->setObjectName(QLatin1String(name));
    tabs->addTab(tab, caption);
    return tab;
}

QPushButton *encMuxButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit *encMuxReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

// What one status poll brings back to the GUI thread.
struct EncMuxPollResult {
    // While this is false the other members keep their defaults and the GUI side ignores the whole
    // result.
    bool typeMatched = false;
    // Empty when the alarm read gave nothing usable; the lamps then keep the colours of the poll
    // before.
    std::optional<std::array<bool, 4>> lamps;
    // Tells that the monitor page was showing when the poll began, not that the device answered:
    // it is also true for an offline device, whose monitor member stays default-constructed.
    bool monitorRan = false;
    EncMuxMonitor monitor;
};

} // namespace

// The shape is copied, but its two layout pointers are not followed by a copy of the layouts, so
// they must still be valid while the pages are built. Both parts read m_shape, which is why it is
// set in the initializer list.
TfmEncMux::TfmEncMux(const EncMuxShape &shape, QWidget *owner) : TfmDev(owner), m_shape(shape)
{
    FDevType = shape.type;
    auto *layout = new QVBoxLayout(this);
    pgcEnMul = new QTabWidget(this);
    pgcEnMul->setObjectName(QStringLiteral("pgcEnMul"));
    layout->addWidget(pgcEnMul);
    tabEn = encMuxTab(pgcEnMul, "tabEn", QStringLiteral("Encoder Part"));
    TabSheet2 = encMuxTab(pgcEnMul, "TabSheet2", QStringLiteral("Multiplex Part"));
    buildEncoderPart();
    buildMultiplexPart();
}

// Defined here and not in the header because the unique_ptr members hold types the header only
// forward-declares, and deleting them needs the complete types included above.
TfmEncMux::~TfmEncMux() = default;

// Needs channelLayout and commonLayout to be non-null even when makeFrame is given: the record
// size comes from the first and the binding is made over the second.
void TfmEncMux::buildEncoderPart()
{
    auto *layout = new QVBoxLayout(tabEn);
    PageControl3 = new QTabWidget(tabEn);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    layout->addWidget(PageControl3, 1);
    for (int c = 1; c <= m_shape.channels; ++c) {
        auto *page = new QWidget(PageControl3);
        // The page names run on from TabSheet6: channel 1 gets TabSheet7 and channel 4 would get
        // TabSheet10.
        page->setObjectName(QStringLiteral("TabSheet%1").arg(6 + c));
        TD99Params *frame = m_shape.makeFrame ? m_shape.makeFrame(page) : new TD99Params(*m_shape.channelLayout, page);
        frame->setObjectName(QStringLiteral("fmEnParams%1").arg(c));
        (new QVBoxLayout(page))->addWidget(frame);
        PageControl3->addTab(page, QStringLiteral("Encode Channel%1").arg(c));
        // The position in Frames is the channel number less one, and it is also the position of
        // the channel's record in the block; the hooks below and the Auto flags rely on this
        // order.
        Frames.push_back(frame);
    }
    tabGeneralParams = encMuxTab(PageControl3, "tabGeneralParams", QStringLiteral("General Parameters"));
    auto *general = new QVBoxLayout(tabGeneralParams);
    auto *grid = new QGridLayout;
    general->addLayout(grid);
    // The address and port go in as functions, not as values, so the binding can ask for the
    // current ones after SetDevice has changed them.
    m_params = new TBlockBinding(tabGeneralParams, *m_shape.commonLayout, panels::D9ARequests(m_shape.type),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    m_params->binder().LayOut(grid);
    btnTessaly = encMuxButton(tabGeneralParams, "btnTessaly", QStringLiteral("PSI/SI Editor"));
    general->addWidget(btnTessaly);
    general->addStretch(1);

    // The channel records lie first in the block: each frame shows and collects its own.
    const int recordSize = m_shape.channelLayout->size;
    // Frame i gets the bytes from i * recordSize on, so the third frame starts at 2 * recordSize.
    // The size is captured by value because the hook outlives this method.
    m_params->afterShow = [this, recordSize](const QByteArray &block) {
        for (std::size_t i = 0; i < Frames.size(); ++i)
            Frames[i]->ShowRecord(block.mid(qsizetype(i) * recordSize, recordSize));
    };
    m_params->afterCollect = [this, recordSize](QByteArray &block) {
        // All records are collected before any is put back, so an exception from one frame leaves
        // the block without a mixture of old and new records. Each frame is given its present
        // bytes as the base for its own fields.
        std::vector<QByteArray> records;
        for (std::size_t i = 0; i < Frames.size(); ++i)
            records.push_back(Frames[i]->CollectRecord(block.mid(qsizetype(i) * recordSize, recordSize)));
        // Each record must come back exactly recordSize bytes long: replace would otherwise grow
        // or shrink the block and shift every record and common field behind it.
        for (std::size_t i = 0; i < records.size(); ++i)
            block.replace(qsizetype(i) * recordSize, recordSize, records[i]);
    };

    auto *buttons = new QHBoxLayout;
    btnGet = encMuxButton(tabEn, "btnGet", QStringLiteral("Get"));
    btnSet = encMuxButton(tabEn, "btnSet", QStringLiteral("Confirm"));
    buttons->addStretch(1);
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    layout->addLayout(buttons);
    connect(btnGet, &QPushButton::clicked, this, &TfmEncMux::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmEncMux::btnSetClick);
    // Set writes the block only once a Get of the bound unit read it whole (the binding checks).
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(btnTessaly, &QPushButton::clicked, this, &TfmEncMux::btnTessalyClick);
}

void TfmEncMux::buildMultiplexPart()
{
    auto *layout = new QVBoxLayout(TabSheet2);
    pgcMul = new QTabWidget(TabSheet2);
    pgcMul->setObjectName(QStringLiteral("pgcMul"));
    layout->addWidget(pgcMul);
    TabSheet31 = encMuxTab(pgcMul, "TabSheet31", QStringLiteral("Program Control"));
    tabMonitor = encMuxTab(pgcMul, "tabMonitor", QStringLiteral("Realtime Monitor"));
    TabSheet52 = encMuxTab(pgcMul, "TabSheet52", QStringLiteral("PID Filter Table"));
    TabSheet35 = encMuxTab(pgcMul, "TabSheet35", QStringLiteral("PID Pass"));
    TabSheet34 = encMuxTab(pgcMul, "TabSheet34", QStringLiteral("NIT Parameters"));

    buildProgramControl();
    buildPidPages();
    auto *monitor = new QVBoxLayout(tabMonitor);
    auto *texts = new QHBoxLayout;
    edtCurPrgCount = encMuxReadOnlyEdit(tabMonitor, "edtCurPrgCount");
    edtCurStream = encMuxReadOnlyEdit(tabMonitor, "edtCurStream");
    edtMaxStream = encMuxReadOnlyEdit(tabMonitor, "edtMaxStream");
    for (QLineEdit *edit : {edtCurPrgCount, edtCurStream, edtMaxStream})
        texts->addWidget(edit);
    monitor->addLayout(texts);
    TRateChart::Options options;
    // The axis and the samples share one unit, thousands of kbit/s; a change of scale in
    // PollStatus needs new axis limits here.
    options.colours = {Qt::red};
    options.axisMinimum = -5;
    options.axisMaximum = 160;
    options.window = kEncMuxChartPoints;
    options.emptyValue = kEncMuxHiddenPoint;
    Chart1 = new TRateChart(options, tabMonitor); // made on first show
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitle(QStringLiteral("Realtime Monitor"));
    monitor->addWidget(Chart1, 1);
    auto *lamps = new QGroupBox(QStringLiteral("Alarm Status of Each Channel"), tabMonitor);
    lamps->setObjectName(QStringLiteral("GroupBox40"));
    auto *lampRow = new QHBoxLayout(lamps);
    // Four lamps are made whatever the channel count, since the poll sets all four without testing
    // for null. Their names run from Shape3 for channel 1 to Shape6 for channel 4.
    for (int c = 0; c < 4; ++c) {
        lampRow->addWidget(new QLabel(QStringLiteral("Channel %1").arg(c + 1), lamps));
        AlarmLamps[std::size_t(c)] = new TYesNoShape(lamps);
        AlarmLamps[std::size_t(c)]->setObjectName(QStringLiteral("Shape%1").arg(c + 3));
        lampRow->addWidget(AlarmLamps[std::size_t(c)]);
    }
    // With a single channel the group is only hidden; its lamps still exist and are still updated.
    lamps->setVisible(m_shape.channels > 1);
    monitor->addWidget(lamps);
    // Connected last on purpose: a QTabWidget emits currentChanged when its first tab is added,
    // and pgcMulChange uses Chart1, which does not exist at that point.
    connect(pgcMul, &QTabWidget::currentChanged, this, &TfmEncMux::pgcMulChange);
}

// Returning to the first page also ends monitoring: if the monitor page was showing,
// setCurrentIndex emits currentChanged, and pgcMulChange clears the chart and stops the timer.
void TfmEncMux::InitUI()
{
    pgcMul->setCurrentIndex(0);
    pgcEnMul->setCurrentIndex(0);
    PageControl3->setCurrentIndex(0);
    btnGet->setText(Text(TextId::Get));
    frPidFilter1->lblTitle->setText(QStringLiteral("PID Filter Table"));
    frPidFilter1->btnGetPidFilterTable->setText(QStringLiteral("Refresh"));
    frPidFilter1->btnWritePidFilterTable->setText(QStringLiteral("Setting"));
    fmNIT1->InitTexts();
    // Fills the lists of the general page (first row selected) and binds the exit clamps.
    m_params->binder().Bind();
}

// The base call comes first because the address is then read back through GetDeviceIp. The store
// keeps at most 16 characters, and a dotted IPv4 address needs no more than 15, as in
// 255.255.255.255.
void TfmEncMux::SetDevice(const QString &ip, int port)
{
    TfmDev::SetDevice(ip, port);
    EncMuxStore(m_shape.type).ip = GetDeviceIp().left(16);
}

void TfmEncMux::FactorySetting()
{
}

// The check has to follow the base call, so that a timer started there is stopped again when
// another page is in front. With the monitor page in front the base class alone decides.
void TfmEncMux::SetActive(bool active)
{
    TfmDev::SetActive(active);
    // The base timer (status poll and monitor) runs only while the monitor page shows.
    if (pgcMul->currentWidget() != tabMonitor)
        Timer1->stop();
}

bool TfmEncMux::TimerRunning() const
{
    return Timer1->isActive();
}

void TfmEncMux::btnGetClick()
{
    // The hardware variant, the parameter block and the Auto flags, each waiting for its answer (the
    // flags up to seconds): one job on copies of the address and requests, whose reads are taken only
    // once it is Done for the unit it began with. A Cancel keeps every control as it was.
    const auto read = ReadVariantBlockAndMore<std::optional<std::vector<bool>>>(
        this, QStringLiteral("Reading the parameters"), GetDeviceIp(), GetDevicePort(), *m_params,
        [type = m_shape.type, channels = m_shape.channels, flagsTimeoutMs = AutoFlagsTimeoutMs](const QString &ip,
                                                                                                 int port) {
            return panels::ReadEncMuxAutoFlags(ip, port, type, channels, flagsTimeoutMs);
        });
    // An empty result means the job was not completed for its unit; returning here leaves the
    // variant, the fields and the Auto boxes as they were.
    if (!read)
        return;
    // Without an answer m_variant keeps the value of an earlier Get, or 0 if there was none.
    if (read->variantAnswered)
        m_variant = read->variant;
    m_params->TakeRead(read->params, read->block);
    // Without a usable reply the hidden boxes stay as they are.
    if (const auto &flags = read->more) {
        // Bounded by both sizes: if four frames met a reply of two flags, the first two boxes
        // would be set and the others left alone.
        for (std::size_t i = 0; i < Frames.size() && i < flags->size(); ++i) {
            // Keeps setChecked from running whatever is connected to the box, as this is a value
            // from the device and not a choice of the user.
            const QSignalBlocker quiet(Frames[i]->chkAuto);
            Frames[i]->chkAuto->setChecked((*flags)[i]);
        }
    }
}

void TfmEncMux::btnSetClick()
{
    // The result is filled inside the guard. When a field fails its conversion the guard returns
    // false and the method ends before the result is looked at. Of the results, only NoReply is
    // reported here.
    BlockExchangeResult result = BlockExchangeResult::Ok;
    // Every field of every frame and of the general page is checked before the datagram.
    if (!GuardConversion([&] { result = m_params->Set(); }, this))
        return;
    if (result == BlockExchangeResult::NoReply)
        reportNoReply(QStringLiteral("Set: the device did not answer the parameter block"));
}

void TfmEncMux::btnTessalyClick()
{
    if (OpenTableEditor)
        OpenTableEditor(GetDeviceIp(), 2);
    else
        ShowTableEditor(GetDeviceIp(), 2);
}

void TfmEncMux::reportNoReply(const QString &what)
{
    ReportDeviceFailure(what);
}

// Compares the page widget and not the index, so the tabs can be reordered. The chart is cleared
// on every change, also on leaving the monitor page, so samples from two separate visits are never
// joined into one curve.
void TfmEncMux::pgcMulChange(int index)
{
    Chart1->Reset();
    if (pgcMul->widget(index) == tabMonitor)
        Timer1->start();
    else
        Timer1->stop();
}

void TfmEncMux::PollStatus()
{
    // Everything that depends on widgets or on the panel is copied here, before the work starts;
    // the worker lambda captures these values and not the panel itself.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const int type = m_shape.type;
    const bool monitorShown = pgcMul->currentWidget() == tabMonitor;
    const bool online = IsDeviceOnline();
    PollOffGuiThread<EncMuxPollResult>(
        this, m_pollBusy,
        [ip, port, type, monitorShown, online] {
            EncMuxPollResult r;
            // Asked first on each poll: if another device type, or nothing, answers at the
            // address, neither the alarm lamps nor the monitor values are read from it.
            r.typeMatched = QueryDeviceType(ip, port) == type;
            if (!r.typeMatched)
                return r;
            r.lamps = panels::ReadEncMuxAlarmLamps(ip, port);
            if (monitorShown) {
                r.monitorRan = true;
                // Offline, the monitor read is skipped but the result is still shown, so the texts
                // and the chart move on with the default-constructed values.
                if (online)
                    r.monitor = panels::ReadEncMuxMonitor(ip, port, type);
            }
            return r;
        },
        [this](const EncMuxPollResult &r) {
            if (!r.typeMatched)
                return;
            if (r.lamps) {
                for (std::size_t c = 0; c < AlarmLamps.size(); ++c)
                    AlarmLamps[c]->setLamp((*r.lamps)[c] ? LampColour::Red : LampColour::Green);
            }
            if (!r.monitorRan)
                return;
            auto &store = EncMuxStore(m_shape.type);
            // The maximum lives in the type's store and only rises here. Rates of 3000, 5200 and
            // 4100 kbit/s leave it at 5200, shown as 5.2. The cast gives std::max two arguments of
            // the same type.
            store.maxRateKbits = std::max(store.maxRateKbits, std::int32_t(r.monitor.rateKbits));
            // asprintf takes its arguments as the format dictates and does not check them, so each
            // language's text must keep the order used here: a string first, then the value.
            edtCurPrgCount->setText(QString::asprintf(TextUtf8(TextId::CurrentProgramCountFmt), "", r.monitor.programs));
            edtCurStream->setText(QString::asprintf(TextUtf8(TextId::CurrentBitrateFmt), "", r.monitor.rateKbits * 0.001));
            edtMaxStream->setText(QString::asprintf(TextUtf8(TextId::MaxBitrateFmt), "", store.maxRateKbits * 0.001));
            // Scaled like the text fields: 150000 kbit/s is plotted at 150, just under the axis
            // maximum of 160.
            Chart1->AddSample({double(r.monitor.rateKbits / 1000)});
        });
}

} // namespace orvik
