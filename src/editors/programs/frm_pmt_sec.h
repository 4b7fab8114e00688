#pragma once

#include "editors/programs/section_tree_dialog.h"
#include "toolbox/psi/pmt.h"

namespace orvik {

// The PMT section editor: the header fields of one program's PMT and its CA descriptors (tag 9) as a
// tree. Add, edit and delete change the editor's CPmt at once; descriptors of other tags stay in it
// unseen and in their places. The caller reads the section into Pmt, shows the dialog and on result
// 1 sends Pmt.
class TfrmPmtSec : public SectionTreeDialog
{
    Q_OBJECT

public:
    // `descDialog` is the shared descriptor dialog; without one the editor makes its own.
    explicit TfrmPmtSec(QWidget *parent = nullptr, TfrmEditDesc *descDialog = nullptr);

    CPmt Pmt;

    // Rebuilds the tree from Pmt (every show does it).
    void BuildTree() override;
    // The descriptor item a node carries, or nullptr.
    TTSDescItem *nodeItem(QTreeWidgetItem *node) const;

private:
    bool isDescriptorNode(QTreeWidgetItem *node) const override;
    void btnAddDesClick() override;
    void btnDelClick() override;
    void btnEditDescClick() override;
    void ShowDescriptorFields(QTreeWidgetItem *parent, const TTSDescItem &item);
    void addDescriptorNode(TTSDescItem *item);
};

} // namespace orvik
