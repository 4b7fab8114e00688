/*
 * Fills a tree widget with tag nodes and reports changes of its current node. The adding methods
 * reduce their arguments to a parent and an index and meet in place(), which gets the node from
 * the view's virtual CreateNode, so a derived tree's own kind is used throughout. Finding and
 * counting walk the live tree, with no index kept beside it.
 */
#include "toolbox/widgets/tag_tree_view.h"

namespace orvik {

namespace {

// Null for a null node and for a top-level one alike; the callers read both as the top level.
QTreeWidgetItem *parentOf(const TTagTreeNode *node)
{
    return node ? node->parent() : nullptr;
}

int indexIn(QTreeWidget *tree, const TTagTreeNode *node)
{
    if (!node)
        return -1;
    if (QTreeWidgetItem *parent = node->parent())
        return parent->indexOfChild(const_cast<TTagTreeNode *>(node));
    return tree->indexOfTopLevelItem(const_cast<TTagTreeNode *>(node));
}

int childCountOf(QTreeWidget *tree, QTreeWidgetItem *parent)
{
    return parent ? parent->childCount() : tree->topLevelItemCount();
}

int countBelow(const QTreeWidgetItem *item)
{
    int count = 0;
    // The item itself is not counted: one child with two children of its own gives 3.
    for (int i = 0; i < item->childCount(); ++i)
        count += 1 + countBelow(item->child(i));
    return count;
}

} // namespace

TTagTreeNode *TTagTreeNodes::place(QTreeWidgetItem *parent, int index, const QString &text, void *data)
{
    TTagTreeNode *node = m_tree->CreateNode();
    // The node is filled before it enters the tree, so whoever hears of the insertion finds
    // caption and data in place, and no itemChanged is raised for them.
    node->SetText(text);
    node->setNodeData(data);
    // Tree items are not editable by default. The flag depends on the read-only state at the
    // moment the node is made.
    if (!m_tree->isReadOnly())
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    // Insertion passes ownership of the node to the tree; the data pointer stays with the tree's
    // user.
    if (parent)
        parent->insertChild(index, node);
    else
        m_tree->insertTopLevelItem(index, node);
    return node;
}

TTagTreeNode *TTagTreeNodes::Add(TTagTreeNode *sibling, const QString &text)
{
    return AddObject(sibling, text, nullptr);
}

TTagTreeNode *TTagTreeNodes::AddObject(TTagTreeNode *sibling, const QString &text, void *data)
{
    // The child count is one past the last index, so the node lands at the end.
    QTreeWidgetItem *parent = parentOf(sibling);
    return place(parent, childCountOf(m_tree, parent), text, data);
}

TTagTreeNode *TTagTreeNodes::AddFirst(TTagTreeNode *sibling, const QString &text)
{
    return AddObjectFirst(sibling, text, nullptr);
}

TTagTreeNode *TTagTreeNodes::AddObjectFirst(TTagTreeNode *sibling, const QString &text, void *data)
{
    return place(parentOf(sibling), 0, text, data);
}

TTagTreeNode *TTagTreeNodes::AddChild(TTagTreeNode *parent, const QString &text)
{
    return AddChildObject(parent, text, nullptr);
}

TTagTreeNode *TTagTreeNodes::AddChildObject(TTagTreeNode *parent, const QString &text, void *data)
{
    return place(parent, childCountOf(m_tree, parent), text, data);
}

TTagTreeNode *TTagTreeNodes::AddChildFirst(TTagTreeNode *parent, const QString &text)
{
    return AddChildObjectFirst(parent, text, nullptr);
}

TTagTreeNode *TTagTreeNodes::AddChildObjectFirst(TTagTreeNode *parent, const QString &text, void *data)
{
    return place(parent, 0, text, data);
}

TTagTreeNode *TTagTreeNodes::Insert(TTagTreeNode *sibling, const QString &text)
{
    return InsertObject(sibling, text, nullptr);
}

TTagTreeNode *TTagTreeNodes::InsertObject(TTagTreeNode *sibling, const QString &text, void *data)
{
    QTreeWidgetItem *parent = parentOf(sibling);
    // The new node takes the sibling's index and pushes it down: before a sibling at 2 it gets 2,
    // and the sibling moves to 3. A null sibling appends to the top level.
    const int index = sibling ? indexIn(m_tree, sibling) : childCountOf(m_tree, parent);
    return place(parent, index, text, data);
}

TTagTreeNode *TTagTreeNodes::GetFirstNode() const
{
    return AsTagNode(m_tree->topLevelItem(0));
}

TTagTreeNode *TTagTreeNodes::GetNodeFromIndex(int index) const
{
    // Without this check a negative index would skip the loop and return the first node.
    if (index < 0)
        return nullptr;
    TTagTreeNode *node = GetFirstNode();
    // If A holds B and is followed by C, index 2 steps through B to C. Past the end the node turns
    // null and stops the loop. Each call starts from the first node, so visiting all nodes by
    // index is slow on a large tree; GetNext is cheaper.
    for (; node && index > 0; --index)
        node = node->GetNext();
    return node;
}

int TTagTreeNodes::Count() const
{
    int count = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        count += 1 + countBelow(m_tree->topLevelItem(i));
    return count;
}

void TTagTreeNodes::Clear()
{
    m_tree->clear();
}

TTagTreeView::TTagTreeView(QWidget *parent)
    : QTreeWidget(parent)
    , m_nodes(this)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { currentNodeChanged(current); });
}

void TTagTreeView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // This governs only edits the operator starts; the flags of existing nodes stay as they are.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

TTagTreeNode *TTagTreeView::CreateNode()
{
    // An override must return a new, non-null node that is in no tree yet, since place() fills and
    // inserts it unchecked.
    return new TTagTreeNode;
}

void TTagTreeView::Change(TTagTreeNode *)
{
}

void TTagTreeView::currentNodeChanged(QTreeWidgetItem *current)
{
    // Null when no item is current or the item is of another kind; slots and Change must both
    // accept that.
    TTagTreeNode *node = AsTagNode(current);
    // Directly connected slots run before Change and must not delete the node, as Change gets the
    // same pointer.
    emit changed(node);
    Change(node);
}

} // namespace orvik
