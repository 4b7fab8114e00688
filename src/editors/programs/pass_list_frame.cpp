/*
 * Builds a list with its six buttons and carries out the two actions that need no knowledge of the
 * records, delete and clear. The constructor connects nothing: a derived constructor calls
 * bindListButtons for the four list buttons, and Get and Set stay unconnected here for the owner.
 * Captions come separately from setButtonTexts.
 */
#include "editors/programs/pass_list_frame.h"

#include "toolbox/texts/language.h"
#include "toolbox/widgets/kept_state.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

PassListFrame::PassListFrame(QWidget *parent) : QWidget(parent)
{
    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnAdd = button("btnAdd");
    btnDel = button("btnDel");
    btnModify = button("btnModify");
    btnClear = button("btnClear");
    btnGetTransparentTransmitTable = button("btnGetTransparentTransmitTable");
    btnSetTransparentTransmitTable = button("btnSetTransparentTransmitTable");
    lvTransparentTransmit = new QTreeWidget(this);
    lvTransparentTransmit->setObjectName(QStringLiteral("lvTransparentTransmit"));
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells cannot be edited in place, as typed text would no longer match the record the row
    // owns.
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *buttons = new QGridLayout;
    buttons->addWidget(btnAdd, 0, 0);
    buttons->addWidget(btnDel, 0, 1);
    buttons->addWidget(btnModify, 0, 2);
    buttons->addWidget(btnClear, 1, 0);
    buttons->addWidget(btnGetTransparentTransmitTable, 1, 1);
    buttons->addWidget(btnSetTransparentTransmitTable, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvTransparentTransmit);
    layout->addLayout(buttons);
}

// Call this once per frame: a second call connects the buttons again, and one click would then run
// its handler twice.
void PassListFrame::bindListButtons()
{
    // The handler is virtual, so a click runs the derived frame's version.
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    DeclareControl(btnModify, DeviceButtonRole::None); // edits a row of the list
    connect(btnDel, &QPushButton::clicked, this, &PassListFrame::btnDelClick);
    connect(btnClear, &QPushButton::clicked, this, &PassListFrame::btnClearClick);
}

// Can be called again after a language change, since it only replaces captions.
void PassListFrame::setButtonTexts(const QString &clearText)
{
    btnAdd->setText(Text(TextId::Add));
    btnDel->setText(Text(TextId::Delete));
    btnSetTransparentTransmitTable->setText(Text(TextId::Set));
    btnModify->setText(Text(TextId::Modify));
    btnGetTransparentTransmitTable->setText(Text(TextId::Get));
    btnClear->setText(clearText);
}

// Gives nullptr when nothing is selected, so callers have to test the result before using it.
QTreeWidgetItem *PassListFrame::selectedRow() const
{
    const auto selected = lvTransparentTransmit->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Without a selection this deletes a null pointer, which does nothing. The item's destructor takes
// the row out of the tree, so no separate removal is needed.
void PassListFrame::btnDelClick()
{
    // Deleting the row releases the record it owns.
    delete selectedRow();
}

void PassListFrame::btnClearClick()
{
    // clear() deletes the rows, and with them their records, but keeps the column headers.
    lvTransparentTransmit->clear();
}

} // namespace orvik
