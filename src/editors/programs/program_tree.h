#pragma once

// Program trees of the multiplexing pages: a channel node per input or output channel, a node per
// program under it, and read-only detail rows under each program. A node's data is a small number
// (a program index or a channel number), a copy of a program record that the node owns and
// releases with itself, or a multiplexer panel's node record that the panel owns.

#include "editors/core/programs_mux_record.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/widgets/image_list.h"
#include "toolbox/widgets/image_tree_item.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTreeWidget;

namespace orvik {

// Image indexes of program nodes.
inline constexpr int kImagePlain = TImageList::kProgram;
inline constexpr int kImageRouted = TImageList::kRouted;
inline constexpr int kImageNotRouted = TImageList::kNotRouted;

// A node shows the picture of its image index from its panel's image list (TImageTreeItem).
class ProgramTreeNode : public TImageTreeItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 42;

    explicit ProgramTreeNode(const QString &text, int image = 0, quint32 number = 0);

    static ProgramTreeNode *from(QTreeWidgetItem *node);

    // The node's data number is also kept where the channel tree helpers read a node's data
    // (NodeData); the image index lies under kImageRole.
    using TImageTreeItem::kImageRole;

    int image() const { return imageIndex(); }
    // Changes the node's image (and selected image).
    void setImage(int image) { setImageIndex(image); }
    quint32 number() const { return m_number; }
    void setNumber(quint32 number);
    // The record copy the node owns (AddProgramNodeCopy), or nullptr.
    TPrgInfo *copy() const { return m_copy.get(); }
    void setCopy(std::unique_ptr<TPrgInfo> copy) { m_copy = std::move(copy); }
    void releaseCopy() { m_copy.reset(); }
    // The multiplexer pages' node data, owned by the node and freed with it, or nullptr.
    TMuxPrgNode *muxNode() const { return m_mux.get(); }
    void setMuxNode(std::unique_ptr<TMuxPrgNode> data) { m_mux = std::move(data); }

private:
    quint32 m_number;
    std::unique_ptr<TPrgInfo> m_copy;
    std::unique_ptr<TMuxPrgNode> m_mux;
};

// ---- Node building ------------------------------------------------------------------------------

// Adds a child (a root node when `parent` is null) with the text, image and number as its data.
ProgramTreeNode *AddTreeChild(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, int image,
                              quint32 data = 0);
// The program node ("Program %d %s", data = the program's index) and its rows: program number,
// name, PMT PID, PCR PID, service type, provider, every stream, every ECM PID.
ProgramTreeNode *AddProgramNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program,
                                const QString &caption, int number);
// The same with rows number, name, PMT PID, PCR PID and a brief row per stream whose type is not 0.
ProgramTreeNode *AddProgramNodeBrief(QTreeWidgetItem *parent, int image, const TPrgInfo &program,
                                     const QString &caption, int number);
// AddProgramNode whose node owns a copy of the record.
ProgramTreeNode *AddProgramNodeCopy(QTreeWidgetItem *parent, int image, const TPrgInfo &program,
                                    const QString &caption, int number);
// AddProgramNode for the 470-byte layout; null when the record is shorter than that.
ProgramTreeNode *AddProgramNodeD78(QTreeWidgetItem *parent, int image, QByteArrayView record,
                                   const QString &caption, int number);
// The multiplexer pages' program nodes ("Program %d %s" and the detail rows); the node takes the
// data. The In form adds the service type row first.
ProgramTreeNode *AddMuxOutProgramNode(QTreeWidgetItem *parent, std::unique_ptr<TMuxPrgNode> data);
ProgramTreeNode *AddMuxInProgramNode(QTreeWidgetItem *parent, std::unique_ptr<TMuxPrgNode> data);

// ---- Channel listings ---------------------------------------------------------------------------

// "CH<n> Program Count<count>".
QString ChannelCaption(int channel, int count);
void ListChannelProgramsPlain(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
// filter 10000: every program, image 4 when routed, 6 when not; any other filter: the programs whose
// routing byte equals it, image 0. Number = position from 1 among all programs.
void ListChannelPrograms(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter);
void ListChannelProgramsAll(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
void ListChannelProgramsRouted(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
void ListChannelProgramsCopy(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int filter);
void ListChannelProgramsRoutedCopy(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
// Every program with its routing after the trimmed name ("-->A", "-->B", "-->A,B"), numbered by
// its index + 1.
void ListChannelProgramsWithRouting(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel);
// The programs whose routing shares a bit with the mask, image 0.
void ListRoutedPrograms(const TPrgInfoList &list, QTreeWidgetItem *channelNode, int channel, int mask);
// An output channel node of a two-output multiplexer listed again: its children (with the data
// they own) replaced by the programs of `list` routed to `output` (ListRoutedPrograms, built apart
// and added as one batch). A null list (the channel's read did not come whole) changes nothing: the
// node keeps the programs it showed.
void RelistOutputChannel(QTreeWidgetItem *channelNode, const TPrgInfoList *list, int output);
// Every channel node under the root of an output tree listed again: `read(channel)` reads that
// channel's output list and gives it when it came whole (the caller keeps it), null otherwise.
// Nothing without a root.
void RereadOutputTree(QTreeWidget *tree, int output, const std::function<const TPrgInfoList *(int channel)> &read);
// For a channel node (level 1 of the tree): delete its children (with the copies they own) and list again.
void RefreshChannelProgramsRouted(const TPrgInfoList &list, QTreeWidgetItem *node, int channel);
void RefreshChannelProgramsRoutedCopy(const TPrgInfoList &list, QTreeWidgetItem *node, int channel);

// ---- Node data and check boxes --------------------------------------------------------------------

// Releases the record copies of the node and all below it (numbers and panel records stay).
void FreeNodeData(QTreeWidgetItem *node);
void FreeChildNodeData(QTreeWidgetItem *node);
// Releases the children's data, then deletes the children.
void ClearNodeChildren(QTreeWidgetItem *node);
// 1 when the node is checked, else 0.
int GetTreeNodeCheckState(const QTreeWidgetItem *node);
void SetTreeNodeCheckState(QTreeWidgetItem *node, bool checked);

} // namespace orvik
