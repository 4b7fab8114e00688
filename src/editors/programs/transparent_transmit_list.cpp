/*
 * Shows pass-through items as rows of a tree and lets the user add and change them through a
 * callback the owner sets. Add hands a copy of the template item to OnEditItem and appends a row
 * once it is confirmed; Modify edits the selected row's own item and redraws that row. Both write
 * the texts through format(), which prefers OnShowItem over the format given at construction. The
 * two derived lists differ in template item, default format and columns. The free functions also
 * serve plain trees, where the values are kept as item data instead of in an owning row.
 */
#include "editors/programs/transparent_transmit_list.h"

#include "editors/programs/owned_row.h"
#include "editors/programs/transparent_transmit_entry_dialog.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

using PassRow = OwnedRow<TTransparentTransmitItem>;

// At least four digits, zero-padded; only the digits are upper-cased, so the prefix keeps its
// small x: 0x1fff gives "0x1FFF" and 1 gives "0x0001".
QString prefixedHex4(quint32 value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Formatting may run again on a row that already has texts; blanking it first keeps old texts out
// of columns the new format does not fill.
void clearRow(QTreeWidgetItem *row)
{
    for (int column = 0; column < row->columnCount(); ++column)
        row->setText(column, QString());
}

} // namespace

void ShowPidPassRow(QTreeWidgetItem *row, const TTransparentTransmitItem &item)
{
    clearRow(row);
    const QStringList texts = ShowPidPassItem(item);
    for (int column = 0; column < texts.size(); ++column)
        row->setText(column, texts[column]);
}

namespace {

// A role of its own keeps the raw values apart from the display text, so nothing has to be parsed
// back from the hexadecimal captions.
constexpr int kKeptPassRole = Qt::UserRole + 1;

} // namespace

void ShowKeptPidPassRow(QTreeWidgetItem *row, const TTransparentTransmitItem &item)
{
    row->setData(0, kKeptPassRole, item.inputChannel);
    row->setData(1, kKeptPassRole, item.outputChannel);
    row->setData(2, kKeptPassRole, item.oldPid);
    row->setData(3, kKeptPassRole, item.newPid);
    const QStringList texts = ShowPidPassItem(item);
    // At most three columns get a text, while the kept data also uses column 3.
    for (int i = 0; i < texts.size() && i < 3; ++i)
        row->setText(i, texts[i]);
}

// Reads the roles and columns ShowKeptPidPassRow writes, so the two must change together. A column
// without that data reads as 0.
TTransparentTransmitItem KeptPidPassItem(const QTreeWidgetItem *row)
{
    TTransparentTransmitItem item;
    item.inputChannel = std::uint8_t(row->data(0, kKeptPassRole).toInt());
    item.outputChannel = row->data(1, kKeptPassRole).toInt();
    item.oldPid = std::uint16_t(row->data(2, kKeptPassRole).toInt());
    item.newPid = std::uint16_t(row->data(3, kKeptPassRole).toInt());
    return item;
}

void D89ShowTransparentTransmitItem(QTreeWidgetItem *row, const TTransparentTransmitItem &item)
{
    clearRow(row);
    // The first choice is the fallback for a value that matches none.
    QString output = QString::fromUtf8(kIsdbOutputChoices.front().text);
    for (const OutputChoice &choice : kIsdbOutputChoices) {
        if (choice.value == item.outputChannel) {
            output = QString::fromUtf8(choice.text);
            break;
        }
    }
    row->setText(0, prefixedHex4(item.inputChannel));
    row->setText(1, output);
    row->setText(2, prefixedHex4(item.outputLayer));
    row->setText(3, prefixedHex4(item.oldPid));
    row->setText(4, prefixedHex4(item.newPid));
}

TransparentTransmitList::TransparentTransmitList(const TTransparentTransmitItem &newItem,
                                                 ShowItemFunction defaultFormat, QWidget *parent)
    : PassListFrame(parent), m_newItem(newItem), m_defaultFormat(std::move(defaultFormat))
{
    bindListButtons();
}

void TransparentTransmitList::format(QTreeWidgetItem *row, const TTransparentTransmitItem &item) const
{
    if (OnShowItem)
        OnShowItem(row, item);
    else
        m_defaultFormat(row, item);
}

void TransparentTransmitList::AddItem(const TTransparentTransmitItem &item)
{
    // The tree takes ownership of the row; formatting reads the row's copy, not the caller's item.
    auto *row = new PassRow(item);
    lvTransparentTransmit->addTopLevelItem(row);
    format(row, row->item());
}

QList<TTransparentTransmitItem> TransparentTransmitList::Items() const
{
    return OwnedItems<TTransparentTransmitItem>(lvTransparentTransmit);
}

void TransparentTransmitList::btnAddClick()
{
    if (!OnEditItem)
        return;
    // Checked before the editor opens, so nobody fills in a dialog in vain: with a limit of 8, the
    // eighth row is still added and the next Add is refused. AddItem itself has no such check.
    if (m_maxItems > 0 && lvTransparentTransmit->topLevelItemCount() >= m_maxItems) {
        ShowMessageBox(this, QStringLiteral("The list holds at most %1 entries.").arg(m_maxItems), windowTitle(),
                       QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Editing a copy leaves the template unchanged for the next Add.
    TTransparentTransmitItem item = m_newItem;
    if (OnEditItem(item))
        AddItem(item);
}

void TransparentTransmitList::btnModifyClick()
{
    PassRow *row = PassRow::from(selectedRow());
    if (!row || !OnEditItem)
        return;
    // The editor works directly on the row's item, so an OnEditItem that returns false must leave
    // the item as it was: no copy is restored here and the row is not redrawn.
    if (OnEditItem(row->item()))
        format(row, row->item());
}

TfmTransparentTransmit::TfmTransparentTransmit(QWidget *parent)
    : TransparentTransmitList({1, 0, 1, 1, 1}, &ShowPidPassRow, parent)
{
    lvTransparentTransmit->setColumnCount(3);
    InitTexts();
}

void TfmTransparentTransmit::InitTexts()
{
    setButtonTexts(Text(TextId::DeleteAll).trimmed());
    lvTransparentTransmit->setHeaderLabels(
        {Text(TextId::ChNumber), Text(TextId::InputPidHex), Text(TextId::OutputPidHex)});
}

TfmIsdbTransparentTransmit::TfmIsdbTransparentTransmit(QWidget *parent)
    : TransparentTransmitList({1, 1, 1, 1, 1}, &D89ShowTransparentTransmitItem, parent)
{
    lvTransparentTransmit->setColumnCount(5);
    InitTexts();
}

void TfmIsdbTransparentTransmit::InitTexts()
{
    setButtonTexts(Text(TextId::Clear));
    lvTransparentTransmit->setHeaderLabels({Text(TextId::ChNumber), QStringLiteral("Output"),
                                            Text(TextId::OutputLayerNumber), Text(TextId::InputPidHex),
                                            Text(TextId::OutputPidHex)});
}

} // namespace orvik
