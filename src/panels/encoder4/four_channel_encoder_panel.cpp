/*
 * Builds the panel of a four-channel H.264 encoder: a common page, four channel frames made by the
 * type's factory, the multiplexer page, the monitor page and a Get/Set button row. Get reads the
 * unit in one background job and then fills the kept values and controls; Set collects every
 * control first and then writes step by step. The two share the kept TTL, the profile pairs and
 * the main block, each of which must have been read from the bound unit before Set sends anything.
 * InitUI has to run once before use, as it binds the controls, and a separate poll feeds the
 * monitor page.
 */
#include "panels/encoder4/four_channel_encoder_panel.h"

#include "editors/frames/tfm_monitor1_out.h"
#include "panels/core/d66_blocks.h"
#include "panels/core/encoder_mul_exchange.h"
#include "panels/encoder4/encoder_channel_frame.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::EncoderMonitorSample;
using panels::EncoderProfileBlock;
using panels::GetEncoderMonitorSample;
using panels::GetEncoderProfileBlock;
using panels::GetEncoderTtl;
using panels::SetEncoderProfileBlock;
using panels::SetEncoderTtl;
using panels::kEncoderMulChannels;
using panels::kEncoderMulProgramsPerChannel;

// The base constructor has already made pgc and the panel's column, so pages can be added at once.
// makeFrame is called once per channel and must return a frame, since the result is used without a
// test.
TFourChannelEncoderPanel::TFourChannelEncoderPanel(std::uint8_t type, const TBlockLayout &layout,
                                                   const TBlockRequests &requests, const FrameFactory &makeFrame,
                                                   QWidget *owner)
    : TEncoderMulPanel(type, {}, kEncoderMulChannels, kEncoderMulProgramsPerChannel, owner)
    , m_type(type)
{
    // Common page.
    tabCommon = Named(new QWidget(pgc), "tabCommon");
    pgc->addTab(tabCommon, QString());
    m_commonColumn = new QVBoxLayout(tabCommon);
    auto *common = new QFormLayout;
    m_commonColumn->addLayout(common);
    AddOutputAddressRows(tabCommon, common);
    lblOutput_stream = Named(new QLabel(tabCommon), "lblOutput_stream");
    pnlOutput_stream = Named(new QWidget(tabCommon), "pnlOutput_stream");
    pnlOutput_stream->setMinimumSize(260, 24);
    scbOutput_stream = Named(new TExtrScrollBar(pnlOutput_stream), "scbOutput_stream");
    (new QHBoxLayout(pnlOutput_stream))->addWidget(scbOutput_stream);
    pnlOutput_stream->layout()->setContentsMargins(0, 0, 0, 0);
    common->addRow(lblOutput_stream, pnlOutput_stream);
    lblorg_network_id = Named(new QLabel(tabCommon), "lblorg_network_id");
    edtorg_network_id = Named(new QLineEdit(tabCommon), "edtorg_network_id");
    common->addRow(lblorg_network_id, edtorg_network_id);
    lblTrans_stream_id = Named(new QLabel(tabCommon), "lblTrans_stream_id");
    edtTrans_stream_id = Named(new QLineEdit(tabCommon), "edtTrans_stream_id");
    common->addRow(lblTrans_stream_id, edtTrans_stream_id);
    chkIp_out_enable = Named(new QCheckBox(tabCommon), "chkIp_out_enable");
    common->addRow(chkIp_out_enable);
    // In no form row and hidden at once, but it must exist because InitUI sets its caption.
    chkSDT_insert = Named(new QCheckBox(tabCommon), "chkSDT_insert");
    chkSDT_insert->hide();
    lblTTL = Named(new QLabel(QStringLiteral("IP TTL"), tabCommon), "lblTTL");
    CsedtTTL = Named(new QSpinBox(tabCommon), "CsedtTTL");
    // The range keeps the value within one byte, so the std::uint8_t cast in btnSetClick loses
    // nothing.
    CsedtTTL->setRange(0, 255);
    common->addRow(lblTTL, CsedtTTL);
    btnTessaly = Named(new QPushButton(tabCommon), "btnTessaly");
    common->addRow(btnTessaly);

    // Channel pages.
    for (int k = 0; k < 4; ++k) {
        // Object names count from 1 while the arrays count from 0: k = 2 gives "tabCH3" and,
        // below, "fmD66EncoderCh3".
        tabCH[std::size_t(k)] = Named(new QWidget(pgc), QByteArray("tabCH").append(char('1' + k)).constData());
        pgc->addTab(tabCH[std::size_t(k)], QString());
        TEncoderChannelFrame *channel = makeFrame(tabCH[std::size_t(k)]);
        channel->setObjectName(QStringLiteral("fmD66EncoderCh%1").arg(k + 1));
        (new QVBoxLayout(tabCH[std::size_t(k)]))->addWidget(channel);
        m_frames[std::size_t(k)] = channel;
    }

    // Appended after the channels, so the tabs run common 0, channels 1 to 4, multiplexer 5,
    // monitor 6.
    AddMulPage();
    AddMonitorPage();

    auto *buttons = new QHBoxLayout;
    btnGet = Named(new QPushButton(this), "btnGet");
    btnSet = Named(new QPushButton(this), "btnSet");
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    panelColumn()->addLayout(buttons);

    // Address and port go in as functions, so they are looked up when called and follow a
    // rebinding instead of staying as they were at construction.
    m_params = new TBlockBinding(this, layout, requests,
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});

    // Rebinding forgets what was read from the unit left behind, and shows it gone.
    m_ttlItem = new TKeptItem(this, QStringLiteral("IP TTL"), [this] {
        m_ttl = 0;
        CsedtTTL->setValue(m_ttl);
    });
    m_profilesItem = new TKeptItem(this, QStringLiteral("H.264 profiles and levels"), [this] {
        // btnSetClick starts from a copy of m_profiles, so pairs left here would carry the old
        // unit's values into the next Set.
        m_profiles = EncoderProfileBlock{};
        for (TEncoderChannelFrame *channel : m_frames)
            channel->ShowProfilePair(panels::EncoderProfileLevel{0, 0});
    });
    // Shows a zero-filled block of the layout's full size. No profiles are passed, because
    // m_profilesItem resets those lists itself.
    new TKeptState(this, [this] { ShowChannels(QByteArray(m_params->layout().size, '\0'), std::nullopt); });

    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
    // StartPoll asks for samples only while the monitor page is current, so the frame is reset on
    // each arrival there. The signal also fires when code changes the page, as InitUI does.
    connect(pgc, &QTabWidget::currentChanged, this, [this] {
        if (pgc->currentWidget() == tabMonitor)
            fmMonitor->Reset();
    });
}

TFourChannelEncoderPanel::~TFourChannelEncoderPanel() = default;

void TFourChannelEncoderPanel::InitUI()
{
    fmMonitor->InitTexts();
    lblIp->setText(Text(TextId::IpAddress));
    // Pages are looked up by widget, so the captions stay right if the order of the tabs changes.
    pgc->setTabText(pgc->indexOf(tabMul), Text(TextId::Mux));
    pgc->setTabText(pgc->indexOf(tabCommon), Text(TextId::GeneralParameters));
    const TextId channels[] = {TextId::Channel1, TextId::Channel2, TextId::Channel3, TextId::Channel4};
    for (int k = 0; k < 4; ++k)
        pgc->setTabText(pgc->indexOf(tabCH[std::size_t(k)]), Text(channels[k]));
    pgc->setTabText(pgc->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    lblorg_network_id->setText(Text(TextId::OriginalNetworkIdHex));
    lblTrans_stream_id->setText(Text(TextId::TransportStreamIdHex));
    lblOutput_stream->setText(Text(TextId::OutputBitrate).trimmed() + QStringLiteral("(Kbps)  "));
    lblPort->setText(Text(TextId::Port));
    chkSDT_insert->setText(Text(TextId::SdtInsertion));
    chkIp_out_enable->setText(Text(TextId::IpOutputEnable));
    btnTessaly->setText(Text(TextId::PsiSiEditor));
    btnSet->setText(Text(TextId::Set));
    btnGet->setText(Text(TextId::Get));
    InitMulTexts();
    pgc->setCurrentWidget(tabCommon);
    // A repeated call renews the captions and returns to the common page, but stops here:
    // InitMulHelper creates a new TKeptState each time it runs, so a second pass would add
    // another.
    if (m_built)
        return;
    m_built = true;
    m_params->binder().Bind();
    InitMulHelper();
}

void TFourChannelEncoderPanel::FactorySetting()
{
    // Writes nothing to the unit: it presses Get, so the read takes the same path as the
    // operator's click, and a disabled button ignores it.
    btnGet->click();
}

void TFourChannelEncoderPanel::btnGetClick()
{
    // The TTL, the main block, the profile block and the type's own read, each waiting for its
    // answer: one job on copies of the address and requests, whose reads are taken only once it is
    // Done for the unit it began with. A Cancel keeps every control and kept value as it was.
    struct Reads
    {
        std::optional<std::uint8_t> ttl;
        // Starts as NotSent so that work stopped before the block read cannot pass for a good
        // read.
        BlockExchangeResult params = BlockExchangeResult::NotSent;
        QByteArray block;
        std::optional<EncoderProfileBlock> profiles;
        std::optional<QByteArray> own;
    };
    const TDeviceJobResult<Reads> read = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the general parameters"),
        [ip = GetDeviceIp(), port = GetDevicePort(), type = m_type, requests = m_params->requests(),
         size = m_params->layout().size, own = OwnRead()](TDeviceJobState &job) {
            Reads got;
            job.Step(0, 4);
            // A TTL that could not be read leaves the optional empty and does not stop the later
            // reads.
            got.ttl = GetEncoderTtl(ip, port, type);
            if (job.Cancelled())
                return got;
            job.Step(1, 4);
            got.block = QByteArray(size, '\0');
            got.params = ReadDeviceBlock(ip, port, requests, got.block);
            // Without the main block nothing more would be shown, so the remaining reads are
            // skipped.
            if (got.params != BlockExchangeResult::Ok || job.Cancelled())
                return got;
            job.Step(2, 4);
            EncoderProfileBlock profiles;
            if (GetEncoderProfileBlock(ip, port, type, profiles))
                got.profiles = profiles;
            job.Step(3, 4);
            // A type with no read of its own hands over an empty function.
            if (own && !job.Cancelled())
                got.own = own(ip, port);
            return got;
        });
    if (!read)
        return;
    if (read->ttl) {
        m_ttl = *read->ttl;
        // Marks the value as read from this unit, which RequireFilled asks for before a Set.
        m_ttlItem->Filled(BoundUnit());
    }
    if (m_params->TakeRead(read->params, read->block) != BlockExchangeResult::Ok)
        return;
    if (read->profiles) {
        m_profiles = *read->profiles;
        m_profilesItem->Filled(BoundUnit());
    }
    // Passes the profiles of this read, not m_profiles, so a failed profile read is told apart
    // from a good one.
    ShowChannels(m_params->kept(), read->profiles);
    // When only the TTL read failed, this shows the value kept earlier.
    CsedtTTL->setValue(m_ttl);
    // Called even when the type's own read gave nothing, so the override must accept an empty
    // optional.
    TakeOwnRead(read->own);
}

void TFourChannelEncoderPanel::btnSetClick()
{
    QByteArray block;
    // A profile or level list showing no row (the unit's value is none of its rows) sends the pair read.
    EncoderProfileBlock profiles = m_profiles;
    // All collecting ends before the first write: a bad number in channel 4 stops the Set with
    // channel 1 unsent too. The profiles are changed in a local copy, so m_profiles stays as read.
    const bool collected = GuardConversion(
        [&] {
            // Nothing goes out unless every block and value Set sends was read from the unit bound now.
            std::vector<TKeptWrite> writes{m_params->KeptWrite(), {m_ttlItem, BoundUnit()},
                                           {m_profilesItem, BoundUnit()}};
            for (const TKeptItem *own : OwnKeptItems())
                writes.push_back({own, BoundUnit()});
            RequireFilled(writes, btnSet, QStringLiteral("General Parameters"));
            // Collect must come first: it assigns the whole block, and CollectChannels then works
            // on that same block.
            block = m_params->Collect();
            CollectChannels(block, profiles);
            CollectOwn();
        },
        this);
    if (!collected)
        return;
    // The profile block, the type's own datagrams, the TTL and the main block, each only once the one
    // before was echoed, each waiting for its echo: a job with the progress form and Cancel. Each
    // value is kept as the unit's only once it went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const std::uint8_t type = m_type;
    const auto ttl = std::uint8_t(CsedtTTL->value());
    const TBlockRequests requests = m_params->requests();
    // Each step holds a name, a send that uses only copies, and what to keep once it went. If the
    // TTL step fails, for example, m_profiles already holds the new pairs while m_ttl and the main
    // block keep the old values.
    TWriteSteps steps{{QStringLiteral("H.264 profile and level"),
                       [ip, port, type, profiles] { return SetEncoderProfileBlock(ip, port, type, profiles); },
                       [this, profiles] { m_profiles = profiles; }}};
    for (TWriteStep &own : OwnWrites())
        steps.push_back(std::move(own));
    steps.push_back({QStringLiteral("IP TTL"), [ip, port, type, ttl] { return SetEncoderTtl(ip, port, type, ttl); },
                     [this, ttl] { m_ttl = ttl; }});
    steps.push_back({QStringLiteral("parameters"),
                     BlockWriteSend(ip, port, requests, block),
                     [this, block] { m_params->setKept(block); }});
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the general parameters"),
                              {ip, port, QString(), QStringLiteral("part of the general parameters")}, steps,
                              QStringLiteral("General Parameters"));
}

void TFourChannelEncoderPanel::StartPoll(bool withStatus)
{
    // Everything the worker needs is copied here; it touches nothing of the panel.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const std::uint8_t type = m_type;
    // Decided here because the worker may not look at the tabs.
    const bool withMonitor = pgc->currentWidget() == tabMonitor;
    PollOffGuiThread<PollResult>(
        this, m_pollBusy,
        [ip, port, type, withStatus, withMonitor] {
            PollResult result;
            // The flags travel with the result, so ApplyPoll goes by what was asked when the poll
            // began, even if the operator has since changed the page.
            result.withStatus = withStatus;
            result.withMonitor = withMonitor;
            if (withStatus) {
                QueryDeviceStatus(ip, port, result.status);
                result.variant = QueryHardwareVariant(ip, port);
            }
            if (withMonitor)
                result.sample = GetEncoderMonitorSample(ip, port, type);
            return result;
        },
        [this](const PollResult &result) { ApplyPoll(result); });
}

void TFourChannelEncoderPanel::ApplyPoll(const PollResult &result)
{
    // A poll begun on another page carries no sample, so it must not add an empty one to the
    // monitor.
    if (result.withMonitor)
        MonitorAddSample(fmMonitor, result.sample.programCount, result.sample.rateKbps);
}

void TFourChannelEncoderPanel::btnRefreshOutClick()
{
    // The base method does not check the typed time-out, and MulTableTimeoutMs falls back to 60000
    // ms for text it cannot read. With "abc" typed, this check shows the message and reads
    // nothing, instead of waiting up to 60 seconds per table.
    if (timeoutTyped())
        TEncoderMulPanel::btnRefreshOutClick();
}

} // namespace orvik
