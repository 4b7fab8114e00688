/*
 * Steps through a tree widget's items in depth-first order and returns each neighbour as a tag
 * node. The helpers work on plain items and look up positions afresh on each call, so the steps
 * follow the tree as it stands; the public methods convert the result through AsTagNode.
 */
#include "toolbox/widgets/tag_tree_node.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

// The item's siblings: its parent's children or the tree's top-level items.
QTreeWidgetItem *siblingAt(const QTreeWidgetItem *item, int offset)
{
    // Qt returns null for an index out of range, so offset -1 from the first sibling or 1 from the
    // last gives null without a check here.
    if (QTreeWidgetItem *parent = item->parent())
        return parent->child(parent->indexOfChild(const_cast<QTreeWidgetItem *>(item)) + offset);
    if (QTreeWidget *tree = item->treeWidget())
        return tree->topLevelItem(tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) + offset);
    return nullptr;
}

QTreeWidgetItem *lastDescendant(QTreeWidgetItem *item, bool visibleOnly)
{
    // When only visible nodes count, the descent stops at a collapsed item, whose children are not
    // shown.
    while (item->childCount() > 0 && (!visibleOnly || item->isExpanded()))
        item = item->child(item->childCount() - 1);
    return item;
}

QTreeWidgetItem *nextInOrder(const QTreeWidgetItem *item, bool visibleOnly)
{
    if (item->childCount() > 0 && (!visibleOnly || item->isExpanded()))
        return item->child(0);
    // With no child to enter, the nearest ancestor with a following sibling decides. If A holds B
    // and C and is followed by D, the step from C climbs to A and returns D; from D it ends in
    // null.
    for (const QTreeWidgetItem *at = item; at; at = at->parent()) {
        if (QTreeWidgetItem *next = siblingAt(at, 1))
            return next;
    }
    return nullptr;
}

QTreeWidgetItem *previousInOrder(const QTreeWidgetItem *item, bool visibleOnly)
{
    // The mirror of nextInOrder: from D it returns C, or A itself if A is collapsed and only
    // visible nodes count. A first child goes back to its parent.
    if (QTreeWidgetItem *previous = siblingAt(item, -1))
        return lastDescendant(previous, visibleOnly);
    return item->parent();
}

} // namespace

TTagTreeNode *AsTagNode(QTreeWidgetItem *item)
{
    // Tree items are not QObjects, so the type number has to vouch for the cast. Derived nodes
    // pass too, because the constructor hands the same Type to the base.
    return item && item->type() == TTagTreeNode::Type ? static_cast<TTagTreeNode *>(item) : nullptr;
}

TTagTreeNode::TTagTreeNode()
    : QTreeWidgetItem(Type)
{
}

void TTagTreeNode::SetText(const QString &text)
{
    setText(0, text);
}

TTagTreeNode *TTagTreeNode::GetParent() const { return AsTagNode(parent()); }
TTagTreeNode *TTagTreeNode::GetItem(int index) const { return AsTagNode(child(index)); }
TTagTreeNode *TTagTreeNode::getFirstChild() const { return AsTagNode(child(0)); }
TTagTreeNode *TTagTreeNode::GetLastChild() const { return AsTagNode(child(childCount() - 1)); }
TTagTreeNode *TTagTreeNode::getNextSibling() const { return AsTagNode(siblingAt(this, 1)); }
TTagTreeNode *TTagTreeNode::getPrevSibling() const { return AsTagNode(siblingAt(this, -1)); }

TTagTreeNode *TTagTreeNode::GetNextChild(const TTagTreeNode *node) const
{
    // A node that is not a child here has index -1; unchecked, adding 1 would return the first
    // child.
    const int index = indexOfChild(const_cast<TTagTreeNode *>(node));
    return index < 0 ? nullptr : AsTagNode(child(index + 1));
}

TTagTreeNode *TTagTreeNode::GetPrevChild(const TTagTreeNode *node) const
{
    const int index = indexOfChild(const_cast<TTagTreeNode *>(node));
    return index < 0 ? nullptr : AsTagNode(child(index - 1));
}

// An item of another kind next in order gives null as well, so a walk ends there instead of
// skipping it.
TTagTreeNode *TTagTreeNode::GetNext() const { return AsTagNode(nextInOrder(this, false)); }
TTagTreeNode *TTagTreeNode::GetPrev() const { return AsTagNode(previousInOrder(this, false)); }
TTagTreeNode *TTagTreeNode::GetNextVisible() const { return AsTagNode(nextInOrder(this, true)); }
TTagTreeNode *TTagTreeNode::GetPrevVisible() const { return AsTagNode(previousInOrder(this, true)); }

} // namespace orvik
