/*
 * Rebuilds the view from the list, with both numbers of a pair formatted alike: 0x1F appears as
 * 001F.
 */
#include "toolbox/widgets/ca_list_view.h"

#include "toolbox/psi/prg_info.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

QString fourHexDigits(quint16 value)
{
    return QString::number(value, 16).toUpper().rightJustified(4, u'0');
}

} // namespace

int ShowCaList(const TCaList &caList, QTreeWidget *listView)
{
    listView->clear();
    // The raw count may exceed the pairs stored: 70 adds 64 rows, yet 70 is returned.
    const int shown = std::min<int>(caList.count, TCaList::kMaxPairs);
    for (int i = 0; i < shown; ++i) {
        const auto at = static_cast<std::size_t>(i);
        new QTreeWidgetItem(listView, {fourHexDigits(caList.emmPid[at]), fourHexDigits(caList.caSystemId[at])});
    }
    return caList.count;
}

} // namespace orvik
