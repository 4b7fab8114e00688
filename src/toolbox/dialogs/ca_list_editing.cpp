/*
 * Takes a CA list from a panel's rows through the edit dialog to the device and back. The edited
 * texts are converted into a copy of the caller's list and that copy is sent. The caller's list
 * and rows take the edit only after a result that is not negative.
 */
#include "toolbox/dialogs/ca_list_editing.h"

#include "toolbox/dialogs/frm_moodify_ca.h"
#include "toolbox/psi/ca_list_exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/fault_messages.h"

#include <QtWidgets/QTreeWidget>

#include <algorithm>

namespace orvik {

int EditCaList(quint8 b0, quint8 b1, quint8 b2, const QString &ip, int port, quint8 channel,
               QTreeWidget *listView, TCaList &caList, QWidget *parent)
{
    if (channel == 0 || !listView)
        return 0;
    QList<CaListRow> rows;
    // Row i becomes pair i and the dialog adds no rows, so this cap also keeps the array writes
    // below in bounds.
    const int shown = std::min(listView->topLevelItemCount(), TCaList::kMaxPairs);
    for (int i = 0; i < shown; ++i) {
        const QTreeWidgetItem *item = listView->topLevelItem(i);
        rows.append({item->text(0), item->text(1)});
    }
    const auto edited = TfrmMoodifyCA::Execute(parent, rows);
    if (!edited)
        return 0;

    // Working on a copy leaves caList untouched when a conversion throws part way or the send
    // fails.
    TCaList updated = caList;
    updated.count = quint8(edited->size());
    for (int i = 0; i < edited->size(); ++i) {
        updated.emmPid[size_t(i)] = quint16(HexTextToInt(edited->at(i).emmPid));
        updated.caSystemId[size_t(i)] = quint16(HexTextToInt(edited->at(i).caSystemId));
    }
    const int result = SendCaList(b0, b1, b2, ip, port, channel, updated);
    if (result < 0) {
        ShowServerSetFault(parent);
        return result;
    }
    caList = updated;
    for (int i = 0; i < edited->size() && i < listView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = listView->topLevelItem(i);
        item->setText(0, edited->at(i).emmPid);
        item->setText(1, edited->at(i).caSystemId);
    }
    return result;
}

} // namespace orvik
