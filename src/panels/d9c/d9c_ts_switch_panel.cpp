/*
 * Shows the input choice of a TS switch and charts its bit rates. The input choice is read and
 * written by a block binding tied to the Get and Set buttons. Each poll asks for the rates of the
 * view chosen on the tab bar, on a worker thread, and the reply comes back to AddRateSample as one
 * more chart sample. InitUI must run before use, since it binds the choice and fills the tabs.
 */
#include "panels/d9c/d9c_ts_switch_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/core/encoder_mul_exchange.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::D9CRateRequest;
using panels::D9CRequests;
using panels::D9CSeriesValues;
using panels::D9CView;
using panels::kD9CDeviceType;
using panels::kD9CHidden;
using panels::kD9CInputLayout;
using panels::kD9CRateTimeoutMs;

namespace {

constexpr double kD9CAxisMaximum = 220;
constexpr int kD9CWindow = 25;
constexpr int kD9CLabelCycle = 1000;

TRateChart::Options d9cChartOptions()
{
    TRateChart::Options options;
    options.colours = {Qt::red,          QColor(0, 128, 0), Qt::blue,         Qt::cyan,          Qt::magenta,
                       Qt::yellow,       Qt::black,         QColor(128, 0, 0), QColor(0, 128, 0), QColor(0, 0, 128)};
    options.axisMinimum = 0;
    options.axisMaximum = kD9CAxisMaximum;
    options.window = kD9CWindow;
    options.emptyValue = kD9CHidden;
    return options;
}

} // namespace

TfmD9C::TfmD9C(QWidget *owner)
    : TfmDev(owner)
{
    FDevType = kD9CDeviceType;
    setObjectName(QStringLiteral("TfmD9C"));
    auto *fill = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lblInputSelect = Named(new QLabel(this), "lblInputSelect");
    cbInputSelect = Named(new QComboBox(this), "cbInputSelect");
    top->addWidget(lblInputSelect);
    top->addWidget(cbInputSelect);
    top->addStretch();
    fill->addLayout(top);
    TabSet1 = Named(new QTabBar(this), "TabSet1");
    fill->addWidget(TabSet1);
    Chart1 = Named(new TRateChart(d9cChartOptions(), this), "Chart1"); // the chart itself is made on first show
    fill->addWidget(Chart1, 1);
    auto *bottom = new QHBoxLayout;
    btnGet = Named(new QPushButton(this), "btnGet");
    btnSet = Named(new QPushButton(this), "btnSet");
    bottom->addStretch();
    bottom->addWidget(btnGet);
    bottom->addWidget(btnSet);
    fill->addLayout(bottom);

    // Address and port are passed as functions, because no device is bound yet while the panel is
    // being built.
    m_input = new TBlockBinding(this, kD9CInputLayout, D9CRequests(),
                                {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    m_input->OwnButtons(btnGet, btnSet);
}

void TfmD9C::InitUI()
{
    // A repeated InitUI renews texts, tabs and chart but does not bind a second time.
    if (!m_bound) {
        m_input->binder().Bind(); // the nine choices, "ASI1" selected
        m_bound = true;
    }
    Chart1->Reset();
    Chart1->setTitle(Text(TextId::RealtimeMonitor));
    lblInputSelect->setText(Text(TextId::InputSelect));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    // Removing and adding tabs changes the current index; the blocker keeps TabSet1 from
    // signalling that until the function ends.
    const QSignalBlocker quiet(TabSet1);
    while (TabSet1->count() > 0)
        TabSet1->removeTab(0);
    for (const char *view : {"Input Effective Bitrates", "Input Total Bitrates", "Output Total Bitrates"})
        TabSet1->addTab(QString::fromLatin1(view));
    TabSet1->setCurrentIndex(0);
}

void TfmD9C::SetActive(bool active)
{
    // The base class goes first, and the test below asks IsActive() for the resulting state
    // instead of trusting the argument.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD9C::FactorySetting()
{
    btnGet->click();
}

D9CView TfmD9C::shownView() const
{
    switch (TabSet1->currentIndex()) {
    case 1:
        return D9CView::InputTotal;
    case 2:
        return D9CView::OutputTotal;
    // Also covers index -1, which a tab bar without tabs returns before InitUI.
    default:
        return D9CView::InputEffective;
    }
}

void TfmD9C::PollStatus()
{
    // Read here on the GUI thread, as the worker must not touch widgets. The view travels with the
    // request, so the reply is decoded as what was asked for even if the operator changes the tab
    // meanwhile.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const D9CView view = shownView();
    PollOffGuiThread<QByteArray>(
        this, m_pollBusy,
        [ip, port, view] { return panels::EncoderExchange(ip, port, D9CRateRequest(view), 1024, kD9CRateTimeoutMs); },
        [this, view](const QByteArray &reply) { AddRateSample(view, reply); });
}

void TfmD9C::AddRateSample(D9CView view, const QByteArray &reply)
{
    const auto values = D9CSeriesValues(view, reply);
    Chart1->AddSample(values);
    ++m_sampleCounter;
    m_lastLabel = QString::number(m_sampleCounter);
    // Wraps after the label is made: the 1000th sample is labelled "1000" and leaves the counter
    // at 0, so the next one is "1".
    m_sampleCounter %= kD9CLabelCycle;
}

TfmDev *CreateTfmD9C(QWidget *owner)
{
    return new TfmD9C(owner);
}

} // namespace orvik
