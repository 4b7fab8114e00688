/*
 * Builds the editing page for an ISDB-T NIT and keeps its transport stream list, leaving the
 * device transfer itself to the Get and Set handlers of a derived class. Each row carries its
 * entry in encoded form; the column texts are made from that entry and never parsed back. A
 * derived Get hands the block it read to showBlock, which fills the controls and marks the kept
 * item as read from that unit. A derived Set can then pass requireRead for the same unit and
 * collect the list with rowEntries. Add and Modify go through the m_edit callback, and a row
 * changes only when it returns true.
 */
#include "editors/nit/isdb_nit_frame.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

// A row keeps its entry's bytes under this role.
constexpr int kIsdbNitEntryRole = Qt::UserRole + 1;

// Only the digits are upper-cased, because the prefix is joined on afterwards: 31 becomes "0x1F",
// not "0X1F". There is no padding, so 5 gives "0x5".
QString IsdbNitHex(int value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

} // namespace

TIsdbNitFrame::TIsdbNitFrame(QWidget *parent, const Look &look) : QWidget(parent), m_look(look)
{
    chkNit_enable = Named(new QCheckBox(QStringLiteral("NIT Use"), this), "chkNit_enable");
    edtVersion_number = Named(new QLineEdit(QStringLiteral("1"), this), "edtVersion_number");
    edtNetwork_id = MakeNamed<QLineEdit>(this, "edtNetwork_id");
    edtNetworkName = Named(new QLineEdit(QStringLiteral("DTV"), this), "edtNetworkName");
    lvNit = MakeNamed<QTreeWidget>(this, "lvNit");
    lvNit->setRootIsDecorated(false);
    lvNit->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvNit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvNit->setHeaderLabels({QStringLiteral("TS ID"), QStringLiteral("Original network id"), QStringLiteral("ts name"),
                            QStringLiteral("remote key id"), QStringLiteral("Trans Type Info"), QStringLiteral("XY")});
    btnNit1Get = Named(new QPushButton(QStringLiteral("Get"), this), "btnNit1Get");
    btnNit1Set = Named(new QPushButton(QStringLiteral("Set"), this), "btnNit1Set");
    btnQam_Add = Named(new QPushButton(QStringLiteral("Add"), this), "btnQam_Add");
    btnModify = Named(new QPushButton(QStringLiteral("Modify"), this), "btnModify");
    btnDel = Named(new QPushButton(look.deleteCaption, this), "btnDel");
    btnClear = Named(new QPushButton(QStringLiteral("Clear"), this), "btnClear");

    auto *fields = new QGridLayout;
    fields->addWidget(chkNit_enable, 0, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Version Number"), this), 1, 0);
    fields->addWidget(edtVersion_number, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Network ID(0x)"), this), 2, 0);
    fields->addWidget(edtNetwork_id, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("Network Name"), this), 3, 0);
    fields->addWidget(edtNetworkName, 3, 1);
    auto *rowButtons = new QHBoxLayout;
    for (QPushButton *b : {btnQam_Add, btnModify, btnDel, btnClear})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    auto *blockButtons = new QHBoxLayout;
    blockButtons->addStretch();
    blockButtons->addWidget(btnNit1Get);
    blockButtons->addWidget(btnNit1Set);
    auto *page = new QVBoxLayout(this);
    page->addLayout(fields);
    page->addWidget(lvNit);
    page->addLayout(rowButtons);
    page->addLayout(blockButtons);

    // Get and Set are pure virtual here. The lambdas make the call at click time, when the derived
    // object is complete, so its override runs.
    connect(btnNit1Get, &QPushButton::clicked, this, [this] { btnNit1GetClick(); });
    connect(btnNit1Set, &QPushButton::clicked, this, [this] { btnNit1SetClick(); });
    connect(btnQam_Add, &QPushButton::clicked, this, [this] { btnQam_AddClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    DeclareControl(btnModify, DeviceButtonRole::None); // edits a row of the list
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    // Bound to another device: the NIT read from the one left behind goes, back to the look after
    // start, and Set waits for a Get.
    m_read = new TKeptItem(this, QStringLiteral("NIT"), [this] {
        chkNit_enable->setChecked(false);
        edtVersion_number->setText(QStringLiteral("1"));
        edtNetwork_id->clear();
        edtNetworkName->setText(QStringLiteral("DTV"));
        lvNit->clear();
    });
    DeclareControl(btnNit1Get, DeviceButtonRole::Reads);
    DeclareControl(btnNit1Set, DeviceButtonRole::Writes);
}

// Turns the exception that RequireFilled throws into a warning box and a false result, so a click
// handler can simply return early and no ConversionError escapes into the Qt event loop.
bool TIsdbNitFrame::requireRead(const TUnitPart &to)
{
    try {
        RequireFilled({m_read}, to, this, m_look.title);
        return true;
    } catch (const ConversionError &error) {
        refuse(error.message());
        return false;
    }
}

void TIsdbNitFrame::refuse(const QString &message)
{
    ShowMessageBox(this, message, m_look.title, QMessageBox::Ok, QMessageBox::Warning);
}

// Decodes the bytes kept under the role in column 0. A row without them, or with bytes that do not
// decode, yields a default entry instead of failing.
TIsdbNitTsEntry TIsdbNitFrame::RowEntry(const QTreeWidgetItem *row)
{
    return TIsdbNitTsEntry::decode(row->data(0, kIsdbNitEntryRole).toByteArray()).value_or(TIsdbNitTsEntry{});
}

// Stores the entry and redraws all six columns from it, so the same call serves a new row and an
// edited one. The bytes and the texts must be set together: RowEntry reads only the bytes, and a
// text changed alone would be lost.
void TIsdbNitFrame::ShowEntry(QTreeWidgetItem *row, const TIsdbNitTsEntry &entry)
{
    row->setData(0, kIsdbNitEntryRole, entry.encode());
    row->setText(0, IsdbNitHex(entry.transport_stream_id));
    row->setText(1, IsdbNitHex(entry.original_network_id));
    row->setText(2, entry.name());
    row->setText(3, QString::number(entry.remote_control_key_id));
    row->setText(4, QString::number(entry.transmission_type_info));
    // The first id always, then ids 2 .. count.
    QStringList ids{QString::number(entry.service_ids[0])};
    // Starts at 1 because the first id is already in the list. With usedServices() at 3, indexes
    // 0, 1 and 2 are shown; with 0 or 1 the loop adds nothing and one id remains.
    for (int i = 1; i < entry.usedServices(); ++i)
        ids << QString::number(entry.service_ids[size_t(i)]);
    row->setText(5, ids.join(QLatin1Char(' ')));
}

void TIsdbNitFrame::showBlock(const TUnitPart &from, int version, int networkId, bool inUse, const QByteArray &name,
                              const std::vector<TIsdbNitTsEntry> &entries)
{
    m_read->Filled(from);
    NoteDeviceRead(this);
    edtVersion_number->setText(QString::number(version));
    // Hexadecimal without a prefix, since the field's label already carries "(0x)": 4660 is shown
    // as 1234.
    edtNetwork_id->setText(QString::number(networkId, 16).toUpper());
    chkNit_enable->setChecked(inUse);
    edtNetworkName->setText(DecodeDeviceText(name));
    // The old rows go first, so the list ends up holding exactly the entries of this block, in
    // their order.
    lvNit->clear();
    for (const TIsdbNitTsEntry &entry : entries)
        ShowEntry(new QTreeWidgetItem(lvNit), entry);
}

// Rebuilds the entries from the bytes of each row, top to bottom, so the result follows the order
// on screen. An empty list gives an empty vector.
std::vector<TIsdbNitTsEntry> TIsdbNitFrame::rowEntries() const
{
    std::vector<TIsdbNitTsEntry> entries;
    for (int i = 0; i < lvNit->topLevelItemCount(); ++i)
        entries.push_back(RowEntry(lvNit->topLevelItem(i)));
    return entries;
}

void TIsdbNitFrame::btnQam_AddClick()
{
    // Checked before the dialog opens, so the operator does not fill in an entry that cannot be
    // added. With maxEntries at 3, the third row is still accepted and a fourth is refused; 0
    // skips the check.
    if (m_look.maxEntries > 0 && lvNit->topLevelItemCount() >= m_look.maxEntries) {
        refuse(QStringLiteral("The NIT holds at most %1 transport streams.").arg(m_look.maxEntries));
        return;
    }
    TIsdbNitTsEntry entry;
    // The row is created only after the edit is confirmed. Constructing the item with lvNit as
    // parent already inserts it, so creating it earlier would leave an empty row after a cancel.
    if (m_edit && m_edit(entry))
        ShowEntry(new QTreeWidgetItem(lvNit), entry);
}

void TIsdbNitFrame::btnModifyClick()
{
    QTreeWidgetItem *row = lvNit->currentItem();
    if (!row)
        return;
    // A decoded copy is edited, so a cancelled dialog leaves the row's bytes and texts as they
    // were.
    TIsdbNitTsEntry entry = RowEntry(row);
    if (m_edit && m_edit(entry))
        ShowEntry(row, entry);
}

void TIsdbNitFrame::btnDelClick()
{
    // Deleting an item also takes it out of its tree, and with no current row this deletes a null
    // pointer, which does nothing.
    delete lvNit->currentItem();
}

// Empties the rows alone: the version, network id, name and enable box keep their values, and
// m_read is not told of the change.
void TIsdbNitFrame::btnClearClick()
{
    lvNit->clear();
}

} // namespace orvik
