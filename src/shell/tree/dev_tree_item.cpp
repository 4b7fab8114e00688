/*
 * Converts the device tree between its plain form and the tree widget, and gives access to the
 * record inside an item. FillDeviceTree() builds the items with makeItem(), and DeviceTreeOf()
 * reads them back with nodeOf(), both recursively. Records are copied each way, so a later change
 * on one side does not reach the other.
 */
#include "shell/tree/dev_tree_item.h"

#include "toolbox/widgets/image_list.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

TDevTreeItem::TDevTreeItem(const TDevNodeRecord &record, int image)
    : QTreeWidgetItem(kItemType)
    , m_record(record)
    , m_image(image)
{
    setText(0, record.nameText());
}

void TDevTreeItem::SetImage(int image, const TImageList *images)
{
    m_image = image;
    if (images)
        setIcon(0, images->icon(image));
}

TDevNodeRecord *NodeRecord(QTreeWidgetItem *item)
{
    // The item type is the proof that the cast below is valid.
    if (!item || item->type() != TDevTreeItem::kItemType)
        return nullptr;
    return &static_cast<TDevTreeItem *>(item)->Record();
}

const TDevNodeRecord *NodeRecord(const QTreeWidgetItem *item)
{
    if (!item || item->type() != TDevTreeItem::kItemType)
        return nullptr;
    return &static_cast<const TDevTreeItem *>(item)->Record();
}

namespace {

// The returned item has no parent yet; the caller must add it to an item or a view, which then
// owns it.
TDevTreeItem *makeItem(const DevTreeNode &node, const TImageList *images)
{
    auto *item = new TDevTreeItem(node.record, node.image);
    item->SetImage(node.image, images);
    for (const DevTreeNode &child : node.children)
        item->addChild(makeItem(child, images));
    return item;
}

DevTreeNode nodeOf(const QTreeWidgetItem *item)
{
    DevTreeNode node;
    if (const TDevNodeRecord *record = NodeRecord(item))
        node.record = *record;
    // An item of another kind keeps the default record and image, but its children are still read.
    if (item->type() == TDevTreeItem::kItemType)
        node.image = static_cast<const TDevTreeItem *>(item)->Image();
    node.children.reserve(std::size_t(item->childCount()));
    for (int i = 0; i < item->childCount(); ++i)
        node.children.push_back(nodeOf(item->child(i)));
    // Counted afresh, since items may have come or gone: a record that says 2 under an item with 3
    // children is returned with 3.
    node.record.childCount = std::int32_t(node.children.size());
    return node;
}

} // namespace

void FillDeviceTree(QTreeWidget *view, const DevTree &tree, const TImageList *images)
{
    // Deletes the old items with their records, so pointers from NodeRecord() end here.
    view->clear();
    QList<QTreeWidgetItem *> top;
    top.reserve(qsizetype(tree.size()));
    for (const DevTreeNode &node : tree)
        top.append(makeItem(node, images));
    view->addTopLevelItems(top);
}

DevTree DeviceTreeOf(const QTreeWidget *view)
{
    DevTree tree;
    tree.reserve(std::size_t(view->topLevelItemCount()));
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        tree.push_back(nodeOf(view->topLevelItem(i)));
    return tree;
}

} // namespace orvik
