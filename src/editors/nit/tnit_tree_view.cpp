/*
 * Shows a NitTreeNode tree as a fully expanded widget tree. m_root holds the data and the items
 * are throwaway: redraw rebuilds them all. Each item stores its path of child indexes from the
 * root, which links it to its node and lets the selection outlive a rebuild.
 */
#include "editors/nit/tnit_tree_view.h"

namespace orvik {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
}

TNitTreeView::TNitTreeView(QWidget *parent) : QTreeWidget(parent), m_root(NitTree::skeleton())
{
    setObjectName(QStringLiteral("NitTreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    redraw();
}

void TNitTreeView::setRoot(NitTreeNode root)
{
    m_root = std::move(root);
    clearSelection();
    redraw();
}

void TNitTreeView::addItems(QTreeWidgetItem *parent, const NitTreeNode &node, QList<int> path)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    QString caption = node.caption();
    // A raw data node is captioned from its parent, so the walk follows the path without its last
    // index: {0, 2, 1} leads to the node at {0, 2}. The node must therefore belong to m_root.
    if (node.tag == nit_tag::RawData) {
        const NitTreeNode *owner = nullptr;
        QList<int> up = path.mid(0, path.size() - 1);
        NitTreeNode *n = &m_root;
        for (int i : up)
            n = &n->children[static_cast<size_t>(i)];
        owner = n;
        caption = QStringLiteral("descriptor_data(hex): ") + NitTree::editText(*owner);
    }
    item->setText(0, caption);
    item->setData(0, kPathRole, QVariant::fromValue(path));
    for (size_t i = 0; i < node.children.size(); ++i)
        addItems(item, node.children[i], path + QList<int>{static_cast<int>(i)});
    item->setExpanded(true);
}

void TNitTreeView::redraw()
{
    const QList<int> selected = pathOf(currentItem());
    // An empty path means the root as well as no item, so a separate flag tells the two apart.
    const bool hadSelection = currentItem() != nullptr;
    const QSignalBlocker block(this);
    clear();
    addItems(nullptr, m_root, {});
    if (hadSelection)
        selectPath(selected);
}

QList<int> TNitTreeView::pathOf(const QTreeWidgetItem *item) const
{
    return item ? item->data(0, kPathRole).value<QList<int>>() : QList<int>{};
}

// The pointer leads into m_root, so it must not be kept across setRoot or ParseSection.
NitTreeNode *TNitTreeView::nodeOf(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    NitTreeNode *n = &m_root;
    for (int i : pathOf(item)) {
        if (i < 0 || static_cast<size_t>(i) >= n->children.size())
            return nullptr;
        n = &n->children[static_cast<size_t>(i)];
    }
    return n;
}

NitTreeNode *TNitTreeView::selectedNode()
{
    return nodeOf(currentItem());
}

QTreeWidgetItem *TNitTreeView::itemAt(const QList<int> &path) const
{
    QTreeWidgetItem *item = topLevelItem(0);
    for (int i : path) {
        if (!item || i < 0 || i >= item->childCount())
            return nullptr;
        item = item->child(i);
    }
    return item;
}

void TNitTreeView::selectPath(const QList<int> &path)
{
    // A path that no longer exists gives null, which leaves no current item.
    QTreeWidgetItem *item = itemAt(path);
    setCurrentItem(item);
}

bool TNitTreeView::ParseSection(const QByteArray &section, QString *error)
{
    const NitTreeParse p = NitTree::parseSection(section);
    // A failed parse returns before m_root is touched, so the tree stays as it was.
    if (!p.ok()) {
        if (error)
            *error = p.error;
        return false;
    }
    m_root.children.push_back(p.section);
    redraw();
    return true;
}

} // namespace orvik
