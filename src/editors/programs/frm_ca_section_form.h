#pragma once

#include "editors/core/programs_ca_descriptor.h"
#include "toolbox/psi/ca_section.h"

#include <QtWidgets/QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfrmEditDesc;

// The CAT section editor: the CAT's header fields and its descriptors as a tree whose nodes own
// their items. Add, edit and delete change the tree only; OK writes the tree back into Section.
class TfrmCA_SectionForm : public QDialog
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
    void BuildTree();
    static int nodeKind(const QTreeWidgetItem *node);

    QTreeWidget *tvCat = nullptr;
    QPushButton *btnAddDes = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnEditDesc = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void tvCatChange();
    void btnAddDesClick();
    void btnDelClick();
    void btnEditDescClick();
    void OKBtnClick();
    void AddDescriptorNode(const TCatDescriptor &descriptor);
    void ShowDescriptorFields(QTreeWidgetItem *parent, const TCatDescriptor &descriptor);

    TfrmEditDesc *m_desc;
};

} // namespace orvik
