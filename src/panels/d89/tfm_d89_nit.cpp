/*
 * Builds one NIT editing page and carries its content between the widgets and the device block.
 * Get reads the raw block, decodes it and refills the fields and rows; Set goes the other way,
 * collecting the widgets into a decoded block that is encoded and then written. In between, the
 * rows are the store of the transport stream entries: each carries its entry in encoded form, and
 * Modify and Set read it back from there. The selector and the address callbacks are consulted at
 * each request, so they have to be in place before Get or Set runs.
 */
#include "panels/d89/tfm_d89_nit.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "panels/core/d89_nit.h"
#include "toolbox/psi/isdb_mux_exchange.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// A row keeps its entry's 208 bytes under this role.
constexpr int kD89NitEntryRole = Qt::UserRole + 21;

QPushButton *D89NitButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLineEdit *D89NitEdit(QWidget *parent, const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// Only the digits are upper-cased, because the prefix is joined on afterwards: 32736 becomes
// 0x7FE0. Nothing is padded, so 5 becomes 0x5.
QString D89NitHex(int value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

} // namespace

TfmD89Nit::TfmD89Nit(QWidget *parent) : QWidget(parent)
{
    lvNit = new QTreeWidget(this);
    lvNit->setObjectName(QStringLiteral("lvNit"));
    lvNit->setRootIsDecorated(false);
    lvNit->setHeaderLabels({QStringLiteral("TS ID"), QStringLiteral("Original network id"), QStringLiteral("ts name"),
                            QStringLiteral("remote key id"), QStringLiteral("Trans Type Info"), QStringLiteral("XY")});
    edtNetworkName = D89NitEdit(this, "edtNetworkName", QStringLiteral("DTV"));
    edtVersion_number = D89NitEdit(this, "edtVersion_number", QStringLiteral("1"));
    edtNetwork_id = D89NitEdit(this, "edtNetwork_id", QString());
    chkNit_enable = new QCheckBox(QStringLiteral("NIT Use"), this);
    chkNit_enable->setObjectName(QStringLiteral("chkNit_enable"));
    btnNit1Get = D89NitButton(this, "btnNit1Get", QStringLiteral("Get"));
    btnNit1Set = D89NitButton(this, "btnNit1Set", QStringLiteral("Set"));
    btnQam_Add = D89NitButton(this, "btnQam_Add", QStringLiteral("Add"));
    btnModify = D89NitButton(this, "btnModify", QStringLiteral("Modify"));
    btnDel = D89NitButton(this, "btnDel", QStringLiteral("Del"));
    btnClear = D89NitButton(this, "btnClear", QStringLiteral("Clear"));

    auto *fields = new QGridLayout;
    fields->addWidget(chkNit_enable, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Network Name"), this), 1, 0);
    fields->addWidget(edtNetworkName, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Version Number"), this), 2, 0);
    fields->addWidget(edtVersion_number, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Network ID(0x)"), this), 3, 0);
    fields->addWidget(edtNetwork_id, 3, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnQam_Add, btnModify, btnDel, btnClear, btnNit1Get, btnNit1Set})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lvNit);
    layout->addLayout(buttons);

    connect(btnNit1Get, &QPushButton::clicked, this, [this] { btnNit1GetClick(); });
    connect(btnNit1Set, &QPushButton::clicked, this, [this] { btnNit1SetClick(); });
    connect(btnQam_Add, &QPushButton::clicked, this, [this] { btnQam_AddClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });

    // The default editor builds a fresh dialog for each call; setEditEntry replaces it for both
    // Add and Modify.
    m_edit = [this](TIsdbNitTsEntry &entry) {
        TfrmD89NitAdd dialog(window());
        return dialog.Execute(entry);
    };
}

// Empties the rows only; the edits and the check box keep what they hold.
void TfmD89Nit::InitUI()
{
    lvNit->clear();
}

void TfmD89Nit::message(const QString &text)
{
    ShowMessageBox(this, text, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
}

void TfmD89Nit::btnNit1GetClick()
{
    TIsdbNitBlock raw{};
    // A block that did not arrive whole changes nothing a later Set would send.
    if (!ReadIsdbNitBlock(OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : 0, quint8(selector), raw))
        return;
    const TD89NitBlock nit = DecodeD89NitBlock(raw);
    edtVersion_number->setText(QString::number(nit.version));
    // Shown in hexadecimal without a prefix, because Set parses this field as hexadecimal again:
    // 32736 appears as 7FE0.
    edtNetwork_id->setText(QString::number(nit.networkId, 16).toUpper());
    chkNit_enable->setChecked(nit.inUse);
    edtNetworkName->setText(DecodeDeviceText(nit.name));
    // The old rows go only after the block was read and decoded, so a failed Get leaves them in
    // place.
    lvNit->clear();
    for (const TIsdbNitTsEntry &entry : nit.entries)
        ShowEntry(new QTreeWidgetItem(lvNit), entry);
}

void TfmD89Nit::btnNit1SetClick()
{
    TD89NitBlock nit;
    // Both numbers are converted inside the guard, so a text that does not convert ends the Set
    // here, before anything is encoded or sent.
    const bool converted = GuardConversion(
        [&] {
            bool ok = false;
            // Decimal only: " 12 " gives 12, while "1A" or an empty edit is refused. The error
            // quotes the text as typed, blanks included.
            nit.version = edtVersion_number->text().trimmed().toInt(&ok);
            if (!ok)
                throw ConversionError::notInteger(edtVersion_number->text());
            nit.networkId = HexTextToInt(edtNetwork_id->text());
        },
        this);
    if (!converted)
        return;
    nit.inUse = chkNit_enable->isChecked();
    // Encoded with room to spare, so a name past its field is refused rather than cut.
    const DeviceTextBytes name = EncodeDeviceText(edtNetworkName->text(), 4 * kD89NitNameBytes + 4);
    if (!name.ok()) {
        message(name.message());
        return;
    }
    nit.name = name.bytes;
    // The entries go into the block in the order of the rows.
    for (int i = 0; i < lvNit->topLevelItemCount(); ++i)
        nit.entries.push_back(EntryOf(lvNit->topLevelItem(i)));
    QString error;
    // Encoding comes before the write, so a refused block sends nothing and the reason is shown
    // instead.
    const std::optional<TIsdbNitBlock> raw = EncodeD89NitBlock(nit, &error);
    if (!raw) {
        message(error);
        return;
    }
    WriteIsdbNitBlock(OnGetIp ? OnGetIp() : QString(), OnGetPort ? OnGetPort() : 0, quint8(selector), *raw);
}

// Writes an entry into a row twice: as readable columns and as encoded bytes under the role.
// EntryOf reads only the bytes, so both must be set together, as here, or the row would show
// something other than what Set sends.
void TfmD89Nit::ShowEntry(QTreeWidgetItem *row, const TIsdbNitTsEntry &entry)
{
    row->setText(0, D89NitHex(entry.transport_stream_id));
    row->setText(1, D89NitHex(entry.original_network_id));
    row->setText(2, entry.name());
    row->setText(3, QString::number(entry.remote_control_key_id));
    row->setText(4, QString::number(entry.transmission_type_info));
    // The first id always, then ids 2 .. count.
    QStringList ids{QString::number(entry.service_ids[0])};
    // Starts at 1 because the first id is already in the list. With three used services the column
    // shows ids [0], [1] and [2]; with none it still shows [0].
    for (int i = 1; i < entry.usedServices(); ++i)
        ids << QString::number(entry.service_ids[size_t(i)]);
    row->setText(5, ids.join(QLatin1Char(' ')));
    row->setData(0, kD89NitEntryRole, entry.encode());
}

// A row whose stored bytes are missing or do not decode yields a default entry instead of an
// error. The row itself must not be null.
TIsdbNitTsEntry TfmD89Nit::EntryOf(const QTreeWidgetItem *row)
{
    return TIsdbNitTsEntry::decode(row->data(0, kD89NitEntryRole).toByteArray()).value_or(TIsdbNitTsEntry{});
}

void TfmD89Nit::btnQam_AddClick()
{
    TIsdbNitTsEntry entry;
    // The row is created only after the edit was confirmed, so a cancelled Add leaves no empty row
    // behind.
    if (m_edit && m_edit(entry))
        ShowEntry(new QTreeWidgetItem(lvNit), entry);
}

void TfmD89Nit::btnModifyClick()
{
    QTreeWidgetItem *row = lvNit->currentItem();
    if (!row)
        return;
    // The edit works on a copy; the row changes only through ShowEntry below. After a cancel the
    // copy is unchanged and the row is rewritten with the same content.
    TIsdbNitTsEntry entry = EntryOf(row);
    if (m_edit)
        m_edit(entry); // written back only on OK
    ShowEntry(row, entry);
}

void TfmD89Nit::btnDelClick()
{
    // Deleting the item also takes it out of the tree, and with no current row this deletes null,
    // which does nothing. The device keeps its entry until the next Set.
    delete lvNit->currentItem();
}

void TfmD89Nit::btnClearClick()
{
    lvNit->clear();
}

} // namespace orvik
