/*
 * Reads the multiplexer's program lists, shows them as channel and program rows in three trees,
 * and routes, unroutes or edits the program the operator has selected. A request turns the tree's
 * current row into channel and program numbers, runs a device job on copies of these and of the
 * address, then stores the reply in Programs and rebuilds rows from there. A reply that is not a
 * whole list leaves the stored list alone. Two pieces of state tie the methods together: m_active
 * names the tree the output commands act on, and m_busy stops the engine's own selection changes
 * from moving it.
 */
#include "pages/mux4_trees.h"

#include "editors/programs/program_tree.h"
#include "pages/core/channel_read_steps.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QTreeWidget>

namespace orvik::pages {

namespace {

// Marks the engine's own tree changes so that they are not taken for the operator's.
class Mux4BusyScope {
public:
    // The old value is saved rather than assumed false, so a scope that ends inside another one
    // leaves the flag set for the outer one.
    explicit Mux4BusyScope(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Mux4BusyScope() { m_flag = m_was; }
    Mux4BusyScope(const Mux4BusyScope &) = delete;
    Mux4BusyScope &operator=(const Mux4BusyScope &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

// Accepts null because callers pass the result of a channel lookup straight in, and that lookup
// can find no row.
void mux4ExpandOneLevel(QTreeWidgetItem *node)
{
    if (node)
        node->setExpanded(true);
}

} // namespace

// Any of the three trees may be null: track() skips it, and the commands test for it before use.
TwoOutMuxEngine::TwoOutMuxEngine(QTreeWidget *input, QTreeWidget *outputA, QTreeWidget *outputB, QObject *parent)
    : QObject(parent), m_input(input), m_outputA(outputA), m_outputB(outputB)
{
    for (QTreeWidget *tree : {input, outputA, outputB})
        track(tree);
}

void TwoOutMuxEngine::track(QTreeWidget *tree)
{
    if (!tree)
        return;
    tree->installEventFilter(this);
    // A null current item, as when a tree is emptied, leaves m_active alone. The input tree counts
    // too: selecting a row there makes it the active tree, so the output commands then find no
    // output tree to work on.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, tree](QTreeWidgetItem *current) {
        if (!m_busy && current)
            m_active = tree;
    });
}

// Focus alone is enough to make a tree active, even when its current row does not change, and
// m_busy is not consulted here. The event is only observed; the base class result lets the tree
// handle it as usual.
bool TwoOutMuxEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QTreeWidget *tree : {m_input.data(), m_outputA.data(), m_outputB.data()})
            if (tree && watched == tree)
                m_active = tree;
    }
    return QObject::eventFilter(watched, event);
}

void TwoOutMuxEngine::InitTree(QTreeWidget *tree, const QString &rootText)
{
    if (!tree)
        return;
    // The data is released while the items still exist, since clear() deletes them.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        FreeNodeData(tree->topLevelItem(i));
    tree->clear();
    ProgramTreeNode *root = AddTreeChild(tree, nullptr, rootText, 0);
    for (int c = 1; c <= kMux4Channels; ++c)
        AddTreeChild(tree, root, QStringLiteral("CH%1").arg(c), kMux4ChannelImage, quint32(c));
}

// Asked on the calling thread while a job's captures are built, so a running job keeps the port it
// began with even if another node is selected meanwhile.
int TwoOutMuxEngine::currentPort() const
{
    return CurrentPort ? CurrentPort() : Programs.port();
}

// Evaluated for each request, so a changed time-out applies from the next read on, not to one
// already running.
int TwoOutMuxEngine::listTimeoutMs() const
{
    return ListTimeoutMs ? ListTimeoutMs() : g_4outmux_timeout;
}

// Null when the input tree was used last, when no tree was used yet, or when the active tree has
// been destroyed. Unselect and RefreshOutputChannel then do nothing, while ModifyProgram asks for
// a selection.
QTreeWidget *TwoOutMuxEngine::activeOutputTree() const
{
    if (m_active && (m_active == m_outputA || m_active == m_outputB))
        return m_active;
    return nullptr;
}

// There is one stored list per channel, shared by both output trees; the route passed when rows
// are listed decides which programs each tree shows. The range test comes first because the
// channel selects the list to overwrite.
const TPrgInfoList *TwoOutMuxEngine::keepOutputList(int channel, const std::optional<QByteArray> &bytes)
{
    if (channel < 1 || channel > kMux4Channels)
        return nullptr;
    return KeepWholeMux4List(Programs.format(), bytes, Programs.output(channel)) ? &Programs.output(channel) : nullptr;
}

// The tree that owns the node decides the listing: the input tree shows the channel's programs
// with their routing, an output tree those routed to it. A node of some other tree gets no rows.
void TwoOutMuxEngine::AddPrgNodes(const TPrgInfoList &list, QTreeWidgetItem *channelNode)
{
    if (!IsChNode(channelNode))
        return;
    const int channel = ChNodeNumber(channelNode);
    QTreeWidget *tree = channelNode->treeWidget();
    if (tree == m_input)
        ListChannelProgramsWithRouting(list, channelNode, channel);
    else if (tree == m_outputA)
        ListRoutedPrograms(list, channelNode, channel, kMux4RouteA);
    else if (tree == m_outputB)
        ListRoutedPrograms(list, channelNode, channel, kMux4RouteB);
}

void TwoOutMuxEngine::RefreshInput()
{
    if (!m_input)
        return;
    QTreeWidgetItem *node = m_input->currentItem();
    if (!IsChNode(node))
        return;
    // Held across the job as well as the rebuilding of rows, so that no selection change in
    // between alters m_active.
    Mux4BusyScope busy(m_busy);
    // The list may take the typed time-out (minutes): a device job on copies, its list taken only
    // once the job is Done for the unit it began with. A Cancel, or a channel that does not answer,
    // keeps the list and the rows the channel showed.
    const int channel = ChNodeNumber(node);
    const QPointer<TwoOutMuxEngine> self(this);
    const TDeviceJobResult<std::optional<QByteArray>> read = RunDeviceJob<std::optional<QByteArray>>(
        m_input, QStringLiteral("Reading the input programs of CH%1").arg(channel),
        [ip = Programs.ip(), port = Programs.port(), channel, timeoutMs = listTimeoutMs()](TDeviceJobState &) {
            return ReadMux4InputList(ip, port, channel, timeoutMs);
        });
    // The row is looked up again by channel number, because the item pointer taken before the job
    // may be stale by now. The engine and the tree are tested for the same reason.
    if (!read || !self || !m_input || !(node = ChNodeByNumber(m_input, channel)))
        return;
    // A finished job can still carry an empty optional, when the channel gave no list. The old
    // rows are therefore cleared only after the new list has been accepted.
    if (KeepWholeMux4List(Programs.format(), *read, Programs.input(channel))) {
        ClearNodeChildren(node);
        AddPrgNodes(Programs.input(channel), node);
    }
    mux4ExpandOneLevel(node);
}

// Rewrites one input row from the stored input list without reading the device. The index is
// zero-based and is checked before it reaches the prg array; a route of 0 gives the not-routed
// image, a greater one the routed image.
void TwoOutMuxEngine::UpdateInputCaption(int channel, int index, int route)
{
    QTreeWidgetItem *node = PrgNodeAt(m_input, channel, index);
    if (!node || index < 0 || index >= TPrgInfoList::kMaxPrograms)
        return;
    node->setText(0, Mux4InputCaption(index, Programs.input(channel).prg[std::size_t(index)], route));
    if (ProgramTreeNode *own = ProgramTreeNode::from(node))
        own->setImage(route > 0 ? kImageRouted : kImageNotRouted);
}

// Returns true once the selection table is written, even if the output list that should follow did
// not arrive. In that case the input caption still changes, while the stored output list stays as
// it was.
bool TwoOutMuxEngine::SetProgramRouting(QTreeWidgetItem *programNode, int route)
{
    if (!IsPrgNode(programNode))
        return false;
    QTreeWidgetItem *parent = programNode->parent();
    const int channel = ChNodeNumber(parent);
    const int index = PrgNodeData(programNode);
    // The selection table read, the program's byte written back and the channel's output list read
    // again, each waiting for its answer: a job that writes, whose work holds only copies. A table
    // that could not be read is not written, and nothing shows a routing that did not happen; a
    // Cancel sends nothing more and leaves the trees as they were.
    struct Routing
    {
        // Kept apart from the list because the write can succeed and the read after it fail; the
        // caller must still learn that the routing took place.
        bool written = false;
        std::optional<QByteArray> list;
    };
    const QString ip = Programs.ip();
    const int port = currentPort();
    const TJobWrites writes{ip, port, QString(),
                            QStringLiteral("the routing of program %1 of CH%2, its output list not read again")
                                .arg(index + 1)
                                .arg(channel)};
    const QPointer<TwoOutMuxEngine> self(this);
    const TDeviceJobResult<Routing> done = RunDeviceJob<Routing>(
        programNode->treeWidget(), QStringLiteral("Routing the program"), writes,
        [ip, tablePort = Programs.port(), port, channel, index, route, timeoutMs = listTimeoutMs()](TDeviceJobState &job) {
            Routing routing;
            job.Step(0, 3);
            std::optional<QByteArray> table = ReadMux4SelectionTable(ip, tablePort);
            // The whole table is read and written back with one program's entry changed, so the
            // other programs keep their routing. Cancel is tested last, right before the write, as
            // the read may have taken a while.
            if (!table || !SetMux4Routing(*table, channel, index, std::uint8_t(route)) || job.Cancelled())
                return routing;
            job.Step(1, 3);
            routing.written = WriteMux4SelectionTable(ip, port, *table);
            if (!routing.written || job.Cancelled())
                return routing;
            job.Step(2, 3);
            routing.list = ReadMux4OutputList(ip, port, channel, 1, timeoutMs);
            return routing;
        });
    if (!self || !done || !done->written)
        return false;
    Mux4BusyScope busy(m_busy);
    UpdateInputCaption(channel, index, route);
    const TPrgInfoList *list = keepOutputList(channel, done->list);
    // A program sent to one output may have been on the other. Moving it from A to B must remove
    // its row from A and add one to B, so both trees are relisted from the same list. For any
    // other route, only the tree holding the program is relisted.
    if (route == kMux4RouteA || route == kMux4RouteB) {
        QTreeWidgetItem *a = ChNodeByNumber(m_outputA, channel);
        QTreeWidgetItem *b = ChNodeByNumber(m_outputB, channel);
        RelistOutputChannel(a, list, kMux4RouteA);
        RelistOutputChannel(b, list, kMux4RouteB);
        mux4ExpandOneLevel(a);
        mux4ExpandOneLevel(b);
    } else {
        // programNode is deleted with its siblings here (when the list came whole).
        RelistOutputChannel(parent, list, parent->treeWidget() == m_outputA ? kMux4RouteA : kMux4RouteB);
        mux4ExpandOneLevel(parent);
    }
    return true;
}

// Routes the current input program and moves on to the row below, so repeated presses work down a
// channel. With position 2 the next row is child 3; after the last row child() gives null and the
// selection stays.
void TwoOutMuxEngine::selectTo(int route)
{
    if (!m_input)
        return;
    QTreeWidgetItem *node = m_input->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int position = parent->indexOfChild(node);
    if (!SetProgramRouting(node, route))
        return;
    Mux4BusyScope busy(m_busy);
    if (QTreeWidgetItem *next = parent->child(position + 1))
        m_input->setCurrentItem(next);
}

// Takes the current program off its output and selects a neighbour, so that repeated presses keep
// working. If the rows hold programs 4, 7 and 9 and 7 is current, 9 is chosen; if 9 is current, 7
// is. A sole row leaves neighbourIndex at -1 and nothing is reselected.
void TwoOutMuxEngine::Unselect()
{
    QTreeWidget *tree = activeOutputTree();
    if (!tree)
        return;
    QTreeWidgetItem *node = tree->currentItem();
    if (!IsPrgNode(node))
        return;
    QTreeWidgetItem *parent = node->parent();
    const int position = parent->indexOfChild(node);
    QTreeWidgetItem *neighbour = parent->child(position + 1);
    if (!neighbour)
        neighbour = position > 0 ? parent->child(position - 1) : nullptr;
    const int channel = ChNodeNumber(parent);
    // The program index is remembered instead of the item, because relisting the channel deletes
    // its rows.
    const int neighbourIndex = neighbour ? PrgNodeData(neighbour) : -1;
    if (!SetProgramRouting(node, kMux4RouteNone) || neighbourIndex < 0)
        return;
    Mux4BusyScope busy(m_busy);
    QTreeWidgetItem *channelNode = ChNodeByNumber(tree, channel);
    // The rows are new and their positions may have shifted, so the neighbour is found by its
    // program index. If it is no longer listed, the selection is left alone.
    for (int i = 0; channelNode && i < channelNode->childCount(); ++i) {
        if (PrgNodeData(channelNode->child(i)) == neighbourIndex) {
            tree->setCurrentItem(channelNode->child(i));
            break;
        }
    }
}

void TwoOutMuxEngine::refreshOutputs(const std::vector<QPointer<QTreeWidget>> &trees)
{
    // The channels of each tree with a root, tree after tree, as RereadOutputTree visits them.
    std::vector<QTreeWidget *> read;
    std::vector<int> channels;
    for (QTreeWidget *tree : trees)
        if (tree && tree->topLevelItemCount() > 0) {
            // Both vectors grow together, so lists[t] later belongs to read[t] even when a null or
            // rootless tree was left out.
            read.push_back(tree);
            channels.push_back(tree->topLevelItem(0)->childCount());
        }
    if (read.empty())
        return;
    using Lists = std::vector<std::optional<QByteArray>>;
    const QPointer<TwoOutMuxEngine> self(this);
    const TDeviceJobResult<std::vector<Lists>> lists = RunDeviceJob<std::vector<Lists>>(
        read.front(), QStringLiteral("Reading the output programs"),
        [ip = Programs.ip(), port = currentPort(), timeoutMs = listTimeoutMs(), channels](TDeviceJobState &) {
            std::vector<Lists> got;
            // Each tree gets its own pass over its channels: two trees of eight channels make up
            // to 16 list reads.
            for (const int count : channels)
                got.push_back(ReadChannelSteps<std::optional<QByteArray>>(count, [&](int c) -> std::optional<QByteArray> {
                    // A node past the device's channels is asked nothing.
                    if (c > kMux4Channels)
                        return std::nullopt;
                    return ReadMux4OutputList(ip, port, c, 0, timeoutMs);
                }));
            return got;
        });
    if (!lists || !self)
        return;
    Mux4BusyScope busy(m_busy);
    // Rows change only here, after the whole job is done, so a cancelled run cannot leave one tree
    // new and the other old.
    for (std::size_t t = 0; t < read.size() && t < lists->size(); ++t) {
        const Lists &tree = (*lists)[t];
        RereadOutputTree(read[t], read[t] == m_outputA ? kMux4RouteA : kMux4RouteB,
                         [&](int c) -> const TPrgInfoList * {
                             // Channels count from 1 and the replies from 0, so channel 3 takes
                             // tree[2]. The size test covers a tree with fewer replies than
                             // channels.
                             if (c < 1 || c > kMux4Channels || std::size_t(c) > tree.size())
                                 return nullptr;
                             return keepOutputList(c, tree[std::size_t(c - 1)]);
                         });
    }
}

void TwoOutMuxEngine::ModifyProgram()
{
    QTreeWidget *tree = activeOutputTree();
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!IsPrgNode(node)) {
        ShowMessageBox(tree ? tree : m_input.data(), QStringLiteral("Please Select Program Number"), QString(),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    const int channel = ChNodeNumber(parent);
    const int index = PrgNodeData(node);
    if (index < 0 || index >= TPrgInfoList::kMaxPrograms || !EditProgram)
        return;
    // A copy is edited, so leaving the dialog without OK changes nothing. Even after OK it is not
    // stored in Programs: the tree shows the change only through the list read back from the
    // device.
    TPrgInfo record = Programs.output(channel).prg[std::size_t(index)];
    if (!EditProgram(record))
        return;
    // The record and the channel's list read again, each waiting (the list the typed time-out): a
    // job that writes, on copies. A record the unit did not echo, or a Cancel, changes nothing the
    // tree shows.
    const std::optional<QByteArray> datagram = Mux4ProgramRecord(Programs.format(), record);
    // Encoded before the job starts, so a record that cannot be put into the device's format sends
    // nothing.
    if (!datagram)
        return;
    const QPointer<TwoOutMuxEngine> self(this);
    const QPointer<QTreeWidget> owner(tree);
    struct Modified
    {
        bool echoed = false;
        std::optional<QByteArray> list;
    };
    const TDeviceJobResult<Modified> done = RunDeviceJob<Modified>(
        tree, QStringLiteral("Modifying a program of CH%1").arg(channel),
        TJobWrites{Programs.ip(), Programs.port(), QStringLiteral("Modify Program"), QStringLiteral("the program record")},
        [ip = Programs.ip(), port = Programs.port(), listPort = currentPort(), channel, record = *datagram,
         timeoutMs = listTimeoutMs()](TDeviceJobState &job) {
            Modified got;
            got.echoed = SendRecord(ip, port, std::span(reinterpret_cast<const std::uint8_t *>(record.constData()),
                                                        std::size_t(record.size())));
            // The list is read only after the echo, since without it there is no confirmed change
            // to show. This read uses listPort, the record itself the engine's own port.
            if (got.echoed && !job.Cancelled())
                got.list = ReadMux4OutputList(ip, listPort, channel, 0, timeoutMs);
            return got;
        });
    // Found through owner, the tree the command began in, since m_active can move to another tree
    // while the job runs.
    if (!done || !done->echoed || !self || !owner || !(parent = ChNodeByNumber(owner, channel)))
        return;
    Mux4BusyScope busy(m_busy);
    RelistOutputChannel(parent, keepOutputList(channel, done->list), owner == m_outputA ? kMux4RouteA : kMux4RouteB);
    mux4ExpandOneLevel(parent);
}

void TwoOutMuxEngine::RefreshOutputChannel()
{
    QTreeWidget *tree = activeOutputTree();
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!IsChNode(node))
        return;
    Mux4BusyScope busy(m_busy);
    // The list may take the typed time-out (minutes): a device job on copies, as RefreshInput.
    const int channel = ChNodeNumber(node);
    const QPointer<TwoOutMuxEngine> self(this);
    const QPointer<QTreeWidget> owner(tree);
    const TDeviceJobResult<std::optional<QByteArray>> read = RunDeviceJob<std::optional<QByteArray>>(
        tree, QStringLiteral("Reading the output programs of CH%1").arg(channel),
        [ip = Programs.ip(), port = currentPort(), channel, timeoutMs = listTimeoutMs()](TDeviceJobState &) {
            return channel >= 1 && channel <= kMux4Channels ? ReadMux4OutputList(ip, port, channel, 0, timeoutMs)
                                                             : std::nullopt;
        });
    if (!read || !self || !owner || !(node = ChNodeByNumber(owner, channel)))
        return;
    // The route follows the tree that was refreshed. The other output tree keeps its rows,
    // although the stored list they share may just have been replaced.
    RelistOutputChannel(node, keepOutputList(channel, *read), owner == m_outputA ? kMux4RouteA : kMux4RouteB);
    mux4ExpandOneLevel(node);
}

} // namespace orvik::pages
