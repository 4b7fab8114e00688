#include "panels/d17/ds3_qam_modulator_panel.h"

#include "editors/frames/tfm_monitor1_out.h"
#include "panels/base/dev_mange.h"
#include "panels/core/ds3_modulator_blocks.h"
#include "panels/transmux/float_data_keys.h"
#include "panels/transmux/transmux_mux_page.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace orvik {

namespace {

template <typename W>
W *ds3Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TfmDs3QamModulator::TfmDs3QamModulator(QWidget *owner) : TfmD4E(owner, panels::kDs3WireType)
{
    setObjectName(QStringLiteral("TfmDs3QamModulator"));
}

TfmDs3QamModulator::~TfmDs3QamModulator() = default;

TTransmuxProfile TfmDs3QamModulator::muxProfile() const
{
    return {std::uint8_t(panels::kDs3WireType),
            {QStringLiteral("DS3 IN"), QStringLiteral("ASI IN 1")},
            {QStringLiteral("DS3 OUT"), QStringLiteral("ASI OUT 1")},
            {QStringLiteral("ASI1"), QStringLiteral("ASI2"), QStringLiteral("QPSK"), QStringLiteral("ASI3")}};
}

bool TfmDs3QamModulator::deviceOnline() const
{
    return GetDevMange()->Contains(GetDeviceIp(), panels::kDs3TreeType);
}

void TfmDs3QamModulator::Timer1Timer()
{
    // The online list holds this unit under its tree type; no online or offline notice.
    if (deviceOnline())
        PollStatus();
}

void TfmDs3QamModulator::buildQamPage()
{
    tabParameters = ds3Named(new QWidget(pgcMain), "tabParameters");
    auto *page = new QVBoxLayout(tabParameters);
    auto *grid = new QGridLayout;
    page->addLayout(grid);
    edtFreq = ds3Named(new QLineEdit(tabParameters), "edtFreq");
    edtSymbol_rate = ds3Named(new QLineEdit(tabParameters), "edtSymbol_rate");
    edtRf = ds3Named(new QLineEdit(tabParameters), "edtRf");
    cbQamMode = ds3Named(new QComboBox(tabParameters), "cbQamMode");
    cbCenterFreqMode = ds3Named(new QComboBox(tabParameters), "cbCenterFreqMode");
    cbds3Protocol = ds3Named(new QComboBox(tabParameters), "cbds3Protocol");
    rgFreqReverse = ds3Named(new RadioGroup(QStringLiteral("Spectrum Invert"), tabParameters), "rgFreqReverse");
    rgEncodeMode = ds3Named(new RadioGroup(QStringLiteral("Encode Mode"), tabParameters), "rgEncodeMode");
    // Shown without function on this unit.
    rgNitInsert = ds3Named(new RadioGroup(QStringLiteral("NIT Insertion"), tabParameters), "rgNitInsert");
    rgNitInsert->addItem(QStringLiteral("Enable"), 1);
    rgNitInsert->addItem(QStringLiteral("Disable"), 0);
    int row = 0;
    for (const auto &[caption, control] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Frequency (MHz)", edtFreq},
             {"Symbol Rate", edtSymbol_rate},
             {"RF ATT(dB)", edtRf},
             {"Qam Mode", cbQamMode},
             {"IF Setting", cbCenterFreqMode},
             {"DS3 Protocol", cbds3Protocol}}) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), tabParameters), row, 0);
        grid->addWidget(control, row++, 1);
    }
    grid->addWidget(rgFreqReverse, row++, 0, 1, 2);
    grid->addWidget(rgEncodeMode, row++, 0, 1, 2);
    grid->addWidget(rgNitInsert, row++, 0, 1, 2);
    for (QLineEdit *edit : {edtFreq, edtSymbol_rate, edtRf})
        BindFloatDataKeys(edit);
    auto *inserts = new QHBoxLayout;
    for (const char *text : {"Pat Insert", "Pmt Insert", "Sdt Insert"})
        inserts->addWidget(new QCheckBox(QString::fromLatin1(text), tabParameters));
    inserts->addWidget(new QPushButton(QStringLiteral("Get Original SI"), tabParameters));
    inserts->addStretch(1);
    page->addLayout(inserts);
    buildIdControls(tabParameters);
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTS_ID")))
        label->setText(QStringLiteral("TS ID"));
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTeleOrgNetworkId")))
        label->setText(QStringLiteral("Original Network ID"));
    addQamPageButtons(tabParameters, page, QStringLiteral("Refresh"), QStringLiteral("Set"));
    pgcMain->addTab(tabParameters, QStringLiteral("QAM"));

    m_qam = new TBlockBinding(tabParameters, panels::kDs3QamLayout, panels::Ds3QamRequests(),
                              {[this] { return m_ipCopy; }, [this] { return GetDevicePort(); }});
    m_qam->binder().Bind();
    // A Get that arrived reads the stream parameters after it.
    connect(m_qam, &TBlockBinding::gotBlock, this, [this] {
        btnGetStreamId->click();
        btnPidMappingGet->click();
        btnOrgNetworkIdGet->click();
    });
}

void TfmDs3QamModulator::activated(bool active)
{
    forgetSettings();
    if (!active)
        return;
    btnGetInput->click();
    if (deviceOnline())
        tabMux->btnRefreshOut->click();
}

void TfmDs3QamModulator::PollStatus()
{
    if (!m_qam)
        return;
    struct Ds3Poll {
        bool monitor = false;
        int programCount = 0;
        int rate = 0;
        std::optional<QByteArray> block;
    };
    const QString ip = m_ipCopy;
    const int port = GetDevicePort();
    const bool monitor = pgcMain->currentWidget() == tabMonitor;
    const TBlockRequests requests = m_qam->requests();
    PollOffGuiThread<Ds3Poll>(
        this, m_pollBusy,
        [ip, port, monitor, requests] {
            Ds3Poll poll;
            poll.monitor = monitor;
            if (monitor && !ReadMonitorCounters(ip, port, std::uint8_t(panels::kDs3WireType), poll.programCount,
                                                poll.rate)) {
                poll.programCount = 0;
                poll.rate = 0;
            }
            QByteArray block(panels::kDs3QamBlockSize, '\0');
            if (ReadDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok)
                poll.block = block;
            return poll;
        },
        [this](const Ds3Poll &poll) {
            if (poll.monitor)
                MonitorAddSample(monitorFrame(), poll.programCount, poll.rate);
            // The lamps only: the block a Set sends stays the last Get's.
            if (poll.block)
                tabMux->ShowLockFlags(std::uint8_t(poll.block->at(panels::kDs3LockFlagsOffset)));
        });
}

bool TfmDs3QamModulator::LoadDevCfg(const QString &)
{
    return false; // this unit's settings file is not built yet
}

bool TfmDs3QamModulator::SaveDevCfg(const QString &)
{
    return false;
}

TfmDev *CreateTfmDs3QamModulator(QWidget *owner)
{
    return new TfmDs3QamModulator(owner);
}

} // namespace orvik
