/*
 * Shows rows of three texts and edits one through the fields below the list. A click copies the
 * row into the fields, and BitBtn3 copies type and value back into the current row. Both
 * directions go through the list's current item, so there is no separate record of the row being
 * edited. The rows are the dialog's only result: the caller reads them from lvPrgInfo after result
 * 1.
 */
#include "editors/programs/about_box13.h"

#include "toolbox/texts/language.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TAboutBox13::TAboutBox13(QWidget *parent) : QDialog(parent)
{
    lvPrgInfo = new QTreeWidget(this);
    lvPrgInfo->setObjectName(QStringLiteral("lvPrgInfo"));
    lvPrgInfo->setRootIsDecorated(false);
    lvPrgInfo->setColumnCount(3);
    // Cells are not edited in place, so the operator's changes pass through edtType, edtValue and
    // BitBtn3Click.
    lvPrgInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblDesc = new QLabel(this);
    lblType = new QLabel(this);
    lblValue = new QLabel(this);
    edtType = new QLineEdit(this);
    edtType->setObjectName(QStringLiteral("edtType"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    BitBtn3 = new QPushButton(this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the dialog's default: Enter confirms the rows, as on any dialog (not "Modify", which
    // would only copy the edits into the selected row).
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto *edits = new QGridLayout;
    edits->addWidget(lblDesc, 0, 0, 1, 2);
    edits->addWidget(lblType, 1, 0);
    edits->addWidget(edtType, 1, 1);
    edits->addWidget(lblValue, 2, 0);
    edits->addWidget(edtValue, 2, 1);
    edits->addWidget(BitBtn3, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lvPrgInfo);
    layout->addLayout(edits);
    layout->addLayout(buttons);

    connect(lvPrgInfo, &QTreeWidget::itemClicked, this, &TAboutBox13::lvPrgInfoClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TAboutBox13::BitBtn3Click);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
    // Cancel gives 2, not QDialog's usual 0, so a caller must compare with 1: a test for nonzero
    // would take Cancel for OK. Rows already modified are not rolled back here.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
    InitTexts();
}

void TAboutBox13::InitTexts()
{
    setWindowTitle(Text(TextId::Modify));
    BitBtn3->setText(Text(TextId::Modify));
    BitBtn1->setText(Text(TextId::Confirm));
    BitBtn2->setText(Text(TextId::Cancel));
    lblDesc->setText(Text(TextId::DescriptionLower));
    lblType->setText(Text(TextId::TypeLower));
    lblValue->setText(Text(TextId::ValueHex));
    lvPrgInfo->setHeaderLabels({Text(TextId::DescriptionLower), Text(TextId::TypeLower), Text(TextId::ValueHex)});
}

void TAboutBox13::showEvent(QShowEvent *event)
{
    // Texts are fetched again at each showing, so a language changed since the last one is picked
    // up. This also puts the general caption back into lblDesc, which a row click had replaced
    // with that row's description.
    InitTexts();
    QDialog::showEvent(event);
}

void TAboutBox13::addRow(const QString &description, const QString &type, const QString &value)
{
    // Constructing the item with the tree as its parent appends it as the last row and gives the
    // tree ownership.
    auto *row = new QTreeWidgetItem(lvPrgInfo);
    row->setText(0, description);
    row->setText(1, type);
    row->setText(2, value);
}

void TAboutBox13::lvPrgInfoClick()
{
    const QTreeWidgetItem *row = lvPrgInfo->currentItem();
    if (!row)
        return;
    edtType->setText(row->text(1));
    edtValue->setText(row->text(2));
    lblDesc->setText(row->text(0));
}

void TAboutBox13::BitBtn3Click()
{
    QTreeWidgetItem *row = lvPrgInfo->currentItem();
    if (!row)
        return;
    // Column 0 stays as the caller filled it. The two texts go in as typed, with no hexadecimal
    // check, so converting the value is left to whoever reads the rows.
    row->setText(1, edtType->text());
    row->setText(2, edtValue->text());
}

} // namespace orvik
