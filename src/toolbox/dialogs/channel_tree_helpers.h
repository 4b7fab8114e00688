#pragma once

#include <QtCore/Qt>

#include <array>

class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

// Channel/program trees have one shape: the title node (level 0), channel nodes (level 1, channel
// number = index among siblings + 1), program nodes (level 2, data = the program's index in its
// channel's list) and information rows (level 3). A node's data is an integer kept in column 0
// under kNodeDataRole. Every helper accepts a null node.
inline constexpr int kNodeDataRole = Qt::UserRole;

void SetNodeData(QTreeWidgetItem *node, int data);
// The node's data; -1 when it has none.
int NodeData(const QTreeWidgetItem *node);
// 0 for a top-level node; -1 for null.
int NodeLevel(const QTreeWidgetItem *node);

bool IsChNode(const QTreeWidgetItem *node);
bool IsPrgNode(const QTreeWidgetItem *node);
// Index + 1 of a channel node, else -1.
int ChNodeNumber(const QTreeWidgetItem *node);
// The channel number of the channel node at or above any node; 0 for null or the title node.
int ChNumberOfNode(const QTreeWidgetItem *node);
// The level-1 ancestor (the node itself for a channel node); null for null or a level-0 node.
QTreeWidgetItem *ChNodeOf(QTreeWidgetItem *node);
// The data of a program node (its program index), else -1.
int PrgNodeData(const QTreeWidgetItem *node);
// The index of a program node among its siblings, else -1.
int PrgNodeIndex(const QTreeWidgetItem *node);
// Child n - 1 of the tree's first root node; null when out of range or the tree is empty.
QTreeWidgetItem *ChNodeByNumber(const QTreeWidget *tree, int n);
// Child i of ChNodeByNumber(tree, n); null when either is missing.
QTreeWidgetItem *PrgNodeAt(const QTreeWidget *tree, int n, int i);

// Pre-order position of a node among all nodes of the tree (collapsed ones included); -1 for none.
int TreeAbsoluteIndex(QTreeWidget *tree, const QTreeWidgetItem *node);
// The node at that position; null when there is none.
QTreeWidgetItem *TreeNodeAtAbsolute(QTreeWidget *tree, int wanted);

// The position of a selected node, kept so the selection can be found again after the tree was
// rebuilt.
struct TTreeSelPath {
    static constexpr int kMaxDepth = 64;

    QTreeWidget *tree = nullptr;
    std::array<int, kMaxDepth> index{}; // sibling index per level, root level first
    int depth = 0;
};

void ClearTreeSelPath(TTreeSelPath &path);
// Stores the tree and, when it has a selected (current) node, the sibling index of the node and of
// each ancestor. Without a selected node the stored levels stay as they were.
void SaveTreeSelPath(TTreeSelPath &path, QTreeWidget *tree);
// Walks the saved levels from the first root node and selects the deepest node still there.
void RestoreTreeSelPath(const TTreeSelPath &path);

} // namespace orvik
