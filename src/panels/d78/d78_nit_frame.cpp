#include "panels/d78/d78_nit_frame.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/nit/tfrm_d89_nit_add.h"
#include "panels/core/d78_nit_block.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"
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

constexpr int kD78NitEntryRole = Qt::UserRole + 1;

QPushButton *D78NitButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit *D78NitEdit(QWidget *parent, const char *name, const QString &text = {})
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

TfmD78Nit::TfmD78Nit(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmD78Nit1"));
    chkNit_enable = new QCheckBox(QStringLiteral("NIT Use"), this);
    chkNit_enable->setObjectName(QStringLiteral("chkNit_enable"));
    edtVersion_number = D78NitEdit(this, "edtVersion_number", QStringLiteral("1"));
    edtNetwork_id = D78NitEdit(this, "edtNetwork_id");
    edtNetworkName = D78NitEdit(this, "edtNetworkName", QStringLiteral("DTV"));
    lvNit = new QTreeWidget(this);
    lvNit->setObjectName(QStringLiteral("lvNit"));
    lvNit->setRootIsDecorated(false);
    lvNit->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvNit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvNit->setHeaderLabels({QStringLiteral("TS ID"), QStringLiteral("Original network id"), QStringLiteral("ts name"),
                            QStringLiteral("remote key id"), QStringLiteral("Trans Type Info"), QStringLiteral("XY")});
    btnNit1Get = D78NitButton(this, "btnNit1Get", QStringLiteral("Get"));
    btnNit1Set = D78NitButton(this, "btnNit1Set", QStringLiteral("Set"));
    btnQam_Add = D78NitButton(this, "btnQam_Add", QStringLiteral("Add"));
    btnModify = D78NitButton(this, "btnModify", QStringLiteral("Modify"));
    btnDel = D78NitButton(this, "btnDel", QStringLiteral("Delete"));
    btnClear = D78NitButton(this, "btnClear", QStringLiteral("Clear"));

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

    connect(btnNit1Get, &QPushButton::clicked, this, [this] { btnNit1GetClick(); });
    connect(btnNit1Set, &QPushButton::clicked, this, [this] { btnNit1SetClick(); });
    connect(btnQam_Add, &QPushButton::clicked, this, [this] { btnQam_AddClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });

    m_edit = [this](TIsdbNitTsEntry &entry) {
        TfrmD78NitAdd dialog(window());
        return dialog.Execute(entry);
    };
}

QString TfmD78Nit::ip() const
{
    return m_address.ip ? m_address.ip() : QString();
}

int TfmD78Nit::port() const
{
    return m_address.port ? m_address.port() : 0;
}

void TfmD78Nit::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

void TfmD78Nit::refuse(const QString &message)
{
    ShowMessageBox(this, message, QStringLiteral("ISDB NIT"), QMessageBox::Ok, QMessageBox::Warning);
}

TIsdbNitTsEntry TfmD78Nit::RowEntry(const QTreeWidgetItem *row)
{
    const auto entry = TIsdbNitTsEntry::decode(row->data(0, kD78NitEntryRole).toByteArray());
    return entry ? *entry : TIsdbNitTsEntry{};
}

void TfmD78Nit::ShowEntry(QTreeWidgetItem *row, const TIsdbNitTsEntry &entry)
{
    row->setData(0, kD78NitEntryRole, entry.encode());
    row->setText(0, QStringLiteral("0x") + QString::number(entry.transport_stream_id, 16).toUpper());
    row->setText(1, QStringLiteral("0x") + QString::number(entry.original_network_id, 16).toUpper());
    row->setText(2, entry.name());
    row->setText(3, QString::number(entry.remote_control_key_id));
    row->setText(4, QString::number(entry.transmission_type_info));
    QString services = QString::number(entry.service_ids[0]);
    for (int i = 1; i < entry.usedServices(); ++i)
        services += QLatin1Char(' ') + QString::number(entry.service_ids[size_t(i)]);
    row->setText(5, services);
}

void TfmD78Nit::btnNit1GetClick()
{
    const D78NitReadResult read = D78ReadNitBlock(ip(), port(), m_selector);
    int announced = 0;
    const auto block = read.block ? D78NitBlock::decode(*read.block, &announced) : std::nullopt;
    if (!block) {
        report(QStringLiteral("ISDB NIT: the read did not complete (%1); nothing was changed")
                   .arg(read.error.isEmpty() ? QStringLiteral("an entry did not decode") : read.error));
        return;
    }
    if (announced > kD78NitMaxEntries)
        report(QStringLiteral("ISDB NIT: the block counts %1 entries; the first %2 are listed")
                   .arg(announced)
                   .arg(kD78NitMaxEntries));
    edtVersion_number->setText(QString::number(block->version));
    edtNetwork_id->setText(QString::number(block->networkId, 16).toUpper());
    chkNit_enable->setChecked(block->enabled);
    edtNetworkName->setText(DecodeDeviceText(block->name));
    lvNit->clear();
    for (const TIsdbNitTsEntry &entry : block->entries)
        ShowEntry(new QTreeWidgetItem(lvNit), entry);
}

void TfmD78Nit::btnNit1SetClick()
{
    D78NitBlock block;
    const auto version = TryStrToInt(edtVersion_number->text());
    if (!version || *version < 0 || *version > 0xFF) {
        refuse(QStringLiteral("Version number: \"%1\" is not a number from 0 to 255").arg(edtVersion_number->text()));
        return;
    }
    int networkId = -1;
    try {
        networkId = HexTextToInt(edtNetwork_id->text());
    } catch (const ConversionError &) {
        networkId = -1;
    }
    if (networkId < 0 || networkId > 0xFFFF) {
        refuse(QStringLiteral("Network id: \"%1\" is not a hexadecimal number from 0 to FFFF").arg(edtNetwork_id->text()));
        return;
    }
    const DeviceTextBytes name = EncodeDeviceText(edtNetworkName->text(), kD78NitNameSize);
    if (!name.ok()) {
        refuse(QStringLiteral("Network name: ") + name.error);
        return;
    }
    block.enabled = chkNit_enable->isChecked();
    block.version = quint8(*version);
    block.networkId = quint16(networkId);
    block.name = name.bytes;
    for (int i = 0; i < lvNit->topLevelItemCount(); ++i)
        block.entries.push_back(RowEntry(lvNit->topLevelItem(i)));
    const int silent = D78WriteNitBlock(ip(), port(), m_selector, block.encode());
    if (silent > 0)
        report(QStringLiteral("ISDB NIT: %1 of the block's pieces got no answer from the device").arg(silent));
}

void TfmD78Nit::btnQam_AddClick()
{
    if (lvNit->topLevelItemCount() >= kD78NitMaxEntries) {
        refuse(QStringLiteral("The NIT holds at most %1 transport streams.").arg(kD78NitMaxEntries));
        return;
    }
    TIsdbNitTsEntry entry;
    if (m_edit && m_edit(entry))
        ShowEntry(new QTreeWidgetItem(lvNit), entry);
}

void TfmD78Nit::btnModifyClick()
{
    QTreeWidgetItem *row = lvNit->currentItem();
    if (!row)
        return;
    TIsdbNitTsEntry entry = RowEntry(row);
    if (m_edit && m_edit(entry))
        ShowEntry(row, entry);
}

void TfmD78Nit::btnDelClick()
{
    delete lvNit->currentItem();
}

void TfmD78Nit::btnClearClick()
{
    lvNit->clear();
}

} // namespace orvik
