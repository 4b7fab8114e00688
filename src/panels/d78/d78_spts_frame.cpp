/*
 * Shows the decoder's outputs as rows and edits them one at a time. Refresh takes the whole list
 * from a single reply, and if that succeeds goes on to read the enable switch with a separate
 * request. Each row keeps the first 60 bytes of its entry in raw form beside the text columns.
 * Modify hands a copy of those bytes to the dialog, sends the result under the row's position, and
 * then triggers Refresh so that the rows come from the device again. The switch is written by its
 * own click and does not pass through the rows.
 */
#include "panels/d78/d78_spts_frame.h"

#include "editors/programs/dlg_spts.h"
#include "panels/core/d78_blocks.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <span>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD78SptsReadList = 0x46;
constexpr int kD78SptsWriteEntry = 0x45;
constexpr int kD78SptsReadEnable = 0x43;
constexpr int kD78SptsWriteEnable = 0x44;
constexpr int kD78SptsTimeoutMs = 500;
constexpr int kD78SptsReplyRoom = 1024;
// Column 0 of a row holds the raw entry under this role, and RowEntry reads it back for Modify.
constexpr int kD78SptsEntryRole = Qt::UserRole + 1;

int D78SptsByte(const QByteArray &entry, int offset)
{
    // The cast keeps bytes of 0x80 and above positive: 0xC0 reads as 192, not as a negative
    // number.
    return std::uint8_t(entry[offset]);
}

int D78SptsWord(const QByteArray &entry, int offset)
{
    // Words are stored low byte first: 39 30 gives 0x3039, which is 12345. The dotted addresses
    // below are read in plain byte order instead.
    return D78SptsByte(entry, offset) | D78SptsByte(entry, offset + 1) << 8;
}

// Four bytes in network order as a dotted address.
QString D78SptsDotted(const QByteArray &entry, int offset)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(D78SptsByte(entry, offset))
        .arg(D78SptsByte(entry, offset + 1))
        .arg(D78SptsByte(entry, offset + 2))
        .arg(D78SptsByte(entry, offset + 3));
}

QString D78SptsMac(const QByteArray &entry, int offset)
{
    QStringList parts;
    // Padding to two digits keeps the address regular: a byte of 10 is shown as 0A.
    for (int i = 0; i < 6; ++i)
        parts << QStringLiteral("%1").arg(D78SptsByte(entry, offset + i), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(':'));
}

QPushButton *D78SptsButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TfmSpts::TfmSpts(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmSpts1"));
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("PrgNum"), QStringLiteral("PrgName"),
                         QStringLiteral("Enable"), QStringLiteral("Address"), QStringLiteral("Port"),
                         QStringLiteral("Bitrate"), QStringLiteral("IP(source)"), QStringLiteral("Mask(source)"),
                         QStringLiteral("Gateway(source)"), QStringLiteral("MAC(source)")});
    btnRefreash = D78SptsButton(this, "btnRefreash", QStringLiteral("Refresh"));
    btnModify = D78SptsButton(this, "btnModify", QStringLiteral("Modify"));
    chkEnable = new QCheckBox(QStringLiteral("Enable"), this);
    chkEnable->setObjectName(QStringLiteral("chkEnable"));
    chkEnable->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnRefreash);
    buttons->addWidget(btnModify);
    buttons->addWidget(chkEnable);
    buttons->addStretch();
    auto *page = new QVBoxLayout(this);
    page->addWidget(lv);
    page->addLayout(buttons);

    connect(btnRefreash, &QPushButton::clicked, this, [this] { btnRefreashClick(); });
    connect(btnModify, &QPushButton::clicked, this, [this] { btnModifyClick(); });
    // The signal is clicked and not toggled, because setChecked does not emit clicked. Showing a
    // state read from the device therefore never writes it back.
    connect(chkEnable, &QCheckBox::clicked, this, [this] { chkEnableClick(); });
    DeclareControl(btnRefreash, DeviceButtonRole::Reads);
    DeclareControl(btnModify, DeviceButtonRole::Writes);
    DeclareControl(chkEnable, DeviceButtonRole::Writes); // a click writes the operator's choice
    // Bound to another device: the outputs read from the one left behind go, and the switch waits
    // for a read of the new one.
    new TKeptState(this, [this] { lv->clear(); });
    m_enableRead = new TKeptItem(this, QStringLiteral("SPTS output switch"), [this] {
        const QSignalBlocker quiet(chkEnable);
        chkEnable->setChecked(false);
    });
}

void TfmSpts::InitTexts()
{
    btnRefreash->setText(Text(TextId::Refresh));
    btnModify->setText(Text(TextId::Modify));
    chkEnable->setText(Text(TextId::Enable));
}

QString TfmSpts::ip() const
{
    return m_address.ip ? m_address.ip() : QString();
}

int TfmSpts::port() const
{
    return m_address.port ? m_address.port() : 0;
}

void TfmSpts::report(const QString &message) const
{
    if (m_report)
        m_report(message);
}

QByteArray TfmSpts::RowEntry(const QTreeWidgetItem *row)
{
    QByteArray entry = row ? row->data(0, kD78SptsEntryRole).toByteArray() : QByteArray();
    // A null row or one without an entry yields 60 zero bytes, so callers can count on the full
    // size.
    entry.resize(kRowEntrySize, '\0');
    return entry;
}

void TfmSpts::ShowEntry(QTreeWidgetItem *row, const QByteArray &bytes)
{
    // Longer input is cut and shorter input is padded with zeros to 60 bytes, which keeps the
    // fixed offsets below in range. The last field, the name at 28 with 32 bytes, ends exactly at
    // 60.
    QByteArray entry = bytes.left(kRowEntrySize);
    entry.resize(kRowEntrySize, '\0');
    row->setData(0, kD78SptsEntryRole, entry);
    // The row must already be in the tree, since its number is its position plus one. A row
    // outside it has position -1 and would show 0.
    row->setText(0, QString::number(lv->indexOfTopLevelItem(row) + 1));
    row->setText(1, QString::number(D78SptsWord(entry, 26)));
    row->setText(2, DecodeDeviceText(QByteArrayView(entry).sliced(28, 32)));
    row->setText(3, D78SptsByte(entry, 0) ? QStringLiteral("yes") : QStringLiteral("no"));
    row->setText(4, D78SptsDotted(entry, 16));
    row->setText(5, QString::number(D78SptsWord(entry, 2)));
    row->setText(6, QString::number(D78SptsByte(entry, 1)));
    row->setText(7, D78SptsDotted(entry, 4));
    row->setText(8, D78SptsDotted(entry, 8));
    row->setText(9, D78SptsDotted(entry, 12));
    row->setText(10, D78SptsMac(entry, 20));
}

void TfmSpts::btnRefreashClick()
{
    const int headLength = 3;
    // The payload starts after the three head bytes and has room for 1021: one count byte and 1020
    // bytes of entries, enough for 14 entries of 70.
    const auto payload = D78QueryAny(ip(), port(), D78Request(kD78SptsReadList), headLength,
                                     kD78SptsReplyRoom - headLength, kD78SptsTimeoutMs);
    if (!payload || payload->isEmpty()) {
        report(QStringLiteral("SPTS outputs: no answer from the device; the list was not changed"));
        return;
    }
    const int announced = std::uint8_t(payload->at(0));
    // Integer division counts whole entries and ignores a cut one: a payload of 211 bytes carries
    // (211 - 1) / 70 = 3. If the device announced 5, three rows are shown and the difference is
    // reported.
    const int carried = int((payload->size() - 1) / kReplyEntrySize);
    const int count = std::min({announced, carried, kMaxEntries});
    if (count < announced)
        report(QStringLiteral("SPTS outputs: the device announced %1 outputs, the reply carried %2").arg(announced).arg(count));

    QTreeWidgetItem *current = lv->currentItem();
    // The position is taken before the clear, which deletes the items and leaves the current
    // pointer dangling. With no current row, 0 selects the first one.
    const int remembered = current ? lv->indexOfTopLevelItem(current) : 0;
    lv->clear();
    // Constructing the item on the tree appends it, so ShowEntry finds its position. Entry k
    // starts at 1 + 70k, which is 141 for k = 2, and the last 10 of its 70 bytes are not kept.
    for (int k = 0; k < count; ++k)
        ShowEntry(new QTreeWidgetItem(lv), payload->mid(1 + k * kReplyEntrySize, kRowEntrySize));
    if (remembered < lv->topLevelItemCount())
        lv->setCurrentItem(lv->topLevelItem(remembered));
    // Reached only after the list was answered, so a silent device does not cost a second
    // time-out.
    readEnable();
}

void TfmSpts::readEnable()
{
    const auto value = D78Query(ip(), port(), D78Request(kD78SptsReadEnable), 3, 1, kD78SptsTimeoutMs);
    // Without an answer both the check mark and the note of which device it belongs to stay as
    // they were.
    if (!value) {
        report(QStringLiteral("SPTS output switch: no answer from the device"));
        return;
    }
    const QSignalBlocker quiet(chkEnable);
    chkEnable->setChecked(value->at(0) != 0);
    m_enableRead->Filled({ip(), port(), {}});
}

void TfmSpts::btnModifyClick()
{
    QTreeWidgetItem *row = lv->currentItem();
    if (!row)
        return;
    const QByteArray before = RowEntry(row);
    std::array<std::uint8_t, kRowEntrySize> entry{};
    // The copy fits because RowEntry returns exactly kRowEntrySize bytes. The dialog edits this
    // array, so leaving it with a result other than 1 changes neither the row nor the device.
    std::copy(before.begin(), before.end(), entry.begin());
    TdlgSpts dialog(this);
    if (dialog.Execute(std::span<std::uint8_t, kRowEntrySize>(entry)) != 1)
        return;
    const QByteArray edited(reinterpret_cast<const char *>(entry.data()), kRowEntrySize);
    ShowEntry(row, edited);
    // The device is told the position counted from 0, while the message counts from 1: the third
    // row is sent as 2 and reported as output 3.
    const int index = lv->indexOfTopLevelItem(row);
    if (!D78Send(ip(), port(), D78Request(kD78SptsWriteEntry, QByteArray(1, char(index)) + edited), kD78SptsTimeoutMs))
        report(QStringLiteral("SPTS output %1: the device did not answer the change").arg(index + 1));
    // This runs after a failed send too, so the rows return to what the device reports if it
    // answers. Refresh deletes the items, so row must not be used afterwards.
    btnRefreash->click();
}

void TfmSpts::chkEnableClick()
{
    // The datagram carries the operator's click alone: it goes at once to the bound unit, read or
    // not, and the switch shows what that unit was told.
    m_enableRead->Filled({ip(), port(), {}});
    // The box has already changed when clicked arrives, so isChecked gives the new choice.
    const char value = chkEnable->isChecked() ? 1 : 0;
    if (!D78Send(ip(), port(), D78Request(kD78SptsWriteEnable, QByteArray(1, value)), kD78SptsTimeoutMs))
        report(QStringLiteral("SPTS output switch: the device did not answer"));
}

} // namespace orvik
