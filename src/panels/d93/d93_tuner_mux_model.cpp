#include "panels/d93/d93_tuner_mux_model.h"

#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QTreeWidget>

#include <optional>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD93ChannelImage = 3;

bool d93IsProgramNode(const QTreeWidgetItem *node)
{
    return node && node->parent() && IsChNode(node->parent());
}

} // namespace

TD93Mul::TD93Mul(QTreeWidget *inputTree, QTreeWidget *outputTreeA, QTreeWidget *outputTreeB)
    : m_input(inputTree), m_outA(outputTreeA), m_outB(outputTreeB),
      m_lists(std::make_unique<std::array<TPrgInfoList, kLists>>())
{
}

TD93Mul::~TD93Mul() = default;

TIpMuxTarget TD93Mul::target() const
{
    return {GetIp ? GetIp() : QString(), GetPort ? GetPort() : 0};
}

const TPrgInfoList &TD93Mul::list(int n) const
{
    return (*m_lists)[size_t(n - 1)];
}

TPrgInfoList &TD93Mul::listRef(int n)
{
    return (*m_lists)[size_t(n - 1)];
}

int TD93Mul::OutputOfTree(const QWidget *tree) const
{
    if (tree && tree == m_outA)
        return 1;
    if (tree && tree == m_outB)
        return 2;
    return 0;
}

void TD93Mul::BuildTrees()
{
    const std::pair<QTreeWidget *, const char *> roots[] = {
        {m_input, "Input Program Information"}, {m_outA, "Output A"}, {m_outB, "Output B"}};
    for (const auto &[tree, caption] : roots) {
        if (tree->topLevelItemCount() > 0)
            ClearNodeChildren(tree->topLevelItem(0));
        tree->clear();
        QTreeWidgetItem *root = AddTreeChild(tree, nullptr, QString::fromLatin1(caption), 0);
        for (int n = 1; n <= kD93Channels; ++n)
            AddTreeChild(tree, root, QStringLiteral("CH") + QString::number(n), kD93ChannelImage, quint32(n));
        root->setExpanded(true);
    }
}

void TD93Mul::Forget()
{
    m_lists = std::make_unique<std::array<TPrgInfoList, kLists>>();
    BuildTrees();
}

void TD93Mul::ShowList(const TPrgInfoList &list, QTreeWidgetItem *node)
{
    if (!IsChNode(node))
        return;
    const int channel = ChNodeNumber(node);
    QTreeWidget *tree = node->treeWidget();
    // The program nodes are built apart from the tree and go in as one batch.
    QTreeWidgetItem scratch;
    if (tree == m_input)
        ListChannelProgramsWithRouting(list, &scratch, channel);
    else if (tree == m_outA)
        ListRoutedPrograms(list, &scratch, channel, 1);
    else if (tree == m_outB)
        ListRoutedPrograms(list, &scratch, channel, 2);
    else
        return;
    node->setText(0, scratch.text(0));
    node->addChildren(scratch.takeChildren());
}

TPrgTablesNotTaken TD93Mul::tablesNotTaken(const QString &what) const
{
    // The action is the press's.
    return TPrgTablesNotTaken({GetIp ? GetIp() : QString(), GetPort ? GetPort() : 0, QStringLiteral("Channel Data"),
                               QString()},
                              what);
}

void TD93Mul::refreshInputNode(QTreeWidgetItem *channelNode, int command, TPrgTablesNotTaken &notTaken)
{
    const int n = ChNodeNumber(channelNode);
    if (n < 1 || n > kD93Channels)
        return;
    // The list may wait up to the mux time-out: a job on copies of the address and the time-out,
    // whose list is taken only once it is Done for the unit it began with (a Cancel keeps the node).
    const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
        m_input, QStringLiteral("Reading the programs of input channel %1").arg(n),
        [to = target(), command, n, timeoutMs = g_d93MuxTimeout](TDeviceJobState &) {
            return D93FetchInputList(to, command, n, timeoutMs);
        });
    if (reply)
        takeInputNode(channelNode, *reply, notTaken);
}

void TD93Mul::takeInputNode(QTreeWidgetItem *channelNode, const std::optional<QByteArray> &reply,
                            TPrgTablesNotTaken &notTaken)
{
    const int n = ChNodeNumber(channelNode);
    if (n < 1 || n > kD93Channels)
        return;
    // A channel that does not answer, or whose list is not read whole, keeps its list and the rows
    // it showed.
    TPrgInfoList &list = listRef(n);
    const std::optional<PrgTableFault> fault =
        reply ? std::optional<PrgTableFault>(D93ParseInputList(*reply, list)) : std::nullopt;
    if (fault) {
        notTaken.add(n, *fault);
        if (listRead)
            listRead(n, *fault == PrgTableFault::None);
    }
    if (fault == PrgTableFault::None) {
        ClearNodeChildren(channelNode);
        ShowList(list, channelNode);
    }
    channelNode->setExpanded(true);
}

void TD93Mul::RefreshInput(bool parse)
{
    QTreeWidgetItem *node = ChNodeOf(m_input->currentItem());
    if (!node)
        return;
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("input programs"));
    refreshInputNode(node, parse ? 0x03 : 0x08, notTaken);
    notTaken.tell();
}

bool TD93Mul::RefreshAllInputs()
{
    if (m_input->topLevelItemCount() == 0)
        return true;
    QTreeWidgetItem *root = m_input->topLevelItem(0);
    std::vector<int> channels;
    for (int i = 0; i < root->childCount(); ++i) {
        const int n = ChNodeNumber(root->child(i));
        if (n >= 1 && n <= kD93Channels)
            channels.push_back(n);
    }
    // Each channel waits for its list up to the mux time-out: a job with a step a channel, whose work
    // holds only the address, the time-out and the channel numbers. Every channel is read whatever
    // the one before gave; the lists are taken on this thread once the job is Done (a Cancel keeps
    // what the tree shows).
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> replies = RunDeviceReadsEach(
        m_input, QStringLiteral("Reading the input programs"), int(channels.size()),
        [to = target(), timeoutMs = g_d93MuxTimeout, channels](int index) {
            return D93FetchInputList(to, 0x08, channels[std::size_t(index)], timeoutMs);
        });
    if (!replies)
        return false;
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("input programs"));
    for (std::size_t i = 0; i < replies->size() && i < channels.size(); ++i)
        if (QTreeWidgetItem *node = ChNodeByNumber(m_input, channels[i]))
            takeInputNode(node, (*replies)[i], notTaken);
    notTaken.tell();
    return true;
}

const TPrgInfoList *TD93Mul::ReadOutputList(int channel, int output, TPrgTablesNotTaken *notTaken)
{
    if (channel < 1 || channel > kD93Channels)
        return nullptr;
    // As an input channel's list: a job, its list taken only once it is Done.
    const TDeviceJobResult<std::optional<QByteArray>> reply = RunDeviceJob<std::optional<QByteArray>>(
        outputTree(output), QStringLiteral("Reading the output %1 programs of channel %2").arg(output == 1 ? 'A' : 'B').arg(channel),
        [to = target(), channel, output, timeoutMs = g_d93MuxTimeout](TDeviceJobState &) {
            return D93FetchOutputList(to, channel, output, timeoutMs);
        });
    if (!reply)
        return nullptr;
    return takeOutputList(channel, output, *reply, notTaken);
}

const TPrgInfoList *TD93Mul::takeOutputList(int channel, int output, const std::optional<QByteArray> &reply,
                                            TPrgTablesNotTaken *notTaken)
{
    if (channel < 1 || channel > kD93Channels || !reply)
        return nullptr;
    const int n = OutputListNumber(channel, output);
    TPrgInfoList &kept = listRef(n);
    const PrgTableFault fault = D93ParseOutputList(*reply, kept);
    if (listRead)
        listRead(n, fault == PrgTableFault::None);
    if (notTaken) {
        notTaken->add(channel, fault);
    } else {
        TPrgTablesNotTaken own = tablesNotTaken(QStringLiteral("output %1 programs").arg(output == 1 ? 'A' : 'B'));
        own.add(channel, fault);
        own.tell();
    }
    return fault == PrgTableFault::None ? &kept : nullptr;
}

bool TD93Mul::refreshOutput(int output)
{
    QTreeWidget *tree = outputTree(output);
    if (tree->topLevelItemCount() == 0)
        BuildTrees();
    const int count = tree->topLevelItem(0)->childCount();
    // Each channel waits for its list up to the mux time-out: a job with a step a channel, whose work
    // holds only the address and the time-out. Every channel is read whatever the one before gave;
    // the lists are taken on this thread once the job is Done (a Cancel keeps what the tree shows).
    const TDeviceJobResult<std::vector<std::optional<QByteArray>>> replies = RunDeviceReadsEach(
        tree, QStringLiteral("Reading the output %1 programs").arg(output == 1 ? 'A' : 'B'), count,
        [to = target(), timeoutMs = g_d93MuxTimeout, output](int index) -> std::optional<QByteArray> {
            const int channel = index + 1;
            if (channel > kD93Channels)
                return std::nullopt;
            return D93FetchOutputList(to, channel, output, timeoutMs);
        });
    if (!replies)
        return false;
    TPrgTablesNotTaken notTaken = tablesNotTaken(QStringLiteral("output %1 programs").arg(output == 1 ? 'A' : 'B'));
    RereadOutputTree(tree, output, [this, output, &notTaken, &replies](int n) -> const TPrgInfoList * {
        if (n < 1 || std::size_t(n) > replies->size())
            return nullptr;
        return takeOutputList(n, output, (*replies)[std::size_t(n - 1)], &notTaken);
    });
    notTaken.tell();
    return true;
}

bool TD93Mul::RefreshOutputA()
{
    return refreshOutput(1);
}

bool TD93Mul::RefreshOutputB()
{
    return refreshOutput(2);
}

void TD93Mul::selectTo(int output)
{
    QTreeWidgetItem *node = m_input->currentItem();
    if (!d93IsProgramNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    if (mayWrite && !mayWrite())
        return;
    if (!D93SendRoute(target(), kD93SelectCommand, ChNodeNumber(parent), PrgNodeData(node) + 1, output))
        return;
    const int at = parent->indexOfChild(node);
    if (at + 1 < parent->childCount())
        m_input->setCurrentItem(parent->child(at + 1));
}

void TD93Mul::SelectToA()
{
    selectTo(1);
}

void TD93Mul::SelectToB()
{
    selectTo(2);
}

void TD93Mul::Unselect(QTreeWidget *focused)
{
    const int output = OutputOfTree(focused);
    if (output == 0)
        return;
    QTreeWidgetItem *node = focused->currentItem();
    if (!d93IsProgramNode(node) || (mayWrite && !mayWrite()))
        return;
    D93SendRoute(target(), kD93UnselectCommand, ChNodeNumber(node->parent()), PrgNodeData(node) + 1, output);
}

void TD93Mul::ModifyProgram(QTreeWidget *focused, QWidget *messageParent)
{
    const int output = OutputOfTree(focused);
    QTreeWidgetItem *node = output != 0 ? focused->currentItem() : nullptr;
    if (!d93IsProgramNode(node)) {
        ShowMessageBox(messageParent, Text(TextId::PleaseSelectProgramNumber), QString(), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    QTreeWidgetItem *channelNode = node->parent();
    const int channel = ChNodeNumber(channelNode);
    const int index = PrgNodeData(node);
    if (channel < 1 || channel > kD93Channels || index < 0 || index >= TPrgInfoList::kMaxPrograms)
        return;
    TPrgInfoList &outputList = listRef(OutputListNumber(channel, output));
    TPrgInfo edited = outputList.prg[size_t(index)];
    if (mayWrite && !mayWrite())
        return;
    // The record starts from the program as the list's last whole read gave it.
    if (mayModify && !mayModify(OutputListNumber(channel, output)))
        return;
    if (!editProgram || !editProgram(edited))
        return;
    // The list keeps what the unit holds: the read after the datagram brings the edit when it was taken.
    D93SendModify(target(), edited, output);
    RelistOutputChannel(channelNode, ReadOutputList(channel, output), output);
    channelNode->setExpanded(true);
}

TPidPassProfile D93PidPassProfile()
{
    TPidPassProfile profile;
    profile.channels = kD93Channels;
    profile.inputRange = QStringLiteral("(1~8)");
    profile.chooseOutput = true;
    profile.readRequest = [](int input) { return D93PassReadRequest(input); };
    profile.writeRequest = [](int input, const std::vector<PidPassEntry> &entries) {
        return D93PassWriteRequest(input, entries);
    };
    profile.decode = [](QByteArrayView reply, const QByteArray &request, int input) -> std::optional<DA0PidPassChannel> {
        if (!reply.startsWith(QByteArrayView(request).first(3)))
            return std::nullopt;
        return DecodePidPassEntries(reply, input);
    };
    return profile;
}

} // namespace orvik
