#pragma once

#include "toolbox/widgets/tag_tree_node.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

class TTagTreeView;

// The node collection of a TTagTreeView: adds, inserts and finds nodes, every one made by the
// tree (tag -1). "Object" variants also set the node's data pointer. A null sibling or parent
// means the top level.
class TTagTreeNodes
{
public:
    explicit TTagTreeNodes(TTagTreeView *tree) : m_tree(tree) {}

    // A new last / first sibling of the node.
    TTagTreeNode *Add(TTagTreeNode *sibling, const QString &text);
    TTagTreeNode *AddObject(TTagTreeNode *sibling, const QString &text, void *data);
    TTagTreeNode *AddFirst(TTagTreeNode *sibling, const QString &text);
    TTagTreeNode *AddObjectFirst(TTagTreeNode *sibling, const QString &text, void *data);
    // A new last / first child of the parent.
    TTagTreeNode *AddChild(TTagTreeNode *parent, const QString &text);
    TTagTreeNode *AddChildObject(TTagTreeNode *parent, const QString &text, void *data);
    TTagTreeNode *AddChildFirst(TTagTreeNode *parent, const QString &text);
    TTagTreeNode *AddChildObjectFirst(TTagTreeNode *parent, const QString &text, void *data);
    // A new node just before the sibling.
    TTagTreeNode *Insert(TTagTreeNode *sibling, const QString &text);
    TTagTreeNode *InsertObject(TTagTreeNode *sibling, const QString &text, void *data);

    TTagTreeNode *GetFirstNode() const;
    // The node at a position of the depth-first order over the whole tree.
    TTagTreeNode *GetNodeFromIndex(int index) const;
    // The number of nodes in the whole tree.
    int Count() const;
    void Clear();

private:
    TTagTreeNode *place(QTreeWidgetItem *parent, int index, const QString &text, void *data);

    TTagTreeView *m_tree;
};

// A tree whose nodes carry an integer tag. Every change of the selected (current) node is reported
// once, first through the changed() signal and then to the virtual Change(TTagTreeNode *) that
// derived trees override.
class TTagTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TTagTreeView(QWidget *parent = nullptr);

    TTagTreeNodes &Items() { return m_nodes; }

    TTagTreeNode *GetSelected() const { return AsTagNode(currentItem()); }
    void SetSelected(TTagTreeNode *node) { setCurrentItem(node); }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Makes a node for the collection; derived trees may make their own node kind.
    virtual TTagTreeNode *CreateNode();

signals:
    void changed(orvik::TTagTreeNode *node);

protected:
    // For derived trees; runs after changed() for every selection change. Empty here.
    virtual void Change(TTagTreeNode *node);

private:
    void currentNodeChanged(QTreeWidgetItem *current);

    TTagTreeNodes m_nodes;
    bool m_readOnly = false;
};

} // namespace orvik
