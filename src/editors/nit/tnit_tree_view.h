#pragma once

#include "editors/core/nit_tree.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

// The NIT as a tree: one node per section, field, loop, transport stream and descriptor. The
// tree widget shows the model (NitTree nodes); every change goes to the model and is redrawn.
class TNitTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TNitTreeView(QWidget *parent = nullptr);

    NitTreeNode &root() { return m_root; }
    const NitTreeNode &root() const { return m_root; }
    void setRoot(NitTreeNode root);
    // Redraws the tree from the model and keeps the selected node selected.
    void redraw();

    // The model node an item shows (null for none); the item showing a node path.
    NitTreeNode *nodeOf(const QTreeWidgetItem *item);
    NitTreeNode *selectedNode();
    QTreeWidgetItem *itemAt(const QList<int> &path) const;
    QList<int> pathOf(const QTreeWidgetItem *item) const;
    void selectPath(const QList<int> &path);

    // Adds a parsed section under the root; false (tree unchanged) when the data is no valid NIT
    // section, with the reason in `error`.
    bool ParseSection(const QByteArray &section, QString *error);
    NitTreeBuild BuildSection(const NitTreeNode &section) const { return NitTree::buildSection(section); }
    NitTreeBuild BuildPackets() const { return NitTree::buildPackets(m_root); }

private:
    void addItems(QTreeWidgetItem *parent, const NitTreeNode &node, QList<int> path);
    NitTreeNode m_root;
};

} // namespace orvik
