/*
 * Translates between nodes of a channel tree and their levels, sibling indexes and channel
 * numbers. The kind of a node is told by its depth alone, so the tree must keep its title,
 * channel, program order of levels. Lookups by number go down from the first top-level node, while
 * lookups from a node climb its parents. A selection is saved as one sibling index per level and
 * replayed from the top, so it does not depend on the old items still existing.
 */
#include "toolbox/dialogs/channel_tree_helpers.h"

#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace orvik {

void SetNodeData(QTreeWidgetItem *node, int data)
{
    if (node)
        node->setData(0, kNodeDataRole, data);
}

int NodeData(const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    bool ok = false;
    // An unset or non-numeric value clears ok and gives -1, since the 0 that toInt returns then
    // would look like a real index.
    const int v = node->data(0, kNodeDataRole).toInt(&ok);
    return ok ? v : -1;
}

int NodeLevel(const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

namespace {

// Index among siblings (top-level nodes count among the tree's top level).
int siblingIndex(const QTreeWidgetItem *node)
{
    // Qt's index lookups take a non-const item, hence the cast; the node is not modified.
    auto *item = const_cast<QTreeWidgetItem *>(node);
    if (QTreeWidgetItem *parent = item->parent())
        return parent->indexOfChild(item);
    if (QTreeWidget *tree = item->treeWidget())
        return tree->indexOfTopLevelItem(item);
    return -1;
}

} // namespace

bool IsChNode(const QTreeWidgetItem *node) { return NodeLevel(node) == 1; }
bool IsPrgNode(const QTreeWidgetItem *node) { return NodeLevel(node) == 2; }

int ChNodeNumber(const QTreeWidgetItem *node)
{
    return IsChNode(node) ? siblingIndex(node) + 1 : -1;
}

int ChNumberOfNode(const QTreeWidgetItem *node)
{
    const QTreeWidgetItem *ch = ChNodeOf(const_cast<QTreeWidgetItem *>(node));
    return ch ? siblingIndex(ch) + 1 : 0;
}

QTreeWidgetItem *ChNodeOf(QTreeWidgetItem *node)
{
    // An information row at level 3 climbs two parents to reach level 1, and a channel node climbs
    // none.
    int level = NodeLevel(node);
    if (level < 1)
        return nullptr;
    while (level > 1) {
        node = node->parent();
        --level;
    }
    return node;
}

int PrgNodeData(const QTreeWidgetItem *node) { return IsPrgNode(node) ? NodeData(node) : -1; }

int PrgNodeIndex(const QTreeWidgetItem *node) { return IsPrgNode(node) ? siblingIndex(node) : -1; }

QTreeWidgetItem *ChNodeByNumber(const QTreeWidget *tree, int n)
{
    if (!tree || tree->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem *title = tree->topLevelItem(0);
    if (n < 1 || n > title->childCount())
        return nullptr;
    return title->child(n - 1);
}

QTreeWidgetItem *PrgNodeAt(const QTreeWidget *tree, int n, int i)
{
    QTreeWidgetItem *ch = ChNodeByNumber(tree, n);
    if (!ch || i < 0 || i >= ch->childCount())
        return nullptr;
    return ch->child(i);
}

void ClearTreeSelPath(TTreeSelPath &path) { path.depth = 0; }

void SaveTreeSelPath(TTreeSelPath &path, QTreeWidget *tree)
{
    path.tree = tree;
    QTreeWidgetItem *node = tree ? tree->currentItem() : nullptr;
    if (!node)
        return;
    const int level = NodeLevel(node);
    if (level >= TTreeSelPath::kMaxDepth)
        return; // deeper than the path holds: keep what was saved
    // Depth counts levels, so a program node at level 2 gives depth 3, and the loop fills
    // index[2], index[1] and index[0] while climbing to the root.
    path.depth = level + 1;
    for (int l = level; node; node = node->parent(), --l)
        path.index[size_t(l)] = siblingIndex(node);
}

void RestoreTreeSelPath(const TTreeSelPath &path)
{
    QTreeWidget *tree = path.tree;
    if (!tree || path.depth <= 0)
        return;
    // Level 0 walks the top-level nodes, every further level the children of the node reached.
    QTreeWidgetItem *parent = nullptr;
    for (int l = 0; l < path.depth && l < TTreeSelPath::kMaxDepth; ++l) {
        const int i = path.index[size_t(l)];
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (i < 0 || i >= count)
            return;
        QTreeWidgetItem *node = parent ? parent->child(i) : tree->topLevelItem(i);
        // Selecting at every level leaves the last node reached as the current one when a deeper
        // index is gone. With 0, 2, 5 saved and only three programs left under the third channel,
        // the walk ends on that channel. Code listening for current-item changes may see each
        // step.
        tree->setCurrentItem(node);
        parent = node;
    }
}

int TreeAbsoluteIndex(QTreeWidget *tree, const QTreeWidgetItem *node)
{
    if (!node)
        return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (*it == node)
            return index;
    return -1;
}

// Undoes TreeAbsoluteIndex as long as no node was added, removed or moved in between. A position
// at or past the number of nodes runs off the end of the walk and gives null.
QTreeWidgetItem *TreeNodeAtAbsolute(QTreeWidget *tree, int wanted)
{
    if (wanted < 0)
        return nullptr;
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (index == wanted)
            return *it;
    return nullptr;
}

} // namespace orvik
