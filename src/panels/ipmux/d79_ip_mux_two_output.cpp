/*
 * Runs the panel of an IP multiplexer with two outputs, A and B: its tab pages, its program trees,
 * the routing of input programs to an output and the polled bit rates. Program lists and the
 * routing table are exchanged in jobs that work on copies of the address, profile and time-out.
 * Their replies are taken on the window's thread into the per-channel lists, from which the trees
 * are redrawn. The constructor builds the pages, InitUI sets texts and ranges, and SetActive
 * rebuilds the trees before it reads an online device. A cancelled job puts no reply into the
 * lists.
 */
#include "panels/ipmux/d79_ip_mux_two_output.h"
#include "editors/nit/typed_nit.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/base/t_main_interface.h"
#include "panels/ipmux/two_output_mux_parts.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/settings/settings_store.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/texts/device_text.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace orvik {

using namespace panels;

// The program lists as last taken from the unit, one per channel and direction. The type is
// complete only in this source file; the panel holds it through a pointer.
struct TfmIpMux2Out::Lists
{
    // One element more than there are channels, so that a channel number, which starts at 1, is
    // the index without a subtraction.
    std::array<TPrgInfoList, kIpMuxChannels + 1> inputs{};
    std::array<TPrgInfoList, kIpMuxChannels + 1> outputs{};
};

namespace {

constexpr int kIpMuxChartPoints = 25;
constexpr int kIpMuxChannelImage = 3;
const QString kIpMuxChannelPage = QStringLiteral("Channel Data");

// True for a row directly below a channel node. The root, the channel nodes and a null current
// item all fail, so callers can pass currentItem() unchecked.
bool ipmuxIsPrgNode(const QTreeWidgetItem *node)
{
    return node && node->parent() && IsChNode(node->parent());
}

} // namespace

TfmIpMux2Out::TfmIpMux2Out(QWidget *owner, const TIpMuxProfile &profile, const Features &features)
    : TfmDev(owner), m_profile(profile), m_features(features), m_lists(std::make_unique<Lists>())
{
    FDevType = profile.type;
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // The order of these calls is the order of the tabs, and initTexts gives the captions by
    // position, so the two must be changed together.
    buildChannelPage();
    buildParametersPage();
    buildPassPage();
    buildMonitorPage();
    buildNitPage();
    m_passKnown = new TKeptItem(this, QStringLiteral("pass-through list"), [this] { forgetReadValues(); });
    m_outputReads = std::make_unique<TKeptChannels>(this, kIpMuxChannels, QStringLiteral("output programs"));
    // Connected after the pages are built: adding the first tab to an empty QTabWidget already
    // emits currentChanged, which would run this handler on a half-built panel.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == tbsRemoteParameters)
            tbsRemoteParametersShow();
    });

    // Works on the caller's copy of the record. A false return makes btnModifPrgClick stop before
    // it stores or sends anything.
    editProgram = [this](TPrgInfo &program) {
        TAboutBox13 dialog(this);
        return EditProgramInfo(dialog, program);
    };
    openTableEditor = [](const QString &ip, int kind) { ShowTableEditor(ip, kind); };
}

// Defaulted here and not in the class, because destroying m_lists needs the complete Lists type.
TfmIpMux2Out::~TfmIpMux2Out() = default;

// The channel is not checked: it must lie between 0 and kIpMuxChannels. The reference shows the
// stored list itself, so its contents change with the next read that is taken.
const TPrgInfoList &TfmIpMux2Out::inputList(int channel) const
{
    return m_lists->inputs[size_t(channel)];
}

const TPrgInfoList &TfmIpMux2Out::outputList(int channel) const
{
    return m_lists->outputs[size_t(channel)];
}

// Built anew from the current binding at each call. Jobs copy the result when they start and so
// keep talking to that unit, while PollStatus compares its copy with a fresh one.
TIpMuxTarget TfmIpMux2Out::target() const
{
    // Every request goes to the bound device, never to whichever node the tree has selected.
    return {GetDeviceIp(), GetDevicePort()};
}

// ---- Construction ----------------------------------------------------------------------------------

void TfmIpMux2Out::buildChannelPage()
{
    tbsChunnelData = Named(new QWidget, "tbsChunnelData");
    // The tab gets its caption later, from initTexts.
    PageControl1->addTab(tbsChunnelData, QString());
    auto *page = new QVBoxLayout(tbsChunnelData);

    btnRefreshInput = MakeMuxButton(tbsChunnelData, "btnRefreshInput", "Refresh Input");
    btnRefreshCha = MakeMuxButton(tbsChunnelData, "btnRefreshCha", "Refresh A");
    btnRefreshChb = MakeMuxButton(tbsChunnelData, "btnRefreshChb", "Refresh B");
    btnSelectChaPrg = MakeMuxButton(tbsChunnelData, "btnSelectChaPrg", "Select A Channel");
    btnSelectChbPrg = MakeMuxButton(tbsChunnelData, "btnSelectChbPrg", "Select B Channel");
    btnUnSelect = MakeMuxButton(tbsChunnelData, "btnUnSelect", "< Cancel Program");
    btnModifPrg = MakeMuxButton(tbsChunnelData, "btnModifPrg", "Modify Program");
    page->addLayout(MakeMuxTreeButtonRow(tbsChunnelData,
                                         {btnRefreshInput, btnRefreshCha, btnRefreshChb, btnSelectChaPrg,
                                          btnSelectChbPrg, btnUnSelect, btnModifPrg},
                                         lblTimeOut, edtMuxTimeout));
    AddMuxProgramTrees(tbsChunnelData, page, tvInputProgram, tvOut1Program, tvOut2Program, m_pickedTree);

    auto *ipOut = new QGridLayout;
    chbEnableAIpOut = Named(new QCheckBox(tbsChunnelData), "chbEnableAIpOut");
    chbEnableBIpOut = Named(new QCheckBox(tbsChunnelData), "chbEnableBIpOut");
    pnlIpA = Named(new TIPEdit(tbsChunnelData), "pnlIpA");
    pnlIpB = Named(new TIPEdit(tbsChunnelData), "pnlIpB");
    edtAPort = Named(new QLineEdit(tbsChunnelData), "edtAPort");
    edtBPort = Named(new QLineEdit(tbsChunnelData), "edtBPort");
    auto *lblAPort = Named(new QLabel(QStringLiteral("Port"), tbsChunnelData), "lblAPort");
    auto *lblBPort = Named(new QLabel(QStringLiteral("Port"), tbsChunnelData), "lblBPort");
    ipOut->addWidget(chbEnableAIpOut, 0, 0);
    ipOut->addWidget(pnlIpA, 0, 1);
    ipOut->addWidget(lblAPort, 0, 2);
    ipOut->addWidget(edtAPort, 0, 3);
    ipOut->addWidget(chbEnableBIpOut, 1, 0);
    ipOut->addWidget(pnlIpB, 1, 1);
    ipOut->addWidget(lblBPort, 1, 2);
    ipOut->addWidget(edtBPort, 1, 3);
    btnGet = MakeMuxButton(tbsChunnelData, "btnGet", "Get");
    btnSet = MakeMuxButton(tbsChunnelData, "btnSet", "Set");
    ipOut->addWidget(btnGet, 0, 4);
    ipOut->addWidget(btnSet, 1, 4);
    page->addLayout(ipOut);

    connect(btnRefreshInput, &QPushButton::clicked, this, &TfmIpMux2Out::btnRefreshInputClick);
    connect(btnRefreshCha, &QPushButton::clicked, this, &TfmIpMux2Out::RefreshOutputA);
    connect(btnRefreshChb, &QPushButton::clicked, this, &TfmIpMux2Out::RefreshOutputB);
    connect(btnSelectChaPrg, &QPushButton::clicked, this, &TfmIpMux2Out::btnSelectChaPrgClick);
    connect(btnSelectChbPrg, &QPushButton::clicked, this, &TfmIpMux2Out::btnSelectChbPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TfmIpMux2Out::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TfmIpMux2Out::btnModifPrgClick);
    connect(btnGet, &QPushButton::clicked, this, &TfmIpMux2Out::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmIpMux2Out::btnSetClick);
    // The clicked signal, unlike toggled, is not emitted by setChecked, so showing a state from
    // code does not run ipOutputEnable; a click by the operator does.
    connect(chbEnableAIpOut, &QCheckBox::clicked, this, [this] { ipOutputEnable(true); });
    connect(chbEnableBIpOut, &QCheckBox::clicked, this, [this] { ipOutputEnable(false); });
    // The textChanged signal is emitted for setText as well as for typing, so the value InitUI
    // loads also passes through timeOutChanged and becomes the time-out in force.
    connect(edtMuxTimeout, &QLineEdit::textChanged, this, &TfmIpMux2Out::timeOutChanged);
}

void TfmIpMux2Out::buildMonitorPage()
{
    tbsRealTimeData = Named(new QWidget, "tbsRealTimeData");
    PageControl1->addTab(tbsRealTimeData, QString());
    auto *page = new QVBoxLayout(tbsRealTimeData);
    page->addLayout(MakeMuxMonitorDisplays(tbsRealTimeData, monitorA, monitorB));

    TRateChart::Options options;
    // Two series, in the order in which showMonitor passes its samples: output A first, then
    // output B.
    options.colours = {Qt::yellow, Qt::green};
    options.axisMaximum = 160;
    options.window = kIpMuxChartPoints;
    if (m_features.originalNetworkId) {
        options.valueTitle = QStringLiteral("Bitrate(Mbps)");
        options.timeTitle = QStringLiteral("Time(second)");
    }
    Chart1 = Named(new TRateChart(options, tbsRealTimeData), "Chart1");
    page->addWidget(Chart1, 1);
}

void TfmIpMux2Out::buildNitPage()
{
    tbsNitTable = Named(new QWidget, "tbsNitTable");
    PageControl1->addTab(tbsNitTable, QString());
    auto *page = new QVBoxLayout(tbsNitTable);
    fmNIT1 = Named(new TfmNIT(tbsNitTable), "fmNIT1");
    page->addWidget(fmNIT1);
    // With this feature the panel sends the NIT itself through the handler; without it SetDevice
    // gives the frame the port as well as the address.
    if (m_features.nitItemSend)
        fmNIT1->setSendHandler([this] { fmNIT1btnSendClick(); });
    // A NIT composed for one unit goes only to it: binding another forgets it.
    new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
}

void TfmIpMux2Out::initTexts()
{
    // Texts are matched to tabs by position. The loop is bounded by the number of tabs and not by
    // this array, so a new page needs its text here, at the same place.
    const char *pages[] = {"Channel Data", "Output Parameters", "PID Pass", "Realtime Monitor", "NIT Table"};
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabText(i, QString::fromLatin1(pages[i]));
    chbEnableAIpOut->setText(QStringLiteral("A Channel IP Out"));
    chbEnableBIpOut->setText(QStringLiteral("B Channel IP Out"));
    lblTimeOut->setText(QStringLiteral("Time Out(Second)"));
}

// ---- Life cycle -----------------------------------------------------------------------------------

void TfmIpMux2Out::InitUI()
{
    // Each of the four fields of an address is one byte, hence 0 to 255.
    for (TIPEdit *edit : {pnlIpA, pnlIpB})
        for (int f = 0; f < 4; ++f)
            edit->SetFieldRange(f, FieldRange(0, 255));
    initTexts();
    fmNIT1->InitTexts();
    // The network part is optional, so m_net can be null.
    if (m_net)
        m_net->binder().Bind();
    // The stored value is in milliseconds and the edit shows whole seconds: 10000 shows as 10. The
    // division drops a remainder, so 2500 shows as 2, and timeOutChanged then stores 2000.
    if (m_features.registryTimeOut)
        edtMuxTimeout->setText(QString::number(ReadRegInt(QStringLiteral("TimeOut121")) / 1000));
}

void TfmIpMux2Out::SetDevice(const QString &ip, int port)
{
    // The base takes the new binding first; the NIT frame keeps its own copy of the address and
    // has to be told separately.
    TfmDev::SetDevice(ip, port);
    fmNIT1->setDeviceIp(ip);
    if (!m_features.nitItemSend)
        fmNIT1->setDevicePort(port);
}

// Leaves each tree with a root and one node per channel, CH1 upwards, without program rows. The
// lists in m_lists are not touched, so they can hold programs the trees no longer show until the
// next read.
void TfmIpMux2Out::rebuildTrees()
{
    const std::pair<QTreeWidget *, const char *> roots[] = {
        {tvInputProgram, "Input Program Information"}, {tvOut1Program, "Output A"}, {tvOut2Program, "Output B"}};
    for (const auto &[tree, caption] : roots) {
        if (tree->topLevelItemCount() > 0)
            ClearNodeChildren(tree->topLevelItem(0));
        tree->clear();
        QTreeWidgetItem *root = AddTreeChild(tree, nullptr, QString::fromLatin1(caption), 0);
        for (int n = 1; n <= kIpMuxChannels; ++n)
            AddTreeChild(tree, root, QStringLiteral("CH") + QString::number(n), kIpMuxChannelImage, quint32(n));
        root->setExpanded(true);
    }
}

// Activation brings the channel page to the front, empties the chart and rebuilds the trees even
// when the device is offline; only the reads depend on its being online. Deactivation does nothing
// beyond the base's part.
void TfmIpMux2Out::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (!active)
        return;
    PageControl1->setCurrentWidget(tbsChunnelData);
    Chart1->Reset();
    // Has to come before the reads below, which put their rows under the channel nodes made here.
    rebuildTrees();
    lblTimeOut->setText(QStringLiteral("Time Out(Second)"));
    if (!IsDeviceOnline())
        return;
    if (m_features.originalNetworkId) {
        DeviceChanged();
        // Asked again instead of relying on the check above, since DeviceChanged has run in
        // between.
        if (IsDeviceOnline())
            RefreshAll();
    } else {
        // One request: a Cancel of an output's read ends it, and nothing more is read.
        RunStepsAsOneRequest({[this] { RefreshOutputA(); }, [this] { RefreshOutputB(); }, [this] { btnGetClick(); }});
    }
}

void TfmIpMux2Out::FactorySetting()
{
    btnGetClick();
}

void TfmIpMux2Out::RefreshAll()
{
    // One request: a Cancel of an output's read ends it, and nothing more is read.
    RunStepsAsOneRequest({[this] { RefreshOutputA(); }, [this] { RefreshOutputB(); },
                          [this] {
                              // All the reads after the two outputs form a single step, so a
                              // Cancel in either output read skips them together.
                              btnGetClick();
                              for (std::uint16_t item : {0x01, 0x03, 0x0B, 0x09, 0x02, 0x04, 0x0C})
                                  itemGet(item);
                              if (m_features.originalNetworkId) {
                                  itemGet(0x16);
                                  eitGet();
                              }
                              btnGetTransparentTransmitTableClick();
                          }});
}

// Runs at each keystroke, so typing 15 first stores 1000 ms and then 15000 ms. A job already
// running keeps the time-out it copied when it started.
void TfmIpMux2Out::timeOutChanged(const QString &text)
{
    bool ok = false;
    const int seconds = text.trimmed().toInt(&ok);
    // Empty text, text that is no whole number and values outside 0 to 600 seconds are ignored
    // without a message, and the last accepted time-out stays in force: 600 gives 600000 ms, 601
    // changes nothing.
    if (!ok || seconds < 0 || seconds > 600)
        return;
    g_4outmux_timeout = seconds * 1000;
    if (m_features.registryTimeOut)
        WriteRegInt(QStringLiteral("TimeOut121"), seconds * 1000);
}

// ---- Monitor ----------------------------------------------------------------------------------------

void TfmIpMux2Out::PollStatus()
{
    QWidget *page = PageControl1->currentWidget();
    // The channel page is polled as well as the monitor page, because the roots of its output
    // trees show the current rates.
    if (page != tbsChunnelData && page != tbsRealTimeData)
        return;
    // The device is read on a worker: the window never waits for it.
    const panels::TIpMuxTarget to = target();
    // The first callable runs on the worker and holds only copies, so it touches no member of the
    // panel. The second receives the result and is the one that may use the widgets.
    PollOffGuiThread<TD79Monitor>(
        this, m_monitorBusy, [to, profile = m_profile] { return D79QueryMonitor(to, profile); },
        [this, to](const TD79Monitor &monitor) {
            // A reply of the device the panel was bound to before is not this device's.
            if (target().ip == to.ip && target().port == to.port)
                showMonitor(monitor);
        });
}

void TfmIpMux2Out::showMonitor(const TD79Monitor &monitor)
{
    // The maxima only rise here, and they are raised before the displays are filled, so the shown
    // maximum is never below the current rate of the same sample.
    m_maxRateA = std::max(m_maxRateA, monitor.rateA);
    m_maxRateB = std::max(m_maxRateB, monitor.rateB);
    // Turns the reported rate into the shown Mbps. With a monitorShownFactor of 1, a rate of 38000
    // gives 38000 * 0.001 and shows as 38.000Mbps.
    const double factor = m_profile.monitorShownFactor * 0.001;
    auto fill = [&](std::array<QLineEdit *, 3> &displays, const char *out, int programs, std::int64_t rate,
                    std::int64_t maximum) {
        displays[0]->setText(QString::asprintf("%s Current Program Count: %d", out, programs));
        displays[1]->setText(QString::asprintf("%s Current Bitrate: %4.3fMbps", out, double(rate) * factor));
        displays[2]->setText(QString::asprintf("%s Max Bitrate: %4.3fMbps", out, double(maximum) * factor));
    };
    fill(monitorA, "A", monitor.programsA, monitor.rateA, m_maxRateA);
    fill(monitorB, "B", monitor.programsB, monitor.rateB, m_maxRateB);

    Chart1->AddSample({double(monitor.rateA) * factor, double(monitor.rateB) * factor});
    // A poll can arrive before rebuildTrees has made the roots, and topLevelItem(0) is null for an
    // empty tree.
    if (tvOut1Program->topLevelItemCount() > 0)
        tvOut1Program->topLevelItem(0)->setText(
            0, QStringLiteral("Output A") + QString::asprintf(" %4.3fMbps", double(monitor.rateA) * factor));
    if (tvOut2Program->topLevelItemCount() > 0)
        tvOut2Program->topLevelItem(0)->setText(
            0, QStringLiteral("Output B") + QString::asprintf(" %4.3fMbps", double(monitor.rateB) * factor));
}

// ---- Program trees and routing ---------------------------------------------------------------------

void TfmIpMux2Out::fillInputNode(const TPrgInfoList &list, QTreeWidgetItem *node)
{
    // Rows are appended to the node, so the caller clears the old ones first; otherwise the
    // programs would be listed twice.
    if (!IsChNode(node))
        return;
    // The program nodes are built apart from the tree and go in as one batch.
    QTreeWidgetItem scratch;
    // Fills the caption and the rows of the scratch item. Since takeChildren then hands the rows
    // over, the scratch item owns none of them when it is destroyed on return.
    ListChannelProgramsWithRouting(list, &scratch, ChNodeNumber(node));
    node->setText(0, scratch.text(0));
    node->addChildren(scratch.takeChildren());
}

void TfmIpMux2Out::btnRefreshInputClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (IsChNode(node)) {
        // The list waits up to the mux time-out: a job whose work holds only the address, the
        // profile and the time-out. The list is taken on this thread once the job is Done; a Cancel
        // (told by the runner) keeps what the channel shows, and nothing more happens.
        const int channel = ChNodeNumber(node);
        const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
            tvInputProgram, QStringLiteral("Reading the input programs"),
            [to = target(), profile = m_profile, channel, timeoutMs = g_4outmux_timeout](TDeviceJobState &) {
                return D79FetchInputList(to, profile, channel, timeoutMs);
            });
        if (!reply)
            return;
        // A channel that does not answer keeps its list and the rows it showed.
        // A table not read whole keeps them too, and is told.
        TPrgInfoList &list = m_lists->inputs[size_t(channel)];
        // Three outcomes: no value when there was no reply to take, None when the table was taken
        // whole, and another fault when it was not read whole. Only None redraws the channel.
        const std::optional<PrgTableFault> fault = D79TakeList(*reply, list);
        // Looked up again by number, because the item found before the job may have been replaced
        // while the job ran.
        node = ChNodeByNumber(tvInputProgram, channel);
        if (fault == PrgTableFault::None) {
            NoteDeviceRead();
            if (node) {
                ClearNodeChildren(node);
                fillInputNode(list, node);
            }
        } else if (fault) {
            TellPrgTableNotTaken({GetDeviceIp(), GetDevicePort(), kIpMuxChannelPage, btnRefreshInput->text(),
                                  QStringLiteral("input programs of channel %1").arg(channel)},
                                 *fault);
        }
        if (node)
            node->setExpanded(true);
    }
    // Not tied to a successful read: the report is also made when no channel node is selected or
    // the channel gave no answer. A read that was cancelled has already returned above.
    if (m_features.reportRefreshInput && MainInterface())
        MainInterface()->AppendUnitReport(0, GetDeviceIp(), GetDevicePort(), m_profile.type, QStringLiteral("RefreshInput"));
}

void TfmIpMux2Out::refreshOutput(QTreeWidget *tree)
{
    // Guarantees a root, since topLevelItem(0) is used below without a check.
    if (tree->topLevelItemCount() == 0)
        rebuildTrees();
    // A tree other than tvOut1Program counts as output B, so only the two output trees may be
    // passed in.
    const int output = tree == tvOut1Program ? 1 : 2;
    const int count = tree->topLevelItem(0)->childCount();
    // Each channel waits for its list up to the mux time-out: a job with a step a channel, whose work
    // holds only the address, the profile and the time-out. Every channel is read whatever the one
    // before gave; the lists are taken on this thread once the job is Done (a Cancel keeps what the
    // tree shows, and was told by the runner).
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> replies = RunDeviceReadsEach(
        tree, QStringLiteral("Reading the output %1 programs").arg(output == 1 ? 'A' : 'B'), count,
        [to = target(), profile = m_profile, timeoutMs = g_4outmux_timeout](int index) -> std::optional<QByteArray> {
            // The job counts from 0 and channels from 1, so index 0 reads channel 1. A node beyond
            // the last channel gives an empty reply without asking the device.
            const int channel = index + 1;
            if (channel > kIpMuxChannels)
                return std::nullopt;
            return D79FetchOutputList(to, profile, channel, 0, timeoutMs);
        });
    if (!replies)
        return;
    // Collects the faults of all channels, so that the operator is told once after the loop and
    // not once per channel.
    TPrgTablesNotTaken notTaken = outputTablesNotTaken((output == 1 ? btnRefreshCha : btnRefreshChb)->text());
    // Replies are stored by job index, so channel n is at n - 1: channel 1 uses the first. A
    // number without a reply gives null.
    RereadOutputTree(tree, output, [this, &notTaken, &replies](int n) -> const TPrgInfoList * {
        if (n < 1 || std::size_t(n) > replies->size())
            return nullptr;
        return takeOutputList(n, (*replies)[std::size_t(n - 1)], notTaken);
    });
    notTaken.tell();
}

TPrgTablesNotTaken TfmIpMux2Out::outputTablesNotTaken(const QString &action) const
{
    return TPrgTablesNotTaken({GetDeviceIp(), GetDevicePort(), kIpMuxChannelPage, action},
                              QStringLiteral("output programs"));
}

// The common path for every output list, whether from a refresh, a routing change or an edited
// program. It returns the stored list only when the table was taken whole, and null in the other
// cases; the pointer refers to m_lists and its contents change with the next read.
const TPrgInfoList *TfmIpMux2Out::takeOutputList(int channel, const std::optional<QByteArray> &reply,
                                                 TPrgTablesNotTaken &notTaken)
{
    if (channel < 1 || channel > kIpMuxChannels)
        return nullptr;
    TPrgInfoList &kept = m_lists->outputs[size_t(channel)];
    const std::optional<PrgTableFault> fault = D79TakeList(reply, kept);
    // Without a reply, the record of earlier reads stays as it was, so a silent channel does not
    // lose its last whole read.
    if (!fault)
        return nullptr;
    // Records for this unit and channel whether the table was whole. btnModifPrgClick requires
    // this record before it lets a program be edited.
    m_outputReads->Take(BoundUnit(), channel, *fault == PrgTableFault::None);
    // A list taken whole is a read of the unit: the panel's "not read" line ends.
    if (*fault == PrgTableFault::None)
        NoteDeviceRead();
    notTaken.add(channel, *fault);
    return *fault == PrgTableFault::None ? &kept : nullptr;
}

void TfmIpMux2Out::RefreshOutputA()
{
    refreshOutput(tvOut1Program);
}

void TfmIpMux2Out::RefreshOutputB()
{
    refreshOutput(tvOut2Program);
}

void TfmIpMux2Out::showInputRoute(int channel, int index, int route)
{
    // Null when the tree has no such row; the routing itself has been written by then, so only the
    // caption is left alone.
    QTreeWidgetItem *node = PrgNodeAt(tvInputProgram, channel, index);
    if (!node)
        return;
    // The caption is rebuilt from the stored record and not from the row's text, so an earlier
    // -->A or -->B is replaced and does not pile up.
    const TPrgInfo &program = m_lists->inputs[size_t(channel)].prg[size_t(index)];
    QString caption = DecodeDeviceText(program.nameText()).trimmed();
    if (route == 1)
        caption += QStringLiteral("-->A");
    else if (route == 2)
        caption += QStringLiteral("-->B");
    // The index counts from 0 and the shown number from 1: index 0 routed to A gives "Program 1",
    // the name and -->A. QString::asprintf reads %s as UTF-8, hence the conversion.
    node->setText(0, QString::asprintf("Program %d %s", index + 1, caption.toUtf8().constData()));
    const int image = route != 0 ? kImageRouted : kImageNotRouted;
    node->setData(0, ProgramTreeNode::kImageRole, image);
}

// Routes one input program: 1 for output A, 2 for B, 0 for neither. The node may be a row of the
// input tree or of an output tree, as both give the channel through the parent and the program's
// index. Returns true only when the whole table was written.
bool TfmIpMux2Out::setPrgRoute(QTreeWidgetItem *node, int route)
{
    const int channel = ChNodeNumber(node->parent());
    const int index = PrgNodeData(node);
    // A program beyond the table's 128 places of a channel is never routed.
    if (index < 0 || index >= kD79RouteRow)
        return false;
    // Its caption names the action in the job's write record and in the message about tables not
    // taken.
    QPushButton *pressed = route == 0 ? btnUnSelect : route == 1 ? btnSelectChaPrg : btnSelectChbPrg;
    // The table's read (up to ten seconds), its write and the channel's output list (up to the mux
    // time-out): a job that writes, whose work holds only copies. What it read is taken on this
    // thread once it is Done; a Cancel (told by the runner) changes nothing the trees show.
    struct Routing
    {
        // Tells a table that could not be read or used, where nothing was sent, from a write that
        // was attempted and may have stopped part-way.
        bool tableRead = false;
        TWritesInTurn routed;
        std::optional<QByteArray> list;
    };
    const TJobWrites writes{target().ip, target().port, pressed->text(), QStringLiteral("the routing table")};
    const TDeviceJobResult<Routing> job = RunDeviceJob<Routing>(
        tvInputProgram, QStringLiteral("Writing the routing table"), writes,
        [to = target(), profile = m_profile, channel, index, route, timeoutMs = g_4outmux_timeout](TDeviceJobState &state) {
            Routing got;
            std::optional<QByteArray> table = D79ReadRouteTable(to, profile);
            // The last point at which a Cancel leaves the unit unchanged. The usability check also
            // has to precede the indexed store below.
            if (!table || !D79RouteTableUsable(profile, *table, channel, index) || state.Cancelled())
                return got;
            // The table has one byte per program in rows of 128 per channel: channel 2, index 5 is
            // byte 1 * 128 + 5 = 133. Only this byte changes, and the others go back as read,
            // which keeps the routes of all other programs.
            got.tableRead = true;
            (*table)[(channel - 1) * kD79RouteRow + index] = char(route);
            got.routed = D79WriteRouteTable(to, profile, *table);
            // The output list is worth reading only after a complete write. A Cancel at this point
            // skips that read but does not take back the table, which has already been sent.
            if (got.routed.complete() && !state.Cancelled())
                got.list = D79FetchOutputList(to, profile, channel, 1, timeoutMs);
            return got;
        });
    if (!job || !job->tableRead)
        return false;
    // The program's caption shows the route only once the whole table left.
    TellWritesInTurn(job->routed, target().ip, target().port, PageCaptionOf(tvInputProgram));
    if (!job->routed.complete())
        return false;
    // Does not wait for the output list: the route is written, so the input row shows it even when
    // the list below was not received.
    showInputRoute(channel, index, route);

    TPrgTablesNotTaken notTaken = outputTablesNotTaken(pressed->text());
    const TPrgInfoList *list = takeOutputList(channel, job->list, notTaken);
    notTaken.tell();
    // Removing a program concerns only the output tree it was picked in. A selection relists both
    // trees, because the single byte per program holds one route, and choosing A can therefore
    // take the program away from B.
    if (route == 0) {
        QTreeWidgetItem *parent = node->parent();
        RelistOutputChannel(parent, list, parent->treeWidget() == tvOut1Program ? 1 : 2);
        parent->setExpanded(true);
        return true;
    }
    QTreeWidgetItem *a = ChNodeByNumber(tvOut1Program, channel);
    QTreeWidgetItem *b = ChNodeByNumber(tvOut2Program, channel);
    RelistOutputChannel(a, list, 1);
    RelistOutputChannel(b, list, 2);
    if (b)
        b->setExpanded(true);
    if (a)
        a->setExpanded(true);
    return true;
}

void TfmIpMux2Out::selectInto(int route)
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!ipmuxIsPrgNode(node))
        return;
    setPrgRoute(node, route);
    // Moves on to the next program of the channel so that repeated presses route one after
    // another. On the last row the selection stays where it is.
    QTreeWidgetItem *parent = node->parent();
    const int at = parent->indexOfChild(node);
    if (at + 1 < parent->childCount())
        tvInputProgram->setCurrentItem(parent->child(at + 1));
    DeviceChanged();
}

void TfmIpMux2Out::btnSelectChaPrgClick()
{
    selectInto(1);
}

void TfmIpMux2Out::btnSelectChbPrgClick()
{
    selectInto(2);
}

// Can be null, which both callers check before they use the tree.
QTreeWidget *TfmIpMux2Out::pickedOutputTree() const
{
    return MuxPickedOutputTree(m_pickedTree);
}

void TfmIpMux2Out::btnUnSelectClick()
{
    QTreeWidget *tree = pickedOutputTree();
    if (!tree)
        return;
    QTreeWidgetItem *node = tree->currentItem();
    if (!ipmuxIsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int at = parent->indexOfChild(node);
    // Chooses what to select afterwards: the next row, else the previous one, else nothing. With
    // three rows, removing the first picks the second, and removing the third also picks the
    // second.
    QTreeWidgetItem *neighbour = at + 1 < parent->childCount() ? parent->child(at + 1)
                                 : at > 0                       ? parent->child(at - 1)
                                                                : nullptr;
    // The program's index is kept instead of the item, because relisting the channel can replace
    // its rows; the loop below finds the row again by this index.
    const int neighbourIndex = neighbour ? PrgNodeData(neighbour) : -1;
    const int channel = ChNodeNumber(parent);
    if (setPrgRoute(node, 0) && neighbourIndex >= 0) {
        QTreeWidgetItem *channelNode = ChNodeByNumber(tree, channel);
        for (int i = 0; channelNode && i < channelNode->childCount(); ++i)
            if (PrgNodeData(channelNode->child(i)) == neighbourIndex) {
                tree->setCurrentItem(channelNode->child(i));
                break;
            }
    }
    DeviceChanged();
}

void TfmIpMux2Out::btnModifPrgClick()
{
    QTreeWidget *tree = pickedOutputTree();
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    // With no output tree picked the node is null too, so both cases end in the same message.
    if (!ipmuxIsPrgNode(node)) {
        ShowMessageBox(this, QStringLiteral("Please Select Program Number"), QString(), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    const int channel = ChNodeNumber(parent);
    const int index = PrgNodeData(node);
    // The index comes from the row's data and is used on a fixed array below, so it is bounded
    // first.
    if (index < 0 || index >= TPrgInfoList::kMaxPrograms)
        return;
    // The record starts from the program as the channel's last whole read gave it.
    if (!GuardConversion(
            [&] {
                RequireFilled({m_outputReads->item(channel)}, BoundUnit(TKeptChannels::Part(channel)), btnModifPrg,
                              kIpMuxChannelPage);
            },
            this))
        return;
    TPrgInfoList &list = m_lists->outputs[size_t(channel)];
    // A copy goes to the dialog, so a dismissed dialog leaves the stored list as it was.
    TPrgInfo edited = list.prg[size_t(index)];
    if (!editProgram || !editProgram(edited))
        return;
    // Stored before the unit is read back: if that read is cancelled or brings no list, the stored
    // record already holds the edit, while the tree is redrawn from a list that was taken.
    list.prg[size_t(index)] = edited;
    D79WritePrgRecord(target(), m_profile, edited);
    // The channel's list is read again, waiting up to the mux time-out: a job whose work holds only
    // copies (a Cancel, told by the runner, keeps what the tree shows).
    const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
        tree, QStringLiteral("Reading the output programs"),
        [to = target(), profile = m_profile, channel, timeoutMs = g_4outmux_timeout](TDeviceJobState &) {
            return D79FetchOutputList(to, profile, channel, 0, timeoutMs);
        });
    if (reply) {
        TPrgTablesNotTaken notTaken = outputTablesNotTaken(btnModifPrg->text());
        RelistOutputChannel(parent, takeOutputList(channel, *reply, notTaken), tree == tvOut1Program ? 1 : 2);
        notTaken.tell();
        parent->setExpanded(true);
    }
    DeviceChanged();
}

void TfmIpMux2Out::btnTessalyClick()
{
    // Calling an empty std::function throws, hence the test.
    if (openTableEditor)
        openTableEditor(GetDeviceIp(), 1);
    DeviceChanged();
}

} // namespace orvik
