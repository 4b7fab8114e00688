// The "NITParameters " tab of the two-output multiplexer page: the list of transport streams, its
// list file, and the NIT built from it and sent to the device.

#include "editors/nit/tabout_box4.h"
#include "pages/core/mux_nit.h"
#include "pages/core/mux_shared_state.h"
#include "pages/mux2_out_page.h"
#include "pages/mux_nit_list.h"
#include "pages/page_host.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QScopedValueRollback>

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

namespace orvik::pages {

namespace {

QPushButton *mux2NitButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

void mux2NitInfo(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Information)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, icon);
}

} // namespace

// The tab's widgets, connections and kept item are made in that order: the kept item's reset
// lambda and the change signals reach the edits, list and check box, so these must exist first.
// TabSheet34 must have been made before the call, since it is the parent used throughout.
QWidget *TMux2OutPage::buildNit()
{
    auto *layout = new QVBoxLayout(TabSheet34);
    ListView1 = new QTreeWidget(TabSheet34);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("TS_Stream_ID"), QStringLiteral("Org_Net_ID"),
                                QString::fromUtf8("Frequency（MHz）"), QString::fromUtf8("Symbol_Rate（MBound）"),
                                QStringLiteral("QAM Parameters")});
    ListView1->setEnabled(false);
    layout->addWidget(ListView1, 1);

    auto *fields = new QFormLayout;
    Edit313 = new QLineEdit(QStringLiteral("1"), TabSheet34);
    Edit313->setObjectName(QStringLiteral("Edit313"));
    BindKeyFilter(Edit313, KeyFilterKind::Decimal);
    Edit314 = new QLineEdit(QStringLiteral("DTV"), TabSheet34);
    Edit314->setObjectName(QStringLiteral("Edit314"));
    fields->addRow(QStringLiteral("Net_ID"), Edit313);
    fields->addRow(QStringLiteral("Descriptor"), Edit314);
    layout->addLayout(fields);

    CheckBox1 = new QCheckBox(QStringLiteral("Replace NIT"), TabSheet34);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    auto *group = new QGroupBox(QStringLiteral("NIT Operation"), TabSheet34);
    auto *buttons = new QHBoxLayout(group);
    BitBtn10 = mux2NitButton(group, "BitBtn10", QStringLiteral("Add"));
    BitBtn84 = mux2NitButton(group, "BitBtn84", QStringLiteral("Edit"));
    BitBtn85 = mux2NitButton(group, "BitBtn85", QStringLiteral("Delete"));
    BitBtn86 = mux2NitButton(group, "BitBtn86", QStringLiteral("Save"));
    BitBtn87 = mux2NitButton(group, "BitBtn87", QStringLiteral("Read"));
    BitBtn89 = mux2NitButton(group, "BitBtn89", QStringLiteral("Clear"));
    for (QPushButton *button : {BitBtn10, BitBtn84, BitBtn85, BitBtn86, BitBtn87, BitBtn89}) {
        buttons->addWidget(button);
        // Read alone starts enabled, so a list file can be loaded before Replace NIT is ticked;
        // the other five wait for CheckBox1Click to switch them on.
        button->setEnabled(button == BitBtn87);
    }
    layout->addWidget(group);
    BitBtn88 = mux2NitButton(TabSheet34, "BitBtn88", QStringLiteral("Send"));
    BitBtn88->setEnabled(false);
    layout->addWidget(BitBtn88);

    // The signal is clicked, not toggled, so a setChecked from code does not reach CheckBox1Click.
    // Code that changes the box has to call the handler itself, as the kept item's reset does.
    connect(CheckBox1, &QCheckBox::clicked, this, &TMux2OutPage::CheckBox1Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TMux2OutPage::BitBtn10Click);
    connect(BitBtn84, &QPushButton::clicked, this, &TMux2OutPage::BitBtn84Click);
    connect(BitBtn85, &QPushButton::clicked, this, &TMux2OutPage::BitBtn85Click);
    connect(BitBtn86, &QPushButton::clicked, this, &TMux2OutPage::BitBtn86Click);
    connect(BitBtn87, &QPushButton::clicked, this, &TMux2OutPage::BitBtn87Click);
    connect(BitBtn89, &QPushButton::clicked, this, &TMux2OutPage::BitBtn89Click);
    connect(BitBtn88, &QPushButton::clicked, this, &TMux2OutPage::BitBtn88Click);
    // Send writes the NIT to the unit; Save and Read save and load a list file.
    DeclareControl(BitBtn88, DeviceButtonRole::Writes);
    DeclareControl(BitBtn86, DeviceButtonRole::None);
    DeclareControl(BitBtn87, DeviceButtonRole::None);

    // What the operator composed is a kept item of the node selected while it was typed: selecting
    // another node empties the list and puts the network's texts back.
    m_nit = new TKeptItem(this, QStringLiteral("NIT"), [this] {
        // While the flag is set, the handler below ignores changes, so the reset cannot record its
        // own emptied list as something composed for the node. The rollback puts the old flag back
        // when the lambda ends, whichever way it is left.
        const QScopedValueRollback quiet(m_forgettingNit, true);
        Edit313->setText(QStringLiteral("1"));
        Edit314->setText(QStringLiteral("DTV"));
        ListView1->clear();
        // These bytes came from the last list file read. They go with the list, or a list composed
        // for another node would be saved with the previous file's leading bytes.
        m_nitCarried.clear();
        CheckBox1->setChecked(false);
        CheckBox1Click();
        BitBtn88->setEnabled(false);
    });
    // Every edit moves the ownership of the list to the unit selected at that moment, which is
    // what Send compares with later. The unit is looked up when the signal arrives, not when the
    // tab is built.
    const auto typed = [this] {
        if (!m_forgettingNit)
            m_nit->Filled(selectedUnit());
    };
    for (QLineEdit *edit : {Edit313, Edit314})
        connect(edit, &QLineEdit::textEdited, this, typed);
    // The two edits report only what is typed, but the model's signals also fire for rows that
    // code inserts, removes or changes. Rows put in by the dialog or by a file therefore count as
    // composed for the selected unit without a call of their own.
    QAbstractItemModel *rows = ListView1->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, typed);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, typed);
    connect(rows, &QAbstractItemModel::dataChanged, this, typed);
    return TabSheet34;
}

// Brings the list and the five editing buttons in line with the check box. Read and Send are left
// alone: loading works with the box clear, and Send has its own enabled state.
void TMux2OutPage::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    for (QPushButton *button : {BitBtn10, BitBtn84, BitBtn85, BitBtn86, BitBtn89})
        button->setEnabled(on);
    ListView1->setEnabled(on);
    ListView1->setAlternatingRowColors(on);
}

// A small helper made anew for each operation; the rows themselves live in ListView1, so nothing
// is lost when it goes. Asking for it also fetches the dialog, so the page's own one may be
// created here even for an operation that never shows it.
TMuxNitList TMux2OutPage::nitList()
{
    return TMuxNitList{this, ListView1, BitBtn88, nitDialog()};
}

// Reading rows needs neither a message parent nor a dialog, so both are null. That also lets this
// method stay const, which nitList cannot be because it may create the dialog.
std::vector<MuxNitRow> TMux2OutPage::NitRows() const
{
    return TMuxNitList{nullptr, ListView1, BitBtn88, nullptr}.Rows();
}

void TMux2OutPage::SetNitRows(const std::vector<MuxNitRow> &rows)
{
    nitList().SetRows(rows);
}

// A dialog supplied through the NitDialog hook wins; with no hook, or a hook that returns null,
// the page makes its own once and reuses it. The own dialog has both an owning member and this
// page as parent: the member is destroyed before the QWidget base deletes its children, so it is
// deleted once.
TAboutBox4 *TMux2OutPage::nitDialog()
{
    if (TAboutBox4 *shared = NitDialog ? NitDialog() : nullptr)
        return shared;
    if (!m_ownNitDialog)
        m_ownNitDialog = std::make_unique<TAboutBox4>(this);
    return m_ownNitDialog.get();
}

namespace {

const TMuxNitList::Texts kMux2NitListTexts{QStringLiteral("Please Complete the Information"),
                                           QStringLiteral("Please Confirm Program Number"),
                                           QStringLiteral("Please Input value"),
                                           QStringLiteral("Please Confirm Program Number.")};

} // namespace

void TMux2OutPage::BitBtn10Click()
{
    nitList().Add(Edit313->text(), kMux2NitListTexts);
}

void TMux2OutPage::BitBtn84Click()
{
    nitList().Modify(kMux2NitListTexts);
}

void TMux2OutPage::BitBtn85Click()
{
    nitList().Delete(kMux2NitListTexts);
}

void TMux2OutPage::BitBtn89Click()
{
    nitList().Clear();
}

// An empty list is refused before a file name is asked for, and an empty name means the choice was
// cancelled. The whole image is built before the file is opened, so a list that does not fit
// touches no file.
void TMux2OutPage::BitBtn86Click()
{
    const std::vector<MuxNitRow> rows = NitRows();
    if (rows.empty()) {
        mux2NitInfo(this, QStringLiteral("Data Null"));
        return;
    }
    const QString file = ChooseNitFile ? ChooseNitFile(true) : ChooseMuxNitFile(this, true);
    if (file.isEmpty())
        return;
    const auto image = WriteMuxNitListFile(Mux2NitVariant(), rows, m_nitCarried);
    if (!image) {
        mux2NitInfo(this, QStringLiteral("The list does not fit the list file; nothing was saved."), QMessageBox::Warning);
        return;
    }
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failed open, a
    // short write or a failed commit leaves an existing file as it was. The tests stop at the
    // first failure, so commit runs only after a full write.
    if (!out.open(QIODevice::WriteOnly) || out.write(*image) != image->size() || !out.commit())
        mux2NitInfo(this, QStringLiteral("To Save File  Failed."));
}

// The shown list is emptied as soon as a file is chosen, so a file that cannot be opened, has the
// wrong size or does not decode leaves it empty. Cancelling the choice leaves the rows in place.
void TMux2OutPage::BitBtn87Click()
{
    const QString file = ChooseNitFile ? ChooseNitFile(false) : ChooseMuxNitFile(this, false);
    if (file.isEmpty())
        return;
    ListView1->clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        mux2NitInfo(this, QStringLiteral("To Open File  Failed."));
        return;
    }
    const MuxNitVariant variant = Mux2NitVariant();
    // The size must match exactly, and it is tested before readAll so that a large unrelated file
    // is never pulled into memory.
    if (in.size() != variant.listFileSize) {
        mux2NitInfo(this, QStringLiteral("File Error"), QMessageBox::Warning);
        return;
    }
    const QByteArray image = in.readAll();
    const auto rows = ReadMuxNitListFile(variant, image);
    if (!rows) {
        mux2NitInfo(this, QStringLiteral("To Open File  Failed."));
        return;
    }
    SetNitRows(*rows);
    // Keeps the bytes ahead of the list length, from 0 to listLengthOffset - 1, for the next Save
    // to hand back to the writer. This happens only once the rows have decoded.
    m_nitCarried = image.left(variant.listLengthOffset);
}

// A list composed for another unit, or none at all, makes the guard return false, and nothing is
// sent. The rows and both texts are read from the widgets at the press, so the NIT follows what is
// shown then.
void TMux2OutPage::BitBtn88Click()
{
    if (!GuardConversion([&] { RequireFilled({m_nit}, selectedUnit(), BitBtn88, QStringLiteral("NITParameters")); }, this))
        return;
    SendMuxNit(this, NitRows(), {Edit313->text(), Edit314->text(), QStringLiteral("TS_Stream_ID"), {}}, Mux2NitVariant(),
               Shared, m_host.SelectedIp(), m_host.SelectedPort(), NitTimeoutMs);
}

} // namespace orvik::pages
