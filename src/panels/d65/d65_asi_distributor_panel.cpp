/*
 * Builds a two-page device panel on three block bindings: the six output selectors, the service IP
 * and the polled counts of the two inputs. InitUI binds them to their controls and sets the
 * captions. Get reads the outputs and then the service IP; Set collects both blocks and writes
 * them in the opposite order. While the monitor page is current, a poll passes its counts through
 * the afterShow hook to showRates, which turns them into rates, running maxima and one chart
 * sample.
 */
#include "panels/d65/d65_asi_distributor_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/core/d65_blocks.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/block_set.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using panels::D65OutputsRequests;
using panels::D65RatesRequests;
using panels::D65ServiceIpRequests;
using panels::kD65DeviceType;
using panels::kD65OutputsLayout;
using panels::kD65RatesLayout;
using panels::kD65ServiceIpLayout;

namespace {

// In the unit of the chart samples, which showRates makes from kbit/s times 0.001: 70 stands for
// 70000 kbit/s.
constexpr double kD65AxisMaximum = 70;
const QColor kD65Lime(0, 255, 0);

// Read-only because showRates overwrites the text after a poll. The style sheet takes the colour
// in the "#rrggbb" form that QColor::name() gives, so Qt::darkGreen becomes "color: #008000".
QLineEdit *d65RateEdit(QWidget *parent, const char *name, const QColor &colour)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1StringView(name));
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));
    return edit;
}

// Passes on the array's own storage as pointer and length, so the array must stay alive and
// unchanged while the result is in use.
ConstBytes d65Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

// Creates the widgets without captions, then the bindings, then the signals. The page-change
// handler is connected after both tabs exist, since QTabWidget already emits currentChanged when
// its first tab is added.
TfmD64Allocator::TfmD64Allocator(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmD64Allocator"));
    FDevType = kD65DeviceType;

    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    fill->addWidget(pgc);

    tabParm = new QWidget(pgc);
    tabParm->setObjectName(QStringLiteral("tabParm"));
    pgc->addTab(tabParm, QString());
    auto *grid = new QGridLayout(tabParm);
    for (int i = 0; i < 6; ++i) {
        auto *group = new RadioGroup(tabParm);
        // Object names count from 1 while the array counts from 0: i = 4 is rgOUTChannel5 and sits
        // in grid row 1, column 1.
        group->setObjectName(QStringLiteral("rgOUTChannel%1").arg(i + 1));
        rgOUTChannel[std::size_t(i)] = group;
        grid->addWidget(group, i / 3, i % 3);
    }
    lblService_ip = new QLabel(tabParm);
    lblService_ip->setObjectName(QStringLiteral("lblService_ip"));
    pnlService_ip = new QWidget(tabParm);
    pnlService_ip->setObjectName(QStringLiteral("pnlService_ip"));
    auto *ipFill = new QHBoxLayout(pnlService_ip);
    ipFill->setContentsMargins(0, 0, 0, 0);
    ipService = new TIPEdit(pnlService_ip);
    ipService->setObjectName(QStringLiteral("ipService"));
    ipFill->addWidget(ipService);
    grid->addWidget(lblService_ip, 2, 0);
    grid->addWidget(pnlService_ip, 2, 1);

    btnGet = new QPushButton(tabParm);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(tabParm);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    grid->addLayout(buttons, 3, 0, 1, 3);
    // Row 4 holds nothing and takes the spare height, which keeps rows 0 to 3 together at the top.
    grid->setRowStretch(4, 1);

    tabMonitor = new QWidget(pgc);
    tabMonitor->setObjectName(QStringLiteral("tabMonitor"));
    pgc->addTab(tabMonitor, QString());
    auto *monitor = new QVBoxLayout(tabMonitor);
    Chart1 = new TRateChart({{Qt::yellow, kD65Lime}, 0, kD65AxisMaximum, 25, -100}, tabMonitor);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    monitor->addWidget(Chart1, 1);
    auto *texts = new QGridLayout;
    edtCurStream1 = d65RateEdit(tabMonitor, "edtCurStream1", Qt::darkYellow);
    edtMaxStream1 = d65RateEdit(tabMonitor, "edtMaxStream1", Qt::darkYellow);
    edtCurStream2 = d65RateEdit(tabMonitor, "edtCurStream2", Qt::darkGreen);
    edtMaxStream2 = d65RateEdit(tabMonitor, "edtMaxStream2", Qt::darkGreen);
    texts->addWidget(edtCurStream1, 0, 0);
    texts->addWidget(edtMaxStream1, 0, 1);
    texts->addWidget(edtCurStream2, 1, 0);
    texts->addWidget(edtMaxStream2, 1, 1);
    monitor->addLayout(texts);

    // The bindings get functions instead of values, so a call yields the address the panel has at
    // that moment.
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    m_outputs = new TBlockBinding(this, kD65OutputsLayout, D65OutputsRequests(), address);
    m_serviceIp = new TBlockBinding(this, kD65ServiceIpLayout, D65ServiceIpRequests(), address);
    m_rates = new TBlockBinding(this, kD65RatesLayout, D65RatesRequests(), address);
    m_rates->afterShow = [this](const QByteArray &counts) { showRates(counts); };

    connect(btnGet, &QPushButton::clicked, this, &TfmD64Allocator::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmD64Allocator::btnSetClick);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(pgc, &QTabWidget::currentChanged, this, [this] {
        if (pgc->currentWidget() == tabMonitor)
            tabMonitorShow();
    });
}

// May run again, for instance to renew the captions; the binding step is guarded and happens once.
void TfmD64Allocator::InitUI()
{
    if (!m_bound) {
        // Fills each group with "ASI1" and "ASI2", "ASI1" selected.
        for (TBlockBinding *binding : {m_outputs, m_serviceIp, m_rates})
            binding->binder().Bind();
        // Without this mark a second call would bind again and set the selectors back to "ASI1",
        // losing what was read.
        m_bound = true;
    }
    for (int i = 0; i < 6; ++i)
        rgOUTChannel[std::size_t(i)]->setTitle(QStringLiteral("Channel %1").arg(i + 1));
    {
        // Blocks currentChanged for this switch alone; the braces end the blocking before the
        // captions are set.
        const QSignalBlocker quiet(pgc);
        pgc->setCurrentWidget(tabParm);
    }
    pgc->setTabText(pgc->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    pgc->setTabText(pgc->indexOf(tabParm), Text(TextId::Parameters));
    btnSet->setText(Text(TextId::Set));
    btnGet->setText(Text(TextId::Get));
    lblService_ip->setText(Text(TextId::ServiceIp));
    Chart1->setTitle(Text(TextId::RealtimeMonitor));
}

// The base call comes first because IsActive() is asked right after it. The read goes through the
// button, and QPushButton::click() does nothing while the button is disabled.
void TfmD64Allocator::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsDeviceOnline() && IsActive())
        btnGet->click();
    // Runs on deactivation too, so the chart starts empty either way; the maxima in m_maxRate are
    // left alone.
    tabMonitorShow();
}

// Reads the outputs and the service IP back into the controls; nothing is written here.
void TfmD64Allocator::FactorySetting()
{
    btnGet->click();
}

// The axis maximum is set after the reset, so the chart ends up with the same scale as at
// construction.
void TfmD64Allocator::tabMonitorShow()
{
    Chart1->Reset();
    Chart1->setAxisMaximum(kD65AxisMaximum);
}

// Stops at the first block that fails: the service IP is then not requested and its edit keeps
// what it showed.
void TfmD64Allocator::btnGetClick()
{
    if (m_outputs->Get() != BlockExchangeResult::Ok)
        return;
    m_serviceIp->Get();
}

void TfmD64Allocator::btnSetClick()
{
    // Both blocks were read from this unit: before a read the service IP shows 0.0.0.0, which would
    // leave the unit unreachable. The service IP goes first; the outputs go only once it was echoed.
    SetBlocks({{m_outputs, m_serviceIp}}, btnSet, QStringLiteral("Parameters"), {}, [this](const TCollectedBlocks &blocks) {
        // The address is taken once for both steps, so the two writes can't be aimed at different
        // units.
        const QString ip = GetDeviceIp();
        const int port = GetDevicePort();
        // The collected blocks follow the order of the list given to SetBlocks, so blocks[0] holds
        // the outputs and blocks[1] the service IP, while the steps run the other way round.
        return TWriteSteps{{QStringLiteral("service IP"), BlockWriteSend(ip, port, m_serviceIp->requests(), blocks[1]), {}, 1},
                           {QStringLiteral("outputs"), BlockWriteSend(ip, port, m_outputs->requests(), blocks[0]), {}, 0}};
    });
}

// With the parameter page in front nothing is read, so the maxima don't advance during that time
// either.
void TfmD64Allocator::PollStatus()
{
    if (pgc->currentWidget() == tabMonitor)
        m_rates->Poll();
}

void TfmD64Allocator::showRates(const QByteArray &counts)
{
    const QByteArray empty;
    std::array<std::int64_t, 2> rate{};
    for (std::size_t i = 0; i < 2; ++i) {
        // Multiplying before dividing loses the fraction just once: a count of 10000 gives 1880000
        // / 128 = 14687 kbit/s. Dividing 188 by 128 first would leave a factor of 1.
        rate[i] = ReadFieldValue(d65Bytes(counts), kD65RatesLayout.rows[i]) * 188 / 128;
        // Starts from zero and survives chart resets and page changes, so it covers the panel's
        // whole life.
        m_maxRate[i] = std::max(m_maxRate[i], rate[i]);
    }
    const char *names[] = {"A", "B"};
    QLineEdit *current[] = {edtCurStream1, edtCurStream2};
    QLineEdit *maximum[] = {edtMaxStream1, edtMaxStream2};
    for (std::size_t i = 0; i < 2; ++i) {
        // The text for this id must, in whichever language, take a string and then a double, in
        // that order; asprintf has undefined behaviour with a format that doesn't match its
        // arguments.
        current[i]->setText(QString::asprintf(TextUtf8(TextId::CurrentBitrateFmt), names[i], double(rate[i]) * 0.001));
        maximum[i]->setText(QString::asprintf(TextUtf8(TextId::MaxBitrateFmt), names[i], double(m_maxRate[i]) * 0.001));
    }
    // The order of the values matches the colours given to the chart in the constructor: first
    // input yellow, second lime.
    Chart1->AddSample({double(rate[0]) * 0.001, double(rate[1]) * 0.001});
}

// Returns the panel before InitUI has run; until then its tabs and buttons have no captions and
// the bindings are not bound.
TfmDev *CreateTfmD64Allocator(QWidget *owner)
{
    return new TfmD64Allocator(owner);
}

} // namespace orvik
