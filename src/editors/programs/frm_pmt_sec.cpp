/*
 * Edits the CA descriptors of a PMT in place. A descriptor node does not copy its item but carries
 * the item's address, and nodeItem turns that back into an item only while Pmt.descriptors still
 * holds it. The handlers go through nodeItem first, so header nodes, field rows and stale nodes
 * are ignored.
 */
#include "editors/programs/frm_pmt_sec.h"

#include "editors/core/programs_ca_descriptor.h"
#include "editors/programs/frm_edit_desc.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

// Only descriptor nodes have data under this role; for other nodes it reads as 0, which nodeItem
// turns into nullptr.
constexpr int kItemRole = Qt::UserRole + 1;

} // namespace

TfrmPmtSec::TfrmPmtSec(QWidget *parent, TfrmEditDesc *descDialog) : SectionTreeDialog(parent, descDialog)
{
    setWindowTitle(Text(TextId::Pmt));
}

TTSDescItem *TfrmPmtSec::nodeItem(QTreeWidgetItem *node) const
{
    if (!node)
        return nullptr;
    // The stored address is only compared with those in the list and not followed, because the
    // item may be gone.
    const auto *item = reinterpret_cast<const TTSDescItem *>(node->data(0, kItemRole).value<quintptr>());
    // A node refers to an item of the list it was built from; after the caller read a new section
    // into Pmt the tree is stale until the next show, and its nodes refer to nothing.
    for (int i = 0; item && i < Pmt.descriptors.size(); ++i) {
        if (Pmt.descriptors.at(i) == item)
            return Pmt.descriptors.at(i);
    }
    return nullptr;
}

void TfrmPmtSec::BuildTree()
{
    tvCat->clear();
    const auto root = [this](const QString &text) { new QTreeWidgetItem(tvCat, QStringList{text}); };
    root(headerText("table_id", Pmt.tableId));
    root(headerText("section_length", Pmt.sectionLength));
    root(headerText("program_number", Pmt.programNumber));
    root(headerText("PCR_PID", Pmt.pcrPid));
    root(headerText("program_info_length", Pmt.programInfoLength));
    for (int i = 0; i < Pmt.descriptors.size(); ++i) {
        // Items with other tags get no node, so a node's position says nothing about the item's
        // index in the list. That is why nodes carry an address.
        if (Pmt.descriptors.at(i)->tag == 9)
            addDescriptorNode(Pmt.descriptors.at(i));
    }
    tvCatChange();
}

void TfrmPmtSec::addDescriptorNode(TTSDescItem *item)
{
    auto *node = new QTreeWidgetItem(tvCat, QStringList{QStringLiteral("descriptor:")});
    node->setData(0, kItemRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    ShowDescriptorFields(node, *item);
}

void TfrmPmtSec::ShowDescriptorFields(QTreeWidgetItem *parent, const TTSDescItem &item)
{
    for (const QString &text : PmtItemFieldTexts(item))
        new QTreeWidgetItem(parent, QStringList{text});
}

bool TfrmPmtSec::isDescriptorNode(QTreeWidgetItem *node) const
{
    return nodeItem(node) != nullptr;
}

void TfrmPmtSec::btnEditDescClick()
{
    QTreeWidgetItem *node = tvCat->currentItem();
    TTSDescItem *item = nodeItem(node);
    if (!item)
        return;
    m_desc->setTexts(PmtItemTexts(*item));
    if (m_desc->exec() != 1)
        return;
    // The item is changed where it lies, so its address and the node's link to it stay valid; only
    // the field rows need rebuilding.
    ApplyToPmtItem(m_desc->values(), *item);
    qDeleteAll(node->takeChildren());
    ShowDescriptorFields(node, *item);
}

void TfrmPmtSec::btnAddDesClick()
{
    // The node must carry the address the list holds, or nodeItem would not find it, so it is made
    // from what append returns.
    if (askNewDescriptor())
        addDescriptorNode(Pmt.descriptors.append(NewPmtItem(m_desc->values())));
}

void TfrmPmtSec::btnDelClick()
{
    QTreeWidgetItem *node = tvCat->currentItem();
    TTSDescItem *item = nodeItem(node);
    if (!item)
        return;
    // The node goes before its item, so no node is left referring to a removed descriptor when
    // tvCatChange runs.
    delete node;
    RemoveDescItem(Pmt.descriptors, item);
    tvCatChange();
}

} // namespace orvik
