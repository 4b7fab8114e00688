// The "NITParameters " sheet of the teletext multiplexer page: the list of transport streams, the
// network texts and private descriptor, the list file that keeps them, and the NIT sent.

#include "editors/nit/tabout_box4.h"
#include "pages/core/mux_nit.h"
#include "pages/core/mux_shared_state.h"
#include "pages/core/teletext_nit.h"
#include "pages/page_host.h"
#include "pages/teletext_mux_page.h"
#include "pages/mux_nit_list.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik::pages {

namespace {

QPushButton *teleNitButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// The text given here is only a starting value: ResetNitSheet, called at the end of buildNit, sets
// the text fields of the sheet again.
QLineEdit *teleNitEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

void teleNitInfo(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Information)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, icon);
}


} // namespace

// Creates the controls first, then puts them in their starting state, then connects them.
// ResetNitSheet touches nearly every control of the sheet, so a new control it resets must be
// created above that call.
void TTeletextMuxPage::buildNit()
{
    auto *layout = new QVBoxLayout(TabSheet50);
    ListView8 = new QTreeWidget(TabSheet50);
    ListView8->setObjectName(QStringLiteral("ListView8"));
    ListView8->setRootIsDecorated(false);
    ListView8->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView8->setHeaderLabels({QStringLiteral("TS_ID"), QStringLiteral("Org_Net_ID"),
                                QString::fromUtf8("Frequency（MHz）"), QString::fromUtf8("Symbol_Rate（MBound）"),
                                QStringLiteral("QAM Mode")});
    // Stretch 1 gives the list the spare height of the sheet; the rows below are added without a
    // stretch and keep their natural height.
    layout->addWidget(ListView8, 1);

    auto *fields = new QFormLayout;
    Edit119 = teleNitEdit(TabSheet50, "Edit119", QStringLiteral("1"));
    BindKeyFilter(Edit119, KeyFilterKind::Decimal);
    Edit120 = teleNitEdit(TabSheet50, "Edit120", QStringLiteral("DTV"));
    fields->addRow(QStringLiteral("Net_ID  "), Edit119);
    fields->addRow(QStringLiteral("Descriptor   "), Edit120);
    layout->addLayout(fields);
    CheckBox10 = new QCheckBox(QStringLiteral("Add private description     "), TabSheet50);
    CheckBox10->setObjectName(QStringLiteral("CheckBox10"));
    layout->addWidget(CheckBox10);
    GroupBox58 = new QGroupBox(TabSheet50);
    GroupBox58->setObjectName(QStringLiteral("GroupBox58"));
    auto *privateRows = new QFormLayout(GroupBox58);
    Edit122 = teleNitEdit(GroupBox58, "Edit122", QString());
    // Two hex digits are the one byte of a descriptor tag. The label already shows 0x, so a tag of
    // 0x5F is typed as 5F.
    Edit122->setMaxLength(2);
    Edit121 = teleNitEdit(GroupBox58, "Edit121", QString());
    // 128 hex digits hold at most 64 bytes of descriptor data, two digits to a byte.
    Edit121->setMaxLength(128);
    BindKeyFilter(Edit121, KeyFilterKind::Hex);
    BindKeyFilter(Edit122, KeyFilterKind::Hex);
    privateRows->addRow(QStringLiteral("description_tag 0x       "), Edit122);
    privateRows->addRow(QStringLiteral("description_data 0x       "), Edit121);
    layout->addWidget(GroupBox58);

    CheckBox9 = new QCheckBox(QStringLiteral("Replace NIT"), TabSheet50);
    CheckBox9->setObjectName(QStringLiteral("CheckBox9"));
    layout->addWidget(CheckBox9);
    auto *group = new QGroupBox(QStringLiteral("NIT Operation"), TabSheet50);
    auto *buttons = new QHBoxLayout(group);
    BitBtn69 = teleNitButton(group, "BitBtn69", QStringLiteral("Add"));
    BitBtn70 = teleNitButton(group, "BitBtn70", QStringLiteral("Edit"));
    BitBtn71 = teleNitButton(group, "BitBtn71", QStringLiteral("Delete"));
    BitBtn72 = teleNitButton(group, "BitBtn72", QStringLiteral("Save"));
    BitBtn73 = teleNitButton(group, "BitBtn73", QStringLiteral("Read"));
    BitBtn74 = teleNitButton(group, "BitBtn74", QStringLiteral("Clear"));
    for (QPushButton *button : {BitBtn69, BitBtn70, BitBtn71, BitBtn72, BitBtn73, BitBtn74})
        buttons->addWidget(button);
    layout->addWidget(group);
    BitBtn68 = teleNitButton(TabSheet50, "BitBtn68", QStringLiteral("Send"));
    layout->addWidget(BitBtn68);
    // Must come after the last control is made, as it dereferences them. It leaves Replace NIT
    // off, so the list and its buttons start disabled apart from Read, and Send starts disabled
    // too.
    ResetNitSheet();
    CheckBox10Click();

    // The clicked signal comes from the user's click and not from setChecked. Code that sets
    // either check box must therefore call its Click method itself, as ResetNitSheet and
    // BitBtn73Click do, or the enabled state of the dependent controls falls out of step with the
    // box.
    connect(CheckBox9, &QCheckBox::clicked, this, &TTeletextMuxPage::CheckBox9Click);
    connect(CheckBox10, &QCheckBox::clicked, this, &TTeletextMuxPage::CheckBox10Click);
    connect(BitBtn69, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn69Click);
    connect(BitBtn70, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn70Click);
    connect(BitBtn71, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn71Click);
    connect(BitBtn72, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn72Click);
    connect(BitBtn73, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn73Click);
    connect(BitBtn74, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn74Click);
    connect(BitBtn68, &QPushButton::clicked, this, &TTeletextMuxPage::BitBtn68Click);
    // Send writes the NIT to the unit; Save and Read save and load a list file.
    DeclareControl(BitBtn68, DeviceButtonRole::Writes);
    DeclareControl(BitBtn72, DeviceButtonRole::None);
    DeclareControl(BitBtn73, DeviceButtonRole::None);
    // editingFinished comes on Return and when the edit loses the focus. The bool that the two
    // Exit methods return is dropped by the connection; it serves only direct callers.
    connect(Edit121, &QLineEdit::editingFinished, this, &TTeletextMuxPage::Edit121Exit);
    connect(Edit122, &QLineEdit::editingFinished, this, &TTeletextMuxPage::Edit122Exit);
}

void TTeletextMuxPage::ResetNitSheet()
{
    // Everything of the sheet was typed or loaded for one unit: the rows, the network's texts and the
    // private descriptor.
    Edit119->setText(QStringLiteral("1"));
    Edit120->setText(QStringLiteral("DTV"));
    // Removes the rows only; the column headers set in buildNit stay.
    ListView8->clear();
    CheckBox9->setChecked(false);
    CheckBox9Click();
    CheckBox10->setChecked(false);
    Edit121->clear();
    Edit122->clear();
    CheckBox10Click();
    // CheckBox9Click does not touch Send, so the button has to be disabled here, in step with the
    // list just emptied.
    BitBtn68->setEnabled(false);
}

// Makes the list and its editing buttons follow the Replace NIT box. Read is left out of the loop,
// so a list file can be loaded with the box off, and Send is left out as well.
void TTeletextMuxPage::CheckBox9Click()
{
    const bool on = CheckBox9->isChecked();
    for (QPushButton *button : {BitBtn69, BitBtn70, BitBtn71, BitBtn72, BitBtn74})
        button->setEnabled(on);
    ListView8->setEnabled(on);
    ListView8->setAlternatingRowColors(on);
}

void TTeletextMuxPage::CheckBox10Click()
{
    // Disabling the group disables the tag and data edits inside it but keeps their texts, so
    // checking the box again brings back what was typed.
    GroupBox58->setEnabled(CheckBox10->isChecked());
}

namespace {

// An empty or odd text is told and the focus goes back to the edit.
bool teleNitHexTextOk(QWidget *page, QLineEdit *edit)
{
    // Only the length is tested, since two digits make a byte: an empty text and "A" are refused,
    // "0A" passes. That the characters are hex digits is not checked here. For the tag, limited to
    // two characters, only a text of exactly two passes.
    const QString text = edit->text();
    if (text.isEmpty() || text.size() % 2 != 0) {
        teleNitInfo(page, text.isEmpty() ? QStringLiteral("Please Input Value")
                                         : QStringLiteral("Parameter can not be odd number"));
        edit->setFocus();
        return false;
    }
    return true;
}

} // namespace

bool TTeletextMuxPage::Edit121Exit()
{
    return teleNitHexTextOk(this, Edit121);
}

bool TTeletextMuxPage::Edit122Exit()
{
    return teleNitHexTextOk(this, Edit122);
}

// Made afresh for each operation from the sheet's own widgets, so nothing has to be kept in step
// between calls, and nitDialog is asked again each time.
TMuxNitList TTeletextMuxPage::nitList()
{
    return TMuxNitList{this, ListView8, BitBtn68, nitDialog()};
}

// A const method cannot call nitDialog, which may create the dialog. The page and dialog are
// therefore passed as null, and this object must be used for nothing but reading the rows.
std::vector<MuxNitRow> TTeletextMuxPage::NitRows() const
{
    return TMuxNitList{nullptr, ListView8, BitBtn68, nullptr}.Rows();
}

void TTeletextMuxPage::SetNitRows(const std::vector<MuxNitRow> &rows)
{
    nitList().SetRows(rows);
}

TAboutBox4 *TTeletextMuxPage::nitDialog()
{
    // NitDialog may be unset or may return null; both lead to the page's own dialog. A shared
    // dialog that turns up later is preferred from then on, even if the own one already exists.
    if (TAboutBox4 *shared = NitDialog ? NitDialog() : nullptr)
        return shared;
    if (!m_ownNitDialog)
        m_ownNitDialog = std::make_unique<TAboutBox4>(this);
    return m_ownNitDialog.get();
}

namespace {

const TMuxNitList::Texts kTeleNitListTexts{QStringLiteral("Please Input value"),
                                           QStringLiteral("Please Confirm Program Number"),
                                           QStringLiteral("Please Input value"),
                                           QStringLiteral("Please Selected Program Number")};

} // namespace

void TTeletextMuxPage::BitBtn69Click()
{
    nitList().Add(Edit119->text(), kTeleNitListTexts);
}

void TTeletextMuxPage::BitBtn70Click()
{
    nitList().Modify(kTeleNitListTexts);
}

void TTeletextMuxPage::BitBtn71Click()
{
    nitList().Delete(kTeleNitListTexts);
}

void TTeletextMuxPage::BitBtn74Click()
{
    nitList().Clear();
}

// Gathers the rows, asks for a name, builds the whole image in memory and only then opens the
// file, so texts that cannot be written leave an existing file untouched. An empty list ends the
// save silently, before a name is asked for.
void TTeletextMuxPage::BitBtn72Click()
{
    const std::vector<MuxNitRow> rows = NitRows();
    if (rows.empty())
        return;
    // ChooseNitFile, when set, takes the place of the standard chooser. The argument is true for
    // saving and false for reading, and an empty name ends the operation without a message.
    const QString file = ChooseNitFile ? ChooseNitFile(true) : ChooseMuxNitFile(this, true);
    if (file.isEmpty())
        return;
    // The private data and tag are handed over even when the box is off, together with the box's
    // state. The data (Edit121) goes before the tag (Edit122), the reverse of their order on the
    // sheet.
    TeletextNitListFile list{rows,
                             {Edit119->text(), Edit120->text(), CheckBox10->isChecked(), Edit121->text(), Edit122->text()}};
    QString why;
    const auto image = WriteTeletextNitListFile(list, &why);
    if (!image) {
        teleNitInfo(this, why + QStringLiteral("; nothing was saved."), QMessageBox::Warning);
        return;
    }
    // QSaveFile writes to a temporary file that replaces the target only in commit. If opening or
    // writing fails, the chain stops before commit and the previous file stays as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(*image) != image->size() || !out.commit())
        teleNitInfo(this, QStringLiteral("The open file failed "));
}

void TTeletextMuxPage::BitBtn73Click()
{
    const QString file = ChooseNitFile ? ChooseNitFile(false) : ChooseMuxNitFile(this, false);
    if (file.isEmpty())
        return;
    ListView8->clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        teleNitInfo(this, QStringLiteral("The open file failed"));
        return;
    }
    // The list file has one fixed size, so a file of another length is refused before its content
    // is loaded.
    if (in.size() != kTeleNitFileSize) {
        teleNitInfo(this, QStringLiteral("File type is wrong "), QMessageBox::Warning);
        return;
    }
    const QByteArray image = in.readAll();
    const auto texts = ReadTeletextNitTexts(image);
    if (!texts) {
        teleNitInfo(this, QStringLiteral("File type is wrong "), QMessageBox::Warning);
        return;
    }
    Edit119->setText(texts->networkId);
    Edit120->setText(texts->networkName);
    Edit121->setText(texts->privateData);
    Edit122->setText(texts->privateTag);
    CheckBox10->setChecked(texts->privateOn);
    CheckBox10Click();
    // The same image is decoded twice: above for the network's texts and the private descriptor,
    // here for the transport stream rows.
    const auto rows = ReadMuxNitListFile(TeletextNitVariant(), image);
    if (!rows) {
        teleNitInfo(this, QStringLiteral("The open file failed file type is wrong "));
        return;
    }
    SetNitRows(*rows);
}

// Takes rows, texts, address and port as they stand at the click, so edits need no separate
// confirming step before Send.
void TTeletextMuxPage::BitBtn68Click()
{
    // Adds the private descriptor to the table it is given. With the box off it returns true and
    // leaves the table alone; with the box on, a tag or data that cannot be converted is reported
    // and gives false, the table's descriptor unchanged. It reads the edits when it is called, not
    // when it is created.
    const auto addPrivate = [this](MuxNitTable &table) {
        if (!CheckBox10->isChecked())
            return true;
        QString why;
        const auto descriptor = TeletextNitPrivate(Edit122->text(), Edit121->text(), &why);
        if (!descriptor) {
            teleNitInfo(this, why, QMessageBox::Warning);
            return false;
        }
        table.privateDescriptor = *descriptor;
        return true;
    };
    SendMuxNit(this, NitRows(), {Edit119->text(), Edit120->text(), QStringLiteral("TS_ID"), addPrivate},
               TeletextNitVariant(), Shared, m_host.SelectedIp(), m_host.SelectedPort(), NitTimeoutMs);
}

} // namespace orvik::pages
