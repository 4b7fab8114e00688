/*
 * Lets an operator edit a table of numbered index and data rows in one modal dialog, with a second
 * modal dialog for a single row. The list widget itself holds the rows: SetRows fills it from a
 * caller or a decoded file, Add, Edit and Delete change it in place, and Rows reads it back for
 * the caller or for saving. Both dialogs close through reject() even when the input is accepted,
 * so the exec() result says nothing. Acceptance is carried by a button instead: BitBtn1 left
 * disabled, or btnConfirm left hidden. Whoever opens a dialog therefore has to put that button
 * back before ShowModal and look at it straight afterwards.
 */
#include "panels/scrambler/ac_table_dialog.h"

#include "toolbox/texts/language.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TSharedDialog<TAboutBox10> AboutBox10{"TAboutBox10"};
TSharedDialog<TAboutBox11> AboutBox11{"TAboutBox11"};

namespace {

const QString kAcDialogCaption = QStringLiteral("AC Table");

QPushButton *acDialogButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
    // then click one of them.
    button->setAutoDefault(false);
    return button;
}

QLineEdit *acDialogEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

void acDialogMessage(QWidget *parent, const char *text, QMessageBox::Icon icon)
{
    ShowMessageBox(parent, QLatin1String(text), kAcDialogCaption, QMessageBox::Ok, icon);
}

} // namespace

// ---- Entry dialog ---------------------------------------------------------------------------------

TAboutBox11::TAboutBox11(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kAcDialogCaption);
    Edit1 = acDialogEdit(this, "Edit1");
    // The number is given by the caller, so the operator can neither focus nor change it.
    Edit1->setEnabled(false);
    Edit1->setReadOnly(true);
    Edit2 = acDialogEdit(this, "Edit2");
    Edit2->setMaxLength(kMaxIndexLength);
    Edit3 = acDialogEdit(this, "Edit3");
    Edit3->setMaxLength(kMaxDataDigits);
    BindKeyFilter(Edit3, KeyFilterKind::Hex);
    BitBtn1 = acDialogButton(this, "BitBtn1", Text(TextId::Ok));
    BitBtn2 = acDialogButton(this, "BitBtn2", Text(TextId::Cancel));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Number:"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("AC Index"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("AC Data(0x)"), this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("0x"), this), 2, 1);
    grid->addWidget(Edit3, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    // Taken once the grid is filled, because sizeHint() comes from the layout. The width is at
    // least 360 and the height is whatever the rows need.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));

    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox11::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Edit3, &QLineEdit::textChanged, this, &TAboutBox11::Edit3Change);
}

// Accepts the entry when both edits hold text and the data has an even number of digits, two per
// byte: "A1B2" is taken as two bytes, "A1B" is refused. A refusal returns with the dialog open and
// BitBtn1 still enabled, so closing it afterwards counts as a cancel.
void TAboutBox11::BitBtn1Click()
{
    if (Edit3->text().isEmpty() || Edit2->text().isEmpty()) {
        acDialogMessage(this, "Please Input Value", QMessageBox::Warning);
        return;
    }
    if (Edit3->text().size() % 2 != 0) {
        acDialogMessage(this, "The Length Of Data Can Not Be Odd", QMessageBox::Warning);
        return;
    }
    // The disabled button is the sign of acceptance that btnAddClick and btnEditClick test. It has
    // to be set before the dialog closes, since Cancel leaves through reject() as well.
    BitBtn1->setEnabled(false);
    reject();
}

// Takes line breaks out of the data text. The setText at the end emits textChanged again and
// re-enters this method once; that second pass finds no line break and returns, which ends the
// recursion.
void TAboutBox11::Edit3Change()
{
    QString text = Edit3->text();
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return;
    text.remove(u'\r');
    text.remove(u'\n');
    Edit3->setText(text);
}

// ---- AC table dialog ------------------------------------------------------------------------------

TAboutBox10::TAboutBox10(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kAcDialogCaption);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The column order is the field order of AcTableRow (caption, acIndex, data). Rows, AppendRow
    // and btnEditClick address the columns by these numbers, so a change here has to be made there
    // too.
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("AC Index"),
                                QStringLiteral("Acess Criteria Data")});
    ListView1->setColumnWidth(0, 70);
    ListView1->setColumnWidth(1, 150);
    ListView1->setColumnWidth(2, 200);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    btnConfirm = acDialogButton(this, "btnConfirm", Text(TextId::Confirm));
    btnCancel = acDialogButton(this, "btnCancel", Text(TextId::Cancel));
    btnAdd = acDialogButton(this, "btnAdd", Text(TextId::Add));
    btnEdit = acDialogButton(this, "btnEdit", Text(TextId::Edit));
    btnDelete = acDialogButton(this, "btnDelete", Text(TextId::Delete));
    btnOpen = acDialogButton(this, "btnOpen", Text(TextId::Open));
    btnSave = acDialogButton(this, "btnSave", Text(TextId::Save));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btnAdd, btnEdit, btnDelete, btnOpen, btnSave})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnConfirm);
    buttons->addWidget(btnCancel);
    auto *column = new QVBoxLayout(this);
    column->addWidget(ListView1);
    column->addLayout(buttons);
    setFixedSize(QSize(520, 360).expandedTo(sizeHint()));

    // The current directory is looked up at each call, not when the dialog is built.
    chooseFile = [this](bool forSave) {
        return ChooseFile({this, forSave, QString(), QDir::currentPath(), QString(), {}});
    };

    connect(btnConfirm, &QPushButton::clicked, this, &TAboutBox10::btnConfirmClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TAboutBox10::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TAboutBox10::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TAboutBox10::btnDeleteClick);
    connect(btnSave, &QPushButton::clicked, this, &TAboutBox10::btnSaveClick);
    connect(btnOpen, &QPushButton::clicked, this, &TAboutBox10::btnOpenClick);
    // Confirm closes the dialog (its owner sends the table); Save writes the table to a file.
    DeclareControl(btnConfirm, DeviceButtonRole::None);
    DeclareControl(btnSave, DeviceButtonRole::None);
}

// The sign stays set after the dialog has closed, until btnConfirm is shown again, so the answer
// belongs to the last ShowModal.
bool TAboutBox10::Confirmed() const
{
    return btnConfirm->isHidden();
}

bool TAboutBox10::EditTableOf(const QList<AcTableRow> &rows)
{
    SetRows(rows);
    // An earlier confirmation leaves the button hidden. Without showing it again, a session the
    // operator cancels would still be reported as confirmed.
    btnConfirm->show();
    ShowModal();
    return Confirmed();
}

// The number is the text shown in the first column, not the position of the row in the list.
QList<AcTableRow> TAboutBox10::Rows() const
{
    QList<AcTableRow> rows;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        rows.append(AcTableRow{item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

// Row numbers are shown as the caller gives them; renumbering happens in btnDeleteClick.
void TAboutBox10::SetRows(const QList<AcTableRow> &rows)
{
    ClearRows();
    for (const AcTableRow &row : rows)
        AppendRow(row);
}

void TAboutBox10::AppendRow(const AcTableRow &row)
{
    // The list takes ownership of the new item and deletes it on clear().
    ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{row.caption, row.acIndex, row.data}));
}

void TAboutBox10::ClearRows()
{
    ListView1->clear();
}

// The dialog's own entry box is made at most once and is a child of this dialog, so it is
// destroyed with it. Either box is reused with its old contents, which is why Add and Edit set all
// three edits and BitBtn1 before showing it.
TAboutBox11 *TAboutBox10::EntryDialog()
{
    if (AboutBox11)
        return AboutBox11;
    if (!m_ownEntry)
        m_ownEntry = new TAboutBox11(this);
    return m_ownEntry;
}

// Compares the last row with each earlier one and refuses the table on a match, selecting the
// earlier row. With four rows, i runs over 0, 1 and 2 against row 3. A table of no rows or one row
// has nothing to compare and is confirmed as it is; the size test also keeps last() away from an
// empty list.
void TAboutBox10::btnConfirmClick()
{
    const QList<AcTableRow> rows = Rows();
    if (rows.size() >= 2) {
        const QString last = rows.last().subItemsText();
        for (int i = 0; i + 1 < rows.size(); ++i) {
            if (rows[i].subItemsText() == last) {
                acDialogMessage(this, "AC Data basic property", QMessageBox::Warning);
                ListView1->setFocus();
                ListView1->setCurrentItem(ListView1->topLevelItem(i));
                return;
            }
        }
    }
    // Hiding the button is what Confirmed() reports, so it is done on this path alone, after the
    // check has passed.
    btnConfirm->hide();
    reject();
}

void TAboutBox10::btnAddClick()
{
    TAboutBox11 *entry = EntryDialog();
    // Numbers start at 0, so the row count is the next free number: with rows 0 to 2 the new one
    // is 3.
    entry->Edit1->setText(QString::number(ListView1->topLevelItemCount()));
    entry->Edit2->clear();
    entry->Edit3->clear();
    entry->BitBtn1->setEnabled(true);
    entry->ShowModal();
    // Still enabled means the entry was cancelled or its window closed, and the list stays
    // unchanged.
    if (entry->BitBtn1->isEnabled())
        return;
    AppendRow(AcTableRow{QString::number(ListView1->topLevelItemCount()), entry->Edit2->text(), entry->Edit3->text()});
}

// Edits the selected row. Without a selection it takes the last row and makes it current, so the
// operator sees which one is being changed; an empty list is only reported.
void TAboutBox10::btnEditClick()
{
    QTreeWidgetItem *item = ListView1->selectedItems().value(0);
    if (!item) {
        if (ListView1->topLevelItemCount() == 0) {
            acDialogMessage(this, "Data Null", QMessageBox::Warning);
            return;
        }
        ListView1->setFocus();
        item = ListView1->topLevelItem(ListView1->topLevelItemCount() - 1);
        ListView1->setCurrentItem(item);
    }
    TAboutBox11 *entry = EntryDialog();
    entry->Edit1->setText(item->text(0));
    entry->Edit2->setText(item->text(1));
    entry->Edit3->setText(item->text(2));
    entry->BitBtn1->setEnabled(true);
    entry->ShowModal();
    if (entry->BitBtn1->isEnabled())
        return;
    // The item is written after acceptance and not before, so a cancelled edit leaves all three
    // columns as they were.
    item->setText(0, entry->Edit1->text());
    item->setText(1, entry->Edit2->text());
    item->setText(2, entry->Edit3->text());
}

// Deletes the selected row, or the whole list when no row is selected.
void TAboutBox10::btnDeleteClick()
{
    if (ListView1->topLevelItemCount() == 0) {
        acDialogMessage(this, "Data Null", QMessageBox::Information);
        return;
    }
    QTreeWidgetItem *item = ListView1->selectedItems().value(0);
    if (!item) {
        ClearRows();
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree. The rows are then numbered again
    // from 0: removing row 1 of 0, 1, 2 turns the old 2 into 1, and the count is again a free
    // number for the next Add.
    delete item;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(0, QString::number(i));
}

void TAboutBox10::btnSaveClick()
{
    if (ListView1->topLevelItemCount() == 0) {
        acDialogMessage(this, "No Data To Save", QMessageBox::NoIcon);
        return;
    }
    // An empty std::function would throw when called, so a missing chooser is treated like a
    // cancelled one.
    const QString path = chooseFile ? chooseFile(true) : QString();
    if (path.isEmpty())
        return;
    // Written beside the target and renamed over it, so a failed save leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        acDialogMessage(this, "Save File Error", QMessageBox::Information);
        return;
    }
    const QByteArray bytes = EncodeAcTableFile(Rows());
    // After a short write commit() is not reached, and QSaveFile drops its temporary file when it
    // is destroyed.
    if (file.write(bytes) != bytes.size() || !file.commit())
        acDialogMessage(this, "Save File Error", QMessageBox::Information);
}

void TAboutBox10::btnOpenClick()
{
    const QString path = chooseFile ? chooseFile(false) : QString();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        acDialogMessage(this, "Open File Error", QMessageBox::Information);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // The whole file is checked before the list is replaced; a refused file leaves it as it was.
    const AcTableFileRead read = DecodeAcTableFile(bytes);
    if (!read.ok()) {
        acDialogMessage(this, read.error.toUtf8().constData(), QMessageBox::NoIcon);
        return;
    }
    // The rows read replace the list; they are not added to it.
    SetRows(read.rows);
}

} // namespace orvik
