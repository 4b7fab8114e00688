#pragma once

#include "toolbox/psi/pmt.h"

#include <QtWidgets/QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfrmEditDesc;

// The PMT section editor: the header fields of one program's PMT and its CA descriptors (tag 9) as a
// tree. Add, edit and delete change the editor's CPmt at once; descriptors of other tags stay in it
// unseen and in their places. The caller reads the section into Pmt, shows the dialog and on result
// 1 sends Pmt.
class TfrmPmtSec : public QDialog
{
    Q_OBJECT

public:
    // `descDialog` is the shared descriptor dialog; without one the editor makes its own.
    explicit TfrmPmtSec(QWidget *parent = nullptr, TfrmEditDesc *descDialog = nullptr);

    CPmt Pmt;

    // Rebuilds the tree from Pmt (every show does it).
    void BuildTree();
    // The descriptor item a node carries, or nullptr.
    TTSDescItem *nodeItem(QTreeWidgetItem *node) const;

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
    void ShowDescriptorFields(QTreeWidgetItem *parent, const TTSDescItem &item);
    void addDescriptorNode(TTSDescItem *item);

    TfrmEditDesc *m_desc;
};

} // namespace orvik
