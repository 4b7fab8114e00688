/*
 * Lays out the dialog for one program's name, number, PIDs and output choice, and does nothing
 * else but close with a result. The caller fills the public widgets before showing it and reads
 * them back after result 1.
 */
#include "editors/programs/frm_prg_editing_v2.h"

#include "toolbox/texts/language.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

namespace orvik {

TfrmPrgEditingV2::TfrmPrgEditingV2(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Text(TextId::EditProgramInfo));
    auto *layout = new QGridLayout(this);
    // A length of 0 sets no limit and leaves the line edit at its own default.
    const auto edit = [this](const char *name, int length) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (length > 0)
            e->setMaxLength(length);
        return e;
    };
    lblPrgName = new QLabel(Text(TextId::ProgramName), this);
    edtPrgName = edit("edtPrgName", 0);
    lblPrgNum = new QLabel(Text(TextId::ProgramNum), this);
    edtPrgNum = edit("edtPrgNum", 0);
    // Four hex digits are enough for the highest PID, 1FFF, but they also let FFFF through, so the
    // range is still the caller's to check.
    edtPmtPid = edit("edtPmtPid", 4);
    edtPcr_Pid = edit("edtPcr_Pid", 4);
    // The grid starts with no rows. The caller has to set the row count before placing items,
    // since setItem ignores a row that does not exist.
    sgPids = new QTableWidget(0, 2, this);
    sgPids->setObjectName(QStringLiteral("sgPids"));
    sgPids->horizontalHeader()->setVisible(false);
    sgPids->verticalHeader()->setVisible(false);
    cbAsi_out_sel = new QComboBox(this);
    cbAsi_out_sel->setObjectName(QStringLiteral("cbAsi_out_sel"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button it is also pressed by Enter in one of the line edits.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    layout->addWidget(lblPrgName, 0, 0);
    layout->addWidget(edtPrgName, 0, 1);
    layout->addWidget(lblPrgNum, 1, 0);
    layout->addWidget(edtPrgNum, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("PMT_PID:0x"), this), 2, 0);
    layout->addWidget(edtPmtPid, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("PCR_PID:0x"), this), 3, 0);
    layout->addWidget(edtPcr_Pid, 3, 1);
    layout->addWidget(sgPids, 4, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("spts channel"), this), 5, 0);
    layout->addWidget(cbAsi_out_sel, 5, 1);
    layout->addWidget(OKBtn, 6, 0);
    layout->addWidget(CancelBtn, 6, 1);
    // Escape and the window's close button end the dialog with 0, and Cancel ends it with 2, so a
    // caller should test for 1 rather than for a result other than 0.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

} // namespace orvik
