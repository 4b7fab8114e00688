/*
 * Holds transport stream rows for a NIT as five text columns, with the numeric modulation or
 * polarization kept beside its name. The list kind, fixed at construction, decides which name
 * table translates that last column. Rows enter through appendRow or setRow and come back through
 * row and rows, with the first four columns passed on as plain text, unchecked.
 */
#include "editors/nit/nit_entry_list.h"

#include "toolbox/tables/si_name_tables.h"
#include "toolbox/tables/text_value.h"

#include <QtWidgets/QHeaderView>

namespace orvik {

NitEntryList::NitEntryList(Kind kind, QWidget *parent) : QTreeWidget(parent), m_kind(kind)
{
    // Matches the column indexes 0 to 4 that setRow writes and row reads.
    setColumnCount(5);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
}

void NitEntryList::setColumnTitles(const QStringList &titles)
{
    setHeaderLabels(titles);
}

void NitEntryList::appendRow(const NitEntryRow &row)
{
    auto *item = new QTreeWidgetItem(this);
    setRow(item, row);
}

void NitEntryList::setRow(QTreeWidgetItem *item, const NitEntryRow &row)
{
    item->setText(0, row.tsId);
    item->setText(1, row.originalNetworkId);
    item->setText(2, row.frequency);
    item->setText(3, row.symbolRate);
    item->setText(4, choiceText(row.choice));
    // The value itself, so one no name stands for (shown blank) goes back as it came.
    item->setData(4, Qt::UserRole, int(row.choice));
}

// The stored number wins over the shown name. The text is looked up only for an item that holds no
// number, such as one not filled by setRow.
NitEntryRow NitEntryList::row(const QTreeWidgetItem *item) const
{
    const QVariant held = item->data(4, Qt::UserRole);
    const quint8 choice = held.isValid() ? static_cast<quint8>(held.toInt()) : choiceValue(item->text(4));
    return {item->text(0), item->text(1), item->text(2), item->text(3), choice};
}

QList<NitEntryRow> NitEntryList::rows() const
{
    QList<NitEntryRow> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out.append(row(topLevelItem(i)));
    return out;
}

QString NitEntryList::choiceText(quint8 value) const
{
    return FindTextByValue(value, m_kind == Kind::Cable ? TextValueTable(CableModulationNames)
                                                        : TextValueTable(PolarizationNames));
}

// The lookup reports an unknown name as a negative number, which becomes 0xFF here because the
// return type is unsigned.
quint8 NitEntryList::choiceValue(const QString &text) const
{
    const int v = FindValueByText(text, m_kind == Kind::Cable ? TextValueTable(CableModulationNames)
                                                              : TextValueTable(PolarizationNames));
    return v < 0 ? 0xFF : static_cast<quint8>(v);
}

// Several rows can be selected at once, so this walks from the top and returns the uppermost,
// whatever order they were clicked in.
QTreeWidgetItem *NitEntryList::firstSelected() const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            return topLevelItem(i);
    return nullptr;
}

} // namespace orvik
