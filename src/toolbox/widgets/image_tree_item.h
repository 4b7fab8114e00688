#pragma once

#include <QtWidgets/QTreeWidgetItem>

namespace orvik {

// A tree node that shows a picture by image index: its icon (decoration) is the picture of that
// index in the image list handed to its tree or to one of the tree's ancestors (TImageList::HandTo),
// so a tree shows its images as soon as its panel has the list, whenever the nodes were made.
class TImageTreeItem : public QTreeWidgetItem
{
public:
    // The image index lies under this data role of column 0.
    static constexpr int kImageRole = Qt::UserRole + 2;

    explicit TImageTreeItem(int image = 0, int type = UserType);
    TImageTreeItem(QTreeWidgetItem *parent, const QString &text, int image);
    TImageTreeItem(QTreeWidget *tree, const QString &text, int image);

    int imageIndex() const;
    // Changes the node's image (and selected image).
    void setImageIndex(int image) { setData(0, kImageRole, image); }

    QVariant data(int column, int role) const override;
};

} // namespace orvik
