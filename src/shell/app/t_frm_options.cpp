/*
 * Builds the options dialog in code: the software title, a picture path with a browse button, and
 * the registry check box. The dialog itself neither loads nor stores these values. OK and Cancel
 * just end it as accepted or rejected, so its user has to fill the widgets beforehand and read
 * them after an accept.
 */
#include "shell/app/t_frm_options.h"
#include "toolbox/widgets/file_choice.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace orvik {

TfrmOptions::TfrmOptions(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    auto *form = new QFormLayout(this);

    edtSoftTitle = new QLineEdit(this);
    edtSoftTitle->setObjectName(QStringLiteral("edtSoftTitle"));
    form->addRow(QStringLiteral("software title"), edtSoftTitle);

    // Created without a parent; addRow below hands the layout to the form, which then owns it.
    auto *pictureRow = new QHBoxLayout;
    edtSoftImgFilename = new QLineEdit(this);
    edtSoftImgFilename->setObjectName(QStringLiteral("edtSoftImgFilename"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmOptions::SpeedButton1Click);
    pictureRow->addWidget(edtSoftImgFilename);
    pictureRow->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("software Image"), pictureRow);

    chkIsRegistrySave = new QCheckBox(QStringLiteral("Registry Save"), this);
    chkIsRegistrySave->setObjectName(QStringLiteral("chkIsRegistrySave"));
    form->addRow(chkIsRegistrySave);

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // Lets Enter in one of the line edits accept the dialog.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The stretch takes up the spare width and keeps both buttons at the row's trailing end.
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);
}

void TfrmOptions::SpeedButton1Click()
{
    // The path now in the edit is passed along to the file choice.
    const QString chosen = ChooseFile({this, false, QString(), edtSoftImgFilename->text(),
                                       QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg)"), {}});
    // An empty result means nothing was chosen, and the path already entered stays as it was.
    if (!chosen.isEmpty())
        edtSoftImgFilename->setText(chosen);
}

} // namespace orvik
