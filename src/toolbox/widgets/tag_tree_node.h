#pragma once

#include <QtWidgets/QTreeWidgetItem>

namespace orvik {

// A node of TTagTreeView: an integer tag (-1 when made), an untyped data pointer that the tree's
// user owns, and typed navigation over its neighbours.
class TTagTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    TTagTreeNode();

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void *nodeData() const { return m_data; }
    void setNodeData(void *data) { m_data = data; }

    // The caption (column 0).
    QString GetText() const { return text(0); }
    void SetText(const QString &text);

    TTagTreeNode *GetParent() const;
    TTagTreeNode *GetItem(int index) const;
    TTagTreeNode *getFirstChild() const;
    TTagTreeNode *GetLastChild() const;
    TTagTreeNode *getNextSibling() const;
    TTagTreeNode *getPrevSibling() const;
    // The child after / before the given child of this node.
    TTagTreeNode *GetNextChild(const TTagTreeNode *child) const;
    TTagTreeNode *GetPrevChild(const TTagTreeNode *child) const;
    // The next / previous node of the whole tree in depth-first order.
    TTagTreeNode *GetNext() const;
    TTagTreeNode *GetPrev() const;
    // The same over the nodes that are shown (every ancestor expanded).
    TTagTreeNode *GetNextVisible() const;
    TTagTreeNode *GetPrevVisible() const;

private:
    int m_tag = -1;
    void *m_data = nullptr;
};

// The node as a TTagTreeNode, or nullptr for another kind of item.
TTagTreeNode *AsTagNode(QTreeWidgetItem *item);

} // namespace orvik
