/*
 * Edits a block of channel lists, each with its own services, in two linked trees. LoadBlock turns
 * the block into rows that own copies of their records, and SaveBlock collects those records
 * again. Making a channel list current copies it into the edits and fills the lower tree with its
 * services. Changes to those services live only in the lower tree until Add or Modify of the upper
 * tree gathers them with ReadChannelListEdits into a list record, so that step has to come before
 * SaveBlock.
 */
#include "editors/nit/tfrm_lcn.h"

#include "editors/core/nit_text.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/psi/country_tables.h"
#include "toolbox/psi/lcn_descriptor.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <cstring>
#include <span>

namespace orvik {

namespace {

// A row that owns its record.
struct ListRow : QTreeWidgetItem {
    // The row's data; the column texts are only a drawing of it. Handlers cast items of lvLcn
    // straight to ListRow, so no other item type may be put into that tree.
    TLcnChannelList record{};
};
// The same arrangement for lvLcnItem, whose items are cast to ServiceRow. The tree deletes rows
// through QTreeWidgetItem's virtual destructor, so the record goes with its row.
struct ServiceRow : QTreeWidgetItem {
    TLcnService record{};
};

QString countryCodeText(const std::array<char, 3> &code)
{
    // Three letters fill the field and leave no closing zero, so the size has to be passed along.
    return DecodeDeviceText(QByteArrayView(code.data(), code.size()));
}

QString nameText(const std::array<char, 256> &name)
{
    return DecodeDeviceText(QByteArrayView(name.data(), name.size()));
}

// Sets the texts only; the caller stores the record. The column order must match the titles given
// to makeList in the constructor.
void drawList(QTreeWidgetItem *item, const TLcnChannelList &l)
{
    item->setText(0, nameText(l.name));
    item->setText(1, QString::number(l.channelListId));
    item->setText(2, countryCodeText(l.countryCode));
}

void drawService(QTreeWidgetItem *item, const TLcnService &s)
{
    item->setText(0, QString::number(s.serviceId));
    item->setText(1, s.visibleServiceFlag ? QStringLiteral("Yes") : QStringLiteral("No"));
    item->setText(2, QString::number(s.logicalChannelNumber));
}

QTreeWidget *makeList(QWidget *parent, const QStringList &titles)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(titles);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Goes by row order and not by the order of clicks: with rows 4 and 2 selected the result is row
// 2. Modify and Delete therefore work on the topmost selected row, and null means nothing is
// selected.
QTreeWidgetItem *firstSelected(QTreeWidget *list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    return nullptr;
}

} // namespace

TfrmLcn::TfrmLcn(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLcn"));
    setWindowTitle(QStringLiteral("LCN"));
    auto *grid = new QGridLayout(this);
    auto *tagBox = new QGroupBox(QStringLiteral("Descriptor Tag"), this);
    auto *tagLayout = new QHBoxLayout(tagBox);
    rb83 = new QRadioButton(QStringLiteral("0x83"), tagBox);
    rb87 = new QRadioButton(QStringLiteral("0x87"), tagBox);
    tagLayout->addWidget(rb83);
    tagLayout->addWidget(rb87);
    // Gives the dialog a tag before any block is loaded. The two buttons share tagBox as parent,
    // so Qt lets only one of them be checked.
    rb83->setChecked(true);
    grid->addWidget(tagBox, 0, 0, 1, 4);

    lvLcn = makeList(this, {QStringLiteral("Channel List Name"), QStringLiteral("Channel List Id"),
                            QStringLiteral("Country Code")});
    grid->addWidget(lvLcn, 1, 0, 1, 4);
    const auto labelled = [&](int row, int column, const QString &label, QWidget *w) {
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(w, row, column + 1);
    };
    edtlblChannel_list_id = new QLineEdit(this);
    edtChannel_list_name = new QLineEdit(this);
    // This counts characters; the encoded text gets its own limit in ReadChannelListEdits.
    edtChannel_list_name->setMaxLength(255);
    cbCountry_code = new QComboBox(this);
    edtShort_country_code = new QLineEdit(this);
    edtShort_country_code->setMaxLength(3);
    labelled(2, 0, QStringLiteral("Channel List Id"), edtlblChannel_list_id);
    labelled(2, 2, QStringLiteral("Channel List Name"), edtChannel_list_name);
    labelled(3, 0, QStringLiteral("Country Code"), cbCountry_code);
    grid->addWidget(edtShort_country_code, 3, 2);
    auto *listButtons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnModify = new QPushButton(QStringLiteral("Modify"), this);
    btnDel = new QPushButton(QStringLiteral("Delete"), this);
    btnClear = new QPushButton(QStringLiteral("Clear"), this);
    for (QPushButton *b : {btnAdd, btnModify, btnDel, btnClear})
        listButtons->addWidget(b);
    grid->addLayout(listButtons, 4, 0, 1, 4);

    lvLcnItem = makeList(this, {QStringLiteral("Service Id"), QStringLiteral("Visible Service"),
                                QStringLiteral("Logical Channe Nnumber")});
    grid->addWidget(lvLcnItem, 5, 0, 1, 4);
    edtService_id = new QLineEdit(this);
    chkVisible_service_flag = new QCheckBox(QStringLiteral("Visible Service"), this);
    edtLogical_channel_number = new QLineEdit(this);
    labelled(6, 0, QStringLiteral("Service Id"), edtService_id);
    grid->addWidget(chkVisible_service_flag, 6, 2);
    labelled(7, 0, QStringLiteral("Logical channel number"), edtLogical_channel_number);
    auto *itemButtons = new QHBoxLayout;
    btnItemAdd = new QPushButton(QStringLiteral("Add"), this);
    btnItemModify = new QPushButton(QStringLiteral("Modify"), this);
    btnItemDel = new QPushButton(QStringLiteral("Delete"), this);
    btnItemClear = new QPushButton(QStringLiteral("Clear"), this);
    for (QPushButton *b : {btnItemAdd, btnItemModify, btnItemDel, btnItemClear})
        itemButtons->addWidget(b);
    grid->addLayout(itemButtons, 8, 0, 1, 4);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(OKBtn, 9, 2);
    grid->addWidget(CancelBtn, 9, 3);

    // Countries sorted by name; each item carries its row of the country table.
    QList<std::pair<QString, int>> countries;
    for (int i = 0; i < CountryCount(); ++i)
        countries.append({QString::fromLatin1(CountryAt(i).name), i});
    // Pairs compare by name first and by table row second, so equal names keep a fixed order.
    std::sort(countries.begin(), countries.end());
    for (const auto &[name, index] : countries)
        cbCountry_code->addItem(name, index);
    cbCountry_code->setCurrentIndex(0);
    // The activated signal used below fires only for a choice by the operator and not for
    // setCurrentIndex, so the first country's code is filled in by a direct call.
    cbCountry_codeChange();

    // No row is selected yet; lvLcnSelectItem and lvLcnItemSelectItem switch these on with a
    // selection.
    btnModify->setEnabled(false);
    btnDel->setEnabled(false);
    btnItemModify->setEnabled(false);
    btnItemDel->setEnabled(false);

    connect(cbCountry_code, &QComboBox::activated, this, &TfrmLcn::cbCountry_codeChange);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmLcn::btnAddClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmLcn::btnModifyClick);
    // Both edit the dialog's lists only.
    DeclareControl(btnModify, DeviceButtonRole::None);
    DeclareControl(btnItemModify, DeviceButtonRole::None);
    connect(btnDel, &QPushButton::clicked, this, &TfrmLcn::btnDelClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmLcn::btnClearClick);
    connect(btnItemAdd, &QPushButton::clicked, this, &TfrmLcn::btnItemAddClick);
    connect(btnItemModify, &QPushButton::clicked, this, &TfrmLcn::btnItemModifyClick);
    connect(btnItemDel, &QPushButton::clicked, this, &TfrmLcn::btnItemDelClick);
    connect(btnItemClear, &QPushButton::clicked, this, &TfrmLcn::btnItemClearClick);
    // Two signals with separate jobs: the selection enables Modify and Delete, while the current
    // row fills the edits.
    connect(lvLcn, &QTreeWidget::itemSelectionChanged, this, &TfrmLcn::lvLcnSelectItem);
    connect(lvLcn, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { showList(current); });
    connect(lvLcnItem, &QTreeWidget::itemSelectionChanged, this, &TfrmLcn::lvLcnItemSelectItem);
    connect(lvLcnItem, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { showService(current); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TfrmLcn::error(const QString &text)
{
    ShowMessageBox(this, text, QStringLiteral("LCN"), QMessageBox::Ok, QMessageBox::Warning);
}

void TfrmLcn::LoadBlock(const TLcnBlock &block)
{
    // Keeps clear from running the selection and current-row handlers while the rows are being
    // replaced.
    const QSignalBlocker blockList(lvLcn);
    (block.descriptorTag == 0x87 ? rb87 : rb83)->setChecked(true);
    lvLcn->clear();
    // A listCount above the limit would index past the block's lists, so it is capped.
    const int n = std::min<int>(block.listCount, TLcnBlock::kMaxLists);
    for (int i = 0; i < n; ++i)
        addListRow(block.lists[static_cast<size_t>(i)]);
    // Set by hand, because the blocked signals keep lvLcnSelectItem from doing it.
    btnModify->setEnabled(false);
    btnDel->setEnabled(false);
}

// Saves the records held by the rows. Text typed into the edits, or services changed in the lower
// tree, count only once Add or Modify has put them into a list row.
void TfrmLcn::SaveBlock(TLcnBlock &block) const
{
    // 0xFF is written when neither button is checked.
    block.descriptorTag = rb83->isChecked() ? 0x83 : rb87->isChecked() ? 0x87 : 0xFF;
    const int n = std::min(lvLcn->topLevelItemCount(), kMaxLists);
    // Only the first n lists are written; the block's later slots keep their contents and
    // listCount marks where the valid ones end.
    block.listCount = static_cast<quint8>(n);
    for (int i = 0; i < n; ++i)
        block.lists[static_cast<size_t>(i)] = static_cast<ListRow *>(lvLcn->topLevelItem(i))->record;
}

void TfrmLcn::cbCountry_codeChange()
{
    // The box is sorted by name, so the table row comes from the item data. The code edit is what
    // gets stored, and the operator may still type another code over it.
    const int row = cbCountry_code->currentData().toInt();
    edtShort_country_code->setText(QString::fromLatin1(CountryAt(row).alpha3));
}

// Both numbers are parsed before anything is written, so after a failure the service is as it was
// passed in.
bool TfrmLcn::ReadServiceEdits(TLcnService &service)
{
    const auto id = nit_text::ParseInt(edtService_id->text());
    if (!id) {
        error(QStringLiteral("'%1' is not a valid integer value").arg(edtService_id->text()));
        return false;
    }
    const auto number = nit_text::ParseInt(edtLogical_channel_number->text());
    if (!number) {
        error(QStringLiteral("'%1' is not a valid integer value").arg(edtLogical_channel_number->text()));
        return false;
    }
    // Values are cut to 16 bits: 65537 would be stored as 1.
    service.serviceId = static_cast<quint16>(*id);
    service.logicalChannelNumber = static_cast<quint16>(*number);
    // The box left as the row showed it keeps the flag the row holds (5 stays 5).
    service.visibleServiceFlag = static_cast<quint8>(
        TwoStateValue(chkVisible_service_flag->isChecked(), service.visibleServiceFlag != 0, service.visibleServiceFlag));
    return true;
}

// Builds one complete channel list from the three edits and the rows of the lower tree. Both Add
// and Modify use it, so both store the services along with the list's own fields.
bool TfrmLcn::ReadChannelListEdits(TLcnChannelList &list)
{
    const auto id = nit_text::ParseInt(edtlblChannel_list_id->text());
    if (!id) {
        error(QStringLiteral("'%1' is not a valid integer value").arg(edtlblChannel_list_id->text()));
        return false;
    }
    // The list as it was with the edits put over it: a name or code not edited keeps its bytes.
    TLcnChannelList l = list;
    // Cut to 8 bits: 300 is stored as 44.
    l.channelListId = static_cast<quint8>(*id);
    // A text the operator changed goes in through the device codec, zero-filled after it.
    const auto putEdited = [this](const QString &shown, const QString &asRead, std::span<char> field, int limit) {
        if (shown == asRead)
            return true;
        const DeviceTextBytes encoded = EncodeDeviceText(shown, limit);
        if (!encoded.ok()) {
            error(encoded.error);
            return false;
        }
        // The whole field is zeroed first; otherwise writing News over Sports would leave the old
        // ts behind it.
        std::fill(field.begin(), field.end(), '\0');
        std::memcpy(field.data(), encoded.bytes.constData(), static_cast<size_t>(encoded.bytes.size()));
        return true;
    };
    // Passing 255 for the 256-byte name leaves room for a closing zero, while the code may use all
    // 3 bytes. The code is not tried when the name fails, so one message appears at a time.
    if (!putEdited(edtChannel_list_name->text(), nameText(list.name), l.name, 255)
        || !putEdited(edtShort_country_code->text(), countryCodeText(list.countryCode), l.countryCode, 3))
        return false;
    // The cap keeps both the array index and serviceCount within kMaxServices.
    const int k = std::min(lvLcnItem->topLevelItemCount(), kMaxServices);
    l.serviceCount = static_cast<quint8>(k);
    for (int i = 0; i < k; ++i)
        l.services[static_cast<size_t>(i)] = static_cast<ServiceRow *>(lvLcnItem->topLevelItem(i))->record;
    // Assigned last, so a refused edit returns with the caller's list unchanged.
    list = l;
    return true;
}

// Shared by Add and showList. The row takes a copy of the service, and the tree owns the row once
// it is added.
void TfrmLcn::addServiceRow(const TLcnService &service)
{
    auto *row = new ServiceRow;
    row->record = service;
    drawService(row, service);
    lvLcnItem->addTopLevelItem(row);
}

void TfrmLcn::addListRow(const TLcnChannelList &list)
{
    auto *row = new ListRow;
    row->record = list;
    drawList(row, list);
    lvLcn->addTopLevelItem(row);
}

void TfrmLcn::btnItemAddClick()
{
    if (lvLcnItem->topLevelItemCount() >= kMaxServices) {
        error(QStringLiteral("A channel list holds at most %1 services.").arg(kMaxServices));
        return;
    }
    TLcnService s;
    if (ReadServiceEdits(s))
        addServiceRow(s);
}

void TfrmLcn::btnItemModifyClick()
{
    auto *row = static_cast<ServiceRow *>(firstSelected(lvLcnItem));
    if (!row)
        return;
    // Works on a copy that starts from the row's record: a refused edit leaves the row alone, and
    // an untouched check box keeps the stored flag.
    TLcnService s = row->record;
    if (!ReadServiceEdits(s))
        return;
    row->record = s;
    // Keeps the tree's own signals quiet while the texts change; the view still repaints, as it
    // listens to the model.
    const QSignalBlocker block(lvLcnItem);
    drawService(row, s);
}

void TfrmLcn::btnItemDelClick()
{
    // Deleting null does nothing, so no selection needs no check, and deleting a row also takes it
    // out of the tree.
    delete firstSelected(lvLcnItem);
}

void TfrmLcn::btnItemClearClick()
{
    lvLcnItem->clear();
}

// The new list takes the services now shown in the lower tree, so adding while another list is
// displayed copies that list's services too.
void TfrmLcn::btnAddClick()
{
    if (lvLcn->topLevelItemCount() >= kMaxLists) {
        error(QStringLiteral("At most %1 channel lists can be kept.").arg(kMaxLists));
        return;
    }
    TLcnChannelList l{};
    if (ReadChannelListEdits(l))
        addListRow(l);
}

void TfrmLcn::btnModifyClick()
{
    auto *row = static_cast<ListRow *>(firstSelected(lvLcn));
    if (!row)
        return;
    // Modify replaces the stored services with the rows of the lower tree as well, which makes it
    // the step that applies changes made there.
    TLcnChannelList l = row->record;
    if (!ReadChannelListEdits(l))
        return;
    row->record = l;
    const QSignalBlocker block(lvLcn);
    drawList(row, l);
}

void TfrmLcn::btnDelClick()
{
    delete firstSelected(lvLcn);
}

void TfrmLcn::btnClearClick()
{
    lvLcn->clear();
}

void TfrmLcn::lvLcnSelectItem()
{
    // Asks the list again instead of tracking clicks, so deselecting the last row also disables
    // the buttons.
    const bool any = firstSelected(lvLcn) != nullptr;
    btnModify->setEnabled(any);
    btnDel->setEnabled(any);
}

void TfrmLcn::lvLcnItemSelectItem()
{
    const bool any = firstSelected(lvLcnItem) != nullptr;
    btnItemModify->setEnabled(any);
    btnItemDel->setEnabled(any);
}

void TfrmLcn::showList(QTreeWidgetItem *item)
{
    // Null arrives when the tree loses its last current row; the edits and services then stay as
    // they are.
    if (!item)
        return;
    const TLcnChannelList &l = static_cast<ListRow *>(item)->record;
    edtlblChannel_list_id->setText(QString::number(l.channelListId));
    edtChannel_list_name->setText(nameText(l.name));
    edtShort_country_code->setText(countryCodeText(l.countryCode));
    // The lower tree is replaced by the stored services, so changes there that were not applied
    // with Modify are dropped when another list becomes current.
    lvLcnItem->clear();
    for (int i = 0; i < std::min<int>(l.serviceCount, kMaxServices); ++i)
        addServiceRow(l.services[static_cast<size_t>(i)]);
}

void TfrmLcn::showService(QTreeWidgetItem *item)
{
    // With no current service the edits keep their text, ready for the next Add.
    if (!item)
        return;
    const TLcnService &s = static_cast<ServiceRow *>(item)->record;
    edtService_id->setText(QString::number(s.serviceId));
    edtLogical_channel_number->setText(QString::number(s.logicalChannelNumber));
    chkVisible_service_flag->setChecked(s.visibleServiceFlag != 0);
}

} // namespace orvik
