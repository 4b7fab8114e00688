/*
 * Edits two texts per row through a pair of edit fields below a list. Selecting or clicking a row
 * loads its texts into the fields, and a field that loses the focus writes its text back to the
 * selected row. The list is therefore the working copy: setRows fills it and rows reads it back
 * after OK. Without a selected row nothing is copied in either direction.
 */
#include "toolbox/dialogs/frm_moodify_ca.h"

#include "toolbox/texts/language.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TfrmMoodifyCA::TfrmMoodifyCA(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMoodifyCA"));
    lvCa = new QTreeWidget(this);
    lvCa->setObjectName(QStringLiteral("lvCa"));
    lvCa->setRootIsDecorated(false);
    lvCa->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCa->setSelectionMode(QAbstractItemView::SingleSelection);
    lvCa->setHeaderLabels({QStringLiteral("EMM PID"), QStringLiteral("CA SYSTEM ID")});
    lvCa->header()->resizeSection(0, 100);
    lvCa->header()->resizeSection(1, 100);

    edtEmmPid = new QLineEdit(this);
    edtEmmPid->setObjectName(QStringLiteral("edtEmmPid"));
    edtCaSystemId = new QLineEdit(this);
    edtCaSystemId->setObjectName(QStringLiteral("edtCaSystemId"));
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("EMM PID"), this), 0, 0);
    edits->addWidget(edtEmmPid, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("CA SYSTEM ID"), this), 1, 0);
    edits->addWidget(edtCaSystemId, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvCa);
    layout->addLayout(edits);
    layout->addLayout(buttons);

    // The selection signal also covers moves by keyboard; the click signal reloads the fields when
    // the row clicked was already selected.
    connect(lvCa, &QTreeWidget::itemSelectionChanged, this, &TfrmMoodifyCA::lvCaClick);
    connect(lvCa, &QTreeWidget::itemClicked, this, &TfrmMoodifyCA::lvCaClick);
    edtEmmPid->installEventFilter(this);
    edtCaSystemId->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate sets the button captions, so it has to run after the buttons were created.
    FormCreate();
}

void TfrmMoodifyCA::FormCreate()
{
    setWindowTitle(Text(TextId::ModifyCa));
    btnOk->setText(Text(TextId::Ok));
    btnCancel->setText(Text(TextId::Cancel));
}

void TfrmMoodifyCA::setRows(const QList<CaListRow> &rows)
{
    lvCa->clear();
    // Giving the list as parent appends the item and makes the list its owner, so the next clear
    // deletes it.
    for (const CaListRow &row : rows)
        new QTreeWidgetItem(lvCa, {row.emmPid, row.caSystemId});
}

QList<CaListRow> TfrmMoodifyCA::rows() const
{
    QList<CaListRow> out;
    // Nothing here sorts or moves items, so the rows come back in the order setRows got them and a
    // caller can match them by index.
    for (int i = 0; i < lvCa->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvCa->topLevelItem(i);
        out.append({item->text(0), item->text(1)});
    }
    return out;
}

bool TfrmMoodifyCA::eventFilter(QObject *watched, QEvent *event)
{
    // A click on another row moves the focus to the list before the selection changes, so the text
    // still goes to the row it was loaded from.
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtEmmPid)
            edtEmmPidExit();
        else if (watched == edtCaSystemId)
            edtCaSystemIdExit();
    }
    // The event is passed on, so the edit still does its own focus-out work.
    return QDialog::eventFilter(watched, event);
}

void TfrmMoodifyCA::lvCaClick()
{
    const QList<QTreeWidgetItem *> selected = lvCa->selectedItems();
    if (selected.isEmpty())
        return;
    edtEmmPid->setText(selected.first()->text(0));
    edtCaSystemId->setText(selected.first()->text(1));
}

void TfrmMoodifyCA::edtEmmPidExit()
{
    // Single selection mode means the first selected item is the only one. The text is stored as
    // typed, even when it is empty or not hexadecimal.
    const QList<QTreeWidgetItem *> selected = lvCa->selectedItems();
    if (!selected.isEmpty())
        selected.first()->setText(0, edtEmmPid->text());
}

void TfrmMoodifyCA::edtCaSystemIdExit()
{
    const QList<QTreeWidgetItem *> selected = lvCa->selectedItems();
    if (!selected.isEmpty())
        selected.first()->setText(1, edtCaSystemId->text());
}

std::optional<QList<CaListRow>> TfrmMoodifyCA::Execute(QWidget *parent, const QList<CaListRow> &rows)
{
    // The edits live in this local dialog's list, so Cancel simply drops them with it.
    TfrmMoodifyCA dialog(parent);
    dialog.setRows(rows);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.rows();
}

} // namespace orvik
