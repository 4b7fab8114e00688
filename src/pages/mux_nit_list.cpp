/*
 * Edits a list of NIT rows in a tree widget and turns them into one datagram for the device. The
 * tree items are the only store of the rows: muxNitListShowRow writes a row into an item and Rows
 * reads it back, so both must agree on what lies in the texts and what in Qt::UserRole. Add and
 * Modify pass a row through the modal dialog and write it to the list only when it is complete.
 * SendMuxNit converts and checks the rows, lets the page extend the table, and advances the shared
 * version counter only once the datagram is built.
 */
#include "pages/mux_nit_list.h"

#include "editors/nit/tabout_box4.h"
#include "pages/core/mux_shared_state.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace orvik::pages {

namespace {

void muxNitListShowRow(QTreeWidgetItem *item, const MuxNitRow &row)
{
    item->setText(0, row.tsId);
    // Columns 1 to 4 show items 0 to 3. value() gives an empty text past the end, so a three-item
    // row blanks the mode column, also in an item that showed a mode before.
    for (int column = 1; column <= 4; ++column)
        item->setText(column, row.items.value(column - 1));
    // The sub-items as the row holds them (a row without a mode has three).
    item->setData(0, Qt::UserRole, row.items);
}

void muxNitListInfo(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Information)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, icon);
}

// Runs the dialog on `row`; false when the operator cancelled. `complete` says whether every text
// was filled in.
bool muxNitListRunDialog(TAboutBox4 *dialog, const MuxNitRow &row, MuxNitRow &result, bool &complete)
{
    dialog->Edit1->setText(row.tsId);
    dialog->Edit2->setText(row.items.value(0));
    dialog->Edit3->setText(row.items.value(1));
    dialog->Edit4->setText(row.items.value(2));
    // A row's mode that no item carries (a loaded list's) shows no item and stays as the row holds it,
    // never the item the dialog showed last.
    const bool hasMode = row.items.size() > 3;
    // indexOf gives -1 for a text that is not in the list, and setting -1 leaves the combo box
    // without a current item.
    const int mode = MuxNitModeTexts().indexOf(row.items.value(3));
    if (mode >= 0 || hasMode)
        dialog->ComboBox1->setCurrentIndex(mode);
    // The enabled state of BitBtn1 carries the dialog's answer: it is enabled before exec(), and
    // finding it still enabled afterwards counts as cancelled. Whatever accepts the dialog has to
    // leave the button disabled.
    dialog->BitBtn1->setEnabled(true);
    dialog->exec();
    if (dialog->BitBtn1->isEnabled())
        return false;
    const QStringList texts{dialog->Edit1->text(), dialog->Edit2->text(), dialog->Edit3->text(), dialog->Edit4->text()};
    // Only the four edits decide this; a missing mode does not make the row incomplete.
    complete = std::none_of(texts.begin(), texts.end(), [](const QString &text) { return text.isEmpty(); });
    result = MuxNitRow{texts[0], {texts[1], texts[2], texts[3]}};
    // A known mode in the combo box wins. With no item shown the row's own fourth text is carried
    // over, so an unknown mode survives an edit of the other fields.
    const int index = dialog->ComboBox1->currentIndex();
    if (index >= 0 && index < MuxNitModeTexts().size())
        result.items << MuxNitModeTexts()[index];
    else if (hasMode)
        result.items << row.items[3];
    return true;
}

} // namespace

std::vector<MuxNitRow> TMuxNitList::Rows() const
{
    std::vector<MuxNitRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        // The items come from Qt::UserRole, not from the columns: a row of three items comes back
        // with three, not with an empty fourth.
        rows.push_back(MuxNitRow{item->text(0), item->data(0, Qt::UserRole).toStringList()});
    }
    return rows;
}

void TMuxNitList::SetRows(const std::vector<MuxNitRow> &rows) const
{
    list->clear();
    for (const MuxNitRow &row : rows)
        muxNitListShowRow(new QTreeWidgetItem(list), row);
    send->setEnabled(!rows.empty());
}

void TMuxNitList::Add(const QString &networkId, const Texts &texts) const
{
    // The proposed TS id is the row count plus one, so a list of three rows starts the dialog with
    // "4".
    const MuxNitRow start{QString::number(list->topLevelItemCount() + 1),
                          {networkId, QStringLiteral("100"), QStringLiteral("6.875"), QStringLiteral("64QAM")}};
    MuxNitRow row;
    bool complete = false;
    if (!muxNitListRunDialog(dialog, start, row, complete))
        return;
    if (!complete) {
        muxNitListInfo(page, texts.addIncomplete);
        return;
    }
    muxNitListShowRow(new QTreeWidgetItem(list), row);
    send->setEnabled(true);
}

void TMuxNitList::Modify(const Texts &texts) const
{
    QTreeWidgetItem *item = list->currentItem();
    // In Qt the current item can be unselected, for example after the selection was cleared, so
    // both conditions are tested before a row is changed.
    if (!item || !item->isSelected()) {
        muxNitListInfo(page, texts.modifyNoSelection, QMessageBox::Warning);
        return;
    }
    const MuxNitRow current{item->text(0), item->data(0, Qt::UserRole).toStringList()};
    MuxNitRow row;
    bool complete = false;
    if (!muxNitListRunDialog(dialog, current, row, complete))
        return;
    if (!complete) {
        muxNitListInfo(page, texts.modifyIncomplete);
        return;
    }
    muxNitListShowRow(item, row);
    send->setEnabled(true);
}

void TMuxNitList::Delete(const Texts &texts) const
{
    QTreeWidgetItem *item = list->currentItem();
    if (!item || !item->isSelected()) {
        muxNitListInfo(page, texts.deleteNoSelection);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree, so the count below is already the
    // new one.
    delete item;
    if (list->topLevelItemCount() == 0)
        send->setEnabled(false);
}

void TMuxNitList::Clear() const
{
    list->clear();
    send->setEnabled(false);
}

void SendMuxNit(QWidget *page, const std::vector<MuxNitRow> &rows, const TMuxNitSend &send,
                const MuxNitVariant &variant, TMuxSharedState &shared, const QString &ip, int port, int timeoutMs)
{
    MuxNitTable table;
    // A row with an unknown mode leaves the lambda by a plain return, not by an exception, so this
    // flag is needed to stop the send.
    bool refused = false;
    const bool converted = GuardConversion(
        [&] {
            const int networkId = StrToInt(send.networkIdText);
            // Checked before the cast below, which would silently wrap: 65536 would become network
            // id 0.
            if (networkId < 0 || networkId > 0xFFFF)
                throw ConversionError(QStringLiteral("'%1' is out of range (0 to 65535)").arg(send.networkIdText));
            table.networkId = std::uint16_t(networkId);
            int number = 0;
            for (const MuxNitRow &row : rows) {
                ++number;
                const auto entry = MuxNitEntryFromRow(row);
                if (!entry) {
                    muxNitListInfo(page,
                                   QStringLiteral("Row %1 (%2 %3): \"%4\" is not a cable mode; the NIT is not sent.")
                                       .arg(number)
                                       .arg(send.tsIdCaption, row.tsId, row.items.value(3)),
                                   QMessageBox::Warning);
                    refused = true;
                    return;
                }
                table.entries.push_back(*entry);
            }
        },
        page);
    if (!converted || refused)
        return;
    const DeviceTextBytes name = EncodeDeviceText(send.networkName, 255);
    // A name longer than 255 bytes is refused, not sent shortened.
    if (!name.ok() || name.cut) {
        muxNitListInfo(page, name.message(), QMessageBox::Warning);
        return;
    }
    table.networkName = name.bytes;
    // The function is optional, and calling an empty std::function would throw. It runs last, so
    // the page sees the entries and the name already filled in.
    if (send.addToTable && !send.addToTable(table))
        return;

    // Versions run from 0 to 31 and wrap: a counter of 4 gives 5, one of 31 gives 0. The number is
    // worked out here without advancing the counter, so a NIT that does not fit uses up no
    // version.
    const int version = (shared.NitVersionCounter + 1) % 32;
    const auto section = BuildMuxNitSection(table, version);
    // A missing section and packets that do not fit both end as nullopt and share the message
    // below.
    const auto datagram = section ? MuxNitDatagram(variant, MuxNitPackets(*section)) : std::nullopt;
    if (!datagram) {
        muxNitListInfo(page,
                       QStringLiteral("The NIT needs more than the %1 bytes of packets one datagram carries; it is not sent.")
                           .arg(kMuxNitPacketArea),
                       QMessageBox::Warning);
        return;
    }
    // Advanced before the send, so a NIT whose send fails uses up its number too.
    shared.NextNitVersion();
    if (SendMuxNitDatagram(ip, port, variant, *datagram, timeoutMs))
        muxNitListInfo(page, QStringLiteral("NIT Send OK."));
    else
        muxNitListInfo(page, QStringLiteral("NIT Send Failed."));
}

QString ChooseMuxNitFile(QWidget *page, bool save)
{
    return ChooseFile({page, save, save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"), QString(),
                       save ? QStringLiteral("bin (*.bin)") : QStringLiteral("*.bin (*.bin)"), QStringLiteral("bin")});
}

} // namespace orvik::pages
