#pragma once

#include <QtWidgets/QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfrmEditDesc;

// The shape the CAT and PMT section editors share: the section as a tree (its header fields, then
// one node per CA descriptor with the descriptor's fields below it), the buttons Add, Delete and
// Edit descriptor, OK and Cancel, and the descriptor dialog. Every show rebuilds the tree; Delete
// and Edit are enabled while a descriptor node is current; Cancel ends with result 2.
class SectionTreeDialog : public QDialog
{
    Q_OBJECT

public:
    // Rebuilds the tree from the editor's section (every show does it).
    virtual void BuildTree() = 0;

    QTreeWidget *tvCat = nullptr;
    QPushButton *btnAddDes = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnEditDesc = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    // `descDialog` is the shared descriptor dialog; without one the editor makes its own.
    SectionTreeDialog(QWidget *parent, TfrmEditDesc *descDialog);

    void showEvent(QShowEvent *event) override;
    // The five button captions in the current language.
    void setButtonTexts();
    // Enables Delete and Edit while a descriptor node is current.
    void tvCatChange();
    // A header field's node text: "name:0x" and the value in upper-case hexadecimal.
    static QString headerText(const char *name, quint32 value);
    // Opens the descriptor dialog on a new CA descriptor (tag 9); true when the user confirmed.
    bool askNewDescriptor();

    virtual bool isDescriptorNode(QTreeWidgetItem *node) const = 0;
    virtual void btnAddDesClick() = 0;
    virtual void btnDelClick() = 0;
    virtual void btnEditDescClick() = 0;
    // Ends with result 1; an editor that writes the tree back first does so here.
    virtual void OKBtnClick();

    TfrmEditDesc *m_desc;
};

} // namespace orvik
