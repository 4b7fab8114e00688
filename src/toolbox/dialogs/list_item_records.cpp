#include "toolbox/dialogs/list_item_records.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

bool HasListItemRecord(const QTreeWidgetItem *item)
{
    return item && item->data(0, kItemRecordRole).isValid();
}

void DeleteListItemAndData(QTreeWidgetItem *item)
{
    delete item; // the record lives in the row's data and goes with it
}

void FreeListItemsData(QTreeWidget *list)
{
    if (!list)
        return;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setData(0, kItemRecordRole, QVariant());
}

void ClearListItemsAndData(QTreeWidget *list)
{
    if (!list)
        return;
    FreeListItemsData(list);
    list->clear();
}

} // namespace orvik
