#pragma once

#include "editors/core/programs_ca_descriptor.h"
#include "editors/programs/section_tree_dialog.h"
#include "toolbox/psi/ca_section.h"

namespace orvik {

// The CAT section editor: the CAT's header fields and its descriptors as a tree whose nodes own
// their items. Add, edit and delete change the tree only; OK writes the tree back into Section.
class TfrmCA_SectionForm : public SectionTreeDialog
{
    Q_OBJECT

public:
    // Node kinds.
    enum Kind { TableId = 1, SectionLength = 4, SectionNumber = 8, LastSectionNumber = 9, Tag = 10,
                Length = 11, CaSystemId = 12, CaPid = 13, PrivateData = 14, Descriptor = 15 };

    explicit TfrmCA_SectionForm(QWidget *parent = nullptr, TfrmEditDesc *descDialog = nullptr);

    TCA_section Section;

    void InitTexts();
    // Rebuilds the tree from Section (every show does it).
    void BuildTree() override;
    static int nodeKind(const QTreeWidgetItem *node);

private:
    bool isDescriptorNode(QTreeWidgetItem *node) const override;
    void btnAddDesClick() override;
    void btnDelClick() override;
    void btnEditDescClick() override;
    void OKBtnClick() override;
    void AddDescriptorNode(const TCatDescriptor &descriptor);
    void ShowDescriptorFields(QTreeWidgetItem *parent, const TCatDescriptor &descriptor);
};

} // namespace orvik
