/*
 * Turns program records into tree branches: a record becomes a caption node with text rows below
 * it, and a channel's list becomes one such node per shown program, after which the channel node's
 * caption is rewritten with the number shown. Every channel listing ends in AddProgramNode, while
 * the multiplexer nodes are built by addMuxNode. Listing only appends, so a channel node that
 * already has children must lose them first, as the Refresh and Relist functions see to. A node
 * belongs to its tree parent, and the record copy or multiplexer data it holds goes with it.
 */
#include "editors/programs/program_tree.h"

#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

// Four is the least width, not a limit: 0x1F gives "001F" and 0x12345 keeps its five digits.
// Callers put "0x" in front afterwards, because toUpper() would turn the x into a capital too.
QString hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString programCaption(int number, const QString &caption)
{
    // The call cannot check its arguments, so the format text of each language must take an
    // integer first and a string second. The temporary UTF-8 array lives until the call returns,
    // which keeps the pointer valid.
    return QString::asprintf(TextUtf8(TextId::ProgramFmt), number, caption.toUtf8().constData());
}

QString prgNumRow(quint32 number)
{
    return QString::asprintf(TextUtf8(TextId::PrgNumFmt), number);
}

QString prgNameRow(const QByteArray &name)
{
    return QString::asprintf(TextUtf8(TextId::PrgNameFmt), DecodeDeviceText(name).toUtf8().constData());
}

// A detail row has the same node type as a program node, with image 0 and number 0.
// ProgramTreeNode::from() therefore accepts rows too and cannot tell them from programs.
void addRow(QTreeWidgetItem *parent, const QString &text)
{
    parent->addChild(new ProgramTreeNode(text));
}

QString streamRow(int type, quint32 pid)
{
    return StreamTypeName(type) + QStringLiteral(" 0x") + hex4(pid);
}

// The part that the full and the brief node share. `number` appears only in the caption; the
// node's data is program.index, so the two may differ.
ProgramTreeNode *addProgramHead(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &caption,
                                int number)
{
    auto *node = new ProgramTreeNode(programCaption(number, caption), image, program.index);
    parent->addChild(node);
    addRow(node, prgNumRow(program.programNumber));
    addRow(node, prgNameRow(program.nameText()));
    addRow(node, QStringLiteral("PMT PID: 0x") + hex4(program.pmtPid));
    addRow(node, QStringLiteral("PCR PID: 0x") + hex4(program.pcrPid));
    return node;
}

// Keeps the loops inside the fixed stream arrays when a record claims more than kMaxStreams.
int streamCount(const TPrgInfo &program)
{
    return qMin<int>(program.esCount, TPrgInfo::kMaxStreams);
}

QString nameOf(const TPrgInfo &program)
{
    return DecodeDeviceText(program.nameText());
}

using AddFunction = ProgramTreeNode *(*)(QTreeWidgetItem *, int, const TPrgInfo &, const QString &, int);

// Passes the filtered programs to `add`. The caption number is the position in the whole list, so
// filtered programs leave gaps: routing 1, 0, 1 with filter 1 gives programs 1 and 3 and a count
// of 2.
void listChannel(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter, AddFunction add)
{
    int added = 0;
    const int count = qMin<int>(int(list.count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list.prg[size_t(i)];
        // 10000 is tested before the comparison because it selects everything, and only here does
        // the image tell routed from not routed.
        if (filter == 10000) {
            add(channelNode, program.routing ? kImageRouted : kImageNotRouted, program, nameOf(program), i + 1);
        } else if (program.routing == filter) {
            add(channelNode, kImagePlain, program, nameOf(program), i + 1);
        } else {
            continue;
        }
        ++added;
    }
    channelNode->setText(0, ChannelCaption(channel, added));
}

ProgramTreeNode *addMuxNode(QTreeWidgetItem *parent, std::unique_ptr<TMuxPrgNode> data, bool input)
{
    // `data` must not be null. The pointer stays good after the move below, since moving a
    // unique_ptr hands over the address and leaves the record where it is.
    const TMuxPrgRecord *record = &data->record;
    const QByteArray name = record->programNameText();
    // No image or number is given, so the node's data stays 0; its record is reached through
    // muxNode().
    auto *node = new ProgramTreeNode(programCaption(int(record->programNumber), DecodeDeviceText(name)));
    node->setMuxNode(std::move(data));
    parent->addChild(node);
    if (input)
        addRow(node, QStringLiteral("service type: 0x") + hex4(record->serviceType));
    addRow(node, prgNumRow(record->programNumber));
    addRow(node, prgNameRow(name));
    addRow(node, QStringLiteral("PMT PID: 0x") + hex4(record->pmtPid));
    addRow(node, QStringLiteral("PCR PID: 0x") + hex4(record->pcrPid));
    for (int i = 0; i < record->shownStreamCount(); ++i)
        addRow(node, streamRow(int(record->streams[size_t(i)].streamType), record->streams[size_t(i)].pid));
    return node;
}

} // namespace

ProgramTreeNode::ProgramTreeNode(const QString &text, int image, quint32 number)
    : TImageTreeItem(image, Type)
{
    setText(0, text);
    // m_number has no initialiser, so this call gives it its first value as well as filling the
    // node data.
    setNumber(number);
}

// The number is kept twice, so change it only through here or number() and the node data will
// disagree. The node data is an int: a number above 0x7FFFFFFF reads back negative there, but not
// from number().
void ProgramTreeNode::setNumber(quint32 number)
{
    m_number = number;
    SetNodeData(this, int(number));
}

ProgramTreeNode *ProgramTreeNode::from(QTreeWidgetItem *node)
{
    // The type value is what makes the cast valid, so no other item class in these trees may use
    // the same one. Null gives null.
    return node && node->type() == Type ? static_cast<ProgramTreeNode *>(node) : nullptr;
}

ProgramTreeNode *AddTreeChild(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, int image,
                              quint32 data)
{
    // `tree` is used only when there is no parent, so it does not matter for a child node.
    auto *node = new ProgramTreeNode(text, image, data);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    return node;
}

ProgramTreeNode *AddProgramNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program,
                                const QString &caption, int number)
{
    ProgramTreeNode *node = addProgramHead(parent, image, program, caption, number);
    addRow(node, QStringLiteral("service type: 0x") + hex4(program.serviceType));
    addRow(node, QStringLiteral("service provider: ") + DecodeDeviceText(program.providerText()));
    // A stream of type 0 gets a row here too, unlike in the brief form.
    for (int i = 0; i < streamCount(program); ++i)
        addRow(node, streamRow(program.esTypes[size_t(i)], program.esPids[size_t(i)]));
    for (int i = 0; i < qMin<int>(program.ecmCount, TPrgInfo::kMaxEcm); ++i)
        addRow(node, QStringLiteral("ECM PID 0x") + hex4(program.ecmPids[size_t(i)]));
    return node;
}

ProgramTreeNode *AddProgramNodeBrief(QTreeWidgetItem *parent, int image, const TPrgInfo &program,
                                     const QString &caption, int number)
{
    ProgramTreeNode *node = addProgramHead(parent, image, program, caption, number);
    for (int i = 0; i < streamCount(program); ++i) {
        // An entry of type 0 is passed over without ending the loop, so later streams still get
        // their rows.
        if (program.esTypes[size_t(i)] == 0)
            continue;
        // The PID is padded to two digits here, not four: 0x21 shows as "21" and 0x100 as "100".
        addRow(node, StreamTypeName(program.esTypes[size_t(i)]) + QStringLiteral(": 0x")
                         + QStringLiteral("%1").arg(program.esPids[size_t(i)], 2, 16, QLatin1Char('0')).toUpper());
    }
    return node;
}

// The copy lets the node's record outlive changes to the list it came from. It is freed with the
// node, or earlier by FreeNodeData.
ProgramTreeNode *AddProgramNodeCopy(QTreeWidgetItem *parent, int image, const TPrgInfo &program,
                                    const QString &caption, int number)
{
    ProgramTreeNode *node = AddProgramNode(parent, image, program, caption, number);
    node->setCopy(std::make_unique<TPrgInfo>(program));
    return node;
}

ProgramTreeNode *AddProgramNodeD78(QTreeWidgetItem *parent, int image, QByteArrayView record,
                                   const QString &caption, int number)
{
    // A local record is enough, because the node keeps only the texts and the index. When the
    // conversion fails nothing has been added to the parent yet.
    TPrgInfo program;
    if (!CopyPrgInfoFromD78Layout(program, record))
        return nullptr;
    return AddProgramNode(parent, image, program, caption, number);
}

ProgramTreeNode *AddMuxOutProgramNode(QTreeWidgetItem *parent, std::unique_ptr<TMuxPrgNode> data)
{
    return addMuxNode(parent, std::move(data), false);
}

ProgramTreeNode *AddMuxInProgramNode(QTreeWidgetItem *parent, std::unique_ptr<TMuxPrgNode> data)
{
    return addMuxNode(parent, std::move(data), true);
}

QString ChannelCaption(int channel, int count)
{
    return Text(TextId::Ch) + QString::number(channel) + QLatin1Char(' ') + Text(TextId::ProgramCount)
        + QString::number(count);
}

// Gives the same programs and numbers as filter 10000, but with the plain image whatever the
// routing.
void ListChannelProgramsPlain(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel)
{
    const int count = qMin<int>(int(list.count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i)
        AddProgramNode(channelNode, kImagePlain, list.prg[size_t(i)], nameOf(list.prg[size_t(i)]), i + 1);
    channelNode->setText(0, ChannelCaption(channel, count));
}

void ListChannelPrograms(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter)
{
    listChannel(list, channelNode, channel, filter, &AddProgramNode);
}

void ListChannelProgramsAll(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel)
{
    ListChannelPrograms(list, channelNode, channel, 10000);
}

// Takes routing equal to 1 only; a program with routing 3 is left out, although ListRoutedPrograms
// would find it with mask 1.
void ListChannelProgramsRouted(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel)
{
    ListChannelPrograms(list, channelNode, channel, 1);
}

void ListChannelProgramsCopy(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter)
{
    listChannel(list, channelNode, channel, filter, &AddProgramNodeCopy);
}

void ListChannelProgramsRoutedCopy(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel)
{
    ListChannelProgramsCopy(list, channelNode, channel, 1);
}

void ListChannelProgramsWithRouting(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel)
{
    const int count = qMin<int>(int(list.count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list.prg[size_t(i)];
        // Only the caption is trimmed and marked: " News " with routing 3 becomes "News-->A,B",
        // while the name row below still comes from the record. A routing above 3 gets no mark but
        // keeps the routed image.
        QString caption = nameOf(program).trimmed();
        switch (program.routing) {
        case 1: caption += QStringLiteral("-->A"); break;
        case 2: caption += QStringLiteral("-->B"); break;
        case 3: caption += QStringLiteral("-->A,B"); break;
        default: break;
        }
        AddProgramNode(channelNode, program.routing ? kImageRouted : kImageNotRouted, program, caption,
                       int(program.index) + 1);
    }
    channelNode->setText(0, ChannelCaption(channel, count));
}

void ListRoutedPrograms(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int mask)
{
    int added = 0;
    const int count = qMin<int>(int(list.count), TPrgInfoList::kMaxPrograms);
    for (int i = 0; i < count; ++i) {
        const TPrgInfo &program = list.prg[size_t(i)];
        // A bit test, so routing 3 is listed for mask 1 and for mask 2, while routing 1 is skipped
        // for mask 2. A mask of 0 lists nothing.
        if ((program.routing & mask) == 0)
            continue;
        AddProgramNode(channelNode, kImagePlain, program, nameOf(program), i + 1);
        ++added;
    }
    channelNode->setText(0, ChannelCaption(channel, added));
}

void RelistOutputChannel(QTreeWidgetItem *channelNode, const TPrgInfoList *list, int output)
{
    if (!list || !IsChNode(channelNode))
        return;
    // The scratch item collects the new nodes and the caption outside the tree. takeChildren()
    // must empty it before it goes out of scope, since its destructor deletes the children it
    // still has.
    QTreeWidgetItem scratch;
    ListRoutedPrograms(*list, &scratch, ChNodeNumber(channelNode), output);
    ClearNodeChildren(channelNode);
    channelNode->setText(0, scratch.text(0));
    channelNode->addChildren(scratch.takeChildren());
}

void RereadOutputTree(QTreeWidget *tree, int output, const std::function<const TPrgInfoList *(int channel)> &read)
{
    if (!tree || tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    // Painting is held back until all channels are replaced, so any new way out of the loop must
    // turn it on again.
    tree->setUpdatesEnabled(false);
    for (int i = 0; i < root->childCount(); ++i)
        RelistOutputChannel(root->child(i), read(i + 1), output);
    tree->setUpdatesEnabled(true);
    root->setExpanded(true);
}

void RefreshChannelProgramsRouted(const TPrgInfoList &list, QTreeWidgetItem *node, int channel)
{
    if (!IsChNode(node))
        return;
    // The old children go first, as listing would otherwise append the programs after them.
    qDeleteAll(node->takeChildren());
    ListChannelProgramsRouted(list, node, channel);
}

void RefreshChannelProgramsRoutedCopy(const TPrgInfoList &list, QTreeWidgetItem *node, int channel)
{
    if (!IsChNode(node))
        return;
    // Deleting a node releases the copy it owns.
    qDeleteAll(node->takeChildren());
    ListChannelProgramsRoutedCopy(list, node, channel);
}

// Calls FreeChildNodeData, which calls back here for each child, so the whole branch is covered
// from the bottom up. The nodes stay in the tree with copy() null, and a second call does nothing
// more.
void FreeNodeData(QTreeWidgetItem *node)
{
    if (!node)
        return;
    FreeChildNodeData(node);
    if (ProgramTreeNode *own = ProgramTreeNode::from(node))
        own->releaseCopy();
}

void FreeChildNodeData(QTreeWidgetItem *node)
{
    // The null test sits in the loop condition, so a null node simply ends the loop.
    for (int i = 0; node && i < node->childCount(); ++i)
        FreeNodeData(node->child(i));
}

// The node's own copy is kept; only what lies below it goes.
void ClearNodeChildren(QTreeWidgetItem *node)
{
    if (!node)
        return;
    FreeChildNodeData(node);
    qDeleteAll(node->takeChildren());
}

int GetTreeNodeCheckState(const QTreeWidgetItem *node)
{
    // A partially checked node counts as 0.
    return node && node->checkState(0) == Qt::Checked ? 1 : 0;
}

void SetTreeNodeCheckState(QTreeWidgetItem *node, bool checked)
{
    // Setting a state also gives the node a check box if it had none.
    if (node)
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace orvik
