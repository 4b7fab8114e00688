/*
 * Builds a form of label and edit pairs for one program and checks two of its PIDs on OK. The
 * constructor lays the pairs out from top to bottom with two local helpers, then hides three audio
 * rows that btnDisplayAll toggles. OK runs checkPid on the PMT and PCR edits, which also pads them
 * to four digits. The other edits are left to the caller, who reads them directly.
 */
#include "editors/programs/about_box3.h"

#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

TAboutBox3::TAboutBox3(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Text(TextId::ModifyProgram));
    auto *layout = new QGridLayout(this);
    int row = 0;
    // A length of 0 means no limit of its own: the edit then keeps QLineEdit's default maximum.
    // The validator belongs to the edit and is deleted with it.
    const auto hexEdit = [this](const char *name, int length) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        if (length > 0)
            edit->setMaxLength(length);
        // Hexadecimal digits of either case; copy and paste keep working.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), edit));
        return edit;
    };
    // Captures `row` by reference and advances it, so the order of the calls is the order on
    // screen, and the buttons later land on the first free row.
    const auto place = [this, layout, &row](QLabel *label, QLineEdit *edit) {
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1);
        ++row;
    };
    lblPrgName = new QLabel(Text(TextId::ProgramName), this);
    edtPrgName = new QLineEdit(this);
    edtPrgName->setObjectName(QStringLiteral("edtPrgName"));
    place(lblPrgName, edtPrgName);
    lblPrgNumber = new QLabel(Text(TextId::ProgramNum), this);
    edtPrgNum = hexEdit("edtPrgNum", 0);
    place(lblPrgNumber, edtPrgNum);
    edtPmt_Pid = hexEdit("edtPmt_Pid", 4);
    place(new QLabel(QStringLiteral("PMT_PID:0x"), this), edtPmt_Pid);
    edtPcr_Pid = hexEdit("edtPcr_Pid", 4);
    place(new QLabel(QStringLiteral("PCR_PID:0x"), this), edtPcr_Pid);
    lblVideoPID = new QLabel(Text(TextId::VideoPidHex), this);
    edtVideoPid = hexEdit("edtVideoPid", 4);
    place(lblVideoPID, edtVideoPid);
    // Names count from 1 while the arrays count from 0: i = 0 makes edtAudio1Pid. The first four
    // edits take up to 4 digits, the last three have no limit set.
    for (int i = 0; i < kAudioCount; ++i) {
        const QByteArray name = "edtAudio" + QByteArray::number(i + 1) + "Pid";
        edtAudioPid[i] = hexEdit(name.constData(), i < 4 ? 4 : 0);
        lblAudioPid[i] = new QLabel(QStringLiteral("Audio PID:0x"), this);
        place(lblAudioPid[i], edtAudioPid[i]);
    }
    edtEcm1Pid = hexEdit("edtEcm1Pid", 0);
    place(new QLabel(QStringLiteral("ECM1 PID:0x"), this), edtEcm1Pid);
    edtEcm2Pid = hexEdit("edtEcm2Pid", 0);
    place(new QLabel(QStringLiteral("ECM2 PID:0x"), this), edtEcm2Pid);
    // Indexes 1 to 3 are edtAudio2Pid to edtAudio4Pid; the first and the last three audio rows
    // stay visible. btnDisplayAllClick must use the same range.
    for (int i = 1; i <= 3; ++i) {
        edtAudioPid[i]->setVisible(false);
        lblAudioPid[i]->setVisible(false);
    }

    btnDisplayAll = new QPushButton(QStringLiteral("Display All"), this);
    btnDisplayAll->setObjectName(QStringLiteral("btnDisplayAll"));
    btnOK = new QPushButton(Text(TextId::Ok), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(Text(TextId::Cancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnDisplayAll, row, 0);
    layout->addWidget(btnOK, row, 1);
    layout->addWidget(btnCancel, row, 2);
    connect(btnDisplayAll, &QPushButton::clicked, this, &TAboutBox3::btnDisplayAllClick);
    connect(btnOK, &QPushButton::clicked, this, &TAboutBox3::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_confirmed = false;
        done(2);
    });
}

void TAboutBox3::btnDisplayAllClick()
{
    // The three rows switch together, so one stands for all. isHidden reads the edit's own flag,
    // whereas isVisible would also depend on the dialog being on screen.
    const bool shown = !edtAudioPid[2]->isHidden();
    for (int i = 1; i <= 3; ++i) {
        edtAudioPid[i]->setVisible(!shown);
        lblAudioPid[i]->setVisible(!shown);
    }
    // The dialog shrinks and grows with the rows shown.
    adjustSize();
}

bool TAboutBox3::checkPid(QLineEdit *edit, const char *emptyMessage, const char *zeroMessage)
{
    // Empty is tested first because an empty text converts to 0 and would get the wrong message.
    if (edit->text().isEmpty()) {
        ShowMessageBox(this, QString::fromUtf8(emptyMessage), windowTitle());
        return false;
    }
    if (edit->text().toUInt(nullptr, 16) == 0) {
        ShowMessageBox(this, QString::fromUtf8(zeroMessage), windowTitle());
        return false;
    }
    // Pads with zeros on the left and keeps the case: "64" becomes "0064".
    edit->setText(edit->text().rightJustified(4, QLatin1Char('0')));
    return true;
}

void TAboutBox3::btnOKClick()
{
    // Both checks run before the test, so two bad PIDs give two messages in one go, and a good one
    // is padded even when the other fails.
    const bool pmt = checkPid(edtPmt_Pid, "PmdPid值不能为空", "PmdPid值不能为0");
    const bool pcr = checkPid(edtPcr_Pid, "PcrPid值不能为空", "PcrPid值不能为0");
    if (pmt && pcr) {
        // Set before done(), so that a slot run by the closing already sees it.
        m_confirmed = true;
        done(1);
    }
}

} // namespace orvik
