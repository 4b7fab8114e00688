/*
 * Asks for the four numbers of one backup pair in a modal dialog that can be reused for any number
 * of items. Execute fills the fields and waits; btnOkClick reads them into m_read and closes with
 * 1 only when all four are valid, and Execute then copies m_read to the caller's item.
 */
#include "editors/programs/fm_spare_prg_item.h"

#include "editors/core/programs_field_check.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

TfmSparePrgItem::TfmSparePrgItem(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Backup Item"));
    auto *layout = new QGridLayout(this);
    // The label and edit parameters are references to the member pointers, so each call also sets
    // the members that btnOkClick and Execute use.
    const auto row = [this, layout](int r, const char *caption, const char *name, QLabel *&label, QLineEdit *&edit) {
        label = new QLabel(QString::fromLatin1(caption), this);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        layout->addWidget(label, r, 0);
        layout->addWidget(edit, r, 1);
    };
    row(0, "Src Port", "edtSrcPort", lblSrcPort, edtSrcPort);
    row(1, "Src Prg Seq", "edtSrcPrgSeq", lblSrcPrgSeq, edtSrcPrgSeq);
    row(2, "Backup Port", "edtBackupPort", lblBackupPort, edtBackupPort);
    row(3, "Backup Prg Seq", "edtBackupPrgSeq", lblBackupPrgSeq, edtBackupPrgSeq);
    btnOk = new QPushButton(Text(TextId::Ok), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(Text(TextId::Cancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnOk, 4, 0);
    layout->addWidget(btnCancel, 4, 1);
    connect(btnOk, &QPushButton::clicked, this, &TfmSparePrgItem::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TfmSparePrgItem::btnOkClick()
{
    FieldCheck check;
    // The range test makes the narrowing harmless: 300 is refused here, where the bare cast would
    // turn it into 44. A refused entry may leave m_read partly overwritten, which the caller does
    // not see because its item is assigned only after done(1).
    m_read.srcPort = quint8(check.dec(edtSrcPort->text(), 0, 255, lblSrcPort->text()));
    m_read.srcPrgSeq = quint8(check.dec(edtSrcPrgSeq->text(), 0, 255, lblSrcPrgSeq->text()));
    m_read.backupPort = quint8(check.dec(edtBackupPort->text(), 0, 255, lblBackupPort->text()));
    m_read.backupPrgSeq = quint8(check.dec(edtBackupPrgSeq->text(), 0, 255, lblBackupPrgSeq->text()));
    if (!check.ok()) {
        ShowMessageBox(this, check.error(), windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        // Returning without done keeps the dialog open with the typed texts, ready to be
        // corrected.
        return;
    }
    done(1);
}

bool TfmSparePrgItem::Execute(TSparePrgItem &item)
{
    edtSrcPort->setText(QString::number(item.srcPort));
    edtSrcPrgSeq->setText(QString::number(item.srcPrgSeq));
    edtBackupPort->setText(QString::number(item.backupPort));
    edtBackupPrgSeq->setText(QString::number(item.backupPrgSeq));
    // Cancel ends with 2 and Escape with QDialog's 0, so everything but 1 counts as cancelled.
    if (exec() != 1)
        return false;
    item = m_read;
    return true;
}

} // namespace orvik
