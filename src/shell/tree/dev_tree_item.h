#pragma once

#include "shell/core/dev_node_record.h"
#include "shell/core/device_tree.h"

#include <QtWidgets/QTreeWidgetItem>

class QTreeWidget;

namespace orvik {

class TImageList;

// A node of the device tree widget. It owns its record, so the record lives exactly as long as the
// node and goes with it when the node or its subtree is deleted.
class TDevTreeItem : public QTreeWidgetItem {
public:
    static constexpr int kItemType = QTreeWidgetItem::UserType + 1;

    explicit TDevTreeItem(const TDevNodeRecord &record, int image = kImageOffline);

    TDevNodeRecord &Record() { return m_record; }
    const TDevNodeRecord &Record() const { return m_record; }
    int Image() const { return m_image; }
    // Sets the node image (0 frequency point, 47 online, 48 offline, ...).
    void SetImage(int image, const TImageList *images);

private:
    TDevNodeRecord m_record;
    int m_image;
};

// The record of a tree item, or none for another kind of item.
TDevNodeRecord *NodeRecord(QTreeWidgetItem *item);
const TDevNodeRecord *NodeRecord(const QTreeWidgetItem *item);

// Replaces the widget's content by the tree (records, names as text, start images).
void FillDeviceTree(QTreeWidget *view, const DevTree &tree, const TImageList *images);
// The widget's content as the files see it, in order.
DevTree DeviceTreeOf(const QTreeWidget *view);

} // namespace orvik
