#include "panels/d17/ds3_qam_modulator_panel.h"

#include "editors/frames/tfm_monitor1_out.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/d17/ds3_pass_dialog.h"
#include "panels/core/ds3_modulator_blocks.h"
#include "panels/transmux/float_data_keys.h"
#include "panels/transmux/transmux_mux_page.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/transmux_params.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QStringList>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <optional>

namespace orvik {

namespace {

constexpr int kDs3PassFileTimeoutMs = 3000;
constexpr int kDs3ReloadPauseMs = 100;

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
    return IsListedOnline(panels::kDs3TreeType);
}

void TfmDs3QamModulator::Timer1Timer()
{
    // The online list holds this unit under its tree type; no online or offline notice.
    if (deviceOnline())
        PollStatus();
}

void TfmDs3QamModulator::buildQamPage()
{
    tabParameters = Named(new QWidget(pgcMain), "tabParameters");
    auto *page = new QVBoxLayout(tabParameters);
    auto *grid = new QGridLayout;
    page->addLayout(grid);
    edtFreq = Named(new QLineEdit(tabParameters), "edtFreq");
    edtSymbol_rate = Named(new QLineEdit(tabParameters), "edtSymbol_rate");
    edtRf = Named(new QLineEdit(tabParameters), "edtRf");
    cbQamMode = Named(new QComboBox(tabParameters), "cbQamMode");
    cbCenterFreqMode = Named(new QComboBox(tabParameters), "cbCenterFreqMode");
    cbds3Protocol = Named(new QComboBox(tabParameters), "cbds3Protocol");
    rgFreqReverse = Named(new RadioGroup(QStringLiteral("Spectrum Invert"), tabParameters), "rgFreqReverse");
    rgEncodeMode = Named(new RadioGroup(QStringLiteral("Encode Mode"), tabParameters), "rgEncodeMode");
    // Shown without function on this unit.
    rgNitInsert = Named(new RadioGroup(QStringLiteral("NIT Insertion"), tabParameters), "rgNitInsert");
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
        RunStepsAsOneRequest({[this] { btnGetStreamId->click(); }, [this] { btnPidMappingGet->click(); },
                              [this] { btnOrgNetworkIdGet->click(); }});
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
    PollMonitorAndLockFlags(std::uint8_t(panels::kDs3WireType), panels::kDs3QamBlockSize, panels::kDs3LockFlagsOffset);
}

void TfmDs3QamModulator::InitUI()
{
    TfmD4E::InitUI();
    if (!fmTransparentTransmit1)
        return;
    fmTransparentTransmit1->OnShowItem = &Ds3ShowPassItem;
    passEntryDialog = [this](TTransparentTransmitItem &item) { return passDialog()->Execute(item); };
}

TfrmDs3QamMulPidPass *TfmDs3QamModulator::passDialog()
{
    if (!m_passDialog)
        m_passDialog = new TfrmDs3QamMulPidPass(this);
    return m_passDialog;
}

bool TfmDs3QamModulator::SaveDevCfg(const QString &fileName)
{
    panels::TDs3SettingsFile file;
    // Only what was read goes into the file: a part stored empty would be written back by a Load.
    QStringList unread;
    if (!settingsRead())
        unread << QStringLiteral("the QAM settings (Refresh)");
    // The QAM page as a Set would send it; a bad entry is shown and nothing is written.
    else if (!GuardConversion([this, &file] { file.qamBlock = m_qam->Collect(); }, this))
        return false;
    const std::vector<int> lists = tabMux->RefreshOutputLists();
    if (!lists.empty())
        unread << QStringLiteral("the output programs of channel %1").arg(ChannelNumbersText(lists));
    for (int n = 1; n <= panels::kDs3Channels; ++n)
        file.outputs[std::size_t(n - 1)] = tabMux->outputPrograms(n);
    // The four pass-through lists, up to a few seconds each: a job with Cancel (nothing is written then).
    struct PassReads
    {
        std::vector<QByteArray> records;
        std::vector<int> silent;
    };
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const std::optional<PassReads> passes = RunDeviceJob<PassReads>(
        this, QStringLiteral("Reading the PID pass-through lists"), [ip, port](TDeviceJobState &job) {
            PassReads reads;
            for (int n = 1; n <= panels::kDs3Channels && !job.Cancelled(); ++n) {
                job.Step(n - 1, panels::kDs3Channels);
                const std::uint8_t request[4] = {0x47, std::uint8_t(panels::kDs3WireType), 0x13, std::uint8_t(n)};
                std::array<std::uint8_t, 1 + 4 * TPidPairList::kMaxEntries> payload{};
                int carried = 0;
                if (!QueryPayloadEcho(ip, port, request, payload, kDs3PassFileTimeoutMs, &carried) || carried < 1
                    || (carried - 1) % 4 != 0) {
                    reads.silent.push_back(n);
                    continue;
                }
                reads.records.push_back(QByteArray(reinterpret_cast<const char *>(payload.data()) + 1, carried - 1));
            }
            return reads;
        });
    if (!passes) {
        // Cancelled: the file stays as it was; the runner told it (never that it failed).
        NoteTransferCancelled();
        return false;
    }
    file.passRecords = passes->records;
    const std::vector<int> &silent = passes->silent;
    if (!silent.empty())
        unread << QStringLiteral("the PID pass-through list of channel %1").arg(ChannelNumbersText(silent));
    if (!unread.isEmpty()) {
        ShowMessageBox(this, NotSavedText(QStringLiteral("settings file"), unread), QStringLiteral("DS3 QAM Modulator"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly)) {
        ShowMessageBox(this, QStringLiteral("Cannot write %1: %2").arg(fileName, out.errorString()),
                       QStringLiteral("DS3 QAM Modulator"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    out.write(panels::EncodeDs3SettingsFile(file));
    return out.commit();
}

bool TfmDs3QamModulator::LoadDevCfg(const QString &fileName)
{
    QFile in(fileName);
    QString error;
    std::optional<panels::TDs3SettingsFile> file;
    if (!in.open(QIODevice::ReadOnly))
        error = QStringLiteral("Cannot read %1: %2").arg(fileName, in.errorString());
    else
        file = panels::DecodeDs3SettingsFile(in.readAll(), &error);
    if (!file) {
        ShowMessageBox(this, error, QStringLiteral("DS3 QAM Modulator"), QMessageBox::Ok, QMessageBox::Warning);
        NoteLoadEndTold();
        return false;
    }
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const std::uint8_t type = typeByte();

    // The load is one write in turn: the QAM block, the program selection, the output program
    // records, the PID pass-through tables, each waiting for its echo as a job with the progress form
    // and Cancel (a Cancel sends nothing more). It stops at the first datagram the unit does not take,
    // and one row names what went and what did not (the reads between the writes are the unit's own
    // lists and are not part of it).
    QStringList went;
    const auto phase = [&](const TWritesInTurn &writes, const QStringList &later) {
        if (writes.complete()) {
            went += writes.went;
            return true;
        }
        if (writes.cancelled) {
            NoteTransferCancelled();
            return false;
        }
        TWritesInTurn told = writes;
        told.went = went + writes.went;
        told.notSent += later;
        TellWritesInTurn(told, ip, port, PageCaptionOf(this), QStringLiteral("Local Load"));
        NoteLoadEndTold();
        return false;
    };
    // A job that did not end Done was told by its runner: the load ends there.
    const auto jobPhase = [&](const std::optional<TWritesInTurn> &writes, const QStringList &later) {
        if (!writes) {
            NoteTransferCancelled();
            return false;
        }
        return phase(*writes, later);
    };
    const QString selectionName = QStringLiteral("program selection");
    const QString recordsName = QStringLiteral("output program records");
    const QString passName = QStringLiteral("PID pass-through tables");

    // What a Cancel leaves: from the QAM block on, the unit may hold part of the file.
    const TJobWrites loading{ip, port, QString(), QStringLiteral("part of the file")};

    // The block is kept and shown as the unit's only once it took it.
    const QByteArray qamBlock = file->qamBlock;
    if (!jobPhase(RunWritesInTurnJob(this, QStringLiteral("Writing the QAM parameters"), loading,
                                     {{QStringLiteral("QAM parameters"),
                                       [ip = m_ipCopy, port, requests = m_qam->requests(), qamBlock] {
                                           return WriteDeviceBlock(ip, port, requests, qamBlock) == BlockExchangeResult::Ok;
                                       },
                                       [this, qamBlock] {
                                           m_qam->setKept(qamBlock);
                                           m_qam->Show();
                                       }}}),
                  {selectionName, recordsName, passName}))
        return false;

    // The input lists, channel after channel, each waiting for its answer: one job (a Cancel reads no
    // further channel and writes nothing more).
    if (!tabMux->RefreshInputLists(&loading)) {
        NoteTransferCancelled();
        return false;
    }

    std::vector<std::uint8_t> table(std::size_t(tabMux->profile().onOffSize()), 0);
    for (int n = 1; n <= panels::kDs3Channels; ++n) {
        const TPrgInfoList &list = file->outputs[std::size_t(n - 1)];
        tabMux->setOutputPrograms(n, list);
        for (int i = 0; i < TPrgInfoList::kMaxPrograms; ++i)
            table[std::size_t((n - 1) * TTransmuxProfile::kOnOffRow + i)] = list.prg[std::size_t(i)].routing;
    }
    if (!jobPhase(RunWritesInTurnJob(this, QStringLiteral("Writing the program selection"), loading,
                                     {tabMux->OnOffTableStep(selectionName, table)}),
                  {recordsName, passName}))
        return false;
    // The unit rebuilds each output in turn, each waiting for its answer: a job whose Cancel sends
    // no further rebuild.
    if (!tabMux->RebuildDeviceOutputs(g_TransMux_Timeout, loading)) {
        NoteTransferCancelled();
        return false;
    }

    // The output records, one exchange each: a job with Cancel, which sends no further record.
    std::vector<TPrgInfo> records;
    for (const TPrgInfoList &list : file->outputs) {
        for (quint32 i = 0; i < list.count; ++i) {
            const TPrgInfo &record = list.prg[std::size_t(i)];
            const int channel = int(record.channel & 0xFF);
            // Records naming a channel or position outside the unit are never sent.
            if (channel < 1 || channel > panels::kDs3Channels || record.index >= quint32(TTransmuxProfile::kOnOffRow))
                continue;
            records.push_back(record);
        }
    }
    // Each record counts as taken only when the unit acknowledged it; a Cancel comes after the
    // selection table went out: the unit may hold part of the file.
    const std::optional<TWritesInTurn> recordsSent = RunDeviceJob<TWritesInTurn>(
        this, QStringLiteral("Sending the output programs"), loading, [ip, port, type, records](TDeviceJobState &job) {
            TWriteSteps steps;
            for (std::size_t r = 0; r < records.size(); ++r) {
                const TPrgInfo &record = records[r];
                steps.push_back({QStringLiteral("program %1 of CH%2").arg(record.index + 1).arg(record.channel & 0xFF),
                                 [&job, ip, port, type, record, r, total = int(records.size())] {
                                     job.Step(int(r), total);
                                     QByteArray entry;
                                     WritePrgTlvFull(record, entry);
                                     return SendIndexedBlock(ip, port, type, std::uint8_t(record.channel & 0xFF),
                                                             int(record.index), 0x08,
                                                             std::span(reinterpret_cast<const std::uint8_t *>(entry.constData()),
                                                                       std::size_t(entry.size())))
                                            > 0;
                                 }});
            }
            return WriteInTurn(steps);
        });
    // Cancelled after the selection table went out: the runner's row says the unit may hold part of
    // the file (never that the load was done, nor that it failed).
    if (!jobPhase(recordsSent, {passName}))
        return false;
    for (const TPrgInfo &record : records) {
        const int channel = int(record.channel & 0xFF);
        if (auto *node = ProgramTreeNode::from(TTransmuxMuxPage::PrgNode(tvInputProgram, channel, int(record.index))))
            node->setImage(record.routing ? kImageRouted : kImageNotRouted);
    }
    tabMux->btnRefreshOut->click();

    const std::vector<QByteArray> passRecords = file->passRecords;
    const std::optional<TWritesInTurn> passesSent = RunDeviceJob<TWritesInTurn>(
        this, QStringLiteral("Sending the PID pass-through lists"), loading, [ip, port, type, passRecords](TDeviceJobState &job) {
            TWriteSteps steps;
            for (std::size_t n = 0; n < passRecords.size(); ++n)
                steps.push_back({QStringLiteral("PID pass-through table of CH%1").arg(n + 1),
                                 [&job, ip, port, type, n, record = passRecords[n], total = int(passRecords.size())] {
                                     job.Step(int(n), total);
                                     return SetPidPassTable(ip, port, type, std::uint8_t(n + 1),
                                                            std::span(reinterpret_cast<const std::uint8_t *>(record.constData()),
                                                                      std::size_t(record.size())));
                                 }});
            TWritesInTurn writes = WriteInTurn(steps);
            // The unit settles before the tables are read again (only a load that went whole reads them).
            if (writes.complete())
                PauseThread(kDs3ReloadPauseMs);
            return writes;
        });
    // As for the records: the output programs went, and part of the pass-through tables may have.
    if (!jobPhase(passesSent, {}))
        return false;
    PassGetClick();
    return true;
}

TfmDev *CreateTfmDs3QamModulator(QWidget *owner)
{
    return new TfmDs3QamModulator(owner);
}

} // namespace orvik
