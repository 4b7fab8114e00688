// The "CH Parameters " sheet of the teletext multiplexer page: the input and output trees of the
// eight channels, their program and CA lists, the routing of programs to the output and the
// output program record.

#include "toolbox/transport/device_job_state.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/program_tree.h"
#include "pages/core/teletext_programs.h"
#include "pages/mux2_out_page.h"
#include "pages/page_host.h"
#include "pages/teletext_mux_page.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/dialogs/ca_list_editing.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/ca_list_view.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik::pages {

namespace {

constexpr int kTeleTreeChannelImage = 3;

// Why a press that needs the program-list format does nothing: none was read, or one not known.
QString teleFormatUnknownText(int format)
{
    if (format == kTeleFormatNotRead)
        return QStringLiteral("The program-list format was not read: the device's status query got no whole reply.");
    return QStringLiteral("The device reports program-list format %1; only formats 0, 1 and 2 are known.").arg(format);
}
constexpr int kTeleAllPrograms = 10000; // the input tree's filter: every program
constexpr int kTeleRoutedPrograms = 1;  // the output tree's filter
constexpr int kTeleShownCaChannel = 2;  // the whole reads show the CA list of channel 2

QTreeWidget *teleMakeTree(QWidget *parent, const char *name, const QString &rootText)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    ProgramTreeNode *root = AddTreeChild(tree, nullptr, rootText, 0);
    for (int c = 1; c <= kTeleProgramChannels; ++c)
        AddTreeChild(tree, root, Text(TextId::Ch) + QString::number(c), kTeleTreeChannelImage);
    root->setExpanded(true);
    return tree;
}

QTreeWidget *teleMakeCaView(QWidget *parent, const char *name)
{
    auto *view = new QTreeWidget(parent);
    view->setObjectName(QLatin1String(name));
    view->setRootIsDecorated(false);
    view->setHeaderLabels({QStringLiteral("EMM PID"), QStringLiteral("CA SYSTEM ID")});
    return view;
}

QPushButton *teleTreeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void teleTreeWarn(QWidget *parent, TextId text)
{
    ShowMessageBox(parent, Text(text), QString(), QMessageBox::Ok, QMessageBox::Warning);
}

void teleSetImage(QTreeWidgetItem *node, int image)
{
    if (ProgramTreeNode *own = ProgramTreeNode::from(node))
        own->setImage(image);
}

// Lists a channel's programs anew under its node and opens the node one level.
void teleRelist(const TPrgInfoList &list, QTreeWidgetItem *node, int channel, int filter)
{
    if (!node)
        return;
    ClearNodeChildren(node);
    ListChannelPrograms(list, node, channel, filter);
    node->setExpanded(true);
}

QString teleHex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString teleStreamCaption(int type)
{
    switch (type) {
    case 1:
    case 2: return QStringLiteral("VideoPid");
    case 3:
    case 4: return QStringLiteral("AudioPid");
    case 5: return QStringLiteral("private sections");
    case 6: return QStringLiteral("pes private");
    default: return QString::asprintf("type:0x%2.2X", unsigned(type));
    }
}

// A hexadecimal text of the program dialog, refused (ConversionError) past its field's largest value.
int teleDialogHex(const QString &text, int largest, const QString &what)
{
    const int value = HexTextToInt(text);
    if (value < 0 || value > largest)
        throw ConversionError(QStringLiteral("%1 '%2' is out of range (0 to %3)")
                                  .arg(what, text, QString::number(largest, 16).toUpper()));
    return value;
}

const QString kTeleTreesPage = QStringLiteral("CH Parameters");

// What a finished input read hands back to the page.
struct TeleInputReadResult {
    int format = 0;
    std::optional<QByteArray> reply;
};

} // namespace

void TTeletextMuxPage::buildChannelTrees()
{
    auto *layout = new QVBoxLayout(TabSheet47);
    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    auto makeColumn = [&](QTreeWidget *&tree, const char *treeName, const QString &root, QTreeWidget *&caView,
                          const char *caName, std::array<std::pair<QRadioButton **, const char *>, 3> radios,
                          std::array<const char *, 4> caEdits) {
        auto *column = new QVBoxLayout;
        tree = teleMakeTree(TabSheet47, treeName, root);
        column->addWidget(tree, 1);
        auto *group = new QWidget(TabSheet47); // the radios of one tree exclude each other only
        auto *layerRow = new QHBoxLayout(group);
        for (int level = 1; level <= 3; ++level) {
            QRadioButton *&radio = *radios[std::size_t(level - 1)].first;
            radio = new QRadioButton(QStringLiteral("Layer%1").arg(level), group);
            radio->setObjectName(QLatin1String(radios[std::size_t(level - 1)].second));
            layerRow->addWidget(radio);
            QTreeWidget *target = tree;
            connect(radio, &QRadioButton::clicked, this, [target, level] { TMux2OutPage::ShowTreeLayer(target, level); });
        }
        (*radios[0].first)->setChecked(true);
        column->addWidget(group);
        caView = teleMakeCaView(TabSheet47, caName);
        column->addWidget(caView);
        // Kept disabled and empty: the CA lists show in the list view above.
        auto *form = new QFormLayout;
        const std::array<const char *, 4> labels{"EMM PID1:0x   ", "CASystemID1:0x    ", "EMM PID2:0x   ",
                                                 "CASystemID2:0x    "};
        for (std::size_t i = 0; i < caEdits.size(); ++i) {
            auto *edit = new QLineEdit(TabSheet47);
            edit->setObjectName(QLatin1String(caEdits[i]));
            edit->setEnabled(false);
            form->addRow(QLatin1String(labels[i]), edit);
        }
        column->addLayout(form);
        columns->addLayout(column, 1);
    };
    makeColumn(TreeView8, "TreeView8", QStringLiteral("Input Information"), lvInCa, "lvInCa",
               {{{&RadioButton85, "RadioButton85"}, {&RadioButton86, "RadioButton86"}, {&RadioButton87, "RadioButton87"}}},
               {"edtTeleMulInputEmmPid1", "edtTeleMulInputCaSystemId1", "edtTeleMulInputEmmPid2",
                "edtTeleMulInputCaSystemId2"});
    auto *middle = new QVBoxLayout;
    BitBtn58 = teleTreeButton(TabSheet47, "BitBtn58", QStringLiteral("Input Ch"));
    btnD47WholeRefresh = teleTreeButton(TabSheet47, "btnD47WholeRefresh", QStringLiteral("Input"));
    BitBtn57 = teleTreeButton(TabSheet47, "BitBtn57", QStringLiteral("Select"));
    BitBtn60 = teleTreeButton(TabSheet47, "BitBtn60", QStringLiteral("Delete"));
    BitBtn61 = teleTreeButton(TabSheet47, "BitBtn61", QStringLiteral(" Output"));
    btnD47ChRefresh = teleTreeButton(TabSheet47, "btnD47ChRefresh", QStringLiteral("Refreash Ch"));
    btnD47ChRefresh->setEnabled(false);
    BitBtn59 = teleTreeButton(TabSheet47, "BitBtn59", QStringLiteral("Edit"));
    btnModifCA = teleTreeButton(TabSheet47, "btnModifCA", QStringLiteral("ModifCA"));
    Label48 = new QLabel(TabSheet47);
    Label48->setObjectName(QStringLiteral("Label48"));
    Label48->setMinimumWidth(300);
    middle->addStretch(1);
    for (QPushButton *button : {BitBtn58, btnD47WholeRefresh, BitBtn57, BitBtn60, BitBtn61, btnD47ChRefresh, BitBtn59,
                                btnModifCA})
        middle->addWidget(button);
    middle->addWidget(Label48);
    middle->addStretch(1);
    columns->addLayout(middle);
    makeColumn(TreeView9, "TreeView9", QStringLiteral("Output Inofrmation"), lvOutCa, "lvOutCa",
               {{{&RadioButton88, "RadioButton88"}, {&RadioButton89, "RadioButton89"}, {&RadioButton90, "RadioButton90"}}},
               {"edtTeleMulOutputEmmPid1", "edtTeleMulOutputCaSystemId1", "edtTeleMulOutputEmmPid2",
                "edtTeleMulOutputCaSystemId2"});

    const std::pair<QPushButton *, void (TTeletextMuxPage::*)()> handlers[] = {
        {BitBtn58, &TTeletextMuxPage::BitBtn58Click},
        {btnD47WholeRefresh, &TTeletextMuxPage::btnD47WholeRefreshClick},
        {BitBtn57, &TTeletextMuxPage::BitBtn57Click},
        {BitBtn60, &TTeletextMuxPage::BitBtn60Click},
        {BitBtn61, &TTeletextMuxPage::BitBtn61Click},
        {btnD47ChRefresh, &TTeletextMuxPage::btnD47ChRefreshClick},
        {BitBtn59, &TTeletextMuxPage::BitBtn59Click},
        {btnModifCA, &TTeletextMuxPage::btnModifCAClick},
    };
    for (const auto &[button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    for (QPushButton *reader : {BitBtn58, btnD47WholeRefresh, BitBtn61, btnD47ChRefresh})
        DeclareControl(reader, DeviceButtonRole::Reads);
    for (QPushButton *writer : {BitBtn57, BitBtn60, BitBtn59, btnModifCA})
        DeclareControl(writer, DeviceButtonRole::Writes);
    connect(TreeView8, &QTreeWidget::currentItemChanged, this, &TTeletextMuxPage::TreeView8Click);
    connect(TreeView9, &QTreeWidget::currentItemChanged, this, &TTeletextMuxPage::TreeView9Click);
}

QTreeWidgetItem *TTeletextMuxPage::TeleFindPrgNode(const QTreeWidget *tree, int n, int p)
{
    QTreeWidgetItem *channel = ChNodeByNumber(tree, n);
    for (int i = 0; channel && i < channel->childCount(); ++i)
        if (PrgNodeData(channel->child(i)) == p)
            return channel->child(i);
    return nullptr;
}

void TTeletextMuxPage::pause(int ms)
{
    if (Pause)
        Pause(ms);
    else
        PauseThread(ms);
}

void TTeletextMuxPage::setIdle(bool idle)
{
    m_idle = idle;
    if (IdleChanged)
        IdleChanged(idle);
}

// ---- Input channels ------------------------------------------------------------------------------

void TTeletextMuxPage::BitBtn58Click()
{
    if (m_inputRunning)
        return;
    // The list format is read with the channel, in the job.
    QTreeWidgetItem *node = TreeView8->currentItem();
    if (!IsChNode(node)) {
        m_inputQueue.clear();
        teleTreeWarn(this, TextId::PleaseSelectChannelNumber);
        return;
    }
    startInputRead(ChNodeNumber(node));
}

void TTeletextMuxPage::btnD47WholeRefreshClick()
{
    if (m_inputRunning)
        return;
    m_inputQueue.clear();
    for (int c = kTeleProgramChannels; c >= 1; --c)
        m_inputQueue.push_back(c);
    // One channel after the other, each once the read before has closed its progress form; a Cancel
    // (or another node shown) empties the queue and ends it. The press ends with the last read.
    while (!m_inputQueue.empty()) {
        const int next = m_inputQueue.back();
        m_inputQueue.pop_back();
        TreeView8->setCurrentItem(ChNodeByNumber(TreeView8, next));
        BitBtn58Click();
        if (m_inputRunning)
            break;
    }
}

TShownUnit TTeletextMuxPage::ShownUnit() const
{
    return TShownUnit{m_host.SelectedIp(), m_host.SelectedPort(), 0};
}

// The exchanges run as a device job (progress form with Cancel); the tree and the lists change on
// this thread when the reply is in, and only while the page still shows the node it read. The node
// is not polled meanwhile.
void TTeletextMuxPage::startInputRead(int channel)
{
    m_inputRunning = true;
    setIdle(false);
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    const int timeoutMs = TeletextMuxTimeout;
    QPointer<TTeletextMuxPage> self(this);
    const std::optional<TeleInputReadResult> done = RunDeviceJob<TeleInputReadResult>(
        this, QStringLiteral("Reading the input programs"), [ip, port, timeoutMs, channel](TDeviceJobState &job) {
            TeleInputReadResult result;
            job.Step(0, 2);
            result.format = ReadTeleListFormat(ip, port);
            job.Step(1, 2);
            result.reply = ReadTeleInputChannel(ip, port, channel, result.format, timeoutMs);
            return result;
        });
    if (!self)
        return;
    if (!done) {
        // Cancelled, or another node is shown now: nothing changes, and "Input" goes no further.
        m_inputQueue.clear();
        m_inputRunning = false;
        setIdle(true);
        return;
    }
    finishInputRead(channel, done->format, done->reply);
}

void TTeletextMuxPage::finishInputRead(int channel, int format, const std::optional<QByteArray> &reply)
{
    TeletextListFormat = format;
    // Without a reply, or with a table not read whole, the channel keeps its list and its nodes.
    if (reply && TeleFormatKnown(format)) {
        TPrgTablesNotTaken notTaken({m_host.SelectedIp(), m_host.SelectedPort(), kTeleTreesPage, BitBtn58->text()},
                                    QStringLiteral("input programs"));
        notTaken.add(channel, ParseTelePrograms(format, *reply, m_programs->input(channel), m_programs->inCa(channel)));
        if (notTaken.empty())
            teleRelist(m_programs->input(channel), ChNodeByNumber(TreeView8, channel), channel, kTeleAllPrograms);
        notTaken.tell();
    }
    ShowCaList(m_programs->inCa(channel), lvInCa);
    m_inputRunning = false;
    setIdle(true);
}

// ---- Routing -------------------------------------------------------------------------------------

bool TTeletextMuxPage::routeRefused(QTreeWidgetItem *node)
{
    if (!IsPrgNode(node)) {
        teleTreeWarn(this, TextId::PleaseSelectProgramNumber);
        return true;
    }
    if (!TeleFormatKnown(TeletextListFormat)) {
        ShowMessageBox(this, teleFormatUnknownText(TeletextListFormat), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return true;
    }
    const int programs = TeleSelectionPrograms(TeletextListFormat);
    const int p = PrgNodeData(node);
    if (p < 0 || p >= programs) {
        ShowMessageBox(this,
                       QStringLiteral("Program %1 of CH%2 cannot be routed: only programs 1 to %3 of a channel can.")
                           .arg(p + 1)
                           .arg(ChNodeNumber(node->parent()))
                           .arg(programs),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
        return true;
    }
    return false;
}

// Raises ConversionError unless the output lists of `channels` (every channel when empty) were
// read from the selected unit.
void TTeletextMuxPage::requireOutputs(std::initializer_list<int> channels, const QWidget *control) const
{
    std::vector<int> all(channels);
    if (all.empty())
        for (int c = 1; c <= kTeleProgramChannels; ++c)
            all.push_back(c);
    for (int c : all)
        RequireFilled({m_outputLists[std::size_t(c - 1)]},
                      {m_host.SelectedIp(), m_host.SelectedPort(), QByteArray::number(c)}, control,
                      QStringLiteral("CH Parameters"));
}

void TTeletextMuxPage::RouteTeletextProgram(int flag, QTreeWidgetItem *node)
{
    if (routeRefused(node))
        return;
    // The table carries the routing of every output channel: each must come from the selected unit.
    if (!GuardConversion([&] { requireOutputs({}, node->treeWidget()); }, this))
        return;
    const int c = ChNodeNumber(node->parent());
    const int p = PrgNodeData(node);
    const int format = TeletextListFormat;
    const int programs = TeleSelectionPrograms(format);
    std::vector<std::uint8_t> table = BuildTeleSelectionTable(format, *m_programs);
    table[std::size_t((c - 1) * programs + p)] = std::uint8_t(flag);
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    // The table, then the channel's output applied, each waiting up to its time-out: a job that
    // writes, on copies. Only a table the unit echoed routes the program: until then the trees show
    // what they showed and the unit hears no notice of it. Once it went the routing is the unit's, a
    // Cancel during the apply included; a Cancel reads nothing and sends no notice. The unit's
    // answer to the apply is not examined.
    const QPointer<TTeletextMuxPage> self(this);
    const QPointer<QTreeWidget> owner(node->treeWidget());
    const TWriteSteps steps{
        {QStringLiteral("program selection"),
         [ip, port, format, table, timeoutMs = SelectionTimeoutMs] {
             return WriteTeleSelection(ip, port, format, table, timeoutMs);
         },
         [self, c, p, flag] {
             if (!self)
                 return;
             teleSetImage(TeleFindPrgNode(self->TreeView8, c, p), flag != 0 ? kImageRouted : kImageNotRouted);
             self->m_programs->output(c).prg[std::size_t(p)].routing = std::uint8_t(flag);
         }},
        {QStringLiteral("output of CH%1").arg(c), [ip, port, c, timeoutMs = SelectionTimeoutMs] {
             ApplyTeleOutput(ip, port, c, timeoutMs);
             return true;
         }}};
    if (!RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the program selection"),
                                   {ip, port, QString(), QStringLiteral("the routing of program %1 of CH%2").arg(p + 1).arg(c)},
                                   steps, QStringLiteral("CH Parameters"))
        || !self || !owner || !(node = TeleFindPrgNode(owner, c, p)))
        return;
    pause(100);
    TreeView9->setCurrentItem(ChNodeByNumber(TreeView9, c));
    // The node that follows the acted one (else the one before) is selected again after the
    // output read, which may rebuild the acted node's tree.
    QTreeWidget *tree = node->treeWidget();
    QTreeWidgetItem *parent = node->parent();
    const int at = parent->indexOfChild(node);
    QTreeWidgetItem *neighbour = at + 1 < parent->childCount() ? parent->child(at + 1)
                                 : at > 0                      ? parent->child(at - 1)
                                                               : nullptr;
    const int noted = neighbour ? PrgNodeData(neighbour) : -1;
    BitBtn61Click();
    if (noted != -1)
        tree->setCurrentItem(TeleFindPrgNode(tree, c, noted));
    tree->setFocus();
    const std::uint16_t noticeProgram = noted == -1 ? std::uint16_t(0xFFFF) : std::uint16_t(noted);
    SendTeleProgramNotice(ip, port, TeleProgramNotice(flag != 0, c, noticeProgram));
}

void TTeletextMuxPage::BitBtn57Click()
{
    RouteTeletextProgram(1, TreeView8->currentItem());
}

void TTeletextMuxPage::BitBtn60Click()
{
    QTreeWidgetItem *node = TreeView9->currentItem();
    if (routeRefused(node))
        return;
    RouteTeletextProgram(0, node);
}

// ---- Output channels -----------------------------------------------------------------------------

void TTeletextMuxPage::BitBtn61Click()
{
    readOutputChannels(BitBtn61->text().trimmed());
}

PrgTableFault TTeletextMuxPage::takeOutputTable(int channel, int format, const QByteArray &reply)
{
    const PrgTableFault fault = ParseTelePrograms(format, reply, m_programs->output(channel), m_programs->outCa(channel));
    if (fault == PrgTableFault::None)
        m_outputLists[std::size_t(channel - 1)]->Filled(
            {m_host.SelectedIp(), m_host.SelectedPort(), QByteArray::number(channel)});
    else
        m_outputLists[std::size_t(channel - 1)]->Clear();
    teleRelist(m_programs->output(channel), ChNodeByNumber(TreeView9, channel), channel, kTeleRoutedPrograms);
    return fault;
}

void TTeletextMuxPage::btnD47ChRefreshClick()
{
    QTreeWidgetItem *node = TreeView9->currentItem();
    if (!IsChNode(node))
        return;
    const int c = ChNodeNumber(node);
    // The channel waits up to ten seconds: a device job on copies, taken only once it is Done for the
    // unit it began with; after a Cancel the channel keeps what it showed.
    const TDeviceJobResult<std::optional<QByteArray>> read = RunDeviceJob<std::optional<QByteArray>>(
        this, QStringLiteral("Reading the output programs of CH%1").arg(c),
        [ip = m_host.SelectedIp(), port = m_host.SelectedPort(), c, timeoutMs = OutputTimeoutMs](TDeviceJobState &) {
            return ReadTeleOutputChannel(ip, port, c, 2, timeoutMs);
        });
    if (!read || !*read)
        return;
    const QByteArray &reply = **read;
    TPrgTablesNotTaken notTaken({m_host.SelectedIp(), m_host.SelectedPort(), kTeleTreesPage, btnD47ChRefresh->text()},
                                QStringLiteral("output programs"));
    notTaken.add(c, takeOutputTable(c, 2, reply));
    notTaken.tell();
    ShowCaList(m_programs->outCa(kTeleShownCaChannel), lvOutCa);
}

void TTeletextMuxPage::ClearOutputChannelNodes()
{
    for (int c = 1; c <= kTeleProgramChannels; ++c)
        ClearNodeChildren(ChNodeByNumber(TreeView9, c));
}

// The eight output channels as a device job with a step a channel (Cancel ends it and changes
// nothing); the lists change here, and only while the page shows the unit it read. The channels from
// the first that does not answer keep their nodes. False when the job was cancelled or dropped.
bool TTeletextMuxPage::readOutputChannels(const QString &action)
{
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    const int outputTimeoutMs = OutputTimeoutMs;
    struct OutputRead
    {
        int format = 0;
        std::vector<QByteArray> channels; // channel 1 up to the first that did not come
    };
    const std::optional<OutputRead> outputs = RunDeviceJob<OutputRead>(
        this, QStringLiteral("Reading the output programs"), [ip, port, outputTimeoutMs](TDeviceJobState &job) {
            OutputRead read;
            job.Step(0, kTeleProgramChannels + 1);
            read.format = ReadTeleListFormat(ip, port);
            if (!TeleFormatKnown(read.format))
                return read;
            for (int c = 1; c <= kTeleProgramChannels && !job.Cancelled(); ++c) {
                job.Step(c, kTeleProgramChannels + 1);
                const auto reply = ReadTeleOutputChannel(ip, port, c, read.format, outputTimeoutMs);
                if (!reply)
                    break;
                read.channels.push_back(*reply);
            }
            return read;
        });
    if (!outputs)
        return false;
    TeletextListFormat = outputs->format;
    if (!TeleFormatKnown(outputs->format))
        return true;
    // A channel whose table is not read whole keeps its list and counts as not read: the selection
    // table, Edit and ModifCA refuse it until a read brings it whole.
    TPrgTablesNotTaken notTaken({ip, port, kTeleTreesPage, action}, QStringLiteral("output programs"));
    for (int c = 1; c <= int(outputs->channels.size()); ++c)
        notTaken.add(c, takeOutputTable(c, outputs->format, outputs->channels[std::size_t(c - 1)]));
    notTaken.tell();
    if (int(outputs->channels.size()) == kTeleProgramChannels)
        ShowCaList(m_programs->outCa(kTeleShownCaChannel), lvOutCa);
    return true;
}

// The refresh after a Remote Load or a selection: the eight output channels, the version, then the
// eight whole inputs, each set of reads a device job with a step a channel.
void TTeletextMuxPage::ReadTeletextMuxPrograms()
{
    if (!readOutputChannels(QStringLiteral("Remote load")))
        return;
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    m_host.ShowDeviceVersion();
    const std::optional<std::vector<QByteArray>> inputs = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Reading the input programs"), kTeleProgramChannels,
        [ip, port](int index) { return ReadTeleWholeInput(ip, port, index + 1); });
    if (!inputs)
        return;
    TPrgTablesNotTaken notTaken({ip, port, kTeleTreesPage, QStringLiteral("Remote load")}, QStringLiteral("input programs"));
    for (int c = 1; c <= int(inputs->size()); ++c) {
        // A table not read whole keeps its list and its nodes.
        const PrgTableFault fault =
            ParseTelePrograms(2, (*inputs)[std::size_t(c - 1)], m_programs->input(c), m_programs->inCa(c));
        notTaken.add(c, fault);
        if (fault == PrgTableFault::None)
            teleRelist(m_programs->input(c), ChNodeByNumber(TreeView8, c), c, kTeleAllPrograms);
    }
    notTaken.tell();
    if (int(inputs->size()) == kTeleProgramChannels)
        ShowCaList(m_programs->inCa(kTeleShownCaChannel), lvInCa);
}

// ---- Edit and CA ---------------------------------------------------------------------------------

TAboutBox13 *TTeletextMuxPage::programDialog()
{
    if (TAboutBox13 *shared = ProgramDialog ? ProgramDialog() : nullptr)
        return shared;
    if (!m_ownProgramDialog)
        m_ownProgramDialog = std::make_unique<TAboutBox13>(this);
    return m_ownProgramDialog.get();
}

void TTeletextMuxPage::BitBtn59Click()
{
    QTreeWidgetItem *node = TreeView9->currentItem();
    if (!IsPrgNode(node)) {
        teleTreeWarn(this, TextId::PleaseSelectProgramNumber);
        return;
    }
    const int format = TeletextListFormat;
    if (!TeleFormatKnown(format)) {
        ShowMessageBox(this, teleFormatUnknownText(format), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int c = ChNodeNumber(node->parent());
    const int p = PrgNodeData(node);
    if (p < 0 || p >= TPrgInfoList::kMaxPrograms)
        return;
    // The record starts from the program as read from the selected unit.
    if (!GuardConversion([&] { requireOutputs({c}, BitBtn59); }, this))
        return;
    TPrgInfo record = m_programs->output(c).prg[std::size_t(p)];

    TAboutBox13 *dialog = programDialog();
    dialog->lvPrgInfo->clear();
    dialog->addRow(Text(TextId::ProgramName), QString(), DecodeDeviceText(record.nameText()));
    dialog->addRow(Text(TextId::ProgramNum), QString(), teleHex4(record.programNumber));
    dialog->addRow(QStringLiteral("PMT PID"), QString(), teleHex4(record.pmtPid));
    dialog->addRow(QStringLiteral("PcrPid"), QString(), teleHex4(record.pcrPid));
    dialog->addRow(QStringLiteral("service type"), QString(), teleHex4(record.serviceType));
    const int streams = std::min<int>(record.esCount, TPrgInfo::kMaxStreams);
    for (int k = 0; k < streams; ++k)
        dialog->addRow(teleStreamCaption(record.esTypes[std::size_t(k)]), teleHex4(record.esTypes[std::size_t(k)]),
                       teleHex4(record.esPids[std::size_t(k)]));
    const int ecms = std::min<int>(record.ecmCount, TPrgInfo::kMaxEcm);
    for (int e = 0; e < ecms; ++e)
        dialog->addRow(QStringLiteral("ECM PID"), QString(), teleHex4(record.ecmPids[std::size_t(e)]));
    if (dialog->exec() != QDialog::Accepted)
        return;

    // Every row is converted before the record changes; a text that does not convert sends nothing.
    auto cell = [dialog](int row, int column) {
        const QTreeWidgetItem *item = dialog->lvPrgInfo->topLevelItem(row);
        return item ? item->text(column) : QString();
    };
    TPrgInfo edited = record;
    const bool converted = GuardConversion(
        [&] {
            edited.programNumber = quint32(teleDialogHex(cell(1, 2), 0xFFFF, QStringLiteral("Program number")));
            edited.pmtPid = quint16(teleDialogHex(cell(2, 2), 0x1FFF, QStringLiteral("PMT PID")));
            edited.pcrPid = quint16(teleDialogHex(cell(3, 2), 0x1FFF, QStringLiteral("PCR PID")));
            edited.serviceType = quint8(teleDialogHex(cell(4, 2), 0xFF, QStringLiteral("Service type")));
            for (int k = 0; k < streams; ++k) {
                edited.esTypes[std::size_t(k)] = quint8(teleDialogHex(cell(5 + k, 1), 0xFF, QStringLiteral("Stream type")));
                edited.esPids[std::size_t(k)] = quint16(teleDialogHex(cell(5 + k, 2), 0x1FFF, QStringLiteral("Stream PID")));
            }
            for (int e = 0; e < ecms; ++e)
                edited.ecmPids[std::size_t(e)] = quint16(teleDialogHex(cell(5 + streams + e, 2), 0x1FFF,
                                                                       QStringLiteral("ECM PID")));
        },
        this);
    if (!converted)
        return;
    const DeviceTextBytes name = EncodeDeviceText(cell(0, 2).left(TPrgInfo::kNameRoom - 1), TPrgInfo::kNameRoom - 1);
    if (!name.ok()) {
        ShowMessageBox(this, name.message(), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    edited.setName(name.bytes);
    const auto datagram = TeleProgramRecord(format, edited);
    if (!datagram)
        return;
    if (!SendTeleProgramRecord(m_host.SelectedIp(), m_host.SelectedPort(), *datagram))
        return;
    TreeView9->setCurrentItem(ChNodeByNumber(TreeView9, c));
    BitBtn61Click();
}

void TTeletextMuxPage::btnModifCAClick()
{
    const int c = ChNumberOfNode(TreeView9->currentItem());
    if (c == 0)
        return;
    // The CA list edited and written back is the one read with the channel's output programs.
    if (!GuardConversion([&] { requireOutputs({c}, btnModifCA); }, this))
        return;
    EditCaList(0x47, 0x43, 0x07, m_host.SelectedIp(), m_host.SelectedPort(), quint8(c), lvOutCa,
               m_programs->outCa(c), this);
}

// ---- Tree clicks ---------------------------------------------------------------------------------

void TTeletextMuxPage::TreeView8Click()
{
    QTreeWidgetItem *node = TreeView8->currentItem();
    BitBtn58->setEnabled(NodeLevel(node) == 1);
    BitBtn57->setEnabled(NodeLevel(node) == 2);
    if (const int c = ChNumberOfNode(node); c >= 1 && c <= kTeleProgramChannels)
        ShowCaList(m_programs->inCa(c), lvInCa);
}

void TTeletextMuxPage::TreeView9Click()
{
    QTreeWidgetItem *node = TreeView9->currentItem();
    btnD47ChRefresh->setEnabled(NodeLevel(node) == 1);
    BitBtn59->setEnabled(NodeLevel(node) == 2);
    BitBtn60->setEnabled(NodeLevel(node) == 2);
    if (const int c = ChNumberOfNode(node); c >= 1 && c <= kTeleProgramChannels)
        ShowCaList(m_programs->outCa(c), lvOutCa);
}

} // namespace orvik::pages
