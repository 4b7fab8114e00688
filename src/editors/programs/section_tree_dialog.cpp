/*
 * Builds the window the section editors share and ties its widgets to functions that the derived
 * editor supplies. Showing it calls BuildTree(), a change of the current node decides which
 * buttons are enabled, and a click runs the editor's own handler. The window closes with 1 for OK
 * and 2 for Cancel.
 */
#include "editors/programs/section_tree_dialog.h"

#include "editors/programs/frm_edit_desc.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

SectionTreeDialog::SectionTreeDialog(QWidget *parent, TfrmEditDesc *descDialog)
    : QDialog(parent), m_desc(descDialog ? descDialog : new TfrmEditDesc(this))
{
    tvCat = new QTreeWidget(this);
    tvCat->setObjectName(QStringLiteral("tvCat"));
    tvCat->setHeaderHidden(true);
    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnAddDes = button("btnAddDes");
    btnDel = button("btnDel");
    btnEditDesc = button("btnEditDesc");
    btnOk = button("btnOk");
    btnCancel = button("btnCancel");
    btnDel->setEnabled(false);
    btnEditDesc->setEnabled(false);
    setButtonTexts();

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAddDes, btnDel, btnEditDesc, btnOk, btnCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvCat);
    layout->addLayout(buttons);

    // The handlers are the editor's own; they run once the editor is whole.
    connect(tvCat, &QTreeWidget::currentItemChanged, this, &SectionTreeDialog::tvCatChange);
    connect(btnAddDes, &QPushButton::clicked, this, [this] { btnAddDesClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnEditDesc, &QPushButton::clicked, this, [this] { btnEditDescClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // 2 keeps the button apart from Escape, which ends a QDialog with 0.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void SectionTreeDialog::setButtonTexts()
{
    btnAddDes->setText(Text(TextId::AddDescriptor));
    btnDel->setText(Text(TextId::DeleteDescriptor));
    btnEditDesc->setText(Text(TextId::EditDescriptor));
    btnOk->setText(Text(TextId::Ok));
    btnCancel->setText(Text(TextId::Cancel));
}

void SectionTreeDialog::showEvent(QShowEvent *event)
{
    BuildTree();
    QDialog::showEvent(event);
}

void SectionTreeDialog::tvCatChange()
{
    // The current item is null when nothing is selected, so isDescriptorNode() must accept null.
    const bool descriptor = isDescriptorNode(tvCat->currentItem());
    btnDel->setEnabled(descriptor);
    btnEditDesc->setEnabled(descriptor);
}

// Only the digits are put in upper case and they are not padded: "PID" with 0x1ff gives
// "PID:0x1FF".
QString SectionTreeDialog::headerText(const char *name, quint32 value)
{
    return QStringLiteral("%1:0x%2").arg(QLatin1String(name), QString::number(value, 16).toUpper());
}

bool SectionTreeDialog::askNewDescriptor()
{
    // All five texts are set because a shared dialog may still hold those of an earlier
    // descriptor.
    m_desc->setTexts({QStringLiteral("9"), QString(), QString(), QString(), QString()});
    return m_desc->exec() == 1;
}

void SectionTreeDialog::OKBtnClick()
{
    done(1);
}

} // namespace orvik
