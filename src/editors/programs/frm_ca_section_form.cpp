/*
 * Shows a CA section as a tree of four header nodes followed by one node per descriptor, and turns
 * that tree back into a section on OK. BuildTree loads Section into nodes; the add, edit and
 * delete handlers work on the nodes alone, and Section is written only in OKBtnClick. A descriptor
 * node holds the descriptor value itself, while its children are just texts made from that value,
 * so a change to the value has to be followed by new children.
 */
#include "editors/programs/frm_ca_section_form.h"

#include "editors/programs/frm_edit_desc.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

// A node of the CAT tree: its kind and value, and for a descriptor node the descriptor itself.
class CatNode : public QTreeWidgetItem
{
public:
    // from() casts on this number alone, so no other item class put into the tree may use it.
    // OwnedRow already takes UserType + 40.
    static constexpr int Type = QTreeWidgetItem::UserType + 41;

    CatNode(int kind, int value, const QString &text) : QTreeWidgetItem(Type), kind(kind), value(value)
    {
        setText(0, text);
    }

    static CatNode *from(QTreeWidgetItem *node)
    {
        return node && node->type() == Type ? static_cast<CatNode *>(node) : nullptr;
    }

    int kind;
    int value;
    TCatDescriptor descriptor;
};

} // namespace

TfrmCA_SectionForm::TfrmCA_SectionForm(QWidget *parent, TfrmEditDesc *descDialog)
    : SectionTreeDialog(parent, descDialog)
{
    InitTexts();
}

void TfrmCA_SectionForm::InitTexts()
{
    setWindowTitle(Text(TextId::Cat));
    setButtonTexts();
}

int TfrmCA_SectionForm::nodeKind(const QTreeWidgetItem *node)
{
    // from() wants a non-const pointer, but the node is only read here. A null node or one of
    // another class gives 0, which no Kind uses.
    const CatNode *cat = CatNode::from(const_cast<QTreeWidgetItem *>(node));
    return cat ? cat->kind : 0;
}

void TfrmCA_SectionForm::BuildTree()
{
    tvCat->clear();
    const auto root = [this](int kind, const char *name, int value) {
        tvCat->addTopLevelItem(new CatNode(kind, value, headerText(name, static_cast<quint32>(value))));
    };
    // The order of these four nodes is fixed: OKBtnClick reads their values by index 0 to 3 and
    // looks for descriptors from index 4 on.
    root(TableId, "table_id", Section.tableId);
    root(SectionLength, "section_length", Section.sectionLength);
    root(SectionNumber, "section_number", Section.sectionNumber);
    root(LastSectionNumber, "last_section_number", Section.lastSectionNumber);
    for (const TCA_desc &desc : Section.descriptors)
        AddDescriptorNode(CatDescriptorFromDesc(desc));
    tvCatChange();
}

void TfrmCA_SectionForm::AddDescriptorNode(const TCatDescriptor &descriptor)
{
    auto *node = new CatNode(Descriptor, 0, QStringLiteral("descriptor:"));
    node->descriptor = descriptor;
    tvCat->addTopLevelItem(node);
    ShowDescriptorFields(node, descriptor);
}

void TfrmCA_SectionForm::ShowDescriptorFields(QTreeWidgetItem *parent, const TCatDescriptor &descriptor)
{
    const QStringList texts = CatDescriptorFieldTexts(descriptor);
    // Kinds and texts are paired by index, so CatDescriptorFieldTexts has to give its texts in
    // this order and no more than five of them.
    const int kinds[] = {Tag, Length, CaSystemId, CaPid, PrivateData};
    for (int i = 0; i < texts.size(); ++i)
        parent->addChild(new CatNode(kinds[i], 0, texts[i]));
}

bool TfrmCA_SectionForm::isDescriptorNode(QTreeWidgetItem *node) const
{
    return nodeKind(node) == Descriptor;
}

void TfrmCA_SectionForm::btnEditDescClick()
{
    CatNode *node = CatNode::from(tvCat->currentItem());
    if (!node || node->kind != Descriptor)
        return;
    m_desc->setTexts(CatDescriptorTexts(node->descriptor));
    if (m_desc->exec() != 1)
        return;
    node->descriptor = CatDescriptorFromValues(m_desc->values());
    // The children still show the old descriptor. takeChildren detaches them and hands their
    // ownership to the caller, so they must be deleted here.
    qDeleteAll(node->takeChildren());
    ShowDescriptorFields(node, node->descriptor);
}

void TfrmCA_SectionForm::btnAddDesClick()
{
    if (askNewDescriptor())
        AddDescriptorNode(CatDescriptorFromValues(m_desc->values()));
}

void TfrmCA_SectionForm::btnDelClick()
{
    QTreeWidgetItem *node = tvCat->currentItem();
    if (nodeKind(node) == Descriptor) {
        // Deleting the item also takes it out of the tree, together with its children and its
        // descriptor. Header and field nodes have other kinds and stay.
        delete node;
        tvCatChange();
    }
}

void TfrmCA_SectionForm::OKBtnClick()
{
    // Fewer than four nodes means the tree has not been built yet; without this step value() would
    // follow a null pointer.
    if (tvCat->topLevelItemCount() < 4)
        BuildTree();
    // The header nodes only show what was read; their values go back unchanged.
    const auto value = [this](int index) { return CatNode::from(tvCat->topLevelItem(index))->value; };
    Section.tableId = quint8(value(0));
    Section.sectionLength = quint16(value(1));
    Section.sectionNumber = quint8(value(2));
    Section.lastSectionNumber = quint8(value(3));
    Section.descriptors.clear();
    for (int i = 4; i < tvCat->topLevelItemCount(); ++i) {
        if (const CatNode *node = CatNode::from(tvCat->topLevelItem(i)); node && node->kind == Descriptor)
            Section.descriptors.append(CatDescriptorToDesc(node->descriptor));
    }
    done(1);
}

} // namespace orvik
