/*
 * Keeps the operator's list of backup pairs and exchanges it as a whole with the node selected in
 * the device tree. Each row carries its TSparePrgItem and the columns only display it, so
 * BuildTable gathers items from the rows. A read runs from refresh through decode to ShowTable, a
 * write from BuildTable through encode to SendRequest. Get and Set reach these only after
 * bindTeletextMuxExchange, which also creates m_table, the note of the unit the rows came from
 * that write checks before sending.
 */
#include "editors/programs/fm_spare_prg.h"

#include "editors/programs/fm_spare_prg_item.h"
#include "editors/programs/owned_row.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/selection.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <vector>

namespace orvik {

namespace {

using SpareRow = OwnedRow<TSparePrgItem>;

void writeRowTexts(QTreeWidgetItem *row, const TSparePrgItem &item)
{
    row->setText(0, QString::number(item.srcPort));
    row->setText(1, QString::number(item.srcPrgSeq));
    row->setText(2, QString::number(item.backupPort));
    row->setText(3, QString::number(item.backupPrgSeq));
}

// The headers differ only in their last byte, 0x00 to read and 0x01 to write. Each exchange
// compares the reply with its own header, so the echo of a Get does not pass as the answer to a
// Set.
constexpr std::uint8_t kGetRequest[] = {0x47, 'C', 0x19, 0x00};
constexpr std::uint8_t kSetHeader[] = {0x47, 'C', 0x19, 0x01};

} // namespace

// A dialog passed in must outlive its use here; one made here is a child of the frame and is
// deleted with it.
TfmSparePrg::TfmSparePrg(QWidget *parent, TfmSparePrgItem *itemDialog)
    : PassListFrame(parent), m_dialog(itemDialog ? itemDialog : new TfmSparePrgItem(this))
{
    lvTransparentTransmit->setColumnCount(4);
    bindListButtons();
    InitTexts();
}

void TfmSparePrg::InitTexts()
{
    setButtonTexts(Text(TextId::Clear));
    lvTransparentTransmit->setHeaderLabels({QStringLiteral("Src Port"), QStringLiteral("Src Prg Seq"),
                                            QStringLiteral("Backup Port"), QStringLiteral("Backup Prg Seq")});
}

void TfmSparePrg::addRow(const TSparePrgItem &item)
{
    auto *row = new SpareRow(item);
    writeRowTexts(row, item);
    lvTransparentTransmit->addTopLevelItem(row);
}

void TfmSparePrg::btnAddClick()
{
    if (lvTransparentTransmit->topLevelItemCount() >= TSparePrgBlock::kMaxRows) {
        ShowMessageBox(this, QStringLiteral("The list holds %1 rows, the most the device takes.")
                                 .arg(TSparePrgBlock::kMaxRows),
                       QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    TSparePrgItem item{1, 1, 1, 1};
    if (m_dialog->Execute(item))
        addRow(item);
}

void TfmSparePrg::btnModifyClick()
{
    // Execute changes the row's item only on OK, so the texts are rewritten only then; without a
    // row no dialog opens.
    SpareRow *row = SpareRow::from(selectedRow());
    if (row && m_dialog->Execute(row->item()))
        writeRowTexts(row, row->item());
}

void TfmSparePrg::ShowTable(const TSparePrgBlock &block)
{
    lvTransparentTransmit->clear();
    for (const TSparePrgItem &item : block.rows)
        addRow(item);
}

TSparePrgBlock TfmSparePrg::BuildTable() const
{
    TSparePrgBlock block;
    block.rows = OwnedItems<TSparePrgItem>(lvTransparentTransmit);
    return block;
}

void TfmSparePrg::bindTeletextMuxExchange()
{
    // Earlier connections to this frame go first, or a second call would make one click run two
    // exchanges.
    disconnect(btnGetTransparentTransmitTable, &QPushButton::clicked, this, nullptr);
    disconnect(btnSetTransparentTransmitTable, &QPushButton::clicked, this, nullptr);
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this, &TfmSparePrg::refresh);
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this, &TfmSparePrg::write);
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    DeclareReadRequests(this, {{QByteArray(reinterpret_cast<const char *>(kGetRequest), int(std::size(kGetRequest))), 0}});
    if (!m_table)
        m_table = new TKeptItem(this, QStringLiteral("backup program list"), [this] { lvTransparentTransmit->clear(); });
}

void TfmSparePrg::refresh()
{
    std::vector<std::uint8_t> buffer(kReplySize, 0);
    std::copy(std::begin(kGetRequest), std::end(kGetRequest), buffer.begin());
    const int received = SendRequest(SelectedIp(), SelectedPort(), buffer, int(std::size(kGetRequest)), kTimeoutMs);
    // decode gets what follows the four echoed bytes: a reply of 1032 bytes leaves it 1028. If a
    // test fails, the rows on screen and their note stay as they were.
    TSparePrgBlock block;
    const bool ok = received > 0 && EchoMatches(std::span(buffer).first(size_t(received)), kGetRequest)
        && block.decode(QByteArrayView(buffer.data() + 4, received - 4));
    if (ok) {
        ShowTable(block);
        if (m_table)
            m_table->Filled({SelectedIp(), SelectedPort(), {}});
    }
    emit refreshed(ok);
}

void TfmSparePrg::write()
{
    // The whole list goes: only the one read from this unit, as the operator edited it.
    if (m_table && !GuardConversion([&] {
            RequireFilled({m_table}, {SelectedIp(), SelectedPort(), {}}, btnSetTransparentTransmitTable,
                          QStringLiteral("Prg Backup"));
        }, this))
        return;
    const QByteArray block = BuildTable().encode();
    std::vector<std::uint8_t> buffer(std::begin(kSetHeader), std::end(kSetHeader));
    buffer.insert(buffer.end(), block.begin(), block.end());
    // Taken before the buffer grows: 4 header bytes and a 1028-byte block give 1032, and the zeros
    // added after that only make room for the reply.
    const int length = int(buffer.size());
    buffer.resize(kReplySize, 0);
    const int received = SendRequest(SelectedIp(), SelectedPort(), buffer, length, kTimeoutMs);
    // The buffer already begins with the header that was sent, so the comparison means something
    // only once at least four bytes have been received.
    emit written(received >= 4 && EchoMatches(std::span(buffer).first(size_t(received)), kSetHeader));
}

} // namespace orvik
