/*
 * Shows a transmux unit's input and output programs side by side and lets the user select, cancel
 * and edit them. The refresh buttons read lists in device jobs and keep them per channel in
 * m_channels; the trees and CA views are filled from there. Selecting or cancelling reads the
 * on/off table, changes one byte, writes it back, rebuilds the output and then refreshes the
 * output lists. Editing a program or CA list first requires that channel's output to have been
 * read. Channels count from 1 towards the trees and the device, but from 0 in m_channels.
 */
#include "panels/transmux/transmux_mux_page.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/core/d4e_blocks.h"
#include "toolbox/dialogs/ca_list_editing.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/transmux_params.h"
#include "toolbox/widgets/ca_list_view.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <atomic>
#include <memory>
#include <utility>

namespace orvik {

namespace {

constexpr int kTransmuxModifyCommand = 0x08;
// The time-out edit takes whole seconds; four digits are plenty.
constexpr int kTransmuxTimeoutMaxSeconds = 9999;

QTreeWidget *transmuxCaView(QWidget *parent, const char *name)
{
    auto *view = Named(new QTreeWidget(parent), name);
    view->setColumnCount(2);
    view->setHeaderLabels({QStringLiteral("EMM PID"), QStringLiteral("CA System ID")});
    view->setRootIsDecorated(false);
    return view;
}

QTreeWidget *transmuxTree(QWidget *parent, const char *name)
{
    auto *tree = Named(new QTreeWidget(parent), name);
    tree->setHeaderHidden(true);
    return tree;
}

// A node whose channel or program index the on/off table has no byte for is refused with a message.
bool transmuxSelectable(QWidget *page, int channel, int channels, int index)
{
    // These limits keep (channel - 1) * kOnOffRow + index inside the table; selectOnDevice uses
    // that offset without a test of its own.
    if (channel >= 1 && channel <= channels && index >= 0 && index < TTransmuxProfile::kOnOffRow)
        return true;
    ShowMessageBox(page,
                   QStringLiteral("Program %1 of channel %2 cannot be selected: the device selects programs 0 to %3 "
                                  "of channels 1 to %4.")
                       .arg(index)
                       .arg(channel)
                       .arg(TTransmuxProfile::kOnOffRow - 1)
                       .arg(channels),
                   QString(), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

const TPrgInfoList &transmuxNoPrograms()
{
    // The accessors return references, so an invalid channel needs an empty list that outlives the
    // call.
    static const TPrgInfoList none;
    return none;
}

const TCaList &transmuxNoCaList()
{
    static const TCaList none;
    return none;
}

// Clearing deletes the old nodes, program nodes included, so the kept lists have to be listed
// again to show up.
void transmuxBuildTree(QTreeWidget *tree, const QString &rootText, const QStringList &channels)
{
    tree->clear();
    QTreeWidgetItem *root = AddTreeChild(tree, nullptr, rootText, kImagePlain);
    for (const QString &name : channels)
        AddTreeChild(tree, root, name, kImagePlain);
    root->setExpanded(true);
}

// One channel's program list as a job read it; no list where it did not arrive whole.
struct TransmuxListRead
{
    // Null marks a channel whose list did not arrive. Sharing the list keeps copies of the job's
    // result cheap.
    std::shared_ptr<TPrgInfoList> list;
    TCaList caList;
};

// Reads the input or output program lists of the channels, one exchange of up to `timeoutMs` each,
// as a job (one that wrote before it, when `writes` says what a Cancel leaves); nothing unless Done.
std::optional<std::vector<TransmuxListRead>> transmuxReadListsJob(QWidget *page, const QString &ip, int port,
                                                                 std::uint8_t type, std::vector<int> channels,
                                                                 bool input, int timeoutMs,
                                                                 const TJobWrites *writes = nullptr)
{
    using Reads = std::vector<TransmuxListRead>;
    const QString caption =
        input ? QStringLiteral("Reading the input programs") : QStringLiteral("Reading the output programs");
    // The job body captures copies only, so it does not depend on the page while it runs. It is
    // held as a std::function because either of the two calls below may take it.
    std::function<Reads(TDeviceJobState &)> work = [ip, port, type, channels, input, timeoutMs](TDeviceJobState &job) {
            // Sized in advance so that entry k answers channels[k], even when an earlier channel
            // failed; callers rely on this pairing.
            std::vector<TransmuxListRead> reads(channels.size());
            for (std::size_t k = 0; k < channels.size() && !job.Cancelled(); ++k) {
                job.Step(int(k), int(channels.size()));
                auto list = std::make_shared<TPrgInfoList>();
                TCaList caList;
                const bool whole =
                    input ? panels::D4EReadInputPrograms(ip, port, type, channels[k], timeoutMs, *list, caList)
                          : panels::D4EReadOutputPrograms(ip, port, type, channels[k], timeoutMs, *list, caList);
                // A list that broke off is dropped, which leaves the entry's pointer null.
                if (whole)
                    reads[k] = {list, caList};
            }
            return reads;
        };
    // With writes given, the runner can tell the user what a Cancel leaves behind on the device; a
    // plain read has nothing to tell.
    if (writes)
        return RunDeviceJob<Reads>(page, caption, *writes, std::move(work));
    return RunDeviceJob<Reads>(page, caption, std::move(work));
}

// Select and Cancel on the device: the on/off table read, the one program's byte written back, and
// the output rebuilt (a wait of up to 100 s).
struct TransmuxSelection
{
    // The two flags say how far the job got. The table is what the unit took only when written is
    // set.
    bool read = false;
    bool written = false;
    std::vector<std::uint8_t> table;
};

void transmuxWarn(QWidget *page, const QString &text)
{
    ShowMessageBox(page, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

} // namespace

// The profile is moved into m_profile, so the sizes further on are taken from the member and not
// from the emptied argument. The on/off table starts as zeros.
TTransmuxMuxPage::TTransmuxMuxPage(TTransmuxProfile profile, TAddressGetters address, QWidget *parent)
    : QWidget(parent), m_profile(std::move(profile)), m_address(std::move(address)),
      m_channels(std::size_t(m_profile.channels())), m_onOff(std::size_t(m_profile.onOffSize()), 0),
      m_outputReads(std::make_unique<TKeptChannels>(this, m_profile.channels(), QStringLiteral("output programs")))
{
    setObjectName(QStringLiteral("tabMux"));
    tvInputProgram = transmuxTree(this, "tvInputProgram");
    tvOut1Program = transmuxTree(this, "tvOut1Program");
    lvInCa = transmuxCaView(this, "lvInCa");
    lvOutCa = transmuxCaView(this, "lvOutCa");
    btnRefreshInput = Named(new QPushButton(this), "btnRefreshInput");
    btnRefreshOut = Named(new QPushButton(this), "btnRefreshOut");
    btnSelectPrg = Named(new QPushButton(this), "btnSelectPrg");
    btnUnSelect = Named(new QPushButton(this), "btnUnSelect");
    btnModifPrg = Named(new QPushButton(this), "btnModifPrg");
    btnModifCA = Named(new QPushButton(this), "btnModifCA");
    lblInputRefreshTimeOut = Named(new QLabel(this), "lblInputRefreshTimeOut");
    edtTransMux_Timeout = Named(new QLineEdit(this), "edtTransMux_Timeout");
    // Four characters match the limit of 9999 seconds.
    edtTransMux_Timeout->setMaxLength(4);

    auto *grid = new QGridLayout(this);
    grid->addWidget(tvInputProgram, 0, 0);
    auto *middle = new QVBoxLayout;
    for (QPushButton *button : {btnSelectPrg, btnUnSelect, btnModifPrg, btnModifCA})
        middle->addWidget(button);
    middle->addStretch(1);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(tvOut1Program, 0, 2);
    grid->addWidget(lvInCa, 1, 0);
    grid->addWidget(lvOutCa, 1, 2);
    auto *lamps = new QHBoxLayout;
    const char *lampNames[] = {"spAsi1", "spAsi2", "spQpsk", "spAsi3"};
    for (int k = 0; k < int(lockLamps.size()); ++k) {
        lockLamps[std::size_t(k)] = Named(new TYesNoShape(this), lampNames[k]);
        lamps->addWidget(lockLamps[std::size_t(k)]);
        // value(k) gives an empty label when the profile names fewer lamps than there are.
        lamps->addWidget(new QLabel(m_profile.lampLabels.value(k), this));
    }
    lamps->addStretch(1);
    grid->addLayout(lamps, 3, 0, 1, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnRefreshInput);
    bottom->addWidget(lblInputRefreshTimeOut);
    bottom->addWidget(edtTransMux_Timeout);
    bottom->addStretch(1);
    bottom->addWidget(btnRefreshOut);
    grid->addLayout(bottom, 2, 0, 1, 3);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 1);

    connect(btnRefreshInput, &QPushButton::clicked, this, &TTransmuxMuxPage::btnRefreshInputClick);
    connect(btnRefreshOut, &QPushButton::clicked, this, &TTransmuxMuxPage::btnRefreshOutClick);
    connect(btnSelectPrg, &QPushButton::clicked, this, &TTransmuxMuxPage::btnSelectPrgClick);
    connect(btnUnSelect, &QPushButton::clicked, this, &TTransmuxMuxPage::btnUnSelectClick);
    connect(btnModifPrg, &QPushButton::clicked, this, &TTransmuxMuxPage::btnModifPrgClick);
    // Guarded here because requireOutputRead can throw out of this handler; btnModifPrgClick puts
    // its own guard around that call.
    connect(btnModifCA, &QPushButton::clicked, this, [this] { GuardConversion([this] { btnModifCAClick(); }, this); });
    DeclareControl(btnRefreshInput, DeviceButtonRole::Reads);
    DeclareControl(btnRefreshOut, DeviceButtonRole::Reads);
    for (QPushButton *writer : {btnSelectPrg, btnUnSelect, btnModifPrg, btnModifCA})
        DeclareControl(writer, DeviceButtonRole::Writes);
    // The program lists of one input or output channel, and a parameter block (the on/off table).
    const char type = char(m_profile.type);
    DeclareReadRequests(this, {{QByteArray("\x47", 1) + type + '\x07', 5},
                               {QByteArray("\x47", 1) + type + '\x09', 5},
                               {QByteArray("\x47", 1) + type + '\x01', 5}});
    // A program node leads to its channel too, so a click on either shows that channel's CA list.
    // A node with no valid channel leaves the view as it is.
    connect(tvInputProgram, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        const int channel = ChNumberOfNode(node);
        if (validChannel(channel))
            ShowCaList(inputCaList(channel), lvInCa);
    });
    connect(tvOut1Program, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) {
        const int channel = ChNumberOfNode(node);
        if (validChannel(channel))
            ShowCaList(outputCaList(channel), lvOutCa);
    });
    // textEdited reports typing but not setText, so putting a text back below does not set the
    // time-out again.
    connect(edtTransMux_Timeout, &QLineEdit::textEdited, this, &TTransmuxMuxPage::edtTransMux_TimeoutChange);
    connect(edtTransMux_Timeout, &QLineEdit::editingFinished, this, [this] {
        // A text that is no whole number of seconds is put back to the time-out in force.
        bool ok = false;
        // An empty text fails the conversion and is put back as well.
        const int seconds = edtTransMux_Timeout->text().trimmed().toInt(&ok);
        if (!ok || seconds < 0 || seconds > kTransmuxTimeoutMaxSeconds)
            edtTransMux_Timeout->setText(QString::number(g_TransMux_Timeout / 1000));
    });

    // What was read from the unit left behind: its lists and the CA lists shown.
    new TKeptState(this, [this] {
        // A fresh Channel drops both program lists and both CA lists at once, so the accessors
        // return empty ones until the next read.
        for (Channel &channel : m_channels)
            channel = Channel{};
        lvInCa->clear();
        lvOutCa->clear();
    });

    // Kept as a replaceable function. btnModifPrgClick sends nothing when it is unset or returns
    // false.
    editProgram = [this](TPrgInfo &program) {
        TAboutBox13 dialog(window());
        dialog.InitTexts();
        return EditProgramInfoPids(dialog, program);
    };
}

// Defined in this file because destroying the unique_ptr member needs the complete TKeptChannels
// type.
TTransmuxMuxPage::~TTransmuxMuxPage() = default;

void TTransmuxMuxPage::InitUI()
{
    btnRefreshOut->setText(QStringLiteral("Refresh Output"));
    btnModifPrg->setText(QStringLiteral("Modify Program"));
    btnRefreshInput->setText(QStringLiteral("Refresh Input"));
    btnUnSelect->setText(QStringLiteral("< Cancel Program"));
    btnSelectPrg->setText(QStringLiteral("Select Program >"));
    lblInputRefreshTimeOut->setText(QStringLiteral("Input Refresh Timeout(sec)  "));
    btnModifCA->setText(QStringLiteral("Modify CA"));
    // The shared time-out is in milliseconds and is shown in whole seconds: 5000 appears as 5.
    edtTransMux_Timeout->setText(QString::number(g_TransMux_Timeout / 1000));
    RebuildTrees();
}

// Leaves the bare channel nodes; the programs appear with the next refresh.
void TTransmuxMuxPage::RebuildTrees()
{
    transmuxBuildTree(tvInputProgram, QStringLiteral("Input Program Information"), m_profile.inputChannels);
    transmuxBuildTree(tvOut1Program, QStringLiteral("Output Program Information"), m_profile.outputChannels);
}

// Asked anew on each call, so the page follows the address its getter reports. Without a getter
// the address is empty and the port 0.
QString TTransmuxMuxPage::ip() const
{
    return m_address.ip ? m_address.ip() : QString();
}

int TTransmuxMuxPage::port() const
{
    return m_address.port ? m_address.port() : 0;
}

// Channel 1 is entry 0. The reference is to the kept list itself, so its content changes with the
// next read of that channel.
const TPrgInfoList &TTransmuxMuxPage::inputPrograms(int channel) const
{
    return validChannel(channel) ? m_channels[std::size_t(channel - 1)].input : transmuxNoPrograms();
}

const TPrgInfoList &TTransmuxMuxPage::outputPrograms(int channel) const
{
    return validChannel(channel) ? m_channels[std::size_t(channel - 1)].output : transmuxNoPrograms();
}

const TCaList &TTransmuxMuxPage::inputCaList(int channel) const
{
    return validChannel(channel) ? m_channels[std::size_t(channel - 1)].inputCa : transmuxNoCaList();
}

const TCaList &TTransmuxMuxPage::outputCaList(int channel) const
{
    return validChannel(channel) ? m_channels[std::size_t(channel - 1)].outputCa : transmuxNoCaList();
}

// Runs the exchange directly on the caller's thread and updates the kept lists only; the refresh
// buttons go through a job and redraw the tree as well.
bool TTransmuxMuxPage::ReadInputPrograms(int channel)
{
    if (!validChannel(channel))
        return false;
    // The channel's lists change only with a list that arrived whole.
    TPrgInfoList list;
    TCaList caList;
    if (!panels::D4EReadInputPrograms(ip(), port(), m_profile.type, channel, g_TransMux_Timeout, list, caList))
        return false;
    Channel &c = m_channels[std::size_t(channel - 1)];
    c.input = list;
    c.inputCa = caList;
    return true;
}

// Updates the kept lists without redrawing the tree and without a note in m_outputReads, which
// requireOutputRead consults.
bool TTransmuxMuxPage::ReadOutputPrograms(int channel)
{
    if (!validChannel(channel))
        return false;
    // The channel's lists change only with a list that arrived whole.
    TPrgInfoList list;
    TCaList caList;
    if (!panels::D4EReadOutputPrograms(ip(), port(), m_profile.type, channel, g_TransMux_Timeout, list, caList))
        return false;
    Channel &c = m_channels[std::size_t(channel - 1)];
    c.output = list;
    c.outputCa = caList;
    return true;
}

bool TTransmuxMuxPage::ReadOnOffTable()
{
    return panels::D4EReadOnOffTable(ip(), port(), m_profile.type, m_onOff);
}

// Runs both halves of the step at once: went follows only a send that succeeded, so after a
// failure m_onOff keeps its old content.
bool TTransmuxMuxPage::WriteOnOffTable(const std::vector<std::uint8_t> &table)
{
    const TWriteStep step = OnOffTableStep(QString(), table);
    if (!step.send())
        return false;
    step.went();
    return true;
}

// Splits the write in two so that a caller can run the halves apart. The sending half works on
// copies and leaves the page alone; the other half updates m_onOff and must follow a successful
// send.
TWriteStep TTransmuxMuxPage::OnOffTableStep(const QString &name, const std::vector<std::uint8_t> &table)
{
    // The table kept is the one the unit took.
    return {name,
            [ip = ip(), port = port(), type = m_profile.type, table, fits = table.size() == m_onOff.size()] {
                return fits && panels::D4EWriteOnOffTable(ip, port, type, table);
            },
            [this, table] { m_onOff = table; }};
}

// Reads the table afresh before changing one byte, so the other programs go back as the device had
// them and not as m_onOff remembers them.
bool TTransmuxMuxPage::SetPrgOnOff(int channel, int index, bool on)
{
    if (!validChannel(channel) || index < 0 || index >= TTransmuxProfile::kOnOffRow)
        return false;
    // A table that did not arrive whole is never written back.
    std::vector<std::uint8_t> table(m_onOff.size(), 0);
    if (!panels::D4EReadOnOffTable(ip(), port(), m_profile.type, table))
        return false;
    // Rows are laid end to end, one per channel: index 3 of channel 2 is byte kOnOffRow + 3.
    table[std::size_t((channel - 1) * TTransmuxProfile::kOnOffRow + index)] = on ? 1 : 0;
    return WriteOnOffTable(table);
}

void TTransmuxMuxPage::RefreshDeviceOutput(int channel, int timeoutMs)
{
    if (validChannel(channel))
        panels::D4ERebuildOutput(ip(), port(), m_profile.type, channel, timeoutMs);
}

// True says that the job ran through, not that each rebuild succeeded; a job for which the runner
// returns no result gives false.
bool TTransmuxMuxPage::RebuildDeviceOutputs(int timeoutMs, const TJobWrites &writes)
{
    return RunDeviceJob<bool>(this, QStringLiteral("Rebuilding the outputs"), writes,
                              [ip = ip(), port = port(), type = m_profile.type, count = m_profile.channels(),
                               timeoutMs](TDeviceJobState &job) {
                                  // Cancel is looked at before each channel, so a rebuild already
                                  // started is waited for.
                                  for (int channel = 1; channel <= count && !job.Cancelled(); ++channel) {
                                      job.Step(channel - 1, count);
                                      panels::D4ERebuildOutput(ip, port, type, channel, timeoutMs);
                                  }
                                  return true;
                              })
        .has_value();
}

// Replaces the kept program list alone; the channel's CA list and the tree stay as they are.
void TTransmuxMuxPage::setOutputPrograms(int channel, const TPrgInfoList &list)
{
    if (validChannel(channel))
        m_channels[std::size_t(channel - 1)].output = list;
}

// Bit k drives lamp k: flags 5 turn the first and third lamps green and the others red.
void TTransmuxMuxPage::ShowLockFlags(std::uint8_t flags)
{
    for (int k = 0; k < int(lockLamps.size()); ++k)
        lockLamps[std::size_t(k)]->setLamp((flags >> k) & 1 ? LampColour::Green : LampColour::Red);
}

// Finds a program by the index stored in its node, not by its row, so it also works where the list
// has gaps. Gives null when the channel or the program has no node.
QTreeWidgetItem *TTransmuxMuxPage::PrgNode(QTreeWidget *tree, int channel, int index)
{
    QTreeWidgetItem *node = ChNodeByNumber(tree, channel);
    for (int i = 0; node && i < node->childCount(); ++i)
        if (PrgNodeData(node->child(i)) == index)
            return node->child(i);
    return nullptr;
}

void TTransmuxMuxPage::btnRefreshInputClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node))
        return;
    const int channel = ChNumberOfNode(node);
    if (!validChannel(channel))
        return;
    const auto reads =
        transmuxReadListsJob(this, ip(), port(), m_profile.type, {channel}, true, g_TransMux_Timeout);
    if (!reads)
        return; // cancelled: the channel's lists and nodes stay as they were
    // One channel was asked for, and the result has one entry per channel, so front() exists.
    const TransmuxListRead &read = reads->front();
    if (!read.list) {
        transmuxWarn(this, QStringLiteral("The input programs of channel %1 did not arrive whole; the list was left "
                                          "as it was.")
                               .arg(channel));
        return;
    }
    Channel &c = m_channels[std::size_t(channel - 1)];
    c.input = *read.list;
    c.inputCa = read.caList;
    // The old program nodes go first, or the new list would be added below them.
    ClearNodeChildren(node);
    ListChannelPrograms(inputPrograms(channel), node, channel, 10000);
    node->setExpanded(true);
    ShowCaList(inputCaList(channel), lvInCa);
}

// Returns true once the job has run through, even if some channels did not answer; these are named
// together in one warning. False means that no list was touched.
bool TTransmuxMuxPage::RefreshInputLists(const TJobWrites *writes)
{
    std::vector<int> channels;
    for (int channel = 1; channel <= m_profile.channels(); ++channel)
        channels.push_back(channel);
    const auto reads =
        transmuxReadListsJob(this, ip(), port(), m_profile.type, channels, true, g_TransMux_Timeout, writes);
    if (!reads)
        return false; // every list and node stays as it was
    QStringList missing;
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const TransmuxListRead &read = (*reads)[k];
        QTreeWidgetItem *node = ChNodeByNumber(tvInputProgram, channels[k]);
        // Both are needed to go on, but only a missing list is reported. A channel without a node
        // is passed over and its kept lists stay.
        if (!read.list || !node) {
            if (!read.list)
                missing << QString::number(channels[k]);
            continue;
        }
        // channels holds 1, 2, 3 and so on, so entry k of it belongs to m_channels[k].
        Channel &c = m_channels[k];
        c.input = *read.list;
        c.inputCa = read.caList;
        ClearNodeChildren(node);
        ListChannelPrograms(c.input, node, channels[k], 10000);
        node->setExpanded(true);
    }
    if (!missing.isEmpty())
        transmuxWarn(this, QStringLiteral("The input programs of channel %1 did not arrive whole; those lists were "
                                          "left as they were.")
                               .arg(missing.join(QStringLiteral(", "))));
    return true;
}

// Redraws one channel from the kept list, so the list has to be stored before the call.
void TTransmuxMuxPage::listOutput(int channel)
{
    QTreeWidgetItem *node = ChNodeByNumber(tvOut1Program, channel);
    if (!node)
        return;
    ClearNodeChildren(node);
    ListChannelPrograms(outputPrograms(channel), node, channel, 1);
    node->setExpanded(true);
}

void TTransmuxMuxPage::btnRefreshOutClick()
{
    // The read returns the channels that failed instead of reporting them, so that each caller can
    // word its own message.
    const std::optional<std::vector<int>> unread = RefreshOutputLists();
    if (!unread)
        return; // told by the runner
    QStringList missing;
    for (int channel : *unread)
        missing << QString::number(channel);
    if (!missing.isEmpty())
        transmuxWarn(this, QStringLiteral("The output programs of channel %1 did not arrive whole; those lists were "
                                          "left as they were.")
                               .arg(missing.join(QStringLiteral(", "))));
}

// No value means that the job did not finish, an empty vector that all channels were read;
// otherwise the vector names the channels still unread.
std::optional<std::vector<int>> TTransmuxMuxPage::RefreshOutputLists()
{
    std::vector<int> channels;
    for (int channel = 1; channel <= m_profile.channels(); ++channel)
        channels.push_back(channel);
    const auto reads = transmuxReadListsJob(this, ip(), port(), m_profile.type, channels, false, g_TransMux_Timeout);
    if (!reads)
        return std::nullopt; // every list stays as it was, none counts as read
    std::vector<int> unread;
    std::vector<bool> answered;
    // Must keep the order of the channels: flag k stands for channel k + 1.
    for (const TransmuxListRead &read : *reads)
        answered.push_back(read.list != nullptr);
    // Notes per channel whether it answered at this address. requireOutputRead looks here before
    // an edit may start.
    m_outputReads->Record({ip(), port(), {}}, answered);
    for (std::size_t k = 0; k < channels.size(); ++k) {
        const TransmuxListRead &read = (*reads)[k];
        if (!read.list) {
            unread.push_back(channels[k]);
            continue;
        }
        Channel &c = m_channels[k];
        c.output = *read.list;
        c.outputCa = read.caList;
        listOutput(channels[k]);
    }
    if (tvOut1Program->topLevelItemCount() > 0)
        tvOut1Program->topLevelItem(0)->setExpanded(true);
    return unread;
}

void TTransmuxMuxPage::btnSelectPrgClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsPrgNode(node))
        return;
    const int channel = ChNumberOfNode(node);
    const int index = PrgNodeData(node);
    if (!transmuxSelectable(this, channel, m_profile.channels(), index))
        return;
    // The device comes first; the tree is changed only once the new selection has been written.
    if (!selectOnDevice(channel, index, true))
        return;
    if (auto *program = ProgramTreeNode::from(node))
        program->setImage(kImageRouted);
    QTreeWidgetItem *parent = node->parent();
    // Taken before the refresh, which redraws the output tree alone, so this input node stays
    // valid. child() gives null past the last program, and the selection then stays.
    QTreeWidgetItem *next = parent->child(parent->indexOfChild(node) + 1);
    btnRefreshOut->click();
    // Repeated clicks walk down the list.
    if (next)
        tvInputProgram->setCurrentItem(next);
}

void TTransmuxMuxPage::btnUnSelectClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node))
        return;
    const int channel = ChNumberOfNode(node);
    const int index = PrgNodeData(node);
    if (!transmuxSelectable(this, channel, m_profile.channels(), index))
        return;
    if (!selectOnDevice(channel, index, false))
        return;
    if (auto *input = ProgramTreeNode::from(PrgNode(tvInputProgram, channel, index)))
        input->setImage(kImageNotRouted);
    // The refresh below deletes the output nodes, so the neighbour is remembered by its program
    // index and looked up again afterwards.
    QTreeWidgetItem *parent = node->parent();
    const int position = parent->indexOfChild(node);
    // The program below is preferred, the one above is used at the end of the list. With programs
    // 4, 7 and 9, cancelling 7 moves to 9 and cancelling 9 moves to 7.
    QTreeWidgetItem *sibling = parent->child(position + 1);
    if (!sibling && position > 0)
        sibling = parent->child(position - 1);
    const int noted = sibling ? PrgNodeData(sibling) : -1;
    btnRefreshOut->click();
    // With no neighbour, or one that is gone after the refresh, the selection is cleared.
    if (QTreeWidgetItem *again = noted >= 0 ? PrgNode(tvOut1Program, channel, noted) : nullptr)
        tvOut1Program->setCurrentItem(again);
    else
        tvOut1Program->setCurrentItem(nullptr);
}

// Reads, changes, writes and rebuilds in one job and reports failures itself, so the callers just
// stop on false. True means that the table was written and m_onOff holds it.
bool TTransmuxMuxPage::selectOnDevice(int channel, int index, bool on)
{
    // Copied for the job body, which runs away from the window's thread and does not touch the
    // page.
    const QString address = ip();
    const int udpPort = port();
    const std::uint8_t type = m_profile.type;
    const std::size_t size = m_onOff.size();
    const int rebuildMs = m_rebuildTimeoutMs;
    // A Cancel once the table is on its way back may leave the device with the new selection, its
    // output not rebuilt: the runner tells so, and the trees stay as they were.
    const TJobWrites writes{address, udpPort, QString(),
                            QStringLiteral("program %1 of channel %2 as %3, its output not rebuilt (Refresh shows it)")
                                .arg(index + 1)
                                .arg(channel)
                                .arg(on ? QStringLiteral("selected") : QStringLiteral("not selected"))};
    const std::optional<TransmuxSelection> done = RunDeviceJob<TransmuxSelection>(
        this, on ? QStringLiteral("Selecting the program") : QStringLiteral("Cancelling the program"), writes,
        [address, udpPort, type, size, channel, index, on, rebuildMs](TDeviceJobState &job) {
            TransmuxSelection selection;
            selection.table.assign(size, 0);
            job.Step(0, 3);
            // A table that did not arrive whole is never written back.
            selection.read = panels::D4EReadOnOffTable(address, udpPort, type, selection.table);
            // Returning with read unset leads to the first warning below; nothing has been sent
            // that changes the device.
            if (!selection.read)
                return selection;
            selection.table[std::size_t((channel - 1) * TTransmuxProfile::kOnOffRow + index)] = on ? 1 : 0;
            job.Step(1, 3);
            // The last look at Cancel before the write; up to here the device still has its old
            // table.
            if (job.Cancelled())
                return selection;
            selection.written = panels::D4EWriteOnOffTable(address, udpPort, type, selection.table);
            if (!selection.written)
                return selection;
            job.Step(2, 3);
            // The rebuild's result does not enter into the selection: once the table is written,
            // the change counts as made.
            panels::D4ERebuildOutput(address, udpPort, type, channel, rebuildMs);
            return selection;
        });
    if (!done)
        return false;
    if (!done->read) {
        transmuxWarn(this, QStringLiteral("The program selection could not be read from the device; nothing was "
                                          "changed."));
        return false;
    }
    if (!done->written) {
        transmuxWarn(this, QStringLiteral("The device did not confirm the program selection."));
        return false;
    }
    // Taken over only after the write was confirmed, so m_onOff does not run ahead of the unit.
    m_onOff = done->table;
    return true;
}

// Edits a copy of the selected output program, sends it to the unit as one block and reads the
// outputs back. Each test on the way ends the handler before anything is sent.
void TTransmuxMuxPage::btnModifPrgClick()
{
    QTreeWidgetItem *node = tvOut1Program->currentItem();
    if (!IsPrgNode(node)) {
        ShowMessageBox(this, Text(TextId::PleaseSelectProgramNumber), QString(), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    const int channel = ChNumberOfNode(node);
    // The output must have been read before its kept list may serve as the start of an edit;
    // otherwise old or empty data could be sent back.
    if (!validChannel(channel) || !GuardConversion([&] { requireOutputRead(channel, btnModifPrg); }, this))
        return;
    const int position = PrgNodeData(node);
    const TPrgInfoList &list = outputPrograms(channel);
    // The position has to lie within the fixed array as well as within the count of programs,
    // since a count above kMaxPrograms would lead past the array.
    if (position < 0 || position >= TPrgInfoList::kMaxPrograms || position >= int(list.count))
        return;
    // A copy, so a cancelled dialog leaves the kept list untouched.
    TPrgInfo edited = list.prg[std::size_t(position)];
    if (!editProgram || !editProgram(edited))
        return;
    // The record names its own channel and index; ones outside the unit are never sent.
    if (!validChannel(int(edited.channel)) || edited.index >= quint32(TTransmuxProfile::kOnOffRow))
        return;
    QByteArray entry;
    WritePrgTlvFull(edited, entry);
    // Channel and index come from the edited record, not from the tree node, which is why they
    // were tested again above.
    SendIndexedBlock(ip(), port(), m_profile.type, std::uint8_t(edited.channel), int(edited.index),
                     kTransmuxModifyCommand,
                     std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(entry.constData()),
                                                   std::size_t(entry.size())));
    // Reading back shows what the unit now holds; the edited copy itself is not put into the kept
    // list.
    btnRefreshOut->click();
}

// Returns nothing and stops the caller by throwing, so it has to be called under GuardConversion.
// It checks one channel's read against the address and port now in use.
void TTransmuxMuxPage::requireOutputRead(int channel, const QWidget *control) const
{
    RequireFilled({m_outputReads->item(channel)}, {ip(), port(), TKeptChannels::Part(channel)}, control,
                  QStringLiteral("Mux"));
}

void TTransmuxMuxPage::btnModifCAClick()
{
    const int channel = ChNumberOfNode(tvOut1Program->currentItem());
    if (!validChannel(channel))
        return;
    // The dialog starts from the channel's CA list as read from the unit bound, whatever list the
    // view showed last.
    requireOutputRead(channel, btnModifCA);
    ShowCaList(outputCaList(channel), lvOutCa);
    EditCaList(0x47, m_profile.type, 0x08, ip(), port(), std::uint8_t(channel), lvOutCa,
               m_channels[std::size_t(channel - 1)].outputCa, this);
}

// Takes effect with each keystroke: typing 12 sets 1000 ms and then 12000 ms. A text that does not
// fit keeps the last good value, and leaving the field shows that value again. The largest entry,
// 9999, gives 9999000, which fits an int.
void TTransmuxMuxPage::edtTransMux_TimeoutChange()
{
    bool ok = false;
    const int seconds = edtTransMux_Timeout->text().trimmed().toInt(&ok);
    if (ok && seconds >= 0 && seconds <= kTransmuxTimeoutMaxSeconds)
        g_TransMux_Timeout = seconds * 1000;
}

} // namespace orvik
