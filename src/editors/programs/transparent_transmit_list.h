#pragma once

#include "editors/programs/pass_list_frame.h"
#include "toolbox/transport/pid_lists.h"

#include <functional>

class QTreeWidgetItem;

namespace orvik {

// Writes a row's caption and sub-items from its item.
using ShowItemFunction = std::function<void(QTreeWidgetItem *row, const TTransparentTransmitItem &item)>;
// Edits an item in place; true when the user confirmed.
using EditItemFunction = std::function<bool(TTransparentTransmitItem &item)>;

// The ISDB row format: "0x" + input channel, the output combo text of the value ("A" when no
// choice has it), "0x" + layer, "0x" + old PID, "0x" + new PID (4 hexadecimal digits each).
void D89ShowTransparentTransmitItem(QTreeWidgetItem *row, const TTransparentTransmitItem &item);
// The default row format: "0x" + input channel, "0x" + old PID, "0x" + new PID.
void ShowPidPassRow(QTreeWidgetItem *row, const TTransparentTransmitItem &item);
// A row of a plain list (no TransparentTransmitList) that keeps its whole item: the default format's
// three texts, and input channel, output channel, old and new PID as the data of columns 0 to 3.
void ShowKeptPidPassRow(QTreeWidgetItem *row, const TTransparentTransmitItem &item);
TTransparentTransmitItem KeptPidPassItem(const QTreeWidgetItem *row);

// A PID pass-through list: one row per pass-through item, each row owning its copy. Add and
// Modify go through OnEditItem, which the owner sets; OnShowItem (optional) formats rows.
class TransparentTransmitList : public PassListFrame
{
    Q_OBJECT

public:
    TransparentTransmitList(const TTransparentTransmitItem &newItem, ShowItemFunction defaultFormat,
                            QWidget *parent = nullptr);

    EditItemFunction OnEditItem;
    ShowItemFunction OnShowItem;

    // Appends a row with a copy of the item and formats it.
    void AddItem(const TTransparentTransmitItem &item);
    // The rows' items in list order (what an owner sends).
    QList<TTransparentTransmitItem> Items() const;
    // The most rows Add makes (0: no limit); Add at the limit refuses with a message.
    void setMaxItems(int maxItems) { m_maxItems = maxItems; }
    int maxItems() const { return m_maxItems; }

protected:
    void btnAddClick() override;
    void btnModifyClick() override;

private:
    void format(QTreeWidgetItem *row, const TTransparentTransmitItem &item) const;

    TTransparentTransmitItem m_newItem;
    ShowItemFunction m_defaultFormat;
    int m_maxItems = 0;
};

// The generic list: columns "Ch Number", "Input PID(0x)", "Output PID(0x)".
class TfmTransparentTransmit : public TransparentTransmitList
{
    Q_OBJECT
public:
    explicit TfmTransparentTransmit(QWidget *parent = nullptr);
    void InitTexts();
};

// The ISDB list: five columns, new items with output layer 1.
class TfmIsdbTransparentTransmit : public TransparentTransmitList
{
    Q_OBJECT
public:
    explicit TfmIsdbTransparentTransmit(QWidget *parent = nullptr);
    void InitTexts();
};

} // namespace orvik
