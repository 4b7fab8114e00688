/*
 * A tree item that keeps an image index in column 0 and resolves it to an icon whenever the
 * decoration is asked for. The image list comes from the tree the item sits in, so the same index
 * can show different pictures in different trees.
 */
#include "toolbox/widgets/image_tree_item.h"

#include "toolbox/widgets/image_list.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

TImageTreeItem::TImageTreeItem(int image, int type)
    : QTreeWidgetItem(type)
{
    setImageIndex(image);
}

TImageTreeItem::TImageTreeItem(QTreeWidgetItem *parent, const QString &text, int image)
    : TImageTreeItem(image)
{
    setText(0, text);
    if (parent)
        parent->addChild(this);
}

TImageTreeItem::TImageTreeItem(QTreeWidget *tree, const QString &text, int image)
    : TImageTreeItem(image)
{
    setText(0, text);
    if (tree)
        tree->addTopLevelItem(this);
}

int TImageTreeItem::imageIndex() const
{
    // No stored index also reads as 0; data uses isValid to tell the two apart.
    return QTreeWidgetItem::data(0, kImageRole).toInt();
}

QVariant TImageTreeItem::data(int column, int role) const
{
    if (column == 0 && role == Qt::DecorationRole) {
        const QVariant image = QTreeWidgetItem::data(0, kImageRole);
        // Without a tree or a handed list, the item falls back to its ordinary decoration.
        const TImageList *images = image.isValid() ? TImageList::Of(treeWidget()) : nullptr;
        if (images) {
            const QIcon icon = images->icon(image.toInt());
            if (!icon.isNull())
                return icon;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

} // namespace orvik
