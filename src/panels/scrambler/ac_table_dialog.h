#pragma once

#include "panels/core/ac_table.h"

#include "toolbox/widgets/shared_dialog.h"

#include <QtWidgets/QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

// The entry dialog of the AC table: entry number (shown only), AC index text and AC data digits.
// The caller sets the three edits, enables BitBtn1 and calls ShowModal; the entry was accepted
// exactly when BitBtn1 is disabled afterwards.
class TAboutBox11 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox11(QWidget *parent = nullptr);

    int ShowModal() { return exec(); }

    // The AC data takes at most 255 bytes, as every device format keeps its length in one byte.
    static constexpr int kMaxDataDigits = 510;
    static constexpr int kMaxIndexLength = 20;

    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

private:
    void BitBtn1Click();
    void Edit3Change();
};

// The "AC Table" dialog of the console, one for every scrambler panel and page. Each scrambler keeps
// the table it read from its bound unit and shows it here when the operator asks to edit it
// (EditTableOf: ListView1 filled, btnConfirm visible, ShowModal); when btnConfirm is hidden
// afterwards the operator confirmed the table and the scrambler sends the rows. (Read
// btnConfirm->isHidden(): every child of a closed dialog reports itself invisible.)
class TAboutBox10 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox10(QWidget *parent = nullptr);

    int ShowModal() { return exec(); }
    bool Confirmed() const;
    // Shows the table of the unit a scrambler is bound to, as that scrambler read it from the unit
    // (`rows`; empty when it read none), with Confirm, for the operator to edit: whatever another
    // scrambler's read or edit left in this one dialog is gone first. True when the operator
    // confirmed; Rows() then holds what goes to the unit.
    bool EditTableOf(const QList<AcTableRow> &rows);

    // The rows of the list, in order, and their replacement.
    QList<AcTableRow> Rows() const;
    void SetRows(const QList<AcTableRow> &rows);
    void AppendRow(const AcTableRow &row);
    void ClearRows();

    // The entry dialog used by Add and Edit: the program's AboutBox11, else one of its own.
    TAboutBox11 *EntryDialog();

    // Asks for the file name of Save (true) or Open (false); empty when cancelled. A file dialog
    // starting in the current directory unless replaced (the tests answer it).
    std::function<QString(bool forSave)> chooseFile;

    QTreeWidget *ListView1 = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnSave = nullptr;

private:
    void btnConfirmClick();
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnSaveClick();
    void btnOpenClick();

    TAboutBox11 *m_ownEntry = nullptr;
};

// The program's dialogs (made on first use once the shell has opened its shared dialogs).
extern TSharedDialog<TAboutBox10> AboutBox10;
extern TSharedDialog<TAboutBox11> AboutBox11;

} // namespace orvik
