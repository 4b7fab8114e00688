/*
 * Lays out the form for one program and reports how it was closed, without checking or converting
 * what was typed. Label and edit pairs fill two grid columns each, two pairs to a row, and the
 * stream table below spans all four. The table starts with no rows; whoever opens the dialog adds
 * them.
 */
#include "editors/nit/tfrm_prg_editing.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace orvik {

TfrmPrgEditing::TfrmPrgEditing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrgEditing"));
    setWindowTitle(QStringLiteral("Edit Program Info"));
    auto *grid = new QGridLayout(this);
    // A maxLength of 0 leaves the edit at Qt's default limit. The two PID edits get 4, which fits
    // any 13-bit PID in hexadecimal (highest 1FFF).
    const auto field = [&](int row, int column, QLabel *label, QLineEdit *&edit, int maxLength) {
        edit = new QLineEdit(this);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
    };
    field(0, 0, new QLabel(QStringLiteral("PCR_PID:0x   "), this), edtPcr_Pid, 4);
    field(0, 2, new QLabel(QStringLiteral("PMT_PID:0x   "), this), edtPmtPid, 4);
    lblPrgName = new QLabel(QStringLiteral("Program Name"), this);
    lblPrgNum = new QLabel(QStringLiteral("Program Num"), this);
    field(1, 0, lblPrgName, edtPrgName, 0);
    field(1, 2, lblPrgNum, edtPrgNum, 0);
    field(2, 0, new QLabel(QStringLiteral("ECM1 PID:0x   "), this), Edit13, 0);
    field(2, 2, new QLabel(QStringLiteral("ECM2 PID:0x   "), this), Edit14, 0);
    sgPids = new QTableWidget(0, 2, this);
    sgPids->horizontalHeader()->hide();
    sgPids->verticalHeader()->hide();
    grid->addWidget(sgPids, 3, 0, 1, 4);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OKBtn->setDefault(true);
    grid->addWidget(OKBtn, 4, 2);
    grid->addWidget(CancelBtn, 4, 3);
    // Cancel gives 2, not QDialog::Rejected (0), so only a result of 1 means OK.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

} // namespace orvik
