#pragma once

#include <QtCore/QList>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItem>

#include <utility>

namespace orvik {

// A list row that owns one copy of its record: the copy is made with the row and released with it
// (Delete, Clear, or the list's own end), so no row leaks or frees a record twice.
template <typename Item>
class OwnedRow : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 40;

    explicit OwnedRow(Item item) : QTreeWidgetItem(Type), m_item(std::move(item)) {}

    Item &item() { return m_item; }
    const Item &item() const { return m_item; }

    // The row's record when `row` is an OwnedRow of this kind.
    static OwnedRow *from(QTreeWidgetItem *row)
    {
        return row && row->type() == Type ? static_cast<OwnedRow *>(row) : nullptr;
    }

private:
    Item m_item;
};

// The records of a list's owned rows, in list order.
template <typename Item>
QList<Item> OwnedItems(const QTreeWidget *list)
{
    QList<Item> items;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (const OwnedRow<Item> *row = OwnedRow<Item>::from(list->topLevelItem(i)))
            items.append(row->item());
    }
    return items;
}

} // namespace orvik
