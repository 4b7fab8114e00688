/*
 * Keeps the input and output trees of a multiplexer page in step with one program list per channel
 * and tree. A table read through the owner is parsed into the channel's list, and the program
 * nodes are then drawn from that list. Switching a program rewrites one byte of the device's
 * on/off table and refreshes the output, while editing sends a changed copy of a listed program.
 * Init has to run before channels can be looked up, and the reads and writes need an owner. Nodes
 * can vanish during an exchange or refresh, so the code finds them again by channel and program
 * number.
 */
#include "panels/mul/mul_helper.h"

#include "editors/programs/about_box13.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "panels/mul/mul_interface.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QTreeWidget>

#include <array>

namespace orvik {

namespace {

constexpr int kMulInputTableCapacity = MulHelper::kInputTableCapacity;
constexpr int kMulOutputTableCapacity = MulHelper::kOutputTableCapacity;
constexpr int kMulOnOffCapacity = 2048;

void mulSetImage(QTreeWidgetItem *node, int image)
{
    if (auto *program = ProgramTreeNode::from(node))
        program->setImage(image);
}

// Channel numbers start at 1 in both the caption and the node's own number; ChannelList relies on
// that when it turns a node into a list index. With 0 channels just the root is made.
void mulInitTree(QTreeWidget *tree, const QString &rootText, int channels)
{
    tree->clear();
    ProgramTreeNode *root = AddTreeChild(tree, nullptr, rootText, 0);
    for (int ch = 1; ch <= channels; ++ch)
        AddTreeChild(tree, root, Text(TextId::Ch) + QString::number(ch), MulHelper::kChannelImage, quint32(ch));
    root->setExpanded(true);
}

} // namespace

MulHelper::MulHelper() = default;
MulHelper::~MulHelper() = default;

// Can be called again: the old lists are destroyed, so a pointer got earlier from ChannelList is
// no longer valid. A negative count is taken as 0.
void MulHelper::Init(QTreeWidget *inputTree, QTreeWidget *outputTree, int channelCount)
{
    m_input = inputTree;
    m_output = outputTree;
    m_lists.clear();
    const int channels = qMax(0, channelCount);
    // One vector holds both halves. With 4 channels, indexes 0 to 3 belong to the input tree and 4
    // to 7 to the output tree.
    for (int i = 0; i < 2 * channels; ++i)
        m_lists.push_back(std::make_unique<TPrgInfoList>());
    mulInitTree(m_input, Text(TextId::InputProgramInformation), channels);
    mulInitTree(m_output, Text(TextId::OutputProgramInformation), channels);
    m_channelCount = channels;
    // Held by the output tree, inside the panel: binding the panel to another unit forgets them.
    if (!m_outputReads || m_outputReads->channels() != channels || m_outputReadsOwner != m_output) {
        // The read marks are tied to one tree and one channel count, so a change of either needs a
        // new object.
        m_outputReads = std::make_unique<TKeptChannels>(m_output, channels, QStringLiteral("output programs"));
        m_outputReadsOwner = m_output;
    } else {
        // Same tree and count: the marks are dropped because the lists were just replaced by empty
        // ones.
        m_outputReads->Clear();
    }
}

// The unit the output tree currently shows, or an empty part when it shows none. Read marks are
// stored and checked against this address.
TUnitPart MulHelper::outputUnit() const
{
    const std::optional<TShownUnit> shown = ShownUnitOf(m_output);
    return shown ? TUnitPart{shown->ip, shown->port, {}} : TUnitPart{};
}

void MulHelper::TakeOutputRead(int channel, PrgTableFault fault)
{
    // The outcome is recorded whether good or bad, so a faulty table also replaces the mark of an
    // earlier good read.
    if (m_outputReads)
        m_outputReads->Take(outputUnit(), channel, fault == PrgTableFault::None);
    if (fault != PrgTableFault::None && m_output) {
        const TUnitPart unit = outputUnit();
        // The action is the press's.
        TPrgTablesNotTaken notTaken({unit.ip, unit.port, QString(), QString()}, QStringLiteral("output programs"));
        notTaken.add(channel, fault);
        notTaken.tell();
    }
}

// The node's tree decides which half of the vector is used. With 4 channels, output channel 2 is
// at 4 + 2 - 1 = 5. A number outside 1 to the channel count gives null.
TPrgInfoList *MulHelper::ChannelList(const QTreeWidgetItem *node) const
{
    if (!IsChNode(node))
        return nullptr;
    const int number = ChNodeNumber(node);
    if (number < 1 || number > m_channelCount)
        return nullptr;
    const QTreeWidget *tree = node->treeWidget();
    if (tree == m_input)
        return m_lists[std::size_t(number - 1)].get();
    if (tree == m_output)
        return m_lists[std::size_t(m_channelCount + number - 1)].get();
    return nullptr;
}

// Appends to the nodes already there, so callers clear the channel node first or its programs
// would show twice.
void MulHelper::FillChannelNode(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter)
{
    if (!channelNode || !m_owner)
        return;
    int added = 0;
    // The count is capped at the size of the program array, which keeps the loop inside it
    // whatever the list claims.
    const int count = qMin<int>(int(list.count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list.prg[std::size_t(i)];
        if (filter != -1 && filter != program.routing)
            continue;
        m_owner->AddPrgNode(channelNode, program.routing ? kProgramOnImage : kProgramOffImage, program,
                            DecodeDeviceText(program.nameText()).trimmed(), int(program.index) + 1);
        ++added;
    }
    // The caption counts the nodes added, not the list: 5 programs of which 2 pass the filter give
    // a count of 2.
    channelNode->setText(0, ChannelCaption(channel, added));
}

void MulHelper::RefreshInputChannel(QTreeWidgetItem *node)
{
    TPrgInfoList *list = ChannelList(node);
    if (!list || node->treeWidget() != m_input || !m_owner)
        return;
    QByteArray table;
    if (m_owner->ReadInputPrgTable(std::uint8_t(ChNodeNumber(node)), table, kMulInputTableCapacity))
        TakeInputChannel(node, table);
}

void MulHelper::TakeInputChannel(QTreeWidgetItem *node, const std::optional<QByteArray> &table)
{
    TPrgInfoList *list = ChannelList(node);
    if (!list || node->treeWidget() != m_input || !m_owner)
        return;
    const int number = ChNodeNumber(node);
    if (!table)
        return; // a silent unit leaves the channel's programs as they were
    if (TakeWholePrgTable(*table, PrgTableForm::TlvV1, *list) != PrgTableFault::None)
        return; // so does a table that does not parse whole
    // Reached after the table was parsed whole, so the old nodes go just when the list has new
    // content to show.
    ClearNodeChildren(node);
    FillChannelNode(*list, node, number, -1);
    node->setExpanded(true);
}

// Unlike the input side, a failed read is passed on as an empty optional, so the node is still
// redrawn from its list with the given filter.
void MulHelper::RefreshOutputChannel(QTreeWidgetItem *node, int filter)
{
    TPrgInfoList *list = ChannelList(node);
    if (!list || node->treeWidget() != m_output || !m_owner)
        return;
    QByteArray table;
    if (!m_owner->ReadOutputPrgTable(std::uint8_t(ChNodeNumber(node)), table, kMulOutputTableCapacity))
        TakeOutputChannel(node, filter, std::nullopt);
    else
        TakeOutputChannel(node, filter, table);
}

void MulHelper::TakeOutputChannel(QTreeWidgetItem *node, int filter, const std::optional<QByteArray> &table)
{
    TPrgInfoList *list = ChannelList(node);
    if (!list || node->treeWidget() != m_output || !m_owner)
        return;
    const int number = ChNodeNumber(node);
    // Clearing before the parse loses nothing: the programs live in the list, and the nodes are
    // drawn again from it below.
    ClearNodeChildren(node);
    if (table) {
        // A table that does not parse whole leaves the programs of the last good read, and the
        // channel not read: Modify refuses it until a read brings it whole.
        TakeOutputRead(number, TakeWholePrgTable(*table, PrgTableForm::TlvV1, *list));
    }
    FillChannelNode(*list, node, number, filter);
    node->setExpanded(true);
}

// Reads the whole table, changes one byte and writes it back, so the other programs keep the state
// the device reported. The channel notice follows a successful write, and a failure at an earlier
// step ends the switch there.
MulInterface::PrgOnOffEnd MulInterface::SwitchPrgOnOff(std::uint8_t ch, std::uint8_t prg, int at, std::uint8_t value)
{
    std::array<std::uint8_t, kMulOnOffCapacity> table{};
    // Goes in as the room of the buffer and comes back as the length of the table, which is also
    // the length written back.
    int length = kMulOnOffCapacity;
    if (!ReadPrgOnOff(table, length)) {
        ReportMulFault(QStringLiteral("Program selection: the on/off table could not be read; nothing was changed"));
        return {};
    }
    // Also catches the -1 that SetPrgOnOff passes for a channel below 1. The length test keeps the
    // span below from reaching past the array.
    if (at < 0 || at >= length || length > kMulOnOffCapacity) {
        ReportMulFault(QStringLiteral("Program selection: the on/off table has no byte for channel %1 program %2; "
                                      "nothing was changed")
                           .arg(ch)
                           .arg(int(prg) + 1));
        return {};
    }
    table[std::size_t(at)] = value;
    // A table the unit did not take changes nothing the trees show (the owner told the failure).
    if (!WritePrgOnOff(std::span<const std::uint8_t>(table.data(), std::size_t(length))))
        return {};
    NotifyChannelChanged(ch);
    return {true, true};
}

void MulHelper::SetPrgOnOff(QTreeWidgetItem *node, int programsPerChannel, int value)
{
    if (!IsPrgNode(node) || !m_owner)
        return;
    // Channel, program and tree are taken now because the node may be gone after the exchange.
    const std::uint8_t ch = std::uint8_t(ChNodeNumber(node->parent()));
    const std::uint8_t prg = std::uint8_t(PrgNodeData(node));
    QTreeWidget *tree = node->treeWidget();
    // The table holds programsPerChannel bytes per channel, one after another. With 32 per
    // channel, channel 2 and program 5 (counted from 0) give (2 - 1) * 32 + 5 = 37.
    const int at = ch < 1 ? -1 : (ch - 1) * programsPerChannel + prg;
    const MulInterface::PrgOnOffEnd end = m_owner->SwitchPrgOnOff(ch, prg, at, std::uint8_t(value));
    if (!end.tableWent)
        return;
    // The exchange may have let the window run: the node is found again, if the tree still has it.
    node = nullptr;
    if (QTreeWidgetItem *channel = ChNodeByNumber(tree, ch))
        for (int i = 0; i < channel->childCount() && !node; ++i)
            if (IsPrgNode(channel->child(i)) && PrgNodeData(channel->child(i)) == prg)
                node = channel->child(i);
    if (!node)
        return;

    // The same program in the input tree shows the new state whichever tree the switch came from.
    QTreeWidgetItem *inputNode = m_owner->FindInputPrgNode(ch, prg);
    if (inputNode)
        mulSetImage(inputNode, value == 1 ? kProgramOnImage : kProgramOffImage);

    // The program to select after the refresh is kept as numbers, since a pointer to its node
    // could be left dangling.
    QTreeWidget *rememberedTree = nullptr;
    int rememberedChannel = -1;
    int rememberedProgram = -1;
    QTreeWidgetItem *parent = node->parent();
    const int position = parent->indexOfChild(node);
    // A select from the input tree moves on to the next program, so repeated presses walk down the
    // channel. On the last one the selection stays.
    if (node == inputNode) {
        if (QTreeWidgetItem *next = parent->child(position + 1))
            node->treeWidget()->setCurrentItem(next);
    } else {
        // After a cancel the following program is preferred, otherwise the one before: of three
        // programs with the last cancelled, position 3 is empty and position 1 is taken. A lone
        // program leaves nothing to remember.
        QTreeWidgetItem *sibling = parent->child(position + 1);
        if (!sibling && position > 0)
            sibling = parent->child(position - 1);
        if (sibling) {
            rememberedTree = node->treeWidget();
            rememberedChannel = ChNodeNumber(parent);
            rememberedProgram = PrgNodeData(sibling);
        }
        // The cancelled node goes with the refresh: the selection must not slide onto whatever
        // the tree puts in its place.
        node->treeWidget()->setCurrentItem(nullptr);
    }
    node = nullptr; // the refresh below may delete it

    if (end.goOn)
        m_owner->RefreshOutput();

    // If the refreshed tree no longer has that program, the selection is left as the refresh made
    // it.
    if (rememberedTree && rememberedProgram >= 0) {
        if (QTreeWidgetItem *again = PrgNodeAt(rememberedTree, rememberedChannel, rememberedProgram))
            rememberedTree->setCurrentItem(again);
    }
}

void MulHelper::ModifyPrg(QTreeWidgetItem *node)
{
    if (!IsPrgNode(node)) {
        ShowMessageBox(node && node->treeWidget() ? node->treeWidget()->window() : nullptr,
                       Text(TextId::PleaseSelectProgramNumber), QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const TPrgInfoList *list = ChannelList(node->parent());
    // The node's program number doubles as the index into the channel's list, hence the range
    // check before it is used.
    const int index = PrgNodeData(node);
    if (!list || !m_owner || index < 0 || index >= TPrgInfoList::kMaxPrograms)
        return;
    // The record starts from the program as the channel's last whole read of the bound unit gave it.
    const int channel = ChNodeNumber(node->parent());
    QWidget *window = node->treeWidget() ? node->treeWidget()->window() : nullptr;
    // A missing read is raised as an exception inside the guard, which turns it into a false
    // result and ends the edit before the dialog opens.
    if (!GuardConversion(
            [&] {
                RequireFilled({m_outputReads ? m_outputReads->item(channel) : nullptr},
                              {outputUnit().ip, outputUnit().port, TKeptChannels::Part(channel)}, node->treeWidget(),
                              QStringLiteral("Program Control"));
                if (!m_outputReads || !m_outputReads->item(channel))
                    throw ConversionError(QStringLiteral("Read the device first: the output programs were not read"));
            },
            window))
        return;
    // The dialog works on a copy, so a cancelled edit or a failed send leaves the list as it was
    // read. A cancel sends nothing, and a negative send result skips the refresh.
    TPrgInfo copy = list->prg[std::size_t(index)];
    if (EditPrgDialog(copy) && m_owner->SendPrgRecord(copy) >= 0)
        m_owner->RefreshOutput();
}

// The edits land directly in `program`; pass a copy when the original has to survive a cancel.
bool MulHelper::EditPrgDialog(TPrgInfo &program)
{
    TAboutBox13 dialog(m_output ? m_output->window() : nullptr);
    dialog.InitTexts();
    return EditProgramInfoPids(dialog, program);
}

} // namespace orvik
