/*
 * Runs the device panel of a four-channel encoder: an encoder page with common settings and one
 * frame per channel, the multiplex and monitor pages of the base class, and a PID pass-through
 * page. Reads run as jobs on copies of the address, and their results reach the controls only when
 * the job is done. Writes are collected and checked in full first, then sent step by step. What
 * was last read is remembered per unit, so that Set refuses or leaves out values never read from
 * the unit it addresses. InitUI must run before the panel is used, since it binds the parameter
 * fields and the multiplex helper.
 */
#include "panels/d57/new4in1_encoder_panel.h"

#include "editors/core/backup_transfer.h"
#include "editors/frames/tfm_monitor1_out.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d66_blocks.h"
#include "panels/d57/new4in1_channel_frame.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>
#include <vector>

namespace orvik {

using panels::D57Aspects;
using panels::D57Requests;
using panels::EncoderMonitorSample;
using panels::GetD57Aspects;
using panels::GetD57MonitorSample;
using panels::GetD57PassTable;
using panels::GetD57PidRemapping;
using panels::GetEncoderServiceIp;
using panels::SetD57Aspects;
using panels::SetD57PassTable;
using panels::SetD57PidRemapping;
using panels::SetD57ServiceIp;
using panels::kD57Channels;
using panels::kD57DeviceType;
using panels::kD57InputChannels;
using panels::kD57NoAspect;
using panels::kD57ParamLayout;
using panels::kD57ProgramsPerChannel;
using panels::kD57RecordSize;

namespace {

// The service address travels in a 20-byte block; btnSetClick fills the first four bytes and
// leaves the other sixteen zero.
constexpr int kD57ServiceIpSize = 20;

} // namespace

// Makes the pages and connects the handlers; nothing is sent to the device here. Most captions and
// the binding of the controls wait for InitUI.
TfmNew4In1Encoder::TfmNew4In1Encoder(QWidget *owner)
    : TEncoderMulPanel(kD57DeviceType, panels::kFourInOneMulCommands, kD57InputChannels, kD57ProgramsPerChannel,
                       owner)
{
    setObjectName(QStringLiteral("TfmNew4In1Encoder"));

    // Encoder page: the common page and the four channel pages, with Get and Set below.
    tabEncoder = Named(new QWidget(pgc), "tabEncoder");
    pgc->addTab(tabEncoder, QString());
    auto *encoder = new QVBoxLayout(tabEncoder);
    pgcEncoder = Named(new QTabWidget(tabEncoder), "pgcEncoder");
    encoder->addWidget(pgcEncoder, 1);
    tabCommon = Named(new QWidget(pgcEncoder), "tabCommon");
    pgcEncoder->addTab(tabCommon, QString());
    auto *commonColumn = new QVBoxLayout(tabCommon);
    auto *common = new QFormLayout;
    commonColumn->addLayout(common);
    AddOutputAddressRows(tabCommon, common);
    lblSystemCountRate = Named(new QLabel(tabCommon), "lblSystemCountRate");
    edtSystemCountRate = Named(new QLineEdit(tabCommon), "edtSystemCountRate");
    common->addRow(lblSystemCountRate, edtSystemCountRate);
    lblorg_network_id = Named(new QLabel(tabCommon), "lblorg_network_id");
    edtorg_network_id = Named(new QLineEdit(tabCommon), "edtorg_network_id");
    common->addRow(lblorg_network_id, edtorg_network_id);
    lbltrans_stream_id = Named(new QLabel(tabCommon), "lbltrans_stream_id");
    edttrans_stream_id = Named(new QLineEdit(tabCommon), "edttrans_stream_id");
    common->addRow(lbltrans_stream_id, edttrans_stream_id);
    chkOut_Enable = Named(new QCheckBox(tabCommon), "chkOut_Enable");
    common->addRow(chkOut_Enable);
    chkSDT_insert = Named(new QCheckBox(tabCommon), "chkSDT_insert");
    common->addRow(chkSDT_insert);
    lblService_ip = Named(new QLabel(tabCommon), "lblService_ip");
    pnlService_ip = Named(new QWidget(tabCommon), "pnlService_ip");
    ipService = MakePanelIpEdit(pnlService_ip, "ipService");
    common->addRow(lblService_ip, pnlService_ip);
    gbPidMapping = Named(new QGroupBox(tabCommon), "gbPidMapping");
    auto *mapping = new QHBoxLayout(gbPidMapping);
    rbPidMap = Named(new QRadioButton(gbPidMapping), "rbPidMap");
    rbPidNotMap = Named(new QRadioButton(gbPidMapping), "rbPidNotMap");
    // Until a read says otherwise the form shows no remapping. The two buttons share the group box
    // as parent, so Qt keeps them exclusive.
    rbPidNotMap->setChecked(true);
    mapping->addWidget(rbPidMap);
    mapping->addWidget(rbPidNotMap);
    commonColumn->addWidget(gbPidMapping);
    GroupBox3 = Named(new QGroupBox(tabCommon), "GroupBox3");
    btnTessaly = Named(new QPushButton(QStringLiteral("Tessaly"), GroupBox3), "btnTessaly");
    (new QHBoxLayout(GroupBox3))->addWidget(btnTessaly);
    commonColumn->addWidget(GroupBox3);
    commonColumn->addStretch();

    // Page and frame names count from 1 while the arrays count from 0: k = 2 gives tabCH3 and
    // fmNew4In1ChParam3, stored at index 2. The single character '1' + k holds for up to nine
    // channels.
    for (int k = 0; k < kD57Channels; ++k) {
        QWidget *page = Named(new QWidget(pgcEncoder), QByteArray("tabCH").append(char('1' + k)).constData());
        pgcEncoder->addTab(page, QString());
        auto *frame = new TfmNew4In1ChParam(page);
        frame->setObjectName(QStringLiteral("fmNew4In1ChParam%1").arg(k + 1));
        (new QVBoxLayout(page))->addWidget(frame);
        tabCH[std::size_t(k)] = page;
        m_frames[std::size_t(k)] = frame;
    }
    auto *buttons = new QHBoxLayout;
    btnGet = Named(new QPushButton(tabEncoder), "btnGet");
    btnSet = Named(new QPushButton(tabEncoder), "btnSet");
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    encoder->addLayout(buttons);

    AddMulPage();
    AddMonitorPage();

    // Pass-through page.
    tabTransparentTransmit = Named(new QWidget(pgc), "tabTransparentTransmit");
    pgc->addTab(tabTransparentTransmit, QString());
    fmTransparentTransmit1 = Named(new TfmTransparentTransmit(tabTransparentTransmit), "fmTransparentTransmit1");
    (new QVBoxLayout(tabTransparentTransmit))->addWidget(fmTransparentTransmit1);
    // The pass-through form hands a row to editPassItem, which settles the channel and then calls
    // passEntryDialog for the user's input.
    fmTransparentTransmit1->OnEditItem = [this](TTransparentTransmitItem &item) { return editPassItem(item); };
    // Kept as a replaceable function, so the question to the user can be exchanged without
    // touching the channel rule in editPassItem. The result tells whether the edit was accepted.
    passEntryDialog = [this](TTransparentTransmitItem &item) {
        if (!m_passDialog)
            m_passDialog = new TfrmTransparentTransmitTpl(this);
        // The dialog is made on first use and then reused, so texts and the channel shown are set
        // anew on each call. The output and channel fields are disabled because a row's channel is
        // not the user's to choose here.
        m_passDialog->InitTexts();
        m_passDialog->lblOutput->setEnabled(false);
        m_passDialog->edtOutChId->setEnabled(false);
        m_passDialog->lblInputRange->setText(QString::number(item.inputChannel));
        m_passDialog->edtInChId->setEnabled(false);
        return m_passDialog->Execute(item);
    };

    // Address and port are passed as functions, so the binding can ask for what the panel holds at
    // the time instead of a value fixed at construction.
    m_params = new TBlockBinding(this, kD57ParamLayout, D57Requests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // Each kept item pairs a value read from the unit with a function that puts its controls back
    // to a neutral state. btnGetClick marks the items as filled for the bound unit, and
    // btnSetClick demands all three before it collects the channels.
    m_aspectsRead = new TKeptItem(this, QStringLiteral("aspect ratios"), [this] {
        m_aspects.fill(kD57NoAspect);
        for (TfmNew4In1ChParam *frame : m_frames)
            SelectByObject(frame->cbAspect_ratio, kD57NoAspect);
    });
    m_serviceRead = new TKeptItem(this, Text(TextId::ServiceIp), [this] { ipService->SetIP(0); });
    m_remappingRead = new TKeptItem(this, QStringLiteral("PID remapping"), [this] { rbPidNotMap->setChecked(true); });

    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });
    connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
    DeclareControl(fmTransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmTransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    connect(fmTransparentTransmit1->btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { passGetClick(); });
    connect(fmTransparentTransmit1->btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            [this] { passSetClick(); });
    // Qt emits pressed before clicked, so the flag is already right when a click handler of the
    // form asks for a row to be edited; editPassItem reads it to tell a new row from an existing
    // one.
    connect(fmTransparentTransmit1->btnAdd, &QPushButton::pressed, this, [this] { m_passAdding = true; });
    connect(fmTransparentTransmit1->btnModify, &QPushButton::pressed, this, [this] { m_passAdding = false; });
    // Connected after the pages were added, so a change of current page during construction does
    // not start a read.
    connect(pgc, &QTabWidget::currentChanged, this, [this](int index) { pageShown(index); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    DeclareControl(fmTransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmTransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    DeclareReadRequests(this, {{QByteArray("\x47\x57\x64", 3), 4}}); // one input channel's pass-through table
}

TfmNew4In1Encoder::~TfmNew4In1Encoder() = default;

// Sets the texts on each call; the steps after the m_built check run on the first call alone.
void TfmNew4In1Encoder::InitUI()
{
    fmMonitor->InitTexts();
    for (TfmNew4In1ChParam *frame : m_frames)
        frame->Init();
    lblIp->setText(Text(TextId::IpAddress));
    lblPort->setText(QStringLiteral("Port"));
    lblSystemCountRate->setText(QStringLiteral("System Count Rate(Mbps)"));
    lblorg_network_id->setText(Text(TextId::OriginalNetworkIdHex));
    lbltrans_stream_id->setText(Text(TextId::TransportStreamIdHex));
    chkOut_Enable->setText(Text(TextId::Output));
    chkSDT_insert->setText(Text(TextId::SdtInsertion));
    pgcEncoder->setTabText(pgcEncoder->indexOf(tabCommon), Text(TextId::GeneralParameters));
    // One entry per channel page, indexed by k in the loop below; it has to grow together with
    // kD57Channels.
    const TextId channels[] = {TextId::Channel1, TextId::Channel2, TextId::Channel3, TextId::Channel4};
    for (int k = 0; k < kD57Channels; ++k)
        pgcEncoder->setTabText(pgcEncoder->indexOf(tabCH[std::size_t(k)]), Text(channels[k]));
    // Pages are looked up by widget, so these captions stay right whatever order the tabs were
    // added in.
    pgc->setTabText(pgc->indexOf(tabEncoder), Text(TextId::EncoderPart));
    pgc->setTabText(pgc->indexOf(tabMul), Text(TextId::MultiplexPart));
    pgc->setTabText(pgc->indexOf(tabMonitor), Text(TextId::RealtimeMonitor));
    pgc->setTabText(pgc->indexOf(tabTransparentTransmit), Text(TextId::PidPass));
    InitMulTexts();
    GroupBox3->setTitle(Text(TextId::PsiSiEditor));
    gbPidMapping->setTitle(Text(TextId::PidRemapping));
    rbPidMap->setText(Text(TextId::Yes));
    rbPidNotMap->setText(Text(TextId::No));
    lblService_ip->setText(Text(TextId::ServiceIp));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    fmTransparentTransmit1->InitTexts();
    pgcEncoder->setCurrentWidget(tabCommon);
    // Binding the fields and setting up the multiplex helper are one-time steps; a later call just
    // renews the texts and returns to the common page.
    if (m_built)
        return;
    m_built = true;
    m_params->binder().Bind();
    InitMulHelper();
}

// On becoming active with the device online, reads the parameters, then the input programs, then
// the output side. The pass-through tables are not read here, only emptied.
void TfmNew4In1Encoder::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (!IsActive() || !IsDeviceOnline())
        return;
    // click() runs the connected handler before it returns, so the parameter read has ended, done
    // or not, when the input read starts.
    btnGet->click();
    // The input read not Done (told by the runner) reads nothing more.
    if (refreshAllInputs())
        btnRefreshOut->click();
    // With the list emptied, the record of channels read must go too: otherwise passSetClick would
    // take the empty list for the unit's tables and send them.
    fmTransparentTransmit1->lvTransparentTransmit->clear();
    m_passReads.Clear(); // an emptied list is not the device's
}

// Sends the file and, if that succeeded, reads parameters and outputs again so the controls show
// the new state. The result speaks for the transfer alone; a failed reread still returns true.
bool TfmNew4In1Encoder::LoadDevCfg(const QString &fileName)
{
    if (!RunConfigTransfer(
            QStringLiteral("Sending the configuration file"),
            [fileName](const QString &ip, int port) { return RestoreConfigFile(fileName, ip, port); },
            QStringLiteral("part of the file")))
        return false;
    // The two reads are grouped as one request and run in this order, the parameters before the
    // outputs.
    RunStepsAsOneRequest({[this] { btnGet->click(); }, [this] { btnRefreshOut->click(); }});
    return true;
}

// Fetches the configuration from the unit into the named file; the controls are neither read nor
// changed. The file name is captured by value, so the transfer holds its own copy.
bool TfmNew4In1Encoder::SaveDevCfg(const QString &fileName)
{
    return RunConfigTransfer(QStringLiteral("Reading the configuration"), [fileName](const QString &ip, int port) {
        return DownloadConfigToFile(fileName, ip, port);
    });
}

// Does nothing but run the Get handler through its button, so the encoder controls show what the
// unit holds.
void TfmNew4In1Encoder::FactorySetting()
{
    btnGet->click();
}

void TfmNew4In1Encoder::btnGetClick()
{
    // The parameter block, the aspects, the service address and the PID remapping, each waiting for
    // its answer: one job on copies of the address and requests, whose reads are taken only once it
    // is Done for the unit it began with. A Cancel keeps every control as it was.
    struct Reads
    {
        // The starting values mean "no answer": a step that was skipped or cancelled leaves its
        // member as it is, and the code after the job tells a missing reply from a real one by
        // that.
        BlockExchangeResult params = BlockExchangeResult::NotSent;
        QByteArray block;
        std::optional<D57Aspects> aspects;
        std::optional<QByteArray> service;
        std::optional<std::uint8_t> remapping;
    };
    // The job's function captures address, requests and block size by value and touches no
    // control, so it depends on nothing the user may change while it waits.
    const TDeviceJobResult<Reads> read = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the parameters"),
        [ip = GetDeviceIp(), port = GetDevicePort(), requests = m_params->requests(),
         size = m_params->layout().size](TDeviceJobState &job) {
            Reads got;
            job.Step(0, 4);
            got.block = QByteArray(size, '\0');
            got.params = ReadDeviceBlock(ip, port, requests, got.block);
            // Aspects and service address are asked for only after a good parameter block; the
            // remapping flag below is asked for even when the block failed, unless the job was
            // cancelled.
            if (got.params == BlockExchangeResult::Ok && !job.Cancelled()) {
                job.Step(1, 4);
                got.aspects = GetD57Aspects(ip, port);
                if (!job.Cancelled()) {
                    job.Step(2, 4);
                    got.service = GetEncoderServiceIp(ip, port, kD57DeviceType);
                }
            }
            if (!job.Cancelled()) {
                job.Step(3, 4);
                got.remapping = GetD57PidRemapping(ip, port);
            }
            return got;
        });
    if (!read)
        return;
    // TakeRead gives the final verdict on the block. On anything but Ok the channel frames,
    // aspects and service address stay as shown, while the remapping is still taken further down.
    if (m_params->TakeRead(read->params, read->block) == BlockExchangeResult::Ok) {
        const QByteArray block = m_params->kept();
        const std::optional<D57Aspects> &aspects = read->aspects;
        for (int k = 0; k < kD57Channels; ++k) {
            TfmNew4In1ChParam *frame = m_frames[std::size_t(k)];
            // Without a usable aspect reply each frame keeps the aspect it shows (or the one kept).
            const std::uint8_t aspect =
                aspects ? (*aspects)[std::size_t(k)]
                        : std::uint8_t(SelectedObject(frame->cbAspect_ratio, m_aspects[std::size_t(k)]));
            // The channel records lie one after another from the start of the block: with 100-byte
            // records, channel 3 (k = 2) takes bytes 200 to 299.
            frame->SetParams(block.mid(k * kD57RecordSize, kD57RecordSize), aspect);
        }
        // Without a reply the item is not marked as filled, so values that merely stayed on the
        // form do not count as read from this unit.
        if (aspects) {
            m_aspects = *aspects;
            m_aspectsRead->Filled(BoundUnit());
        }
        if (const std::optional<QByteArray> &service = read->service) {
            // The address is the first four bytes, highest first: 01 02 03 04 becomes 0x01020304.
            ipService->SetIP(qFromBigEndian<quint32>(service->constData()));
            m_serviceRead->Filled(BoundUnit());
        }
    }
    if (const std::optional<std::uint8_t> &remapping = read->remapping) {
        // The raw byte is kept beside the buttons, because any non-zero value shows as Yes and
        // btnSetClick needs the original to send it back unchanged.
        m_remapping = *remapping;
        (*remapping != 0 ? rbPidMap : rbPidNotMap)->setChecked(true);
        m_remappingRead->Filled(BoundUnit());
    }
}

// Collects everything into local copies first and sends only if the whole form converted. The kept
// aspects and the kept block are replaced by the callbacks of their own write steps, not before.
void TfmNew4In1Encoder::btnSetClick()
{
    QByteArray block;
    // An aspect list showing no row (a value none of its rows holds) sends the aspect read.
    D57Aspects aspects = m_aspects;
    // An error in any field ends the collecting, for instance a bad PID in channel 3 after
    // channels 1 and 2 went through; the aspects changed so far are in a local copy, and nothing
    // is sent.
    const bool collected = GuardConversion(
        [&] {
            QByteArray collecting = m_params->Collect();
            // The aspects, the service IP and the remapping go with the block: all or nothing.
            RequireFilled({m_aspectsRead, m_serviceRead, m_remappingRead}, BoundUnit(), btnSet,
                          Text(TextId::EncoderPart));
            for (int k = 0; k < kD57Channels; ++k) {
                // Each frame starts from the channel's slice of the collected block, so bytes that
                // no control of the frame covers pass through unchanged.
                QByteArray record = collecting.mid(k * kD57RecordSize, kD57RecordSize);
                m_frames[std::size_t(k)]->GetParams(record, aspects[std::size_t(k)]);
                // The slice goes back with the length it was cut with, so the offsets of the
                // following channels do not move.
                collecting.replace(k * kD57RecordSize, kD57RecordSize, record);
            }
            // Assigned after the last channel, so `block` is either complete or still empty.
            block = collecting;
        },
        this);
    if (!collected)
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    QByteArray service(kD57ServiceIpSize, '\0');
    // Mirrors the read in btnGetClick: highest byte first, at the start of the block.
    qToBigEndian<quint32>(ipService->GetIP(), service.data());
    // The pair left as the read showed it sends the byte read (5 stays 5).
    const auto remapping = std::uint8_t(TwoStateValue(rbPidMap->isChecked(), m_remapping != 0, m_remapping));
    // In turn: the aspects, the service IP and the remapping flag, which the unit does not answer, go
    // on once they left; the block only counts once echoed, and the flag is not sent after a block
    // the unit did not take. Each waits: a job with the progress form and Cancel. The block is kept as
    // the unit's only once it went.
    RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the parameters"), {ip, port, QString(), QStringLiteral("part of the parameters")},
        {{QStringLiteral("aspect ratios"), [ip, port, aspects] { return SetD57Aspects(ip, port, aspects); },
          [this, aspects] { m_aspects = aspects; }},
         {QStringLiteral("service IP"), [ip, port, service] { return SetD57ServiceIp(ip, port, service); }},
         {QStringLiteral("parameters"),
          BlockWriteSend(ip, port, m_params->requests(), block),
          [this, block] { m_params->setKept(block); }},
         {QStringLiteral("PID remapping"),
          [ip, port, remapping] { return SetD57PidRemapping(ip, port, remapping); }}},
        Text(TextId::EncoderPart));
}

// The base class handles its tick first; the monitor is then polled on the same beat.
void TfmNew4In1Encoder::Timer1Timer()
{
    TfmDev::Timer1Timer();
    PollMonitor();
}

void TfmNew4In1Encoder::PollMonitor()
{
    // Ticks on other pages send no monitor request.
    if (pgc->currentWidget() != tabMonitor)
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The fetch works on copies of address and port, since widgets may only be used on the GUI
    // thread; the sample then goes to the second function, which adds it to the chart.
    PollOffGuiThread<EncoderMonitorSample>(
        this, m_monitorBusy, [ip, port] { return GetD57MonitorSample(ip, port); },
        [this](const EncoderMonitorSample &sample) {
            MonitorAddSample(fmMonitor, sample.programCount, sample.rateKbps);
        });
}

void TfmNew4In1Encoder::pageShown(int index)
{
    // With no current page the index is -1 and widget() gives null, which matches neither page
    // below.
    QWidget *page = pgc->widget(index);
    if (page == tabMonitor)
        fmMonitor->Reset();
    else if (page == tabTransparentTransmit)
        fmTransparentTransmit1->btnGetTransparentTransmitTable->click();
}

// Reads the program table of each input channel the tree holds a list for. False means the job was
// not done, and SetActive then skips the output read.
bool TfmNew4In1Encoder::refreshAllInputs()
{
    // Nothing is read without a usable time-out, yet this is not reported as a failed read, so
    // SetActive goes on.
    if (!timeoutTyped())
        return true;
    // Keeps the link between job step and channel number: if channel 3 has no node, the list is 1,
    // 2, 4, 5 and result 2 belongs to channel 4.
    std::vector<int> channels;
    for (int ch = 1; ch <= kD57InputChannels; ++ch)
        if (QTreeWidgetItem *node = ChNodeByNumber(tvInputProgram, ch); node && m_mul.ChannelList(node))
            channels.push_back(ch);
    // Every input channel's table waits for its answer (up to the typed time-out): a job with a step
    // a channel whose work holds only copies; the tables are taken on the window's thread once it is
    // Done. A Cancel (told by the runner) leaves the tree as it was.
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> job =
        RunDeviceReadsEach(this, QStringLiteral("Reading the input programs"), int(channels.size()),
                           InputTableFetch(channels, MulHelper::kInputTableCapacity));
    if (!job)
        return false;
    // Nodes are looked up again by number instead of holding tree pointers across the job.
    for (std::size_t i = 0; i < job->size() && i < channels.size(); ++i)
        m_mul.TakeInputChannel(ChNodeByNumber(tvInputProgram, channels[i]), (*job)[i]);
    if (QTreeWidgetItem *root = tvInputProgram->topLevelItem(0))
        root->setExpanded(true);
    return true;
}

void TfmNew4In1Encoder::passGetClick()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    using Reads = std::array<std::optional<TPidPairList>, kD57InputChannels>;
    // A table an input channel, each waiting for its answer: a job with a step a channel, whose work
    // holds only the address; every channel is asked whatever the one before gave. The tables are
    // taken once the job is Done: a Cancel keeps every row.
    const TDeviceJobResult<Reads> job =
        RunDeviceJob<Reads>(this, QStringLiteral("Reading the PID pass-through tables"), [ip, port](TDeviceJobState &state) {
            Reads got;
            // Channel numbers start at 1 and array slots at 0, so channel 1 lands in slot 0. An
            // unanswered request leaves its slot empty and the loop goes on.
            for (int ch = 1; ch <= kD57InputChannels && !state.Cancelled(); ++ch) {
                state.Step(ch - 1, kD57InputChannels);
                got[std::size_t(ch - 1)] = GetD57PassTable(ip, port, std::uint8_t(ch));
            }
            return got;
        });
    if (!job)
        return;
    const Reads &reads = *job;
    // A channel that does not answer keeps its rows; Set leaves it out until a Get reads it.
    const QList<TTransparentTransmitItem> before = fmTransparentTransmit1->Items();
    // The rows were copied just above, so those of a silent channel can be put back after the list
    // is cleared.
    fmTransparentTransmit1->lvTransparentTransmit->clear();
    std::vector<bool> answered;
    for (const std::optional<TPidPairList> &list : reads)
        answered.push_back(list.has_value());
    // Notes for this address and port which channels answered, which passSetClick consults later,
    // and returns the numbers of those that did not.
    const std::vector<int> silent = m_passReads.Record({ip, port, {}}, answered);
    for (int ch = 1; ch <= kD57InputChannels; ++ch) {
        const std::optional<TPidPairList> &list = reads[std::size_t(ch - 1)];
        if (!list) {
            for (const TTransparentTransmitItem &item : before)
                if (item.inputChannel == ch)
                    fmTransparentTransmit1->AddItem(item);
            continue;
        }
        for (std::uint32_t i = 0; i < list->count; ++i) {
            TTransparentTransmitItem item;
            item.inputChannel = std::uint8_t(ch);
            // The table carries no output channel, so the row gets -1 as a mark for none.
            item.outputChannel = -1;
            item.oldPid = list->entries[i].first;
            item.newPid = list->entries[i].second;
            fmTransparentTransmit1->AddItem(item);
        }
    }
    if (!silent.empty())
        Report(KeptChannelsText(QStringLiteral("PID pass-through"), silent));
}

// Sorts the rows into one table per input channel, then writes the tables of the channels that
// were read from this unit. All rows are checked before the first datagram, so a refused row means
// nothing was sent.
void TfmNew4In1Encoder::passSetClick()
{
    std::array<TPidPairList, kD57InputChannels> tables{};
    for (const TTransparentTransmitItem &item : fmTransparentTransmit1->Items()) {
        const int ch = item.inputChannel;
        if (ch < 1 || ch > kD57InputChannels) {
            ShowMessageBox(this, QStringLiteral("A row of input channel %1 cannot be sent: the channels are 1 to %2.")
                                     .arg(ch)
                                     .arg(kD57InputChannels),
                           QString(), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        TPidPairList &table = tables[std::size_t(ch - 1)];
        // Checked before the row is added: a table may be filled to exactly kMaxEntries, and the
        // next row stops the whole write.
        if (table.count >= std::uint32_t(TPidPairList::kMaxEntries)) {
            ShowMessageBox(this, QStringLiteral("Input channel %1 has more than %2 rows; nothing was sent.")
                                     .arg(ch)
                                     .arg(TPidPairList::kMaxEntries),
                           QString(), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        table.entries[table.count++] = {0, item.oldPid, item.newPid};
    }
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Reads are noted per address and port, so after a change of address the channels count as
    // unread until a Get. The user is told which are left out, and the rest still go.
    const std::vector<int> unread = m_passReads.Unread({ip, port, {}});
    if (!unread.empty())
        ShowMessageBox(this, NotSentChannelsText(QStringLiteral("PID pass-through"), unread, kD57InputChannels),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
    // Each table goes twice, channel by channel; the write stops at the first datagram not echoed.
    TWriteSteps steps;
    for (int ch = 1; ch <= kD57InputChannels; ++ch) {
        // Skipping is decided by whether the channel was read, not by its row count: a channel
        // that was read and whose rows were all deleted still sends its empty table.
        if (!m_passReads.IsRead({ip, port, {}}, ch))
            continue;
        // The step below captures `table` by value, which copies the whole table although this is
        // a reference; the steps do not depend on `tables`.
        const TPidPairList &table = tables[std::size_t(ch - 1)];
        // Both commands of a channel stand next to each other in the list; with all five channels
        // read that makes ten steps. The step name shows the command as two hex digits.
        for (const std::uint8_t command : {panels::kD57PassWrite, panels::kD57PassWriteAgain})
            steps.push_back({QStringLiteral("channel %1 table (%2)").arg(ch).arg(int(command), 2, 16, QLatin1Char('0')),
                             [ip, port, ch, table, command] {
                                 return SetD57PassTable(ip, port, std::uint8_t(ch), table, command);
                             }});
    }
    // Two datagrams a channel, each waiting for its echo: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the PID pass-through tables"),
                              {ip, port, QString(), QStringLiteral("part of the tables")}, steps,
                              QStringLiteral("PID pass-through"));
}

// Add makes a row of channel 5; Modify keeps the row's own channel. The dialog shows the channel
// without letting it change.
bool TfmNew4In1Encoder::editPassItem(TTransparentTransmitItem &item)
{
    const std::uint8_t channel = m_passAdding ? std::uint8_t(kD57InputChannels) : item.inputChannel;
    // The dialog works on a copy, so a cancelled edit leaves the caller's row as it was.
    TTransparentTransmitItem edited = item;
    edited.inputChannel = channel;
    if (!passEntryDialog || !passEntryDialog(edited))
        return false;
    // The dialog had the row by reference and could have changed its channel, so the settled
    // channel is put back before the row is accepted.
    edited.inputChannel = channel;
    item = edited;
    return true;
}

// The panel comes back with its controls made but not yet bound; InitUI completes it.
TfmDev *CreateTfmNew4In1Encoder(QWidget *owner)
{
    return new TfmNew4In1Encoder(owner);
}

} // namespace orvik
