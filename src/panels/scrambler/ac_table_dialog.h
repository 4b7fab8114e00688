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

// The "AC Table" dialog: the one working copy of the access-criteria table of the console. A
// scrambler panel fills ListView1 from its device, makes btnConfirm visible and calls ShowModal;
// when btnConfirm is hidden afterwards the operator confirmed the table and the panel sends the
// rows. (Read btnConfirm->isHidden(): every child of a closed dialog reports itself invisible.)
class TAboutBox10 : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox10(QWidget *parent = nullptr);

    int ShowModal() { return exec(); }
    bool Confirmed() const;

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
