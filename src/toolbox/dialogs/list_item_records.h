#pragma once

#include <QtCore/QVariant>
#include <QtWidgets/QTreeWidgetItem>

#include <optional>

class QTreeWidget;

namespace orvik {

// Rows of a report-style list (a QTreeWidget with columns) may own a record: a value kept in
// column 0 under kItemRecordRole and released with the row or when its data is freed.
inline constexpr int kItemRecordRole = Qt::UserRole + 1;

template <typename Record>
void SetListItemRecord(QTreeWidgetItem *item, const Record &record)
{
    item->setData(0, kItemRecordRole, QVariant::fromValue(record));
}

// A copy of the row's record; nothing when the row has none of that kind.
template <typename Record>
std::optional<Record> ListItemRecord(const QTreeWidgetItem *item)
{
    if (!item)
        return std::nullopt;
    const QVariant v = item->data(0, kItemRecordRole);
    if (!v.canConvert<Record>() || !v.isValid())
        return std::nullopt;
    return v.value<Record>();
}

bool HasListItemRecord(const QTreeWidgetItem *item);
// Frees the row's record and deletes the row.
void DeleteListItemAndData(QTreeWidgetItem *item);
// Frees the record of every row that has one.
void FreeListItemsData(QTreeWidget *list);
// FreeListItemsData, then removes every row.
void ClearListItemsAndData(QTreeWidget *list);

} // namespace orvik
