/*
 * Keeps one tree of input programs and two trees of output programs in step with the
 * remultiplexer, and routes, removes or edits a program by its place in them. Reads run as device
 * jobs whose work holds copies; the trees are touched only after a job is Done. A write needs the
 * lists to have been read from the current unit, because the device is given a row position and
 * not a name. After a write the affected lists are read again instead of being patched, so the
 * rows and the positions taken from them follow the device.
 */
#include "panels/d89/d89_mux_page.h"

#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/core/d89_exchange.h"
#include "panels/core/d89_programs.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace orvik {

using namespace panels;

namespace {

// Channels are numbered from 1 to this count, while tree children and read results count from 0;
// the code below converts between the two by adding or subtracting 1.
constexpr int kD89MulChannels = 12;
constexpr int kD89MulChannelImage = 3;
// An output program node keeps its 471-byte record under this role.
constexpr int kD89MulRecordRole = Qt::UserRole + 20;

QString D89MulName(const TD89PrgRecord &record)
{
    return DecodeDeviceText(record.serviceName).trimmed();
}

// "->1 A,B": the output and the layers a routed program travels on; empty when on no layer.
QString D89MulRouting(const TD89PrgRecord &record)
{
    // With no layer bit set the output number is dropped too, so the caption is the bare program
    // name.
    if (record.layerMask == 0)
        return {};
    QString text = QStringLiteral("->");
    if (record.output == 0)
        text += QStringLiteral("1 ");
    else if (record.output == 1)
        text += QStringLiteral("2 ");
    // Bit 0 is layer A, bit 1 is B and bit 2 is C. Output 1 with mask 5 (binary 101) gives "->2
    // A,C".
    QStringList layers;
    for (int bit = 0; bit < 3; ++bit)
        if (record.layerMask & (1 << bit))
            layers << QString(QLatin1Char(char('A' + bit)));
    return text + layers.join(QLatin1Char(','));
}

QString D89MulCountCaption(const QString &head, int count)
{
    return head + QLatin1Char(' ') + Text(TextId::ProgramCount) + QString::number(count);
}

} // namespace

TfmD89Mul::TfmD89Mul(QWidget *parent)
    : TIsdbLayerMulPage(parent, QStringLiteral("fmD89Mul1"),
                        {QStringLiteral("Parse In"),
                         {QStringLiteral("->A"), QStringLiteral("->B"), QStringLiteral("->C")},
                         QStringLiteral("<-"),
                         QStringLiteral("sec")})
{
    // One mark covers the input tree and both output trees: a completed read of an input channel
    // or of an output channel sets it for the current unit.
    m_lists = new TKeptItem(this, QStringLiteral("program lists"));
    // Parse starts the device's own parse of a channel; the refreshes read; placing, removing and
    // editing a program address it by its place in the lists read from the unit.
    for (QPushButton *read : {btnParseIn, btnRefreshInput, btnRefreshOut})
        DeclareControl(read, DeviceButtonRole::Reads);
    for (QPushButton *write : {btnToA, btnToB, btnToC, btnUnSelect, btnModifPrg})
        DeclareControl(write, DeviceButtonRole::Writes);
}

// False means the caller must stop before it sends anything. The mark is tested against the unit
// bound now, and the control passed in is the button that was pressed or that stands for its
// group.
bool TfmD89Mul::requireRead(const QWidget *control)
{
    return GuardConversion([&] { RequireFilled({m_lists}, unit(), control, QStringLiteral("Mux")); }, this);
}

TfmD89Mul::~TfmD89Mul() = default;

// Builds the input tree alone, with the channel number stored on each node. The output trees get
// their layers and channels in refreshOutputTree.
void TfmD89Mul::InitUI()
{
    tvInputProgram->clear();
    QTreeWidgetItem *root = AddTreeChild(tvInputProgram, nullptr, QStringLiteral("Input Program Information"), 0);
    for (int channel = 1; channel <= kD89MulChannels; ++channel)
        AddTreeChild(tvInputProgram, root, QStringLiteral("CH%1").arg(channel, 2, 10, QLatin1Char('0')),
                     kD89MulChannelImage, quint32(channel));
    root->setExpanded(true);
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    btnRefreshOut->setText(Text(TextId::RefreshOutput));
    btnModifPrg->setText(Text(TextId::ModifyProgram));
}

// Accepts a null node, so callers can pass the current item unchecked. Nothing is returned for a
// node without a record, such as a layer or channel row.
std::optional<QByteArray> TfmD89Mul::NodeRecord(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    const QVariant record = node->data(0, kD89MulRecordRole);
    if (!record.isValid())
        return std::nullopt;
    return record.toByteArray();
}

void TfmD89Mul::btnParseInClick()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node))
        return;
    // Without a usable time-out nothing is sent.
    const auto timeout = timeoutMs();
    if (!timeout)
        return;
    // The parse waits up to the typed time-out: a job whose work holds only copies (a Cancel is told
    // by the runner; an unanswered parse by the exchange).
    RunDeviceJob<bool>(this, QStringLiteral("Parsing the input"),
                       [ip = ip(), port = port(), channel = ChNodeNumber(node), timeoutMs = *timeout](TDeviceJobState &) {
                           return D89ParseInput(ip, port, channel, timeoutMs);
                       });
}

void TfmD89Mul::btnRefreshInputClick()
{
    refreshCurrentInput();
}

// True also when there was nothing to read (no channel selected, or no usable time-out), so a
// caller goes on with its next read. False comes only from a job that was not Done.
bool TfmD89Mul::refreshCurrentInput()
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!IsChNode(node))
        return true;
    if (const auto timeout = timeoutMs())
        return RefreshInputChannel(node, *timeout);
    return true;
}

bool TfmD89Mul::RefreshInputChannel(QTreeWidgetItem *channelNode, int timeoutMs)
{
    if (!IsChNode(channelNode))
        return true;
    const int channel = ChNodeNumber(channelNode);
    // Program after program, each waiting for its answer: a job whose work holds only copies. The
    // list is taken once the job is Done (a Cancel, told by the runner, keeps the channel's rows).
    using Programs = std::optional<std::vector<TD89PrgRecord>>;
    const TDeviceJobResult<Programs> job = RunDeviceJob<Programs>(
        this, QStringLiteral("Reading the input programs"),
        [ip = ip(), port = port(), channel, timeoutMs](TDeviceJobState &) {
            return ReadD89InputChannel(ip, port, channel, timeoutMs);
        });
    if (!job)
        return false;
    const Programs &programs = *job;
    // Two results are nested here: the job's own, tested above, and the list inside it. A finished
    // job without a list keeps the old rows and their caption, and still counts as true.
    if (!programs)
        return true;
    // The selection is remembered as a position, not as a pointer, because the relist below
    // replaces the channel's program rows.
    const int remembered = TreeAbsoluteIndex(tvInputProgram, tvInputProgram->currentItem());
    m_lists->Filled(unit());
    ClearForRelist(channelNode);
    fillInputChannelNode(*programs, channelNode, channel);
    channelNode->setExpanded(true);
    if (QTreeWidgetItem *again = TreeNodeAtAbsolute(tvInputProgram, remembered))
        tvInputProgram->setCurrentItem(again);
    return true;
}

// Appends rows, so the caller clears the channel first. The row number passed on is the record's
// index plus 1: index 0 becomes 1.
void TfmD89Mul::fillInputChannelNode(const std::vector<TD89PrgRecord> &programs, QTreeWidgetItem *channelNode,
                                     int channel)
{
    for (const TD89PrgRecord &record : programs)
        AddProgramNodeD78(channelNode, record.layerMask != 0 ? kImageRouted : kImageNotRouted, record.ToBytes(),
                          D89MulName(record) + D89MulRouting(record), int(record.index) + 1);
    // The caption is rebuilt from the channel number each time, so an earlier count is replaced
    // and not added to.
    channelNode->setText(0, D89MulCountCaption(QStringLiteral("CH%1").arg(channel, 2, 10, QLatin1Char('0')),
                                               int(programs.size())));
}

void TfmD89Mul::btnRefreshOutClick()
{
    // Both outputs, three layers of twelve channels each, a read a channel each waiting for its
    // answer: a job with a step a channel, whose work holds only the address. Every channel is read
    // whatever the one before gave; the lists are taken once the job is Done (a Cancel keeps the
    // trees as they were).
    const TDeviceJobResult<OutputReads> reads = RunDeviceJob<OutputReads>(
        this, QStringLiteral("Reading the output programs"), [ip = ip(), port = port()](TDeviceJobState &job) {
            // 2 outputs x 3 layers x 12 channels = 72 reads.
            constexpr int kReads = 2 * 3 * kD89MulChannels;
            OutputReads got;
            for (int output = 0; output < 2; ++output)
                for (int layer = 0; layer < 3; ++layer)
                    for (int channel = 1; channel <= kD89MulChannels && !job.Cancelled(); ++channel) {
                        job.Step(int(got.size()), kReads);
                        // A failed read is stored as well, as an empty optional. Each result's
                        // place in the list is its only link to output, layer and channel, so none
                        // may be skipped.
                        got.push_back(ReadD89OutputChannel(ip, port, output, layer, channel));
                    }
            return got;
        });
    // A list shorter than 72 is dropped whole, since the split below relies on a full one.
    if (!reads || reads->size() != std::size_t(2 * 3 * kD89MulChannels))
        return;
    // 36 results belong to each output: 0 to 35 go to the first tree, 36 to 71 to the second.
    const std::size_t perOutput = std::size_t(3 * kD89MulChannels);
    refreshOutputTree(tvOut1Program, OutputReads(reads->begin(), reads->begin() + std::ptrdiff_t(perOutput)));
    refreshOutputTree(tvOut2Program, OutputReads(reads->begin() + std::ptrdiff_t(perOutput), reads->end()));
}

void TfmD89Mul::refreshOutputTree(QTreeWidget *tree, const OutputReads &reads)
{
    // The selected program's place: layer, channel and position.
    int rememberedLayer = -1, rememberedChannel = -1, rememberedIndex = -1;
    QTreeWidgetItem *selected = tree->currentItem();
    // Level 3 is a program row, below root, layer and channel; only then do the parent steps below
    // all exist.
    if (selected && NodeLevel(selected) == 3) {
        QTreeWidgetItem *channel = selected->parent();
        QTreeWidgetItem *layer = channel->parent();
        rememberedLayer = layer->parent()->indexOfChild(layer);
        rememberedChannel = layer->indexOfChild(channel);
        rememberedIndex = channel->indexOfChild(selected);
    }
    // A channel whose read does not complete keeps its programs.
    QTreeWidgetItem *root = OutputFrame(tree, kD89MulChannels);
    for (int layer = 0; layer < 3; ++layer) {
        QTreeWidgetItem *layerNode = root->child(layer);
        for (int channel = 1; channel <= kD89MulChannels; ++channel) {
            QTreeWidgetItem *channelNode = layerNode->child(channel - 1);
            // Same order as the reads were made: layer 1, channel 5 is at 1 * 12 + 5 - 1 = 16.
            const auto &read = reads[std::size_t(layer * kD89MulChannels + channel - 1)];
            // An empty optional is a read that gave no list. A list with no programs does go on:
            // it clears the channel and shows a count of 0.
            if (!read)
                continue;
            m_lists->Filled(unit());
            ClearForRelist(channelNode);
            const std::vector<TD89PrgRecord> &programs = *read;
            for (const TD89PrgRecord &record : programs) {
                // The bytes are kept on the node as well, because NodeRecord hands them to the
                // program editor later.
                const QByteArray bytes = record.ToBytes();
                if (ProgramTreeNode *node =
                        AddProgramNodeD78(channelNode, kImagePlain, bytes, D89MulName(record), int(record.index) + 1))
                    node->setData(0, kD89MulRecordRole, bytes);
            }
            channelNode->setText(0, D89MulCountCaption(QStringLiteral("CH%1").arg(channel), int(programs.size())));
        }
        layerNode->setExpanded(true);
    }
    root->setExpanded(true);
    if (rememberedLayer < 0)
        return;
    QTreeWidgetItem *layerNode = root->child(rememberedLayer);
    QTreeWidgetItem *channelNode = layerNode ? layerNode->child(rememberedChannel) : nullptr;
    if (!channelNode)
        return;
    layerNode->setExpanded(true);
    channelNode->setExpanded(true);
    // If the list got shorter, the last row is taken: remembered position 4 with 3 rows left
    // selects row 2. An empty channel leaves no current item.
    tree->setCurrentItem(channelNode->childCount() > 0
                             ? channelNode->child(std::min(rememberedIndex, channelNode->childCount() - 1))
                             : nullptr);
}

// Serves all three layer buttons through its layer argument; the read check names btnToA whichever
// was pressed.
void TfmD89Mul::btnToAClick(int layer)
{
    QTreeWidgetItem *node = tvInputProgram->currentItem();
    if (!node || NodeLevel(node) != 2)
        return;
    if (!requireRead(btnToA))
        return;
    const auto timeout = timeoutMs();
    if (!timeout)
        return;
    QTreeWidgetItem *channelNode = node->parent();
    // The program is addressed by channel number and by its row under that channel, counted from
    // 0.
    D89SelectProgram(ip(), port(), ChNodeNumber(channelNode), channelNode->indexOfChild(node), layer);
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (!RefreshInputChannel(channelNode, *timeout))
        return;
    btnRefreshOut->click();
    // Comes last because RefreshInputChannel puts the selection back at its old position, which
    // would undo an earlier move.
    selectNextInputProgram();
}

void TfmD89Mul::btnUnSelectClick()
{
    int output = 0;
    QTreeWidget *tree = pickedOutputTree(output);
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    // The read check stands last, so it runs only when a program row is really selected.
    if (!node || NodeLevel(node) != 3 || !requireRead(btnUnSelect))
        return;
    QTreeWidgetItem *channelNode = node->parent();
    QTreeWidgetItem *layerNode = channelNode->parent();
    const int layer = layerNode->parent()->indexOfChild(layerNode);
    const int channelIndex = layerNode->indexOfChild(channelNode);
    // Layer and row go out counted from 0, the channel from 1: the third channel row has index 2
    // and is sent as 3.
    D89UnselectProgram(ip(), port(), output, layer, channelIndex + 1, channelNode->indexOfChild(node));
    // refreshCurrentInput works on the current item, so the input channel with the same number is
    // selected first to have its routing captions read again.
    if (QTreeWidgetItem *input = ChNodeByNumber(tvInputProgram, channelIndex + 1))
        tvInputProgram->setCurrentItem(input);
    // Each read is a job: one not Done (told by the runner) reads nothing more.
    if (refreshCurrentInput())
        btnRefreshOut->click();
}

void TfmD89Mul::btnModifPrgClick()
{
    int output = 0;
    QTreeWidget *tree = pickedOutputTree(output);
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    const std::optional<QByteArray> kept = NodeRecord(node);
    if (!node || NodeLevel(node) != 3 || !kept) {
        ShowMessageBox(this, QStringLiteral("Please Select Program Number"), QStringLiteral("Modify Program"),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (!requireRead(btnModifPrg))
        return;
    // The editor changes a copy; the node keeps its own record until the refresh at the end reads
    // the list again.
    QByteArray record = *kept;
    if (!m_edit || !m_edit(record))
        return;
    // Bytes that do not form a record end the edit here, before anything is sent.
    const std::optional<TD89PrgRecord> edited = TD89PrgRecord::FromBytes(record);
    if (!edited)
        return;
    QTreeWidgetItem *channelNode = node->parent();
    QTreeWidgetItem *layerNode = channelNode->parent();
    const int layer = layerNode->parent()->indexOfChild(layerNode);
    const int channel = layerNode->indexOfChild(channelNode) + 1;
    if (!D89ModifyProgram(ip(), port(), output, layer, channel, channelNode->indexOfChild(node), *edited)) {
        ShowMessageBox(this, QStringLiteral("The program's names do not fit one service descriptor."),
                       QStringLiteral("Modify Program"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    btnRefreshOut->click();
}

} // namespace orvik
